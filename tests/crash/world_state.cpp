/*
 * Captures everything under a run's folder into a map from place-relative path to content, and
 * compares two such states. capture_files walks each place in kCapturedPlaces recursively. Folders
 * become "<folder>", files ending in .img become a text of their entries sorted by name, and all
 * other files keep their raw bytes. differences turns two WorldStates into readable lines, and
 * differing_paths returns only the keys. The registry is never filled here, so callers set it
 * before comparing.
 */
#include "crash/world_state.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "actions/img_archive.h"
#include "base/text.h"
#include "platform/native_file_system.h"

namespace brindle::crash {

namespace {

// Reads the whole file in binary mode and reports no errors, so a file that cannot be opened reads
// as empty.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The extension is lowercased first, so "GTA3.IMG" counts as an archive, but a file named just
// ".img" does not, because std::filesystem gives it no extension.
bool is_archive(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".img";
}

// An archive as the game sees it: its entries sorted by name, each with
// its whole sectors. One the archive reader refuses is taken byte for byte.
std::string archive_content(FileSystem& files, const fs::path& path) {
    auto archive = ImgArchive::OpenForReading(files, utf8_to_utf16(path.string()));
    // An archive the reader refuses is kept as raw bytes behind a marker line, so it can still
    // match an identical file but never the text of a readable archive.
    if (!archive) return "<unreadable archive>\n" + read_all(path);
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t i = 0; i < (*archive)->Entries().size(); ++i) {
        const ImgEntry entry = (*archive)->Entries()[i];
        std::string data(static_cast<size_t>(entry.ByteSize()), '\0');
        auto file = (*archive)->SeekEntryData(i);
        size_t filled = 0;
        // Reads until the buffer is full, stopping on a failed or zero-length read; a failed seek
        // leaves the loop with nothing filled.
        while (file && filled < data.size()) {
            auto n = (*file)->read(std::span(reinterpret_cast<uint8_t*>(data.data()) + filled, data.size() - filled));
            if (!n || *n == 0) break;
            filled += *n;
        }
        // One short entry makes the whole archive fall back to raw bytes, so a partly read archive
        // is never captured as if it were complete.
        if (filled != data.size()) return "<unreadable entry " + entry.Name + ">\n" + read_all(path);
        entries.emplace_back(entry.Name, std::move(data));
    }
    // Sorting the pairs makes the directory order irrelevant; entries with equal names are ordered
    // by their bytes.
    std::sort(entries.begin(), entries.end());
    std::string text = "<archive>\n";
    for (const auto& [name, data] : entries) {
        // The size before each entry's bytes keeps entry boundaries unambiguous even when the data
        // contains newlines.
        text += name + " " + std::to_string(data.size()) + "\n" + data + "\n";
    }
    return text;
}

}  // namespace

std::map<std::string, std::string> capture_files(const fs::path& run) {
    const auto files = make_native_file_system();
    std::map<std::string, std::string> captured;
    for (const char* place : kCapturedPlaces) {
        const fs::path root = run / place;
        // A missing place gets no key at all, while an existing empty one gets "<folder>", so
        // creating an empty place still counts as a difference.
        if (!fs::exists(root)) continue;
        captured[place] = "<folder>";
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            // For example, run/game/data/handling.cfg becomes "game/data/handling.cfg", with
            // forward slashes on every platform.
            const std::string key = std::string(place) + "/" + fs::relative(entry.path(), root).generic_string();
            if (entry.is_directory()) {
                captured[key] = "<folder>";
            } else if (is_archive(entry.path())) {
                captured[key] = archive_content(*files, entry.path());
            } else {
                captured[key] = read_all(entry.path());
            }
        }
    }
    return captured;
}

std::vector<std::string> differences(const WorldState& expected, const WorldState& actual) {
    std::vector<std::string> lines;
    for (const auto& [path, content] : expected.files) {
        const auto found = actual.files.find(path);
        if (found == actual.files.end()) {
            lines.push_back("missing " + path);
        } else if (found->second != content) {
            // The sizes are only a hint, as in "(10 -> 12 bytes)"; contents of equal size can
            // still be reported as changed.
            lines.push_back("changed " + path + " (" + std::to_string(content.size()) + " -> " +
                            std::to_string(found->second.size()) + " bytes)");
        }
    }
    for (const auto& [path, content] : actual.files) {
        if (expected.files.count(path) == 0) lines.push_back("extra " + path);
    }
    if (expected.registry != actual.registry) {
        std::istringstream was(expected.registry);
        std::istringstream is(actual.registry);
        std::vector<std::string> before;
        std::vector<std::string> after;
        for (std::string line; std::getline(was, line);) before.push_back(line);
        for (std::string line; std::getline(is, line);) after.push_back(line);
        for (const std::string& line : before) {
            if (std::find(after.begin(), after.end(), line) == after.end()) lines.push_back("registry lost: " + line);
        }
        for (const std::string& line : after) {
            if (std::find(before.begin(), before.end(), line) == before.end()) lines.push_back("registry extra: " + line);
        }
        // If the registry texts differ but no lost or extra line was added, as when the same lines
        // appear in another order, one line still records that they differ.
        if (lines.empty() || lines.back().rfind("registry", 0) != 0) lines.push_back("registry: order differs");
    }
    return lines;
}

// Uses the same file tests as differences but ignores the registry, and folder keys can appear
// alongside file keys.
std::vector<std::string> differing_paths(const WorldState& expected, const WorldState& actual) {
    std::vector<std::string> paths;
    for (const auto& [path, content] : expected.files) {
        const auto found = actual.files.find(path);
        if (found == actual.files.end() || found->second != content) paths.push_back(path);
    }
    for (const auto& [path, content] : actual.files) {
        if (expected.files.count(path) == 0) paths.push_back(path);
    }
    return paths;
}

}  // namespace brindle::crash
