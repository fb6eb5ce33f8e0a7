#include "actions/keyvalues.h"

#include <span>
#include <utility>

#include "base/text.h"
#include "platform/file_util.h"

namespace brindle {

namespace {

bool is_blank(uint8_t c) { return c == '\n' || c == '\r' || c == '\t' || c == ' '; }

bool is_special(uint8_t c) {
    return c == '/' || c == '\\' || c == '"' || c == '\n' || c == '\r' || c == '\t' || c == '{' || c == '}';
}

// The reader goes byte by byte. A double quote toggles quoting anywhere,
// even inside a comment; braces open and close blocks even inside quotes,
// and "}" closes even inside a comment. Valve's own files never rely on
// any of that, and the resulting damage (a brace too many, a quote left
// open) is caught at the end as a malformed file.
class Parser {
public:
    Parser(std::string source, std::vector<std::unique_ptr<TKeyValuesBlock>>& blocks,
           std::vector<TKeyValuesBlock*>& topBlocks, std::vector<TKeyValuesData>& rootPairs)
        : source_(std::move(source)), blocks_(blocks), topBlocks_(topBlocks), rootPairs_(rootPairs) {}

    Status Run(std::span<const uint8_t> text) {
        // Editors on Windows like to put a UTF-8 byte-order mark in front;
        // read as text it would become part of the first block's name.
        if (text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) text = text.subspan(3);
        for (const uint8_t c : text) BRINDLE_CHECK(Byte(c));
        if (quoted_) return Fail(quoteLine_, "the file ends inside a quoted text that starts here");
        if (current_ != nullptr) {
            return Fail(line_, "the file ends inside block \"" + utf16_to_utf8(current_->Name) + "\"");
        }
        // A last pair needs no line break after it.
        EndToken();
        return {};
    }

private:
    enum class Comment { None, Slash, Line };

    Status Byte(uint8_t c) {
        // "//" starts a comment; a single slash is text where it stands. It
        // is held back outside quotes until the next byte shows which it
        // is; inside quotes it went into the token already.
        if (comment_ == Comment::Slash && c != '/') {
            if (!slashTaken_) token_ += '/';
            comment_ = Comment::None;
        }
        if (c == '"') {
            quoted_ = !quoted_;
            if (quoted_) quoteLine_ = line_;
        }
        switch (c) {
        case '\n':
            comment_ = Comment::None;
            ++line_;
            break;
        case '/':
            if (comment_ == Comment::None) {
                comment_ = Comment::Slash;
                slashTaken_ = quoted_;
            } else {
                comment_ = Comment::Line;
            }
            break;
        case '{':
            if (comment_ != Comment::Line) BRINDLE_CHECK(OpenBlock());
            break;
        case '}':
            BRINDLE_CHECK(CloseBlock());
            break;
        default:
            break;
        }
        if (comment_ == Comment::Line) return {};
        if (quoted_) {
            if (c != '"') token_ += static_cast<char>(c);
        } else if (is_blank(c)) {
            EndToken();
        } else if (!is_special(c)) {
            token_ += static_cast<char>(c);
        }
        return {};
    }

    // The first token of a pair is held as its key; the second completes
    // the pair.
    void EndToken() {
        if (token_.empty()) return;
        std::u16string text = utf8_to_utf16(token_);
        token_.clear();
        if (!keyPending_) {
            key_ = std::move(text);
            keyPending_ = true;
            return;
        }
        TKeyValuesData pair{std::move(key_), std::move(text)};
        key_.clear();
        keyPending_ = false;
        if (current_ != nullptr) {
            current_->Pairs.push_back(std::move(pair));
        } else if (!topBlocks_.empty()) {
            topBlocks_.back()->Pairs.push_back(std::move(pair));
        } else {
            rootPairs_.push_back(std::move(pair));
        }
    }

    Status OpenBlock() {
        // A brace ends a bare or just-closed token as a blank would, so
        // "Name{" and "\"Name\"{" name their block.
        if (!quoted_) EndToken();
        if (depth_ >= TKeyValues::kMaxDepth) {
            return Fail(line_, "blocks nest deeper than " + std::to_string(TKeyValues::kMaxDepth) + " levels");
        }
        auto block = std::make_unique<TKeyValuesBlock>();
        if (keyPending_) block->Name = std::move(key_);
        block->Parent = current_;
        TKeyValuesBlock* added = block.get();
        blocks_.push_back(std::move(block));
        if (current_ != nullptr) {
            current_->Children.push_back(added);
        } else {
            topBlocks_.push_back(added);
        }
        current_ = added;
        ++depth_;
        token_.clear();
        key_.clear();
        keyPending_ = false;
        return {};
    }

    Status CloseBlock() {
        // A pair right before the brace belongs to the block it closes.
        if (!quoted_) EndToken();
        if (current_ == nullptr) return Fail(line_, "\"}\" without an open block");
        current_ = current_->Parent;
        --depth_;
        return {};
    }

    Error Fail(size_t line, const std::string& what) const {
        return make_error(source_ + " line " + std::to_string(line) + ": " + what);
    }

    std::string source_;
    std::vector<std::unique_ptr<TKeyValuesBlock>>& blocks_;
    std::vector<TKeyValuesBlock*>& topBlocks_;
    std::vector<TKeyValuesData>& rootPairs_;

    bool quoted_ = false;
    size_t quoteLine_ = 0;
    Comment comment_ = Comment::None;
    // The pending single slash is already part of the token.
    bool slashTaken_ = false;
    std::string token_;
    bool keyPending_ = false;
    std::u16string key_;
    TKeyValuesBlock* current_ = nullptr;
    size_t depth_ = 0;
    size_t line_ = 1;
};

}  // namespace

TKeyValues::TKeyValues(FileSystem& files, std::u16string path) : files_(&files), path_(std::move(path)) {}

TKeyValues::TKeyValues(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

void TKeyValues::Clear() {
    topBlocks_.clear();
    rootPairs_.clear();
    blocks_.clear();
}

Status TKeyValues::Parse() {
    Clear();
    std::vector<uint8_t> read;
    std::span<const uint8_t> text = bytes_;
    std::string source = "KeyValues text";
    if (files_ != nullptr) {
        BRINDLE_TRY(read, read_file(*files_, path_, kMaxFileSize));
        text = read;
        source = "\"" + utf16_to_utf8(path_) + "\"";
    } else if (bytes_.size() > kMaxFileSize) {
        return make_error(source + ": " + std::to_string(bytes_.size()) + " bytes, more than the " +
                          std::to_string(kMaxFileSize) + " allowed");
    }
    Parser parser(std::move(source), blocks_, topBlocks_, rootPairs_);
    if (Status parsed = parser.Run(text); !parsed) {
        Clear();
        return parsed;
    }
    return {};
}

std::u16string TKeyValues::Get(std::u16string_view path) const {
    const std::vector<TKeyValuesBlock*>* level = &topBlocks_;
    const std::vector<TKeyValuesData>* pairs = &rootPairs_;
    std::u16string_view rest = path;
    for (size_t brace = rest.find(u'{'); brace != std::u16string_view::npos; brace = rest.find(u'{')) {
        const std::u16string_view name = rest.substr(0, brace);
        rest.remove_prefix(brace + 1);
        for (const TKeyValuesBlock* block : *level) {
            if (block->Name == name) {
                level = &block->Children;
                pairs = &block->Pairs;
                break;
            }
        }
    }
    if (rest.empty()) return {};
    for (const TKeyValuesData& pair : *pairs) {
        if (pair.Key == rest) return pair.Value;
    }
    return {};
}

}  // namespace brindle
