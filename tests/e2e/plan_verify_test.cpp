// `plan` and `verify` through the program: a plan changes nothing and lists
// what the installation then does (compared with the game folder, its
// archive and the registry before and after a real installation); verify
// finds an installation intact and then each kind of later change; a plan
// names what an installed mod has changed already.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "actions/img_archive.h"
#include "base/text.h"
#include "brindle-fixture/game_fixture.h"
#include "e2e/e2e_support.h"
#include "presentation/test_pictures.h"
#include "platform/native_file_system.h"

namespace brindle::e2e {
namespace {

using nlohmann::json;

// The records cover copied files, a deleted path in a Cyrillic folder, and gta3.img entries added,
// replaced and removed. A key setting and a line edit both change handling.cfg, one path written
// with a backslash and one with a slash. A model record writes to the registry.
constexpr const char* kMixedRecords = R"([
    {"id": "N1", "files": [{"source": "mod/new.txt", "target": "data\\new.txt"},
                           {"source": "mod/gta_sa.exe", "target": "gta_sa.exe"}]},
    {"id": "N2", "paths": ["models\\Модели\\текстуры.txd"]},
    {"id": "N3", "files": [{"source": "mod/hero.dff", "archive": "models\\gta3.img"},
                           {"source": "mod/added.dff", "archive": "models\\gta3.img"}]},
    {"id": "N4", "entries": [{"archive": "models\\gta3.img", "name": "old.ifp"}]},
    {"id": "N6", "settings": [{"file": "data\\handling.cfg", "key": "LANDSTAL", "value": "2000.0 3.3"}]},
    {"id": "N5", "edits": [{"file": "data/handling.cfg", "search": "; handling", "match": "equals",
                            "action": "insert after", "replace": "; retuned"}]},
    {"id": "N7", "models": [{"model": 411, "mod_id": 77, "name": "Тестовый мод"}]}
])";

// Every entry's name and bytes.
std::map<std::string, std::string> archive_entries(const fs::path& path) {
    const auto files = make_native_file_system();
    std::map<std::string, std::string> content;
    auto archive = ImgArchive::OpenForReading(*files, utf8_to_utf16(path.string()));
    EXPECT_TRUE(archive);
    if (!archive) return content;
    for (size_t i = 0; i < (*archive)->Entries().size(); ++i) {
        // Each entry's buffer is sized from its directory entry and starts as zero bytes.
        std::string data(static_cast<size_t>((*archive)->Entries()[i].ByteSize()), '\0');
        auto file = (*archive)->SeekEntryData(i);
        size_t filled = 0;
        // read may return fewer bytes than asked, so the loop repeats until the buffer is full. An
        // error or a zero-byte read stops it, leaving the rest zero.
        while (file && filled < data.size()) {
            auto n = (*file)->read(std::span(reinterpret_cast<uint8_t*>(data.data()) + filled, data.size() - filled));
            if (!n || *n == 0) break;
            filled += *n;
        }
        content.emplace((*archive)->Entries()[i].Name, std::move(data));
    }
    return content;
}

// Splits on LF and drops one trailing CR per line; a final newline adds no empty line. For
// example, "a\r\n\r\nb\r\n" gives {"a", "", "b"}, and "" gives an empty list.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Which paths changed between two snapshots, and how, in the plan's words.
std::set<std::pair<std::string, std::string>> snapshot_changes(const Snapshot& before, const Snapshot& after) {
    // A path only in after is added, in both with different bytes overwritten, and only in before
    // deleted. A path with equal content on both sides gives no change.
    std::set<std::pair<std::string, std::string>> changes;
    for (const auto& [path, content] : after) {
        auto was = before.find(path);
        if (was == before.end()) changes.emplace(path, "added");
        else if (was->second != content) changes.emplace(path, "overwritten");
    }
    for (const auto& [path, content] : before) {
        if (after.count(path) == 0) changes.emplace(path, "deleted");
    }
    return changes;
}

class PlanVerify : public E2eTest {
protected:
    // Every test starts from a filled game folder with this known archive and the mod's source
    // files under root_/mod.
    void SetUp() override {
        E2eTest::SetUp();
        fill_game();
        // The mod replaces hero.dff, removes old.ifp, adds added.dff and leaves keep.txd, giving
        // the three entry changes checked below.
        const std::vector<uint8_t> archive = fixture::img_bytes(
            {{"hero.dff", "old hero"}, {"old.ifp", "old animation"}, {"keep.txd", "kept textures"}}, 4);
        write_bytes(game_ / "models" / "gta3.img", std::string(archive.begin(), archive.end()));
        write_bytes(root_ / "mod" / "new.txt", "a new file\r\n");
        write_bytes(root_ / "mod" / "gta_sa.exe", std::string(2000, 'y'));
        write_bytes(root_ / "mod" / "hero.dff", fixture::invented_bytes(3, 5000));
        write_bytes(root_ / "mod" / "added.dff", fixture::invented_bytes(4, 3000));
    }

