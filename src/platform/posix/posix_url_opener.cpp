// xdg-open started with an argument vector: the address reaches it as one
// argument whatever it contains. The child is reaped by a detached waiter,
// so the window never waits for the browser.

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

#include "base/text.h"
#include "platform/url_opener.h"

extern char** environ;

namespace brindle {

namespace {

class PosixUrlOpener final : public UrlOpener {
public:
    Status open(std::u16string_view address) override {
        std::string target = utf16_to_utf8(address);
        // xdg-open would read a leading dash as an option of its own.
        if (target.empty() || target.front() == '-') return make_error("not an address: " + target);
        std::string program = "xdg-open";
        char* argv[] = {program.data(), target.data(), nullptr};
        pid_t child = 0;
        int spawned = ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
        if (spawned != 0) return make_error("xdg-open could not be started", static_cast<uint32_t>(spawned));
        std::thread([child] {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return {};
    }
};

}  // namespace

std::unique_ptr<UrlOpener> make_native_url_opener() { return std::make_unique<PosixUrlOpener>(); }

}  // namespace brindle
