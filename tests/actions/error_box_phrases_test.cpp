// The error boxes of the archive delete, settings and registry actions and
// the skin selector's box of the archive install action speak the run's
// language: caption, "Error code -" and what was being done come from the
// actions' phrase tables; the skin selector's box links to its page on the
// distribution site.

#include <gtest/gtest.h>

#include <functional>

#include "actions/actions_test_support.h"
#include "actions/registry_action_record.h"
#include "actions/settings_record.h"
#include "base/text.h"
#include "engine/distribution_site.h"
#include "img/img_test_support.h"
#include "platform/fake/fake_registry.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle::actions_test {
namespace {

using engine_test::put_file;

// Expected wording for one run language: the box caption, and the phrase that comes before the
// number in the box text.
struct Language {
    const char16_t* code;
    std::u16string caption;
    std::u16string errorCode;
};

// One failing step. It gives the package to run, how to make the step fail, and the pieces from
// which the test assembles the expected box text.
struct BoxCase {
    const char* name;
    // The package's records.
    std::function<std::vector<PackageRecord>()> records;
    // Makes the step fail once the run has started (null: nothing to do).
    std::function<void(TestServices&, FakeRegistry&, Installer&)> arrange;
    // What the box says first, by language code.
    std::function<std::u16string(const char16_t*)> opening;
    // The code the box names after "Error code -".
    uint32_t code;
};

// A single settings record that changes one entry of data\handling.cfg, the file SetUp writes. If
// encoding fails, the failure is recorded and an empty body is used, so the loop still reports
// every case.
PackageRecord settings_record() {
    auto body = encode_settings_record(std::vector<SettingsEntry>{{u"data\\handling.cfg", 0, u"INFERNUS", u"2.0"}});
    EXPECT_TRUE(body);
    return PackageRecord{'N', 6, body ? *body : std::vector<uint8_t>{}};
}

// Built the same way for the registry action. The 267 it carries is the number the box names at
// the end of its first line.
PackageRecord registry_record() {
    auto body = encode_registry_record(std::vector<RegistryModelEntry>{{267, 5, u"Mod"}});
    EXPECT_TRUE(body);
    return PackageRecord{'N', 7, body ? *body : std::vector<uint8_t>{}};
}

// Room for what is on the disk and `spare` bytes more, once `name` is
// announced.
void fill_disk_at(TestServices& env, Installer& installer, std::u16string name, uint64_t spare) {
    // The callback runs as the installer announces each path. Once the announced path equals
    // `name`, capacity is capped, so later writes past `spare` bytes fail. In the delete case 100
    // bytes are allowed, but the entry it must save is 8192 bytes long. `env` is captured by
    // reference and must outlive the installer.
    installer.manager.OnAction = [&env, name, spare](TQXLangSource&, std::u16string& path, std::u16string&) {
        if (path == name) env.files.set_capacity(env.files.stored_bytes() + spare);
    };
}

std::u16string by_language(const char16_t* code, std::u16string_view en, std::u16string_view ru) {
    // Only the first character is checked: a code starting with 'R' gets the Russian phrase, and
    // every other code gets the English one.
    return std::u16string(code[0] == u'R' ? ru : en);
}

class ErrorBoxPhrases : public ::testing::Test {
protected:
    // Gives each run a game folder with the program, a settings file, an archive holding one
    // 8192-byte entry, and the Tessaly folder. The loop test calls this again before each run
    // because a previous run may have changed these files.
    void SetUp() override {
        put_file(env.files, u"\\game\\gta_sa.exe", "game program");
        put_file(env.files, u"\\game\\data\\handling.cfg", "INFERNUS 1.0\r\n");
        img_test::put_archive(env.files, u"\\game\\models\\gta3.img", {{"a.dff", std::string(8192, 'a')}});
        ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    }

    // Runs the package in `language` and returns its one box.
    FakeDialogs::Shown RunWithBox(const char16_t* language, const std::vector<PackageRecord>& records,
                                  const std::function<void(TestServices&, FakeRegistry&, Installer&)>& arrange) {
        // The package file is rebuilt from `records` on every call, overwriting the one the
        // previous case left at kPackagePath.
        PackagePlan plan;
        plan.records = records;
        put_file(env.files, kPackagePath, engine_test::build_package(plan).bytes);
        EngineServices services = env.services();
        // The installer gets the fixture's registry, so `arrange` can make it fail and the test's
        // reset reaches the same object.
        services.registry = &registry;
        Installer installer(services, kPackagePath);
        // The language is set before LoadData and `arrange` runs after it, so `arrange` can change
        // loaded package data, as the skin selector test does.
        installer.manager.wCurrentLanguage(language);
        EXPECT_TRUE(installer.manager.LoadData());
        if (arrange) arrange(env, registry, installer);
        // Any outcome but Completed passes; the test only needs the run to stop at the failing
        // step.
        EXPECT_NE(installer.manager.Start(), RunOutcome::Completed);
        // More or fewer than one box fails the case and returns an empty Shown, so the checks that
        // follow fail too instead of reading a missing element.
        if (env.dialogs.shown().size() != 1) {
            ADD_FAILURE() << env.dialogs.shown().size() << " boxes shown";
            return {};
        }
        return env.dialogs.shown()[0];
    }