    json plan(const fs::path& package, int expected_exit = 0) {
        const ProgramRun run = cli({"plan", package.string(), "--game", game_.string(), "--json"});
        EXPECT_EQ(run.exit_code, expected_exit) << run.out << run.err;
        // The output is parsed whatever the exit code, since a failing plan still reports in JSON.
        return json::parse(run.out);
    }

    json verify(const fs::path& package, int expected_exit) {
        const ProgramRun run = cli({"verify", package.string(), "--game", game_.string(), "--json"});
        EXPECT_EQ(run.exit_code, expected_exit) << run.out << run.err;
        return json::parse(run.out);
    }

    // This is the registry database under the home folder; the plan test expects it not to exist
    // afterwards.
    fs::path registry_file() const { return home_ / ".local" / "share" / "brindle" / "registry.sqlite"; }
};

TEST_F(PlanVerify, PlanChangesNothingAndListsWhatTheInstallationDoes) {
    const fs::path package = make_package("mixed.exe", {}, kMixedRecords);
    const Snapshot before = snapshot(game_);
    const auto entriesBefore = archive_entries(game_ / "models" / "gta3.img");
    const std::string handlingBefore = read_bytes(game_ / "data" / "handling.cfg");

    const json planned = plan(package);
    EXPECT_EQ(snapshot(game_), before);
    EXPECT_FALSE(fs::exists(registry_file()));
    EXPECT_EQ(planned["outcome"], "completes");
    // Sizes: in binary units in the text, in bytes in JSON.
    const ProgramRun text = cli({"plan", package.string(), "--game", game_.string()});
    // The archive grows from 8192 bytes, shown as 8.00 KiB, to 18.0 KiB. The loop below checks the
    // same old size in bytes in the JSON.
    EXPECT_NE(text.out.find("~ models/gta3.img (overwritten, 8.00 KiB -> 18.0 KiB)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("(deleted, 4 bytes)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(" free"), std::string::npos) << text.out;
    for (const json& file : planned["files"]) {
        if (file["path"] == "models/gta3.img") {
            EXPECT_EQ(file["old_size"], 8192) << file.dump();
        }
    }

    const ProgramRun installed =
        cli({"install", package.string(), "--game", game_.string(), "--silent", "--no-register"});
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
    const Snapshot after = snapshot(game_);

    std::set<std::pair<std::string, std::string>> listed;
    // The plan's file list, as (path, change) pairs, must equal exactly what changed on disk
    // between the two snapshots.
    for (const json& file : planned["files"]) {
        std::string change = file["change"];
        // A folder's change counts as added or otherwise deleted, the words snapshot_changes uses.
        if (file["folder"]) change = change == "added" ? "added" : "deleted";
        listed.emplace(file["path"], change);
    }
    EXPECT_EQ(listed, snapshot_changes(before, after));

    const auto entriesAfter = archive_entries(game_ / "models" / "gta3.img");
    // The expected entry changes, in the plan's words (added, replaced or removed), come from
    // comparing entry bytes before and after.
    std::map<std::string, std::string> expected;
    for (const auto& [name, data] : entriesAfter) {
        auto was = entriesBefore.find(name);
        if (was == entriesBefore.end()) expected[name] = "added";
        else if (was->second != data) expected[name] = "replaced";
    }
    for (const auto& [name, data] : entriesBefore) {
        if (entriesAfter.count(name) == 0) expected[name] = "removed";
    }
    std::map<std::string, std::string> entries;
    for (const json& entry : planned["archive_entries"]) {
        EXPECT_EQ(entry["archive"], "models/gta3.img");
        entries[entry["entry"]] = entry["change"];
    }
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(expected.size(), 3u);

    // The listed line edits turn the old text into the installed one.
    std::vector<std::string> lines = split_lines(handlingBefore);
    std::vector<std::pair<size_t, std::string>> inserted;
    std::vector<size_t> dropped;
    for (const json& edit : planned["text_edits"]) {
        EXPECT_EQ(edit["file"], "data/handling.cfg") << edit.dump();
        if (!edit["old_line"].is_null()) dropped.push_back(edit["old_line"]);
        if (!edit["new_line"].is_null()) inserted.emplace_back(edit["new_line"], edit["new"]);
    }
    std::sort(dropped.rbegin(), dropped.rend());
    for (size_t line : dropped) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line - 1));
    std::sort(inserted.begin(), inserted.end());
    for (const auto& [line, text] : inserted) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(line - 1), text);
    EXPECT_EQ(lines, split_lines(read_bytes(game_ / "data" / "handling.cfg")));
    // At least one edit must be listed, or the replay above proves nothing.
    EXPECT_FALSE(planned["text_edits"].empty());

    // Every registry value the plan names is in the registry afterwards.
    const ProgramRun dumped = cli({"registry", "dump"});
    ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
    ASSERT_FALSE(planned["registry"].empty());
    bool model = false;
    // Each named key must appear as a section. String values, which start with a quote, are also
    // matched as "name"=value lines.
    for (const json& value : planned["registry"]) {
        const std::string key = value["key"];
        EXPECT_NE(dumped.out.find("[" + key + "]"), std::string::npos) << key << "\n" << dumped.out;
        const std::string written = value["new"];
        if (!written.empty() && written[0] == '"') {
            EXPECT_NE(dumped.out.find("\"" + std::string(value["name"]) + "\"=" + written), std::string::npos)
                << value.dump() << "\n" << dumped.out;
        }
        // The model record's name must be among the values written.
        if (value["new"] == "\"Тестовый мод\"") model = true;
    }
    EXPECT_TRUE(model) << planned["registry"].dump();
}

