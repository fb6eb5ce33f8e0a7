#pragma once
// The main window's three languages, registered with its language manager
// in this order: Russian ("RU"), English ("EN"), German ("DE"). Each is
// complete (list, label, flag) before it registers.

#include "app/TzuLang.h"

namespace brindle {

class TzuLangManager;

struct WindowLanguages {
    explicit WindowLanguages(TzuLangManager& manager);

    TzuLang LangRUS;
    TzuLang LangENG;
    TzuLang LangDE;
};

}  // namespace brindle
