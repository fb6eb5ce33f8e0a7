/*
 * Writes the installer bytes to a new executable file that only its owner can use. It reads the
 * bytes back through the same descriptor and compares their SHA-256 digest with the expected one.
 * Only after a match does it start the file with posix_spawn, passing the path as argv[0] followed
 * by the arguments. A failure before the start unlinks the path, and a detached thread waits for
 * the child so that the child is reaped.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "offers/installer_starter.h"

extern char** environ;

namespace brindle::offers {

namespace {

class PosixInstallerStarter final : public InstallerStarter {
public:
    Status start(const std::string& path, std::span<const uint8_t> program, const Sha256Digest& sha256,
                 const std::vector<std::string>& arguments) override {
        const Status written = write_and_check(path, program, sha256);
        if (!written) {
            ::unlink(path.c_str());
            return written;
        }
        std::vector<std::string> argv_text;
        argv_text.push_back(path);
        argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // argv points into argv_text, which outlives the posix_spawn call below; the vector ends
        // with the null entry that posix_spawn expects.
        for (auto& text : argv_text) argv.push_back(text.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int result = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
        // posix_spawn returns the error number rather than setting errno.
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

private:
    // A new file only the owner may run, never one that was there (or a
    // link in its place); its digest is read back from the same descriptor.
    static Status write_and_check(const std::string& path, std::span<const uint8_t> program,
                                  const Sha256Digest& sha256) {
        // O_EXCL with O_CREAT fails when anything already has this name, including a symbolic
        // link, and O_CLOEXEC keeps the descriptor out of the child.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRWXU);
        if (fd < 0) return make_error("installer " + path + ": cannot be created: " + std::strerror(errno));
        Status result;
        for (size_t done = 0; done < program.size() && result;) {
            const ssize_t put = ::write(fd, program.data() + done, program.size() - done);
            // An interrupted write is retried, and a short write continues from done. A zero-byte
            // write counts as a failure, so the loop cannot spin.
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) result = make_error("installer " + path + ": cannot be written: " + std::strerror(errno));
            else done += static_cast<size_t>(put);
        }
        // Rewinding makes the digest cover what the file now holds rather than the buffer that was
        // written.
        if (result && ::lseek(fd, 0, SEEK_SET) != 0) result = make_error("installer " + path + ": cannot be read back");
        Sha256 hash;
        uint8_t buffer[1 << 16];
        while (result) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) result = make_error("installer " + path + ": cannot be read back");
            // End of file or an error ends the loop; an error has already set result.
            if (got <= 0) break;
            hash.update(std::span<const uint8_t>(buffer, static_cast<size_t>(got)));
        }
        ::close(fd);
        if (!result) return result;
        BRINDLE_TRY(const Sha256Digest digest, hash.finish());
        if (digest != sha256)
            return make_error("installer " + path + ": its SHA-256 digest differs from the offer list's");
        return {};
    }
};

}  // namespace

std::unique_ptr<InstallerStarter> make_system_installer_starter() { return std::make_unique<PosixInstallerStarter>(); }

}  // namespace brindle::offers
