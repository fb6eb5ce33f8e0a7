#pragma once
// TzuLang: one language of the main window: its name ("RU", "EN", "DE"),
// the label and flag the language picker shows, and the window's phrase
// list in that language, one "number=text" line per phrase.
//
// Assigning the manager registers the language under its current name, so
// the name is set first. A language that goes away leaves its manager's
// list, so the manager never holds a freed language.

#include <string>
#include <vector>

#include "gui/picture.h"

namespace brindle {

class TzuLangManager;

class TzuLang {
public:
    TzuLang() = default;
    ~TzuLang();
    // The manager knows the language by address.
    TzuLang(const TzuLang&) = delete;
    TzuLang& operator=(const TzuLang&) = delete;

    TzuLangManager* LangManager() const { return manager_; }
    // Registers the language with `manager` (null: none). Assigning it
    // again registers it again.
    void SetLangManager(TzuLangManager* manager);

    const std::vector<std::u16string>& LanguageList() const { return languageList_; }
    void SetLanguageList(std::vector<std::u16string> lines) { languageList_ = std::move(lines); }

    const std::u16string& LangName() const { return langName_; }
    void SetLangName(std::u16string name) { langName_ = std::move(name); }

    const gui::Picture& LangImage() const { return langImage_; }
    void SetLangImage(gui::Picture picture) { langImage_ = std::move(picture); }

    const std::u16string& LangLabel() const { return langLabel_; }
    void SetLangLabel(std::u16string label) { langLabel_ = std::move(label); }

private:
    friend class TzuLangManager;

    TzuLangManager* manager_ = nullptr;
    std::vector<std::u16string> languageList_;
    std::u16string langName_;
    gui::Picture langImage_;
    std::u16string langLabel_;
};

}  // namespace brindle
