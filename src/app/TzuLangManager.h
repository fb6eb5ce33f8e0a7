#pragma once
// TzuLangManager: the languages of the main window and the current one.
//
// Languages register themselves (TzuLang::SetLangManager) and are kept in
// registration order, each under the name it had when it registered; a
// name registered twice appears twice and lookups find the first. Names
// are compared without regard to letter case.
//
// Phrases are looked up by position in the current language's list:
// phrase N is line N, and its text is everything after the line's last
// "=", with each backslash-n pair turned into a line feed.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/picture.h"

namespace brindle {

class TzuLang;

class TzuLangManager {
public:
    // Raised after every successful change, with the name as the caller
    // gave it.
    using TLangChangeEvent = std::function<void(std::u16string_view LanguageName)>;

    struct Entry {
        std::u16string name;  // the LangName at registration
        TzuLang* lang = nullptr;
    };

    TzuLangManager() = default;
    // Languages that outlive the manager forget it.
    ~TzuLangManager();
    TzuLangManager(const TzuLangManager&) = delete;
    TzuLangManager& operator=(const TzuLangManager&) = delete;

    TLangChangeEvent OnLangChange;

    // Selects the first registered language of that name. An unknown name
    // leaves the current language as it is, sets the current index to -1
    // and returns false.
    bool ChangeLanguage(std::u16string_view name);

    // The phrase at zero-based `index` of the current language ("" without
    // a current language or outside its list).
    std::u16string rLng(int index) const;

    // The name of the current language.
    const std::u16string& rDefaultLanguage() const { return defaultLanguage_; }
    // Selects a language as ChangeLanguage does, keeping the name as given.
    // An unknown name sets the current index to -1 and changes nothing else.
    void wDefaultLanguage(std::u16string_view name);

    // The current language's flag, or null without a current language.
    const gui::Picture* rLangPicture() const;

    // Raises OnLangChange, for window code that re-applies the current
    // language after its own state changed.
    void RaiseLangChange(std::u16string_view name);

    const std::vector<Entry>& Languages() const { return languages_; }
    TzuLang* CurrentLang() const { return current_; }
    // Position of the current language in Languages(); -1 after a failed
    // selection.
    int CurrentIndex() const { return currentIndex_; }

private:
    friend class TzuLang;
    void Register(TzuLang& lang);
    // Drops every entry of `lang`; the current language is forgotten when
    // it is the one going away.
    void Unregister(TzuLang& lang);
    int Find(std::u16string_view name) const;

    std::vector<Entry> languages_;
    TzuLang* current_ = nullptr;
    int currentIndex_ = -1;
    std::u16string defaultLanguage_;
};

}  // namespace brindle
