/*
 * Implements JsonWriter. Every value call first runs before_value, which places the comma, line
 * break and indentation. filled_ is a stack with one flag per open container saying whether it
 * already holds an element. afterKey_ marks that a key was just written, so its value stays on the
 * same line. The asserts require key() and close() to be called only inside a container and not
 * straight after a key.
 */
#include "brindle-cli/json_writer.h"

#include <cassert>
#include <cstdio>

namespace brindle {

// Escapes quotes, backslashes and control bytes; other bytes, UTF-8 sequences included, are copied
// unchanged.
std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // DEL and the C1 controls (U+0080..U+009F, C2 80..C2 9F in UTF-8)
        // are escaped like the C0 ones, so JSON shown on a terminal carries
        // no control the terminal would obey.
        const unsigned byte = static_cast<unsigned char>(c);
        const unsigned next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        if (byte == 0x7F || (byte == 0xC2 && next >= 0x80 && next <= 0x9F)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte == 0x7F ? byte : next);
            out += escaped;
            if (byte == 0xC2) ++at;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// Indents two spaces per open container.
void JsonWriter::newline() {
    out_ += '\n';
    out_.append(filled_.size() * 2, ' ');
}

// After a key the value joins that line. At top level nothing is added. Otherwise every element
// but the first gets a comma, then a new indented line.
void JsonWriter::before_value() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (filled_.empty()) return;
    if (filled_.back()) out_ += ',';
    filled_.back() = true;
    newline();
}

JsonWriter& JsonWriter::key(std::string_view name) {
    assert(!filled_.empty() && !afterKey_);
    before_value();
    out_ += json_string(name);
    out_ += ": ";
    afterKey_ = true;
    return *this;
}

void JsonWriter::open(char bracket) {
    before_value();
    out_ += bracket;
    filled_.push_back(false);
}

// An empty container closes on the same line, e.g. "[]". The pop comes before newline, so a filled
// container's bracket lines up with its parent's indentation.
void JsonWriter::close(char bracket) {
    assert(!filled_.empty() && !afterKey_);
    const bool filled = filled_.back();
    filled_.pop_back();
    if (filled) newline();
    out_ += bracket;
}

JsonWriter& JsonWriter::begin_object() {
    open('{');
    return *this;
}

JsonWriter& JsonWriter::end_object() {
    close('}');
    return *this;
}

JsonWriter& JsonWriter::begin_array() {
    open('[');
    return *this;
}

JsonWriter& JsonWriter::end_array() {
    close(']');
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    before_value();
    out_ += json_string(text);
    return *this;
}

JsonWriter& JsonWriter::number(uint64_t value) {
    before_value();
    out_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::flag(bool value) {
    before_value();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    before_value();
    out_ += "null";
    return *this;
}

}  // namespace brindle
