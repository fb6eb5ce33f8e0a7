#pragma once
// A folder whose files the loopback server hands out. Whatever a request
// names, only regular files below the folder come out: the request path is
// already free of ".." (http_request.h), and the file's real location, with
// every symbolic link followed, must still lie inside the folder.

#include <filesystem>
#include <string>

#include "base/expected.h"

namespace brindle::offer_service {

class ServedFolder {
public:
    // `folder` in UTF-8; it must exist.
    static Expected<ServedFolder> Open(const std::string& folder);

    // The file for a decoded request path ("/offers/list.json").
    Expected<std::filesystem::path> Find(const std::string& request_path) const;

    const std::filesystem::path& root() const { return root_; }

private:
    explicit ServedFolder(std::filesystem::path root) : root_(std::move(root)) {}
    std::filesystem::path root_;  // canonical
};

// UTF-8 text to a path and back, the same on Windows and elsewhere.
std::filesystem::path PathFromUtf8(const std::string& text);
std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace brindle::offer_service
