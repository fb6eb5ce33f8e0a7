// The mod-manager stand-in: its options, the installer's argument vector,
// the session's answers, and whole hand-offs with a fake installer.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/text.h"
#include "child_process.h"
#include "handoff_session.h"
#include "installer_command.h"
#include "platform/fake/fake_window_messages.h"
#include "private_runtime_folder.h"
#include "standin_options.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace brindle::standin {
namespace {

using Args = std::vector<std::u16string>;

// Options may come in any order. The expected vector puts the installer first, then the package,
// then each remaining value behind its short tag: h- for --game, w- for --window, mn- for
// --model-name and gp- for --model-path. --timeout and --on-ready never reach the installer.
TEST(StandinOptions, ReadsEveryOptionAndRequiresTheThreeThatMatter) {
    auto options = parse_standin_options({u"--installer", u"inst.exe", u"--package", u"mod.exe", u"--game",
                                          u"C:\\Games\\SA\\", u"--window", u"Corv", u"--model-name", u"infernus",
                                          u"--model-path", u"models\\x", u"--timeout", u"30", u"--on-ready", u"close"});
    ASSERT_TRUE(options) << options.error().message;
    EXPECT_EQ(installer_command(*options), (Args{u"inst.exe", u"mod.exe", u"h-", u"C:\\Games\\SA\\", u"w-", u"Corv",
                                                 u"mn-", u"infernus", u"gp-", u"models\\x"}));
    EXPECT_EQ(options->timeout_seconds, 30u);
    EXPECT_EQ(options->on_ready, ReadyAnswer::Close);

    // With only the three required options the command has no package slot and no model pairs, and
    // the defaults are a 300-second timeout and a Start answer.
    auto minimal = parse_standin_options({u"--window", u"W", u"--game", u"D", u"--installer", u"I"});
    ASSERT_TRUE(minimal);
    EXPECT_EQ(installer_command(*minimal), (Args{u"I", u"h-", u"D", u"w-", u"W"}));
    EXPECT_EQ(minimal->timeout_seconds, 300u);
    EXPECT_EQ(minimal->on_ready, ReadyAnswer::Start);

    // Each entry must be refused: a required option missing or empty, an option without its value,
    // a timeout of zero, with a suffix or too large to parse, an unknown option or answer, or a
    // bare word.
    const Args bad[] = {
        {u"--game", u"D", u"--window", u"W"},                                      // no installer
        {u"--installer", u"I", u"--window", u"W"},                                 // no game
        {u"--installer", u"I", u"--game", u"D", u"--window", u""},                 // empty window
        {u"--installer", u"I", u"--game", u"D", u"--window", u"W", u"--timeout"},  // no value
        {u"--installer", u"I", u"--game", u"D", u"--window", u"W", u"--timeout", u"0"},
        {u"--installer", u"I", u"--game", u"D", u"--window", u"W", u"--timeout", u"5s"},
        {u"--installer", u"I", u"--game", u"D", u"--window", u"W", u"--timeout", u"99999999999"},
        {u"--installer", u"I", u"--game", u"D", u"--window", u"W", u"--colour", u"red"},
        {u"--installer", u"I", u"--game", u"D", u"--window", u"W", u"--on-ready", u"later"},
        {u"stray"},
    };
    for (const auto& arguments : bad) EXPECT_FALSE(parse_standin_options(arguments));
    // --help parses even though --game and --window are absent, so the required-option check does
    // not apply once help is asked for.
    auto help = parse_standin_options({u"--installer", u"I", u"--help"});
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->help);
}

// Both fakes share one window table, so a window the installer side listens on is the one the
// manager side's session finds and sends to; the table's sent() records what went out.
class HandoffSessionTest : public testing::Test {
protected:
    FakeWindowTable table_;
    FakeWindowMessages manager_{table_};
    FakeWindowMessages installer_{table_};
};

