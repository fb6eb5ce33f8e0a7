// A game folder inside a Wine prefix: brindle-cli names the prefix, writes
// the documents records into the prefix's user folder and records the mod
// in the prefix's own registry, through Wine's reg tool. Without Wine it
// says so and keeps the record in its own database. The run against a real
// prefix needs BRINDLE_TEST_WINEPREFIX (an initialised prefix: making one
// takes half a minute); scripts/test.sh gives it the one it made.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/md5.h"
#include "base/text.h"
#include "brindle-fixture/game_fixture.h"
#include "e2e/e2e_support.h"
#include "platform/native_file_system.h"
#include "platform/posix/wine_prefix.h"
#include "platform/posix/wine_registry.h"

namespace brindle::e2e {
namespace {

constexpr const char* kPrefixManifest = R"({
  "description": {"name": "Cool Mod", "game_id": 2, "mod_id": 4711, "publish": 1, "description": "A cool mod."},
  "records": [{"id": "N1", "files": [{"source": "mod/readme.txt"}]},
              {"id": "N1", "files": [{"source": "mod/save.txt", "environment": "DOCUMENTS"}]}]
})";

// What `wine reg ARGS...` prints, run in `prefix`.
std::string wine_reg(const std::string& wine, const std::string& prefix, std::vector<std::string> args,
                     const fs::path& out) {
    std::vector<std::string> argv{wine, "reg"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> rawArgv;
    for (auto& a : argv) rawArgv.push_back(a.data());
    rawArgv.push_back(nullptr);
    std::vector<std::string> env{"WINEPREFIX=" + prefix, "WINEDEBUG=-all"};
    for (const char* name : {"HOME", "PATH", "USER"}) {
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    std::vector<char*> rawEnv;
    for (auto& e : env) rawEnv.push_back(e.data());
    rawEnv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawnp(&pid, wine.c_str(), &actions, nullptr, rawArgv.data(), rawEnv.data()), 0);
    ::posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return read_bytes(out);
}

class WinePrefixInstall : public E2eTest {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        write_bytes(root_ / "mod" / "readme.txt", "read me");
        write_bytes(root_ / "mod" / "save.txt", "a save");
        package_ = root_ / "downloads" / "Cool Mod.exe";
        fs::create_directories(package_.parent_path());
        const ProgramRun packed = pack(kPrefixManifest, package_);
        ASSERT_EQ(packed.exit_code, 0) << packed.err;
    }

    fs::path MakeGame(const fs::path& game) {
        const auto files = make_native_file_system();
        EXPECT_TRUE(fixture::make_game_folder(*files, utf8_to_utf16(game.string()), {}));
        return game;
    }

    fs::path package_;
};

TEST_F(WinePrefixInstall, WithoutWineTheRecordStaysInTheOwnDatabase) {
    // A prefix as far as its layout goes.
    const fs::path prefix = root_ / "prefix";
    fs::create_directories(prefix / "drive_c" / "users");
    write_bytes(prefix / "system.reg", "WINE REGISTRY Version 2\n");
    const fs::path game = MakeGame(prefix / "drive_c" / "Games" / "GTA San Andreas");

    // Only the folders of the tools the run needs, none with Wine.
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", "/nonexistent", 1);
    const ProgramRun installed = cli({"install", package_.string(), "--game", game.string(), "--silent"});
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
    EXPECT_NE(installed.out.find("Wine prefix: " + prefix.string() + " (Wine is not installed"), std::string::npos)
        << installed.out;
    // The documents records go to the prefix's user, not the Unix user.
    const fs::path documents = wine_documents_folder(prefix.string(), wine_user_name());
    EXPECT_EQ(read_bytes(fs::path(documents) / "save.txt"), "a save");
    EXPECT_FALSE(fs::exists(home_ / "Documents" / "save.txt"));
    const ProgramRun dumped = cli({"registry", "dump"});
    EXPECT_NE(dumped.out.find(PathHash(utf8_to_utf16(game.string() + "/"))), std::string::npos) << dumped.out;
    // Named by the game folder, the dump says where the registry is kept.
    ::setenv("PATH", "/nonexistent", 1);
    const ProgramRun byGame = cli({"registry", "dump", "--game", game.string()});
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(byGame.exit_code, 0) << byGame.err;
    EXPECT_NE(byGame.err.find("Wine prefix: " + prefix.string()), std::string::npos) << byGame.err;
    EXPECT_EQ(byGame.out, dumped.out);
}

