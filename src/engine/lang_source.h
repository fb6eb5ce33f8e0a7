#pragma once
// TQXLangSource: a component that carries its own messages in every
// language, as a phrase table of plain lines:
//
//   [EN]
//   1=Installation instructions:
//   2=Author:
//   [RU]
//   1=...
//
// A line "[code]" opens a language's section; phrase N of a language is the
// N-th line after its section line. The number before "=" is only a reading
// aid: lookups go by position, so a section with fewer lines than another
// lets higher numbers run on into the next section (French phrase 10 of the
// manager's table is the line "[DE]" itself). A phrase may hold the two
// characters backslash and "n" for a line break.

#include <string>
#include <string_view>
#include <vector>

namespace brindle {

class TQXLangSource {
public:
    TQXLangSource() = default;
    virtual ~TQXLangSource() = default;
    // Actions and the manager know each other by address.
    TQXLangSource(const TQXLangSource&) = delete;
    TQXLangSource& operator=(const TQXLangSource&) = delete;

    const std::vector<std::u16string>& LangList() const { return langList_; }
    // Replaces the whole table.
    void SetLangList(std::vector<std::u16string> lines) { langList_ = std::move(lines); }

    // Phrase `number` of `language` (section names compared without case):
    // the text after the line's first "=" (the whole line when it has none),
    // with every backslash-n turned into a line feed and nothing trimmed. An
    // unknown language, and a position outside the table, give "".
    std::u16string rLangPhrase(int number, std::u16string_view language) const;

private:
    std::vector<std::u16string> langList_;
};

}  // namespace brindle