TEST_F(PlanVerify, VerifyFindsAnInstallationIntactThenEachLaterChange) {
    const fs::path package = make_package("mixed.exe", {}, kMixedRecords);
    const ProgramRun installed =
        cli({"install", package.string(), "--game", game_.string(), "--silent", "--no-register"});
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
    const Snapshot installedState = snapshot(game_);

    // Verified right after installing: exit 0, with items of all four kinds checked.
    const json intact = verify(package, 0);
    EXPECT_TRUE(intact["intact"].get<bool>()) << intact.dump(2);
    std::set<std::string> kinds;
    for (const json& item : intact["items"]) kinds.insert(item["kind"]);
    EXPECT_EQ(kinds, (std::set<std::string>{"file", "deleted file", "archive entry", "registry value"}))
        << intact.dump(2);
    // Verify only reads; the folder is untouched.
    EXPECT_EQ(snapshot(game_), installedState);

    // A copied file changed, another removed, a deleted one back, an
    // archive entry rewritten in place.
    write_bytes(game_ / "data" / "new.txt", "edited by hand\r\n");
    fs::remove(game_ / "gta_sa.exe");
    write_bytes(game_ / "models" / "Модели" / "текстуры.txd", "back again");
    {
        const auto files = make_native_file_system();
        auto archive = ImgArchive::OpenForReading(*files, utf8_to_utf16((game_ / "models" / "gta3.img").string()));
        ASSERT_TRUE(archive);
        const auto index = (*archive)->FindIgnoreCase("hero.dff");
        ASSERT_TRUE(index);
        // The byte offset of hero.dff's data inside the archive file.
        const uint64_t offset = (*archive)->Entries()[*index].ByteOffset();
        std::string bytes = read_bytes(game_ / "models" / "gta3.img");
        // Flips bits of the entry's first byte in place. The archive's size and directory stay the
        // same, and only the entry's content differs.
        bytes[offset] = static_cast<char>(bytes[offset] ^ 0x5a);
        // The archive opened for reading is closed before the file is rewritten.
        archive->reset();
        write_bytes(game_ / "models" / "gta3.img", bytes);
    }
    const Snapshot changedState = snapshot(game_);

    // Any later change makes verify exit 5.
    const json changed = verify(package, 5);
    EXPECT_FALSE(changed["intact"].get<bool>());
    std::map<std::string, std::string> states;
    for (const json& item : changed["items"]) {
        // Items are keyed by path, or by path:name when the item has a name, such as an archive
        // entry.
        states[std::string(item["path"]) + (item["name"] == "" ? "" : ":" + std::string(item["name"]))] = item["state"];
    }
    EXPECT_EQ(states["data/new.txt"], "changed") << changed.dump(2);
    EXPECT_EQ(states["gta_sa.exe"], "missing") << changed.dump(2);
    EXPECT_EQ(states["models/Модели/текстуры.txd"], "changed") << changed.dump(2);
    EXPECT_EQ(states["models/gta3.img:hero.dff"], "changed") << changed.dump(2);
    // Untouched items still read intact beside the changed ones.
    EXPECT_EQ(states["models/gta3.img:added.dff"], "intact") << changed.dump(2);
    EXPECT_EQ(states["data/handling.cfg"], "intact") << changed.dump(2);
    EXPECT_EQ(snapshot(game_), changedState);

    const ProgramRun text = cli({"verify", package.string(), "--game", game_.string()});
    EXPECT_EQ(text.exit_code, 5);
    // The text form reports each finding as state, kind and path.
    EXPECT_NE(text.out.find("missing: file gta_sa.exe"), std::string::npos) << text.out;
}