    TestServices env;
    FakeRegistry registry;
};

TEST_F(ErrorBoxPhrases, FailingStepsNameWhatFailedAndTheCodeInTheRunsLanguage) {
    const Language languages[] = {{u"EN", u"Error!", u"Error code -"}, {u"RU", u"Ошибка!", u"Код ошибки -"}};
    const BoxCase cases[] = {
        {"the archive delete action cannot save the entry it removes",
         [] { return std::vector<PackageRecord>{img_test::archive_delete_record({{"models\\gta3.img", "a.dff", ""}})}; },
         [](TestServices& env, FakeRegistry&, Installer& installer) { fill_disk_at(env, installer, u"a.dff", 100); },
         [](const char16_t* code) {
             return by_language(code, u"Deleting file from IMG:  ", u"Удаление файла из IMG:  ") +
                    u"a.dff (models\\gta3.img)\n";
         },
         win_error::kDiskFull},
        {"the settings action cannot save the file",
         [] { return std::vector<PackageRecord>{settings_record()}; },
         [](TestServices& env, FakeRegistry&, Installer& installer) {
             fill_disk_at(env, installer, u"handling.cfg", 0);
         },
         [](const char16_t* code) {
             return by_language(code, u"Changing the settings:  ", u"Изменение настроек:  ") + u"data\\handling.cfg\n";
         },
         win_error::kDiskFull},
        {"the registry action cannot record the model",
         [] { return std::vector<PackageRecord>{registry_record()}; },
         [](TestServices&, FakeRegistry& registry, Installer&) { registry.fail_after(0); },
         [](const char16_t* code) {
             return by_language(code, u"Recording the replaced model in the registry:  ",
                                u"Запись заменённой модели в реестр:  ") +
                    u"267\n";
         },
         registry_error::kDamaged},
    };
    // Every case runs in every language, six runs on one fixture, so the state each run leaves
    // behind is reset first.
    for (const BoxCase& c : cases) {
        for (const Language& language : languages) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << utf16_to_utf8(language.code));
            SetUp();
            // Clears the previous run's boxes, lifts the disk limit a fill_disk_at callback set,
            // and resets the registry failure that the registry case arms.
            env.dialogs.clear();
            env.files.set_capacity(UINT64_MAX);
            registry.fail_after(-1);
            const FakeDialogs::Shown box = RunWithBox(language.code, c.records(), c.arrange);
            EXPECT_EQ(box.kind, DialogKind::Error);
            EXPECT_EQ(box.caption, language.caption);
            // Expected text: the step's phrase and subject, then the language's code phrase, a
            // space and the decimal code. For the English settings case this reads "Changing the
            // settings:  data\handling.cfg", a line break, "Error code - " and then the digits of
            // kDiskFull.
            EXPECT_EQ(box.text, c.opening(language.code) + language.errorCode + u" " +
                                    utf8_to_utf16(std::to_string(c.code)))
                << utf16_to_utf8(box.text);
        }
    }
}

TEST_F(ErrorBoxPhrases, MissingSkinSelectorLinksToItsPageOnTheSite) {
    // The site address joined with the selector's page path; the box must carry it both as its
    // address and inside its text.
    const std::u16string page =
        std::u16string(distribution_site::kAddress) + u"/gta-san-andreas/gta-sa-cleo-scripts/8940-skin-selector-v21.html";
    struct Case {
        const char16_t* language;
        std::u16string caption;
        std::u16string text;
        std::u16string link;
    };
    // German keeps the English caption but has its own sentence and its own link name.
    const Case cases[] = {
        {u"EN", u"Error!", u"You have not installed", u"Skin Selector"},
        {u"RU", u"Ошибка!", u"У вас не установлен", u"Skin Selector"},
        {u"DE", u"Error!", u"Sie haben nicht den", u"Skin Selektor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.language));
        env.dialogs.clear();
        const FakeDialogs::Shown box =
            RunWithBox(c.language, {img_test::archive_install_record({{"models\\gta3.img", "hero.dff", "hero"}})},
                       [](TestServices&, FakeRegistry&, Installer& installer) {
                           // The chosen model's fragment: the skin selector's number.
                           TRVMemIniFile& ini = installer.manager.PackageIni();
                           (void)ini.WriteString(u"N3", u"0", u"hero.dff");
                           (void)ini.WriteString(u"RPM", u"REPLASE_MODEL", u"43948");
                       });
        EXPECT_EQ(box.kind, DialogKind::Error);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.link, c.link);
        EXPECT_EQ(box.address, page);
        // Only German puts a word after the address, so there the expected text ends with "
        // installiert", and elsewhere with the closing bracket.
        const std::u16string after = c.language[0] == u'D' ? u" installiert" : u"";
        EXPECT_EQ(box.text, c.text + u" " + c.link + u" (" + page + u")" + after);
    }
}

}  // namespace
}  // namespace brindle::actions_test
