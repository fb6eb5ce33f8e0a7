/*
 * Supplies the delete action's texts in three languages as one flat list. A bracketed language
 * marker opens each section, and every line after it is a phrase number, '=', and the phrase's
 * text.
 */
#include "actions/delete_action_phrases.h"

namespace brindle {

// Leading and trailing blanks and the no-break spaces of the German texts
// are part of the phrases.
std::vector<std::u16string> delete_phrase_table() {
    // Each section carries the same numbers, 1 to 11, that delete_phrase names, one line each. A
    // phrase added, removed or renumbered here must be matched in every section and in those
    // constants, so that a constant picks the same phrase whichever section is in use.
    return {
        u"[en]",
        u"1=Remove the following files from the game folder:",
        u"2=Attention! If you want to be able to delete the modification, do not forget to store copies of deleted files in a safe place.",
        u"3=Deleting files",
        u"4=Unable to complete the deletion!",
        u"5=Error!",
        u"6=The previous actions will be rolled back.",
        u"7=One of the files is locked by another process!",
        u"8=Error code -",
        u"9=Original of the replaceable file cannot be saved!",
        u"10=Out of disk space!",
        u"11=Deleting a file:   ",
        u"[ru]",
        u"1=Удалите из папки с игрой следующие файлы:",
        u"2=Внимание!Если хотите иметь возможность удалить модификацию, то не забудьте сохранить в надежное место копии удаляемых файлов.",
        u"3=Удаление файлов",
        u"4=Невозможно завершить операцию удаления!",
        u"5=Ошибка!",
        u"6= Будет произведен откат предыдущих действий.",
        u"7=Один из файлов заблокирован другим процессом!",
        u"8=Код ошибки -",
        u"9=Не удается сохранить оригинал заменяемого файла!",
        u"10=Недостаточно места на диске!",
        u"11=Удаление файла:  ",
        u"[de]",
        u"1=Entfernen Sie die folgenden Dateien aus dem Spiele Ordner:",
        u"2=Hinweis! Um einen Mod entfernen zu konnen, speichern Sie die Kopien von geloschten Dateien an einem sicheren Ort.",
        u"3=Dateien loschen",
        u"4=Das Loschen kann nicht abgeschlossen werden!",
        u"5=Irrung!",
        u"6= Die vorangegangen Aktionen werden zuruckgesetzt.",
        u"7=Eine\u00A0Datei wird von einem anderen Prozess gesperrt!",
        u"8=Fehlercode-",
        u"9=Das\u00A0Original\u00A0von der zu ersetzenden Datei kann nicht gespeichert werden!",
        u"10=Kein Freier Speicherplatz!",
        u"11=Löschen der Datei:     ",
    };
}

}  // namespace brindle
