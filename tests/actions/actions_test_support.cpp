/*
 * Builds the package records and the installer harness that the action tests share. copy_record
 * and delete_record encode entries the way the real readers expect, and copy_record_with_raw_path
 * writes the same layout by hand. Installer wires a TQXActionManager, its TQXModDescriptionData
 * and the install actions over one set of services, then Run loads and starts the chosen package.
 * world flattens the game and documents folders into one comparable map.
 */
#include "actions/actions_test_support.h"

#include <gtest/gtest.h>

#include "actions/copy_record.h"
#include "base/bytes.h"
#include "base/text.h"

namespace brindle::actions_test {

// Body layout: a u32 entry count, then each entry's encoded header (UTF-16 path and variable name,
// data size) followed by its raw bytes. A failed header encode is reported but building goes on.
PackageRecord copy_record(const std::vector<CopyFile>& files) {
    ByteWriter out;
    out.u32(static_cast<uint32_t>(files.size()));
    for (const CopyFile& file : files) {
        const CopyEntryHeader header{{utf8_to_utf16(file.path), utf8_to_utf16(file.envVar)},
                                     static_cast<uint32_t>(file.data.size())};
        EXPECT_TRUE(encode_copy_entry_header(out, header));
        out.bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.data.data()), file.data.size()));
    }
    return PackageRecord{'N', 1, out.take()};
}

// If encoding fails the record still comes back, with an empty body.
PackageRecord delete_record(const std::vector<DeleteEntry>& entries) {
    auto body = encode_delete_record(entries);
    EXPECT_TRUE(body);
    return PackageRecord{'N', 2, body ? std::move(*body) : std::vector<uint8_t>{}};
}

// Writes the copy entry layout by hand, without encode_copy_entry_header: count 1, the path field
// exactly as given, a zeroed variable field of kEnVarWidth bytes, the size, then the data.
PackageRecord copy_record_with_raw_path(const std::vector<uint8_t>& pathField, std::string data) {
    ByteWriter out;
    out.u32(1);
    out.bytes(pathField);
    out.bytes(std::vector<uint8_t>(file_entry::kEnVarWidth, 0));
    out.u32(static_cast<uint32_t>(data.size()));
    out.bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    return PackageRecord{'N', 1, out.take()};
}

// A linear congruential step on wrapping uint32 arithmetic; each byte is bits 16 to 23 of the new
// state, so one seed always gives the same text.
std::string pattern_text(size_t size, uint32_t seed) {
    std::string text(size, '\0');
    uint32_t state = seed;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return text;
}

Installer::Installer(TestServices& services, std::u16string_view package) : Installer(services.services(), package) {}

Installer::Installer(EngineServices services, std::u16string_view package)
    : manager(services), v1(services.files), actions(manager) {
    // Members start in declaration order, so manager exists before v1 and actions take its address
    // or reference.
    v1.SetActionManager(&manager);
    engine_test::prepare_install(manager, package, lines, finished);
    manager.OnProgress = [this](TQXLangSource&) { ++progressEvents; };
}

// If loading fails the test is marked failed and Start is never called.
RunOutcome Installer::Run() {
    if (Status loaded = manager.LoadData(); !loaded) {
        ADD_FAILURE() << loaded.error().message;
        return RunOutcome::NotStarted;
    }
    return manager.Start();
}

// Drops the uninstaller and prefixes documents keys, so identical relative paths in the two
// folders cannot overwrite each other.
Snapshot world(FileSystem& files) {
    Snapshot all = engine_test::snapshot(files, kGame);
    all.erase(u"Tessaly\\uninstall.exe");
    for (const auto& [path, content] : engine_test::snapshot(files, kDocuments)) all[u"DOCUMENTS:" + path] = content;
    return all;
}

}  // namespace brindle::actions_test
