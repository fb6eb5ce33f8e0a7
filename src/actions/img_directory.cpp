/*
 * Converts the archive's header and 32-byte entries between bytes and the structs of
 * img_directory.h, turns names between code-page bytes and UTF-16, and judges a directory read
 * from disk. read_img_directory reads the header and then exactly Count entries;
 * img_directory_faults and img_interrupted_twin inspect what it returns. Decoding can yield a
 * 24-byte name with no NUL, which encode_img_entry then refuses, so not every decoded entry writes
 * back.
 */
#include "actions/img_directory.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "base/text.h"

namespace brindle {

namespace {

// ASCII bytes are lowered directly; any other byte is decoded alone through the name code page and
// then lowered, and a byte that decodes to nothing becomes U+FFFD.
char16_t lower_name_unit(uint8_t byte) {
    if (byte < 0x80) return static_cast<char16_t>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
    const uint8_t one[1] = {byte};
    const std::u16string decoded = decode_code_page(one, img::kNameCodePage);
    return to_lower(decoded.empty() ? char16_t{0xFFFD} : decoded[0]);
}

// Error messages show names as text, decoded from the code page and re-encoded as UTF-8.
std::string quoted(std::string_view name) { return "\"" + utf16_to_utf8(img_name_text(name)) + "\""; }

}  // namespace

std::array<uint8_t, img::kHeaderSize> encode_img_header(const ImgHeader& header) {
    std::array<uint8_t, img::kHeaderSize> bytes{};
    store_u32(bytes.data(), header.Magic);
    store_u32(bytes.data() + 4, header.Count);
    return bytes;
}

ImgHeader decode_img_header(std::span<const uint8_t, img::kHeaderSize> bytes) {
    return ImgHeader{load_u32(bytes.data()), load_u32(bytes.data() + 4)};
}

// The checks run before any byte is built, so a refused entry produces no partial record.
Expected<std::array<uint8_t, img::kEntrySize>> encode_img_entry(const ImgEntry& entry) {
    if (entry.Name.size() > img::kMaxNameLength) {
        return make_error("archive entry name " + quoted(entry.Name) + " is " + std::to_string(entry.Name.size()) +
                          " bytes long; an archive holds at most " + std::to_string(img::kMaxNameLength));
    }
    if (entry.Name.find('\0') != std::string::npos) {
        return make_error("archive entry name " + quoted(entry.Name) + " holds a NUL character");
    }
    if (entry.Size > img::kMaxEntrySectors) {
        return make_error("archive entry " + quoted(entry.Name) + " of " + std::to_string(entry.Size) +
                          " sectors is larger than an archive entry can be (" +
                          std::to_string(img::kMaxEntrySectors) + " sectors)");
    }
    std::array<uint8_t, img::kEntrySize> bytes{};
    store_u32(bytes.data(), entry.Offset);
    // An archive size of 0 makes the game fall back to the streaming size, so a zero-sized entry
    // is written with both fields 0. With StreamingSize 5 and Size 0, writing (5, 0) would read
    // back as 5 sectors; writing (0, 0) reads back as 0.
    if (entry.ArchiveSizeField && entry.Size != 0) {
        store_u16(bytes.data() + 4, entry.StreamingSize);
        store_u16(bytes.data() + 6, static_cast<uint16_t>(entry.Size));
    } else {
        // Bytes 6 and 7 stay zero from the value-initialised array, so the game reads this
        // streaming size.
        store_u16(bytes.data() + 4, static_cast<uint16_t>(entry.Size));
    }
    // At most 23 bytes are copied, so the rest of the 24-byte field stays zero and holds the NUL.
    std::memcpy(bytes.data() + 8, entry.Name.data(), entry.Name.size());
    return bytes;
}

// With archived 0 and streaming 3 the result is Size 3 and the flag false. With archived 4 and
// streaming 2 the result is Size 4, the flag set, and 2 kept for writing back.
ImgEntry decode_img_entry(std::span<const uint8_t, img::kEntrySize> bytes) {
    ImgEntry entry;
    entry.Offset = load_u32(bytes.data());
    const uint16_t streaming = load_u16(bytes.data() + 4);
    const uint16_t archived = load_u16(bytes.data() + 6);
    entry.Size = archived != 0 ? archived : streaming;
    entry.ArchiveSizeField = archived != 0;
    entry.StreamingSize = archived != 0 ? streaming : 0;
    const auto field = bytes.subspan(8, img::kNameWidth);
    const auto nul = std::find(field.begin(), field.end(), uint8_t{0});
    entry.Terminated = nul != field.end();
    entry.Name.assign(reinterpret_cast<const char*>(field.data()), static_cast<size_t>(nul - field.begin()));
    return entry;
}

Expected<std::string> img_name_bytes(std::u16string_view name) {
    const std::string utf8 = utf16_to_utf8(name);
    if (name.empty()) return make_error("an archive entry needs a name");
    std::string bytes = encode_code_page(name, img::kNameCodePage);
    // Decoding the encoded bytes back shows whether each character survived: one the code page
    // cannot hold comes back different and is refused.
    if (img_name_text(bytes) != name || bytes.find('\0') != std::string::npos) {
        return make_error("archive entry name \"" + utf8 + "\" holds characters an archive name cannot hold");
    }
    // The limit counts encoded bytes, the width the name field has to hold.
    if (bytes.size() > img::kMaxNameLength) {
        return make_error("archive entry name \"" + utf8 + "\" is " + std::to_string(bytes.size()) +
                          " bytes long; an archive holds names of at most " + std::to_string(img::kMaxNameLength) +
                          " bytes");
    }
    return bytes;
}

std::u16string img_name_text(std::string_view bytes) {
    return decode_code_page(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                            img::kNameCodePage);
}

bool img_names_equal_ignore_case(std::string_view a, std::string_view b) {
    // Names are compared one byte at a time, and the code page has one byte per character, so
    // unequal lengths never match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<uint8_t>(a[i]);
        const auto y = static_cast<uint8_t>(b[i]);
        if (x == y) continue;
        if (lower_name_unit(x) != lower_name_unit(y)) return false;
    }
    return true;
}

