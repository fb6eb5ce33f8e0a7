/*
 * Starts a program with CreateProcessW, building a quoted command line from the arguments and,
 * when asked, an inheritable file handle for its standard output. Win32Child owns the process
 * handle and closes it when destroyed. exit_code polls that handle without waiting: once it is
 * signalled the program has ended and its exit code is read.
 */
#include <windows.h>

#include "base/text.h"
#include "child_process.h"
#include "platform/windows_command_line.h"

namespace brindle::standin {

namespace {

class Win32Child final : public ChildProcess {
public:
    Win32Child(HANDLE process, DWORD id) : process_(process), id_(id) {}
    // Closing the process handle only releases this reference; the program itself keeps running.
    ~Win32Child() override { ::CloseHandle(process_); }

    std::optional<int> exit_code() override {
        // A zero timeout makes this a poll: any result other than signalled, including a failed
        // wait, counts as still running.
        if (::WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        ::GetExitCodeProcess(process_, &code);
        return static_cast<int>(code);
    }
    uint32_t id() const override { return id_; }

private:
    HANDLE process_;
    DWORD id_;
};

}  // namespace

Expected<std::unique_ptr<ChildProcess>> start_child(const std::vector<std::u16string>& command,
                                                    const std::u16string& output_file) {
    if (command.empty()) return make_error("no program to start");
    // Each argument quoted as the program's runtime splits them again, so a
    // folder with blanks, quotes or '&' arrives whole.
    std::u16string line = build_windows_command_line(command);
    // wchar_t is 16 bits on Windows, so copying the UTF-16 units one by one gives the same text as
    // a wide string.
    const std::wstring program(command[0].begin(), command[0].end());
    // CreateProcessW may write into its command-line buffer, so it gets a modifiable copy rather
    // than the const string.
    std::wstring writable(line.begin(), line.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE output = INVALID_HANDLE_VALUE;
    if (!output_file.empty()) {
        // bInheritHandle is TRUE so the child can receive the handle; CREATE_ALWAYS creates the
        // file or truncates an existing one.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const std::wstring path(output_file.begin(), output_file.end());
        output = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (output == INVALID_HANDLE_VALUE) {
            return make_error("cannot create " + utf16_to_utf8(output_file), static_cast<uint32_t>(::GetLastError()));
        }
        // With STARTF_USESTDHANDLES all three standard handles come from startup, so error and
        // input are set to this process's own handles to keep them.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION info{};
    // The program is named explicitly: the system does not guess it from
    // the first blank-separated word of the line.
    const BOOL started = ::CreateProcessW(program.c_str(), writable.data(), nullptr, nullptr,
                                          output != INVALID_HANDLE_VALUE, 0, nullptr, nullptr, &startup, &info);
    // The error is read straight after CreateProcessW, before CloseHandle can overwrite it.
    const DWORD error = ::GetLastError();
    // The parent's copy of the output handle is closed whether or not the start succeeded; a
    // started child holds its own inherited copy.
    if (output != INVALID_HANDLE_VALUE) ::CloseHandle(output);
    if (!started) return make_error("cannot start " + utf16_to_utf8(command[0]), static_cast<uint32_t>(error));
    ::CloseHandle(info.hThread);
    return std::unique_ptr<ChildProcess>(std::make_unique<Win32Child>(info.hProcess, info.dwProcessId));
}

}  // namespace brindle::standin
