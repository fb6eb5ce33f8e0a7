#include "actions/settings_text_file.h"

#include <algorithm>

#include "actions/staged_file.h"
#include "platform/file_util.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

constexpr uint32_t kUtf8CodePage = 65001;

bool valid_utf8(std::span<const uint8_t> bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t c = bytes[i];
        size_t extra = 0;
        uint32_t value = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            value = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= bytes.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
            value = (value << 6) | (bytes[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((extra == 2 && value < 0x800) || (extra == 3 && (value < 0x10000 || value > 0x10FFFF)) ||
            (value >= 0xD800 && value <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

std::string name_text(std::string_view name) { return "\"" + std::string(name) + "\""; }

}  // namespace

Expected<EditedTextFile> EditedTextFile::Load(FileSystem& files, std::u16string_view path) {
    auto bytes = read_file(files, path, kMaxSize);
    if (!bytes) {
        if (bytes.error().code == win_error::kNotEnoughMemory) {
            return make_error(name_text(utf16_to_utf8(path)) + " is larger than " + std::to_string(kMaxSize >> 20) +
                              " MiB: not a text file this installer edits");
        }
        return std::move(bytes).error();
    }
    return Parse(*bytes, utf16_to_utf8(path));
}

Expected<EditedTextFile> EditedTextFile::Parse(std::span<const uint8_t> bytes, std::string_view name) {
    if (bytes.size() > kMaxSize) {
        return make_error(name_text(name) + " is larger than " + std::to_string(kMaxSize >> 20) +
                          " MiB: not a text file this installer edits");
    }
    EditedTextFile file;
    const bool utf8 = valid_utf8(bytes);
    DecodedText decoded = decode_text_file(bytes, TextEncoding::CodePage, utf8 ? kUtf8CodePage : 1252);
    if (decoded.encoding != TextEncoding::None) {
        file.encoding_ = decoded.encoding;
    } else {
        file.encoding_ = TextEncoding::CodePage;
        file.codePage_ = utf8 ? kUtf8CodePage : 1252;
    }
    const std::u16string& text = decoded.text;
    if (text.find(u'\0') != std::u16string::npos) {
        return make_error(name_text(name) + " holds NUL characters: it is a binary file, not text");
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        TextLine line;
        if (end == std::u16string::npos) {
            line.text = text.substr(start);
            start = text.size();
        } else {
            line.text = text.substr(start, end - start);
            const size_t breakSize = text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1;
            line.end = text.substr(end, breakSize);
            start = end + breakSize;
        }
        if (line.text.size() > kMaxLine) {
            return make_error(name_text(name) + " has a line of " + std::to_string(line.text.size()) +
                              " characters (at most " + std::to_string(kMaxLine) + " are edited): not a text file");
        }
        file.lines_.push_back(std::move(line));
    }
    // Only a file that comes back byte for byte is edited: anything else
    // would change lines the edit does not touch.
    const std::vector<uint8_t> again = file.Bytes();
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
        return make_error(name_text(name) + " holds bytes its text encoding cannot carry; it is left unedited");
    }
    return file;
}

std::u16string EditedTextFile::DefaultEnd() const {
    for (const TextLine& line : lines_) {
        if (!line.end.empty()) return line.end;
    }
    return u"\r\n";
}

void EditedTextFile::InsertLine(size_t index, std::u16string text) {
    TextLine line{std::move(text), DefaultEnd()};
    if (index < lines_.size()) {
        if (!lines_[index].end.empty()) line.end = lines_[index].end;
    } else if (!lines_.empty()) {
        // After the last line: the file keeps ending as it did.
        TextLine& last = lines_.back();
        line.end = last.end;
        if (last.end.empty()) last.end = DefaultEnd();
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

void EditedTextFile::DeleteLine(size_t index) {
    // The last line's missing break moves up, so the file keeps ending as
    // it did.
    if (index + 1 == lines_.size() && index > 0 && lines_[index].end.empty()) lines_[index - 1].end.clear();
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<uint8_t> EditedTextFile::Bytes() const {
    std::u16string text;
    for (const TextLine& line : lines_) {
        text += line.text;
        text += line.end;
    }
    const std::string encoded = encode_text_file(text, encoding_, codePage_);
    return std::vector<uint8_t>(encoded.begin(), encoded.end());
}

Status EditedTextFile::Save(FileSystem& files, std::u16string_view path) const {
    const std::vector<uint8_t> bytes = Bytes();
    // Staged as the copy action stages: a crash between writing and
    // renaming leaves the file the uninstaller's restore replaces anyway.
    return write_staged(files, path, bytes);
}

}  // namespace brindle