TEST_F(HandoffSessionTest, ReadyIsAnsweredOnceWithStartToTheInstallersWindow) {
    // The session is given Corv, yet its reply arrives at the window listening as TfrmMain titled
    // Corv_MOD, so that is the window it addresses.
    auto window = installer_.listen(u"TfrmMain", u"Corv_MOD");
    ASSERT_TRUE(window);
    HandoffSession session(manager_, u"Corv");
    // A ready message (1043 with 20002) moves the session to Started and makes it post 20003 to
    // the installer's window.
    EXPECT_EQ(*session.handle(WindowMessage{1043, 20002, 0}), HandoffState::Started);
    EXPECT_EQ((*window)->poll(), (WindowMessage{1043, 20003, 0}));
    // A second ready leaves the state as it is and sends nothing more, so the start answer goes
    // out once.
    EXPECT_EQ(*session.handle(WindowMessage{1043, 20002, 0}), HandoffState::Started);
    EXPECT_EQ((*window)->poll(), std::nullopt);
    // Other messages change nothing.
    EXPECT_EQ(*session.handle(WindowMessage{1044, 40513, 0}), HandoffState::Started);
    EXPECT_EQ(*session.handle(WindowMessage{1043, 12345, 0}), HandoffState::Started);
    EXPECT_EQ(*session.handle(WindowMessage{1043, 40513, 0}), HandoffState::Installed);
    // The first result stands.
    EXPECT_EQ(*session.handle(WindowMessage{1043, 40000, 0}), HandoffState::Installed);
    EXPECT_EQ(result_line(session.state()), "result: 40513 (installed)");
}

TEST_F(HandoffSessionTest, AskedToItAnswersReadyWithACloseRequest) {
    auto window = installer_.listen(u"TfrmMain", u"Corv_MOD");
    ASSERT_TRUE(window);
    HandoffSession session(manager_, u"Corv", ReadyAnswer::Close);
    EXPECT_EQ(*session.handle(WindowMessage{1043, 20002, 0}), HandoffState::Started);
    // With ReadyAnswer::Close the reply is the single message 0x0010 with zero parameters instead
    // of 20003, and nothing follows it.
    EXPECT_EQ((*window)->poll(), (WindowMessage{0x0010, 0, 0}));
    EXPECT_EQ((*window)->poll(), std::nullopt);
    // After a close answer the state is still Started, so a 40000 that follows is taken as Failed.
    EXPECT_EQ(*session.handle(WindowMessage{1043, 40000, 0}), HandoffState::Failed);
}

TEST_F(HandoffSessionTest, FailureCountsEvenBeforeTheStart) {
    HandoffSession session(manager_, u"Corv");
    // 40000 is accepted while the session has not started yet, going straight to Failed.
    EXPECT_EQ(*session.handle(WindowMessage{1043, 40000, 0}), HandoffState::Failed);
    EXPECT_EQ(result_line(session.state()), "result: 40000 (failed, rolled back)");
}

TEST_F(HandoffSessionTest, ReadyFromAnInstallerWithoutItsWindowIsAnError) {
    HandoffSession session(manager_, u"Corv");
    // Without a listening window the ready message yields an error rather than a state, and
    // nothing is sent.
    EXPECT_FALSE(session.handle(WindowMessage{1043, 20002, 0}));
    EXPECT_TRUE(table_.sent().empty());
}

// Whole hand-offs: the stand-in program starts the fake installer.
class StandinProgram : public testing::Test {
protected:
    // The window name and game folder carry the process id and the test name, so runs at the same
    // time and the tests of one run do not share an installer window or files.
    void SetUp() override {
        folder_ = own_folder();
        const std::string unique = std::to_string(process_id()) + "-" +
                                   testing::UnitTest::GetInstance()->current_test_info()->name();
        window_ = u"Standin " + utf8_to_utf16(unique);
        // A game folder whose name needs quoting on every system.
#ifdef _WIN32
        const std::string odd = "Game & 'Mods' (x)";  // Windows drops trailing blanks of names
#else
        // Quotes, an ampersand, parentheses and, off Windows, a trailing blank must all survive as
        // one argument.
        const std::string odd = "Game & \"Mods\" 'x' ";
#endif
        // Each test gets its own parent folder, which TearDown removes with everything in it, the
        // output files included.
        game_ = std::filesystem::temp_directory_path() / ("brindle-standin-" + unique) / odd;
        std::filesystem::create_directories(game_);
    }
    void TearDown() override {
        std::error_code ignored;  // a silent installer may still be ending
        std::filesystem::remove_all(game_.parent_path(), ignored);
    }

    struct Outcome {
        int exit_code = -1;
        std::string output;
    };

