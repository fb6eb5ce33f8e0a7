/*
 * Fills three TzuLang objects, one each for Russian, English and German, with a flag, a code, a
 * label and a phrase list, then registers each with the manager, Russian first.
 */
#include "app/window_languages.h"

#include "app/TzuLangManager.h"
#include "app/window_phrase_lists.h"
#include "controls/skin_pictures.h"

namespace brindle {

namespace {

void Define(TzuLang& lang, TzuLangManager& manager, std::u16string name, std::u16string label,
            std::vector<std::u16string> phrases) {
    // The flag is made from the code before the code is moved into the language's name.
    lang.SetLangImage(controls::skins::MakeFlagPicture(name));
    lang.SetLangName(std::move(name));
    lang.SetLangLabel(std::move(label));
    lang.SetLanguageList(std::move(phrases));
    // Last: the language registers under the name it has now.
    lang.SetLangManager(&manager);
}

}  // namespace

WindowLanguages::WindowLanguages(TzuLangManager& manager) {
    Define(LangRUS, manager, u"RU", u"Русский", RussianWindowPhrases());
    Define(LangENG, manager, u"EN", u"English", EnglishWindowPhrases());
    Define(LangDE, manager, u"DE", u"Deutsch", GermanWindowPhrases());
}

}  // namespace brindle
