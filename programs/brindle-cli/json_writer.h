#pragma once
// A small streaming JSON writer for the program's machine-readable output:
// objects and arrays opened and closed in order, two-space indentation,
// strings escaped as JSON requires (UTF-8 passes through).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

class JsonWriter {
public:
    // Inside an object every value is preceded by key().
    JsonWriter& key(std::string_view name);

    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& number(uint64_t value);
    JsonWriter& flag(bool value);
    JsonWriter& null();

    // The document, with a final line break.
    std::string text() const { return out_ + "\n"; }

private:
    void before_value();
    void open(char bracket);
    void close(char bracket);
    void newline();

    std::string out_;
    // Per open container: whether it has an element yet.
    std::vector<bool> filled_;
    bool afterKey_ = false;
};

// `text` as a JSON string literal, with its quotes.
std::string json_string(std::string_view text);

}  // namespace brindle
