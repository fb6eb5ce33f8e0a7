/*
 * Looks up one phrase of the table: rLangPhrase finds the first section line matching the language
 * and counts forward from it, and phrase_text keeps the text after that line's first "=" and turns
 * each backslash-n pair into a line feed.
 */
#include "engine/lang_source.h"

#include "base/text.h"

namespace brindle {

namespace {

std::u16string phrase_text(std::u16string_view line) {
    const size_t equals = line.find(u'=');
    if (equals != std::u16string_view::npos) line.remove_prefix(equals + 1);
    std::u16string text;
    text.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        // A backslash that is not followed by "n", or that ends the line, is kept as it stands;
        // the four characters a, backslash, n, b become "a", a line feed and "b".
        if (line[i] == u'\\' && i + 1 < line.size() && line[i + 1] == u'n') {
            text += u'\n';
            ++i;
        } else {
            text += line[i];
        }
    }
    return text;
}

}  // namespace

std::u16string TQXLangSource::rLangPhrase(int number, std::u16string_view language) const {
    std::u16string section = u"[";
    section += language;
    section += u']';
    for (size_t i = 0; i < langList_.size(); ++i) {
        if (!equals_ignore_case(langList_[i], section)) continue;
        // The first section of that name counts, as a string list's search
        // finds it.
        const int64_t index = static_cast<int64_t>(i) + number;
        // The sum is taken in 64 bits, so a negative number or one past the table's end gives ""
        // and never indexes outside the list; a section line at index 3 with number -4 gives index
        // -1.
        if (index < 0 || index >= static_cast<int64_t>(langList_.size())) return {};
        return phrase_text(langList_[static_cast<size_t>(index)]);
    }
    return {};
}

}  // namespace brindle