uint64_t ImgDirectory::EndSector() const {
    // A 5000-byte file gives 3 sectors; an entry at sector 10 of 2 sectors raises the result to
    // 12.
    uint64_t end = img::sectors_for(FileSize);
    // An empty entry holds no data, wherever its Offset points: counted, a
    // stray Offset would put appended data gigabytes past the file's end.
    for (const ImgEntry& entry : Entries) {
        if (entry.Size != 0) end = std::max(end, entry.EndSector());
    }
    return end;
}

Expected<ImgDirectory> read_img_directory(File& file) {
    ImgDirectory directory;
    BRINDLE_TRY(directory.FileSize, file.size());
    if (directory.FileSize < img::kHeaderSize) {
        return make_error("the archive is " + std::to_string(directory.FileSize) + " bytes long, too short for its " +
                          std::to_string(img::kHeaderSize) + "-byte header");
    }
    // The handle's position is not known on entry, so it is set to the header first.
    BRINDLE_CHECK(file.seek(0, SeekFrom::Begin));
    std::array<uint8_t, img::kHeaderSize> head{};
    BRINDLE_TRY(const size_t got, file.read(head));
    if (got != head.size()) return make_error("the archive's header could not be read whole");
    directory.Header = decode_img_header(head);
    // The directory's extent is checked against the file size before the buffer is sized. A large
    // Count in a short file is therefore refused rather than allocated; 100 entries end at byte
    // 3208.
    const uint64_t end = img::directory_end(directory.Header.Count);
    if (end > directory.FileSize) {
        return make_error("the archive's directory of " + std::to_string(directory.Header.Count) +
                          " entries ends at byte " + std::to_string(end) + ", past the end of the file (" +
                          std::to_string(directory.FileSize) + " bytes)");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(end - img::kHeaderSize));
    size_t filled = 0;
    while (filled < bytes.size()) {
        BRINDLE_TRY(const size_t n, file.read(std::span(bytes).subspan(filled)));
        // A read that returns 0 bytes before the buffer is full means the file ended early.
        if (n == 0) return make_error("the archive's directory could not be read whole");
        filled += n;
    }
    directory.Entries.reserve(directory.Header.Count);
    // The buffer holds Count times 32 bytes, so this yields exactly Count entries.
    for (size_t at = 0; at < bytes.size(); at += img::kEntrySize) {
        directory.Entries.push_back(decode_img_entry(std::span<const uint8_t, img::kEntrySize>(bytes.data() + at,
                                                                                                img::kEntrySize)));
    }
    return directory;
}

bool img_magic_known(const ImgHeader& header) { return header.Magic == img::kMagicVer2; }

bool img_interrupted_twin(const ImgEntry& earlier, const ImgEntry& later) {
    // Only place, size and the first 16 name bytes count: the part a write cut 24 bytes into the
    // entry has already written.
    constexpr size_t kWrittenNameBytes = 16;
    return earlier.Offset == later.Offset && earlier.Size == later.Size &&
           earlier.Name.compare(0, kWrittenNameBytes, later.Name, 0, kWrittenNameBytes) == 0;
}

std::vector<std::string> img_directory_faults(const ImgDirectory& directory) {
    std::vector<std::string> faults;
    if (!img_magic_known(directory.Header)) {
        std::string magic;
        for (int i = 0; i < 4; ++i) {
            // The mark is printed low byte first, the order in which the correct mark reads as
            // "VER2"; bytes that are not printable show as "?".
            const auto c = static_cast<char>((directory.Header.Magic >> (8 * i)) & 0xFF);
            magic += c >= 0x20 && c < 0x7F ? std::string(1, c) : "?";
        }
        faults.push_back("its format mark is \"" + magic + "\", not \"VER2\"");
    }
    const std::vector<ImgEntry>& entries = directory.Entries;
    const uint64_t dirEnd = img::directory_end(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const ImgEntry& entry = entries[i];
        const auto which = [&] { return "entry " + std::to_string(i) + " " + quoted(entry.Name); };
        if (!entry.Terminated) faults.push_back(which() + ": its name has no terminating NUL");
        // An empty entry names no data, so its Offset is not judged (as in EndSector). A missing
        // NUL has already been reported above.
        if (entry.Size == 0) continue;
        if (entry.ByteOffset() + entry.ByteSize() > directory.FileSize) {
            faults.push_back(which() + ": its data (sectors " + std::to_string(entry.Offset) + " to " +
                             std::to_string(entry.EndSector()) + ") lies past the end of the file (" +
                             std::to_string(directory.FileSize) + " bytes)");
        }
        // dirEnd is in bytes: with 100 entries it is 3208, so data at sector 1 (byte 2048)
        // overlaps the directory, while sector 2 (byte 4096) does not.
        if (entry.ByteOffset() < dirEnd) {
            faults.push_back(which() + ": its data at sector " + std::to_string(entry.Offset) +
                             " lies over the header and directory");
        }
    }
    return faults;
}

}  // namespace brindle
