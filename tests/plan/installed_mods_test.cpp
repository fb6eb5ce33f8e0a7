// The uninstallers of a game folder: named by the record of installed mods
// or lying in the folder's "Tessaly" folder. A name from the registry is a
// file name in that folder and nothing else.

#include "plan/installed_mods.h"

#include <gtest/gtest.h>

#include "base/md5.h"
#include "base/text.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_registry.h"
#include "platform/sandbox.h"

namespace brindle {
namespace {

using test::write_text;

TEST(InstalledMods, FindsUninstallersByTheRecordAndInTheFolder) {
    FakeFileSystem files;
    ASSERT_TRUE(files.create_folder(u"\\game"));
    ASSERT_TRUE(files.create_folder(u"\\game\\Tessaly"));
    write_text(files, u"\\game\\Tessaly\\Uninstall a.exe", "a");
    write_text(files, u"\\game\\Tessaly\\Uninstall(car)b.exe", "b");
    write_text(files, u"\\game\\Tessaly\\Uninstall lost.exe", "c");
    write_text(files, u"\\evil.exe", "d");

    FakeRegistry registry;
    const std::u16string folder = u"SOFTWARE\\Tessaly\\GTA San Andreas\\" + utf8_to_utf16(PathHash(u"\\game\\"));
    auto mod = [&](const std::u16string& key, const std::u16string& uninst, const std::u16string& name) {
        ASSERT_TRUE(registry.write_value(RegistryRoot::LocalMachine, folder + key, u"uninst", RegistryValue::String(uninst)));
        ASSERT_TRUE(registry.write_value(RegistryRoot::LocalMachine, folder + key, u"name", RegistryValue::String(name)));
    };
    mod(u"\\1", u"Uninstall a.exe", u"Mod A");
    mod(u"\\Models\\411", u"Uninstall(car)b.exe", u"Mod B");
    mod(u"\\2", u"..\\..\\evil.exe", u"Evil");
    mod(u"\\3", u"Uninstall gone.exe", u"Gone");

    const auto mods = installed_mods(files, &registry, u"\\game\\");
    std::vector<std::pair<std::u16string, std::u16string>> found;
    for (const InstalledMod& m : mods) found.emplace_back(m.uninstaller, m.name);
    EXPECT_EQ(found, (std::vector<std::pair<std::u16string, std::u16string>>{
                         {u"\\game\\Tessaly\\Uninstall a.exe", u"Mod A"},
                         {u"\\game\\Tessaly\\Uninstall lost.exe", u"Uninstall lost.exe"},
                         {u"\\game\\Tessaly\\Uninstall(car)b.exe", u"Mod B"},
                     }));
    EXPECT_TRUE(installed_mods(files, nullptr, u"\\nowhere\\").empty());
}

// A game in a Wine prefix is registered under its Windows path: the plan
// must look for other mods under that name, not the path it reads files by.
TEST(InstalledMods, LooksUpTheFolderByTheNameTheRegistryKnowsItBy) {
    FakeFileSystem files;
    ASSERT_TRUE(files.create_folder(u"\\game"));
    ASSERT_TRUE(files.create_folder(u"\\game\\Tessaly"));
    write_text(files, u"\\game\\Tessaly\\Uninstall a.exe", "a");
    FakeRegistry registry;
    const std::u16string folder =
        u"SOFTWARE\\Tessaly\\GTA San Andreas\\" + utf8_to_utf16(PathHash(u"C:\\Games\\GTA\\"));
    ASSERT_TRUE(registry.write_value(RegistryRoot::LocalMachine, folder + u"\\1", u"name",
                                     RegistryValue::String(u"Mod A")));
    ASSERT_TRUE(registry.write_value(RegistryRoot::LocalMachine, folder + u"\\1", u"uninst",
                                     RegistryValue::String(u"Uninstall a.exe")));

    const auto windowsName = [](std::u16string_view) { return std::u16string(u"C:\\Games\\GTA\\"); };
    const auto mods = installed_mods(files, &registry, u"\\game\\", windowsName);
    ASSERT_EQ(mods.size(), 1u);
    EXPECT_EQ(mods[0].name, u"Mod A");
    // Without the name only the folder's own listing finds it.
    EXPECT_EQ(installed_mods(files, &registry, u"\\game\\")[0].name, u"Uninstall a.exe");
}

}  // namespace
}  // namespace brindle
