#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "offers/installer_starter.h"

extern char** environ;

namespace brindle::offers {

namespace {

class PosixInstallerStarter final : public InstallerStarter {
public:
    Status start(const std::string& path, const std::vector<std::string>& arguments) override {
        // Downloads arrive without the execute bit; only the owner gets it.
        if (::chmod(path.c_str(), S_IRUSR | S_IWUSR | S_IXUSR) != 0)
            return make_error("installer " + path + ": cannot be made executable: " + std::strerror(errno));
        std::vector<std::string> argv_text;
        argv_text.push_back(path);
        argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& text : argv_text) argv.push_back(text.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int result = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
        if (result != 0) return make_error("installer " + path + ": cannot be started: " + std::strerror(result));
        // The installer runs on its own; a waiting thread reaps it so that
        // it leaves no zombie behind.
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return {};
    }
};

}  // namespace

std::unique_ptr<InstallerStarter> make_system_installer_starter() { return std::make_unique<PosixInstallerStarter>(); }

}  // namespace brindle::offers
