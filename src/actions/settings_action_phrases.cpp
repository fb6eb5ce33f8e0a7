#include "actions/settings_action_phrases.h"

namespace brindle {

// Trailing blanks and the leading blank of the Russian phrase 5 are part of
// the phrases.
std::vector<std::u16string> settings_phrase_table() {
    return {
        u"[en]",
        u"1=Replacement options for transport",
        u"2=(Make changes to text files)",
        u"3=In the file",
        u"4=Replace the lines with the settings",
        u"5=with:",
        u"6=Game folder",
        u"7=Changing the settings:  ",
        u"8=Error!",
        u"9=Error code -",
        u"[ru]",
        u"1=Замена настроек для транспорта",
        u"2=(Внесите изменения в текстовые файлы):",
        u"3=В файле",
        u"4=Замените строки с настройками",
        u"5= на:",
        u"6=Папка с игрой",
        u"7=Изменение настроек:  ",
        u"8=Ошибка!",
        u"9=Код ошибки -",
        u"[de]",
        u"1=Replacement-Optionen fuer den Transport",
        u"2=(Nehmen Sie Aenderungen an Textdateien)",
        u"3=In der Datei",
        u"4=Ersetzen Sie die Zeile mit den Einstellungen",
        u"5=mit:",
        u"6=Installationsordner",
        u"7=Ändern der Einstellungen:  ",
        u"8=Error!",
        u"9=Fehlercode -",
    };
}

}  // namespace brindle
