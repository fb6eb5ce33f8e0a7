#pragma once
// The main window's phrase lists, one per language: 49 "number=text" lines
// in the same order (window_phrases.h names them). The texts are stored as
// the window shows them, spacing included.

#include <string>
#include <vector>

namespace brindle {

std::vector<std::u16string> RussianWindowPhrases();
std::vector<std::u16string> EnglishWindowPhrases();
std::vector<std::u16string> GermanWindowPhrases();

}  // namespace brindle