    Outcome run(const std::string& behaviour, Args extra = {}, std::u16string installer = {}) {
        // The fake installer finds this file in the game folder it is handed after h- and acts on
        // the word in it.
        std::ofstream(game_ / "behaviour.txt") << behaviour << "\n";
        // A file per run: an installer left running may still hold the last.
        const std::u16string output_file =
            (game_.parent_path() / ("output" + std::to_string(++runs_) + ".txt")).u16string();
        // An empty installer means the fake built beside this test program.
        if (installer.empty()) installer = program(BRINDLE_FAKE_INSTALLER_NAME);
        // The three required options come first, and any extra options follow them.
        Args command{program(BRINDLE_STANDIN_PATH), u"--installer", installer, u"--game", game_.u16string(),
                     u"--window", window_};
        command.insert(command.end(), extra.begin(), extra.end());
        auto child = start_child(command, output_file);
        EXPECT_TRUE(child) << child.error().message;
        Outcome outcome;
        if (!child) return outcome;
        // The child is polled every 20 ms for up to 60 seconds; if it is still running then,
        // exit_code stays -1 through value_or.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(*child)->exit_code() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        outcome.exit_code = (*child)->exit_code().value_or(-1);
        // Read in binary so the bytes arrive as written; removing CR below is the one place line
        // endings are made equal.
        std::ifstream in(std::filesystem::path(output_file), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        outcome.output = text.str();
        std::erase(outcome.output, '\r');  // Windows writes text lines with CR LF
        return outcome;
    }

    // The fake installer writes one argument per line into arguments.txt in the game folder; the
    // expected lists start at its first argument, so its own path is not among them.
    Args noted_arguments() {
        std::ifstream in(game_ / "arguments.txt", std::ios::binary);
        Args arguments;
        for (std::string line; std::getline(in, line);) arguments.push_back(utf8_to_utf16(line));
        return arguments;
    }

    // Paths are resolved against the test program's folder and normalised; on Windows forward
    // slashes become backslashes so the command carries native separators.
    std::u16string program(const char* relative) const {
        std::u16string path = (folder_ / relative).lexically_normal().u16string();
#ifdef _WIN32
        for (auto& c : path) {
            if (c == u'/') c = u'\\';
        }
#endif
        return path;
    }

    // The folder of the running test executable, from its module path on Windows and from the
    // /proc/self/exe link elsewhere.
    static std::filesystem::path own_folder() {
#ifdef _WIN32
        wchar_t path[MAX_PATH];
        DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
        return std::filesystem::path(std::wstring(path, length)).parent_path();
#else
        return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
    }
    static unsigned process_id() {
#ifdef _WIN32
        return GetCurrentProcessId();
#else
        return static_cast<unsigned>(getpid());
#endif
    }

    test::PrivateRuntimeFolder runtime_;
    std::filesystem::path folder_;
    std::filesystem::path game_;
    std::u16string window_;
    // Counts calls to run, so each call gets a new output file name.
    int runs_ = 0;
};

// Exit code 0 and a single result line for an installation the installer reports as done.
TEST_F(StandinProgram, ASuccessfulInstallationIsReportedWithExitZero) {
    auto outcome = run("succeed", {u"--model-name", u"infernus", u"--model-path", u"models\\gta3.img"});
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.output, "result: 40513 (installed)\n");
    // The folder arrived as one argument, whatever its characters.
    EXPECT_EQ(noted_arguments(), (Args{u"h-", game_.u16string(), u"w-", window_, u"mn-", u"infernus", u"gp-",
                                       u"models\\gta3.img"}));
}

TEST_F(StandinProgram, AFailedInstallationIsReportedWithExitOne) {
    // The package name with a space arrives as one argument directly after the installer path,
    // ahead of the game pair.
    auto outcome = run("fail", {u"--package", u"my mod.exe"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.output, "result: 40000 (failed, rolled back)\n");
    EXPECT_EQ(noted_arguments(), (Args{u"my mod.exe", u"h-", game_.u16string(), u"w-", window_}));
}

TEST_F(StandinProgram, NoResultIsExitTwo) {
    // Exit code 2 covers an installer that ends without a result, one that stays silent past a
    // one-second timeout, and one that cannot be started.
    EXPECT_EQ(run("vanish").exit_code, 2);
    EXPECT_EQ(run("silent", {u"--timeout", u"1"}).exit_code, 2);
    auto missing = run("succeed", {}, program("no-such-installer.exe"));
    EXPECT_EQ(missing.exit_code, 2);
    // An installer that never started produces no result line at all.
    EXPECT_EQ(missing.output, "");
}

}  // namespace
}  // namespace brindle::standin