TEST_F(WinePrefixInstall, TheRegistrationLandsInThePrefixRegistry) {
    const char* given = std::getenv("BRINDLE_TEST_WINEPREFIX");
    const char* search = std::getenv("PATH");
    const auto wine = find_wine_program(search ? search : "");
    if (given == nullptr || given[0] == '\0' || !wine) {
        GTEST_SKIP() << "set BRINDLE_TEST_WINEPREFIX to an initialised Wine prefix";
    }
    const std::string prefix = given;
    const fs::path games = fs::path(prefix) / "drive_c" / ("brindle-e2e-" + std::to_string(::getpid()));
    const fs::path game = MakeGame(games / "GTA San Andreas");

    // A plan reads the prefix's registry and writes nothing into it.
    const ProgramRun planned = cli({"plan", package_.string(), "--game", game.string()});
    EXPECT_EQ(planned.exit_code, 0) << planned.out << planned.err;
    EXPECT_NE(planned.err.find("Wine prefix: " + prefix), std::string::npos) << planned.err;
    EXPECT_EQ(wine_reg(*wine, prefix, {"query", "HKLM\\Software\\Tessaly\\GTA San Andreas", "/s", "/reg:32"},
                       root_ / "q0")
                  .find("brindle-e2e-" + std::to_string(::getpid())),
              std::string::npos);

    const ProgramRun installed = cli({"install", package_.string(), "--game", game.string(), "--silent"});
    EXPECT_EQ(installed.exit_code, 0) << installed.out << installed.err;
    EXPECT_NE(installed.out.find("Wine prefix: " + prefix + " (registry through wine reg)"), std::string::npos)
        << installed.out;

    // The prefix's programs know the folder by its Windows path and look
    // its account up by the hash of that text.
    const std::string windows = "C:\\brindle-e2e-" + std::to_string(::getpid()) + "\\GTA San Andreas\\";
    const std::string hash = PathHash(utf8_to_utf16(windows));
    const std::string key = "HKLM\\Software\\Tessaly\\GTA San Andreas\\" + hash;
    const std::string account = wine_reg(*wine, prefix, {"query", key, "/v", "install", "/reg:32"}, root_ / "q1");
    EXPECT_NE(account.find("install    REG_SZ    " + windows), std::string::npos) << account;
    const std::string mod = wine_reg(*wine, prefix, {"query", key + "\\4711", "/v", "name", "/reg:32"}, root_ / "q2");
    EXPECT_NE(mod.find("name    REG_SZ    Cool Mod"), std::string::npos) << mod;
    // Nothing went to the program's own database, nor under the Unix path.
    const ProgramRun dumped = cli({"registry", "dump"});
    EXPECT_EQ(dumped.out.find(hash), std::string::npos) << dumped.out;
    const std::string unixKey =
        "HKLM\\Software\\Tessaly\\GTA San Andreas\\" + PathHash(utf8_to_utf16(game.string() + "/"));
    EXPECT_EQ(wine_reg(*wine, prefix, {"query", unixKey, "/reg:32"}, root_ / "q4").find("install"), std::string::npos);

    // The dump named by the game folder reads the prefix's registry.
    const ProgramRun byGame = cli({"registry", "dump", "--game", game.string()});
    EXPECT_EQ(byGame.exit_code, 0) << byGame.err;
    EXPECT_NE(byGame.out.find(hash), std::string::npos) << byGame.out;

    // The uninstaller removes the mod's entry there; the account stays.
    const fs::path uninstaller = game / "Tessaly" / "Uninstall Cool Mod.exe";
    const ProgramRun uninstalled = cli({"uninstall", uninstaller.string(), "--game", game.string(), "--silent"});
    EXPECT_EQ(uninstalled.exit_code, 0) << uninstalled.out << uninstalled.err;
    const std::string gone = wine_reg(*wine, prefix, {"query", key + "\\4711", "/reg:32"}, root_ / "q5");
    EXPECT_EQ(gone.find("Cool Mod"), std::string::npos) << gone;
    EXPECT_NE(wine_reg(*wine, prefix, {"query", key, "/v", "install", "/reg:32"}, root_ / "q6").find(windows),
              std::string::npos);

    (void)wine_reg(*wine, prefix, {"delete", key, "/f", "/reg:32"}, root_ / "q3");
    fs::remove_all(games);
}

}  // namespace
}  // namespace brindle::e2e
