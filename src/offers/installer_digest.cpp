/*
 * Hashes an installer file with SHA-256 in 64 KiB chunks and deletes the file when it cannot be
 * read or when its digest differs from the expected one. remove_download ignores a missing file
 * and any other removal error.
 */
#include "offers/installer_digest.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace brindle::offers {

namespace {

std::filesystem::path native(const std::string& path) {
    // The bytes are copied into a u8string so that the path is read as UTF-8 on every platform.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

}  // namespace

Expected<Sha256Digest> sha256_of_file(const std::string& path) {
    std::ifstream file(native(path), std::ios::binary);
    if (!file) return make_error("installer " + path + ": cannot be read");
    Sha256 hash;
    std::vector<char> buffer(1 << 16);
    while (file) {
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto count = file.gcount();
        if (count > 0)
            hash.update(std::span(reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<size_t>(count)));
    }
    // The last short read sets eof and fail but not bad, so only a real read error reaches this
    // branch.
    if (file.bad()) return make_error("installer " + path + ": read error");
    return hash.finish();
}

Status check_installer_digest(const std::string& path, const Sha256Digest& expected) {
    auto digest = sha256_of_file(path);
    if (!digest) {
        remove_download(path);
        return std::move(digest).error();
    }
    if (*digest != expected) {
        remove_download(path);
        return make_error("installer " + path + ": its SHA-256 digest differs from the offer list's; deleted");
    }
    return {};
}

void remove_download(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(native(path), ignored);
}

}  // namespace brindle::offers
