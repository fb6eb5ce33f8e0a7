#include "app/TzuLangManager.h"

#include <algorithm>

#include "app/TzuLang.h"
#include "base/text.h"

namespace brindle {

namespace {

// The text of a phrase line: everything after its last "=" (the whole line
// when it has none), each backslash-n pair read as one line feed.
std::u16string PhraseText(std::u16string_view line) {
    const size_t eq = line.rfind(u'=');
    if (eq != std::u16string_view::npos) line.remove_prefix(eq + 1);
    std::u16string text;
    text.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == u'\\' && i + 1 < line.size() && line[i + 1] == u'n') {
            text.push_back(u'\n');
            ++i;
        } else {
            text.push_back(line[i]);
        }
    }
    return text;
}

}  // namespace

TzuLangManager::~TzuLangManager() {
    for (Entry& entry : languages_) {
        if (entry.lang && entry.lang->manager_ == this) entry.lang->manager_ = nullptr;
    }
}

void TzuLangManager::Register(TzuLang& lang) { languages_.push_back({lang.LangName(), &lang}); }

void TzuLangManager::Unregister(TzuLang& lang) {
    std::erase_if(languages_, [&lang](const Entry& entry) { return entry.lang == &lang; });
    if (current_ == &lang) {
        current_ = nullptr;
        currentIndex_ = -1;
    }
    if (currentIndex_ < 0) return;
    // Positions behind a removed entry moved up.
    for (size_t i = 0; i < languages_.size(); ++i) {
        if (languages_[i].lang == current_) {
            currentIndex_ = static_cast<int>(i);
            break;
        }
    }
}

int TzuLangManager::Find(std::u16string_view name) const {
    for (size_t i = 0; i < languages_.size(); ++i) {
        if (equals_ignore_case(languages_[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

bool TzuLangManager::ChangeLanguage(std::u16string_view name) {
    const int index = Find(name);
    currentIndex_ = index;
    if (index < 0) return false;
    current_ = languages_[static_cast<size_t>(index)].lang;
    defaultLanguage_ = current_->LangName();
    RaiseLangChange(name);
    return true;
}

void TzuLangManager::wDefaultLanguage(std::u16string_view name) {
    const int index = Find(name);
    currentIndex_ = index;
    if (index < 0) return;
    current_ = languages_[static_cast<size_t>(index)].lang;
    defaultLanguage_ = std::u16string(name);
    RaiseLangChange(name);
}

std::u16string TzuLangManager::rLng(int index) const {
    if (!current_ || index < 0) return {};
    const auto& lines = current_->LanguageList();
    if (static_cast<size_t>(index) >= lines.size()) return {};
    return PhraseText(lines[static_cast<size_t>(index)]);
}

const gui::Picture* TzuLangManager::rLangPicture() const { return current_ ? &current_->LangImage() : nullptr; }

void TzuLangManager::RaiseLangChange(std::u16string_view name) {
    // The handler may select another language or replace itself: it runs
    // from its own copy, with its own copy of the name.
    if (!OnLangChange) return;
    const TLangChangeEvent handler = OnLangChange;
    handler(std::u16string(name));
}

}  // namespace brindle