// One package holding every kind of record, a model choice whose model the
// registry record also names, and a file only the replace-string action
// edits: registered as the installer registers it, then verified at once.
TEST_F(PlanVerify, AnInstallationVerifiedAtOnceIsIntactForEveryRecordKind) {
    write_bytes(game_ / "data" / "gta.dat", "IDE DATA\\VEHICLES.IDE\r\n");
    const std::vector<uint8_t> picture = test_pictures::png(4, 4, 2);
    write_bytes(root_ / "411.png", std::string(picture.begin(), picture.end()));
    std::string records = kMixedRecords;
    // The extra edit record goes just before the closing bracket of the records array.
    records.insert(records.rfind(']'), R"(,
        {"id": "N5", "edits": [{"file": "data\\gta.dat", "search": "IDE DATA\\VEHICLES.IDE", "match": "equals",
                                "action": "insert after", "replace": "IDE DATA\\MOD.IDE"}]})");
    const fs::path package = root_ / "downloads" / "every.exe";
    fs::create_directories(package.parent_path());
    // Packed directly rather than through make_package, so the description, tags and a model page
    // with its picture can be set.
    const ProgramRun packed = pack(R"({"description": {"name": "Registered mod", "game_id": 2, "mod_id": 77},
        "tags": {"model": "Cheetah", "model_id": 411},
        "models": {"pages": [{"kind": 1, "names": {"en": "All"}, "models": [
            {"id": 411, "picture": "411.png", "names": {"en": "Cheetah"}}]}]},
        "records": )" + records + "}",
                                   package);
    ASSERT_EQ(packed.exit_code, 0) << packed.err;
    const ProgramRun installed = cli({"install", package.string(), "--game", game_.string(), "--silent"});
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
    // The registration wrote the model's entry over the record's values.
    const ProgramRun dumped = cli({"registry", "dump"});
    // The uninst value is built from the model name and the package file name.
    ASSERT_NE(dumped.out.find("\"uninst\"=\"Uninstall(Cheetah)every.exe\""), std::string::npos) << dumped.out;
    ASSERT_NE(dumped.out.find("\"Name\"=\"Registered mod\""), std::string::npos) << dumped.out;

    // This time the registry holds the registration's values, and verify must still find every
    // item intact.
    const ProgramRun run = cli({"verify", package.string(), "--game", game_.string(), "--json"});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    const json intact = json::parse(run.out);
    EXPECT_TRUE(intact["intact"].get<bool>()) << intact.dump(2);
    std::set<std::string> kinds;
    std::set<std::string> paths;
    for (const json& item : intact["items"]) {
        kinds.insert(item["kind"]);
        paths.insert(item["path"]);
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"file", "deleted file", "archive entry", "registry value"}))
        << intact.dump(2);
    // Both text-edited files appear among the verified paths.
    EXPECT_EQ(paths.count("data/handling.cfg"), 1u) << intact.dump(2);
    EXPECT_EQ(paths.count("data/gta.dat"), 1u) << intact.dump(2);
}

// A name longer than the file system holds fails the installation; the
// plan makes the same check and says so.
TEST_F(PlanVerify, PlanAndInstallAgreeOnANameTooLongForTheFileSystem) {
    // The name part is 300 characters long, over the 255-byte limit that common file systems set
    // for one name.
    const fs::path package = make_package(
        "long.exe", {},
        R"([{"id": "N1", "files": [{"source": "mod/new.txt", "target": "data\\)" + std::string(300, 'n') +
            R"(.txt"}]}])");
    const Snapshot before = snapshot(game_);
    // The plan exits 1 and reports a failure that is rolled back, the same result as the real run
    // below.
    const json planned = plan(package, 1);
    EXPECT_EQ(planned["outcome"], "fails and is rolled back") << planned.dump(2);
    ASSERT_FALSE(planned["failures"].empty());
    const ProgramRun installed =
        cli({"install", package.string(), "--game", game_.string(), "--silent", "--no-register"});
    EXPECT_EQ(installed.exit_code, 1) << installed.out << installed.err;
    EXPECT_EQ(snapshot(game_), before);
}

