#include <windows.h>

#include "base/text.h"
#include "offers/installer_starter.h"
#include "platform/win32/win32_held_program.h"
#include "platform/win32/win32_long_path.h"
#include "platform/windows_command_line.h"

namespace brindle::offers {

namespace {

class Win32InstallerStarter final : public InstallerStarter {
public:
    Status start(const std::string& path, std::span<const uint8_t> program, const Sha256Digest& sha256,
                 const std::vector<std::string>& arguments) override {
        const std::u16string file = utf8_to_utf16(path);
        const Status started = write_check_and_start(file, program, sha256, arguments);
        // Nothing runs from a file that failed: it goes (once let go).
        if (!started) ::DeleteFileW(win32_long_path(file).c_str());
        return started;
    }

private:
    static Status write_check_and_start(const std::u16string& file, std::span<const uint8_t> program,
                                        const Sha256Digest& sha256, const std::vector<std::string>& arguments) {
        BRINDLE_TRY(Win32HeldProgram held, Win32HeldProgram::write_new(file, program));
        // The digest of the file as it is now, read through the handle that
        // keeps it so until the program has started.
        Sha256 hash;
        BRINDLE_CHECK(held.read([&](std::span<const uint8_t> chunk) { hash.update(chunk); }));
        BRINDLE_TRY(const Sha256Digest digest, hash.finish());
        if (digest != sha256)
            return make_error("installer " + utf16_to_utf8(file) + ": its SHA-256 digest differs from the offer list's");
        std::vector<std::u16string> all{file};
        for (const auto& argument : arguments) all.push_back(utf8_to_utf16(argument));
        // The program is named explicitly, so the system never searches for
        // it; the command line only carries the arguments.
        const Status started = held.start(build_windows_command_line(all), 0);
        if (!started) return make_error("installer " + utf16_to_utf8(file) + ": cannot be started", started.error().code);
        return {};
    }
};

}  // namespace

std::unique_ptr<InstallerStarter> make_system_installer_starter() { return std::make_unique<Win32InstallerStarter>(); }

}  // namespace brindle::offers
