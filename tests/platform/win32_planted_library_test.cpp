// The shipping programs, each copied into a folder of its own beside
// libraries named as the ones they use that are not among the system's
// known libraries (a downloads folder anyone can drop files into): none of
// the planted libraries is loaded, neither by the loader before the
// program runs nor by the program. Each planted library leaves a mark
// beside itself when it is loaded.
//
// Wine prefers its own copy of a system library to one in the program's
// folder unless told otherwise for the program (its per-program settings
// in the registry, keyed by the program's file name): under Wine the
// copies are told, so that they load a planted library wherever Windows
// would.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace brindle {
namespace {

// The libraries the programs use that Windows would look for beside them.
constexpr const wchar_t* kPlantedNames[] = {L"bcrypt", L"winhttp"};

std::filesystem::path test_program_folder() {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

bool running_under_wine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Wine's per-program settings for the program file `name`.
std::wstring wine_program_settings(const std::wstring& name) { return L"Software\\Wine\\AppDefaults\\" + name; }

// Tells Wine to take `library` from the program's folder before its own
// copy, for the program file `name`.
bool prefer_the_programs_folder(const std::wstring& name, const std::wstring& library) {
    HKEY key = nullptr;
    const std::wstring path = wine_program_settings(name) + L"\\DllOverrides";
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    static constexpr wchar_t kOrder[] = L"native,builtin";
    const LSTATUS set = ::RegSetValueExW(key, library.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(kOrder),
                                         sizeof kOrder);
    ::RegCloseKey(key);
    return set == ERROR_SUCCESS;
}

struct HelpRun {
    DWORD exit_code = 0;
    std::string output;
};

// Runs `program --help` in `folder` (its current folder too) and waits for
// it; its output goes to a file there.
testing::AssertionResult run_help(const std::filesystem::path& program, const std::filesystem::path& folder,
                                  HelpRun& run) {
    const std::filesystem::path output_file = folder / L"output.txt";
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE output = ::CreateFileW(output_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                        CREATE_ALWAYS, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) return testing::AssertionFailure() << "cannot create " << output_file;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::wstring command_line = L"\"" + program.wstring() + L"\" --help";
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                          CREATE_NO_WINDOW, nullptr, folder.c_str(), &startup, &process);
    const DWORD start_error = ::GetLastError();
    ::CloseHandle(output);
    if (!started) return testing::AssertionFailure() << "cannot start " << program << " (error " << start_error << ")";
    ::CloseHandle(process.hThread);
    const DWORD waited = ::WaitForSingleObject(process.hProcess, 120000);
    if (waited != WAIT_OBJECT_0) ::TerminateProcess(process.hProcess, 1);
    ::GetExitCodeProcess(process.hProcess, &run.exit_code);
    ::CloseHandle(process.hProcess);
    if (waited != WAIT_OBJECT_0) return testing::AssertionFailure() << program << " did not end";
    std::ifstream in(output_file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return testing::AssertionSuccess();
}

class PlantedLibraries : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const std::filesystem::path program = (test_program_folder() / GetParam()).lexically_normal();
        folder_ = std::filesystem::temp_directory_path() /
                  ("brindle-planted-" + std::to_string(::GetCurrentProcessId()) + "-" +
                   program.stem().string());
        std::filesystem::create_directories(folder_);
        // A name of its own, which Wine's settings for it are keyed by.
        program_ = folder_ / (program.stem().wstring() + L"-planted-" + std::to_wstring(::GetCurrentProcessId()) +
                              program.extension().wstring());
        std::filesystem::copy_file(program, program_);
        for (const wchar_t* name : kPlantedNames) {
            std::filesystem::copy_file(test_program_folder() / BRINDLE_PLANTED_LIBRARY_NAME,
                                       folder_ / (std::wstring(name) + L".dll"));
            if (running_under_wine()) {
                ASSERT_TRUE(prefer_the_programs_folder(program_.filename().wstring(), name));
            }
        }
    }
    void TearDown() override {
        if (running_under_wine() && !program_.empty()) {
            ::RegDeleteTreeW(HKEY_CURRENT_USER, wine_program_settings(program_.filename().wstring()).c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The marks of the planted libraries that were loaded.
    std::vector<std::string> marks() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            if (entry.path().extension() == L".loaded") found.push_back(entry.path().filename().string());
        }
        return found;
    }

    std::filesystem::path folder_;
    std::filesystem::path program_;
};

TEST_P(PlantedLibraries, AreNotLoadedByTheProgramBesideThem) {
    HelpRun run;
    ASSERT_TRUE(run_help(program_, folder_, run));
    // Windows refuses to start a program whose imports the planted library
    // lacks; Wine starts it and the library leaves its mark.
    EXPECT_EQ(run.exit_code, 0u) << run.output;
    EXPECT_NE(run.output.find("Usage:"), std::string::npos) << run.output;
    EXPECT_EQ(marks(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(ShippingPrograms, PlantedLibraries,
                         testing::Values(BRINDLE_APP_RELATIVE_PATH, BRINDLE_CLI_RELATIVE_PATH),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("brindle") : std::string("brindle_cli");
                         });

}  // namespace
}  // namespace brindle