TEST_F(PlanVerify, PlanNamesWhatAnInstalledModChangedAlready) {
    const fs::path first = make_package("first.exe", R"("name": "First mod", "game_id": 2)", R"([
        {"id": "N1", "files": [{"source": "mod/new.txt", "target": "data\\new.txt"}]},
        {"id": "N3", "files": [{"source": "mod/hero.dff", "archive": "models\\gta3.img"}]}
    ])");
    // The first mod installs with its default registration and uninstaller.
    const ProgramRun installed = cli({"install", first.string(), "--game", game_.string(), "--silent"});
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;

    write_bytes(root_ / "mod" / "other.txt", "other text");
    // data/new.txt and hero.dff (written here as HERO.DFF) were changed by the first mod.
    // fresh.txt and added.dff are new, so only the first two are conflicts.
    const fs::path second = make_package("second.exe", {}, R"([
        {"id": "N1", "files": [{"source": "mod/other.txt", "target": "data\\new.txt"},
                               {"source": "mod/other.txt", "target": "data\\fresh.txt"}]},
        {"id": "N3", "files": [{"source": "mod/added.dff", "archive": "models\\gta3.img", "name": "HERO.DFF"},
                               {"source": "mod/added.dff", "archive": "models\\gta3.img"}]}
    ])");
    const Snapshot before = snapshot(game_);
    const ProgramRun registryBefore = cli({"registry", "dump"});
    const json planned = plan(second);
    EXPECT_EQ(snapshot(game_), before);
    // The plan writes nothing to the registry either.
    EXPECT_EQ(cli({"registry", "dump"}).out, registryBefore.out);

    std::set<std::string> conflicts;
    for (const json& conflict : planned["conflicts"]) {
        // A conflict is keyed by path, or by path:entry for an archive entry.
        conflicts.insert(std::string(conflict["path"]) + (conflict["entry"] == "" ? "" : ":" + std::string(conflict["entry"])));
        // Conflicts name the earlier mod's uninstaller relative to the game folder.
        EXPECT_EQ(conflict["uninstaller"], "Tessaly/Uninstall first.exe");
    }
    EXPECT_EQ(conflicts, (std::set<std::string>{"data/new.txt", "models/gta3.img:hero.dff"})) << planned.dump(2);

    // A new installation of the same mod is no conflict with itself.
    const json again = plan(first);
    // Replanning the first package meets its own earlier changes but reports no conflict.
    EXPECT_TRUE(again["conflicts"].empty()) << again.dump(2);
}

TEST_F(PlanVerify, UsageAndRefusals) {
    const fs::path package = make_package("mixed.exe", {}, kMixedRecords);
    // Usage errors and refusals exit 2: no --game, a missing package, or a missing game folder.
    EXPECT_EQ(cli({"plan", package.string()}).exit_code, 2);
    EXPECT_EQ(cli({"verify", package.string()}).exit_code, 2);
    EXPECT_EQ(cli({"plan", (root_ / "none.exe").string(), "--game", game_.string()}).exit_code, 2);
    EXPECT_EQ(cli({"verify", package.string(), "--game", (root_ / "none").string()}).exit_code, 2);
    const ProgramRun help = cli({"plan", "--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("brindle-cli plan PACKAGE --game DIR"), std::string::npos);
    // The help text lists the exit codes, with 1 meaning the run would fail.
    EXPECT_NE(help.out.find("1 it would fail"), std::string::npos) << help.out;

    // A step that fails is rolled back inside the trial: the plan says so,
    // and the game folder is as it was.
    const fs::path failing = make_package("failing.exe", {}, R"([
        {"id": "N1", "files": [{"source": "mod/new.txt", "target": "data\\new.txt"}]},
        {"id": "N3", "files": [{"source": "mod/hero.dff", "archive": "models\\none.img"}]}
    ])");
    const Snapshot untouched = snapshot(game_);
    const json failed = plan(failing, 1);
    EXPECT_EQ(failed["outcome"], "fails and is rolled back");
    EXPECT_FALSE(failed["failures"].empty());
    EXPECT_TRUE(failed["files"].empty()) << failed.dump(2);
    EXPECT_EQ(snapshot(game_), untouched);

    std::string damaged = read_bytes(package);
    // Cutting the package's last 100 bytes damages it; the plan exits 3 and touches nothing.
    damaged.resize(damaged.size() - 100);
    write_bytes(root_ / "damaged.exe", damaged);
    const Snapshot before = snapshot(game_);
    EXPECT_EQ(cli({"plan", (root_ / "damaged.exe").string(), "--game", game_.string()}).exit_code, 3);
    EXPECT_EQ(snapshot(game_), before);
}

}  // namespace
}  // namespace brindle::e2e
