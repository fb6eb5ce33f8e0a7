// The mod manager's hand-off, whole: the stand-in plays the mod manager,
// starts brindle hidden with the hand-off keys, orders the run when it
// hears "ready", and prints the result the installer reports.

#include <gtest/gtest.h>

#include <string>

#include "base/md5.h"
#include "base/text.h"
#include "e2e/e2e_support.h"

namespace brindle::e2e {
namespace {

const fs::path kBrindle = BRINDLE_APP_PATH;
const fs::path kStandin = BRINDLE_STANDIN_PATH;

class HandOff : public E2eTest {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        fill_game();
        write_bytes(game_ / "gta_sa.exe", "the game");
    }

    ProgramRun Standin(const fs::path& package, const std::string& window) {
        return run_program(kStandin,
                           {"--installer", kBrindle.string(), "--package", package.string(), "--game",
                            game_.string(), "--window", window, "--timeout", "60"},
                           work_, home_);
    }

    std::string Dump() { return cli({"registry", "dump"}).out; }
    std::string Hash() const { return PathHash(utf8_to_utf16(game_.string() + "/")); }
};

TEST_F(HandOff, InstallReportsSuccessAndIsRegistered) {
    write_bytes(root_ / "mod" / "readme.txt", "read me");
    const fs::path package = make_package("car.exe", {}, R"([{"id": "N1", "files": [{"source": "mod/readme.txt"}]}])");
    const Snapshot before = snapshot(game_);

    const ProgramRun run = Standin(package, "UtilOk");
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("40513"), std::string::npos) << run.out;
    EXPECT_NE(snapshot(game_), before);
    EXPECT_TRUE(fs::exists(game_ / "Tessaly" / "Uninstall car.exe"));
    EXPECT_NE(Dump().find(Hash()), std::string::npos);
    // No Start-menu shortcut in a hand-off.
    EXPECT_FALSE(fs::exists(home_ / ".local" / "share" / "applications" / "Tessaly"));
}

TEST_F(HandOff, FailingPackageReportsFailureAndRestoresTheGame) {
    // No install action claims N99: the run stops there and rolls back.
    const fs::path package = make_package("broken.exe", {}, R"([{"id": "N99", "raw_hex": "00000000"}])");
    const Snapshot before = snapshot(game_);

    const ProgramRun run = Standin(package, "UtilFail");
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("40000"), std::string::npos) << run.out;
    EXPECT_EQ(snapshot(game_), before);
    EXPECT_EQ(Dump().find(Hash()), std::string::npos);
}

}  // namespace
}  // namespace brindle::e2e
