#pragma once
// The game's text data files as the settings and replace-string actions
// edit them: a list of lines that goes back to disk in the file's own
// encoding, byte-order mark and line breaks, so that every line an edit
// leaves alone keeps its bytes.
//
// Encoding: a byte-order mark (UTF-8, UTF-16 LE or BE) decides; without
// one, text that is valid UTF-8 is UTF-8, anything else code page 1252.
// Each line keeps its own line break (CR LF, LF, CR or none at the end); a
// new line takes the break of the line it is put next to.
//
// A file is refused, before anything is changed, when it is larger than
// kMaxSize, when a line is longer than kMaxLine, when it holds NUL
// characters (a binary file), or when it would not come back byte for byte
// from its own lines (bytes its encoding cannot carry).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/expected.h"
#include "base/text.h"
#include "platform/file_system.h"

namespace brindle {

class EditedTextFile {
public:
    static constexpr uint64_t kMaxSize = uint64_t{32} << 20;
    static constexpr size_t kMaxLine = size_t{1} << 20;

    // Reads the file at `path`. A missing file fails with the system's
    // code (2 or 3); refusals have code 0 and say why.
    static Expected<EditedTextFile> Load(FileSystem& files, std::u16string_view path);
    // The same from bytes; `name` names the file in errors.
    static Expected<EditedTextFile> Parse(std::span<const uint8_t> bytes, std::string_view name);

    size_t LineCount() const { return lines_.size(); }
    const std::u16string& Line(size_t index) const { return lines_[index].text; }
    void SetLine(size_t index, std::u16string text) { lines_[index].text = std::move(text); }
    // Puts `text` at `index` (0 to LineCount()).
    void InsertLine(size_t index, std::u16string text);
    void DeleteLine(size_t index);

    std::vector<uint8_t> Bytes() const;
    // Replaces the file at `path` atomically: a temporary file beside it,
    // flushed and renamed over it.
    Status Save(FileSystem& files, std::u16string_view path) const;

private:
    // The break new lines get where no neighbour gives one: the file's
    // first, or CR LF.
    std::u16string DefaultEnd() const;

    struct TextLine {
        std::u16string text;
        std::u16string end;  // the line break after it
    };

    std::vector<TextLine> lines_;
    TextEncoding encoding_ = TextEncoding::CodePage;
    uint32_t codePage_ = 1252;
};

}  // namespace brindle
