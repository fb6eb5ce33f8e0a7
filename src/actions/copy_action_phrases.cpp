/*
 * Returns the copy action's phrases as lines, each language section opened by a bracketed tag such
 * as "[en]" and followed by "number=text" lines. The English, Russian and German sections each
 * list the same sixteen numbers in the same order, so one number picks the matching phrase in
 * every language. Phrases 4 and 9 have the same text within each section.
 */
#include "actions/copy_action_phrases.h"

namespace brindle {

// Trailing blanks and the no-break spaces of the German texts are part of
// the phrases.
std::vector<std::u16string> copy_phrase_table() {
    // The markers %14% and %15% in phrases 1 and 16 are returned as they stand, and nothing here
    // fills them in. Phrase 14 holds each language's words for the game folder. The German phrase
    // 15 also starts with a blank.
    return {
        u"[en]",
        u"1=All contents of the folder %14% copy into the game folder confirming the replacement.",
        u"2=To copy to ",
        u"3=Copying files to the game folder:",
        u"4=Out of disk space!",
        u"5=Error!",
        u"6=One of the files is locked by another process!",
        u"7=Error code -",
        u"8=Original of the replaceable file cannot be saved!",
        u"9=Out of disk space!",
        u"10=Copying cannot be completed!",
        u"11=The previous actions will be rolled back",
        u"12=Copying a file:  ",
        u"13=Error copying file:  ",
        u"14=game folder",
        u"15=If You wish to be able to remove a modification, make sure You save original copies of the replaced files safely.",
        u"16=All contents of the folder %14% copy into the folder:%15% confirming the replacement.",
        u"[ru]",
        u"1=Все содержимое папки %14% скопируйте в папку с игрой и если потребуется подтвердите замену.",
        u"2=Скопировать в папку ",
        u"3=Копирование файлов в папку с игрой: ",
        u"4=Недостаточно места на диске!",
        u"5=Ошибка!",
        u"6=Один из файлов заблокирован другим процессом!",
        u"7=Код ошибки -",
        u"8=Не удается сохранить оригинал заменяемого файла!  ",
        u"9=Недостаточно места на диске!",
        u"10=Не удается завершить операцию копирования!",
        u"11=Будет произведен откат предыдущих действий.",
        u"12=Копирование файла:  ",
        u"13=Ошибка копирования файла:   ",
        u"14=с игрой",
        u"15=Если хотите иметь возможность удалить модификацию, то не забудьте сохранить в надежное место оригинальные копии заменяемых файлов.",
        u"16=Все содержимое папки %14% скопируйте в %15% и если потребуется подтвердите замену.",
        u"[de]",
        u"1=Alle Inhalte des Ordners %14% Kopieren Sie in den Spiel-Ordner den Ersatz bestaetigt.",
        u"2=Kopieren in den ",
        u"3=Kopieren von Dateien in den Spiel-Ordner:",
        u"4=Kein Freier Speicherplatz!",
        u"5=Irrung",
        u"6=Eine\u00A0Datei wird von einem anderen Prozess gesperrt!",
        u"7=Fehlercode-",
        u"8=Das\u00A0Original\u00A0von der zu ersetzenden Datei kann nicht gespeichert werden!",
        u"9=Kein Freier Speicherplatz!",
        u"10=Kopieren kann nicht abgeschlossen werden!",
        u"11=Die vorangegangen Aktionen werden zuruckgesetzt",
        u"12=Kopieren der Datei:   ",
        u"13=Fehler beim Kopieren der Datei:   ",
        u"14=Spiel-Ordner",
        u"15= Wenn Sie in der Lage sein, die Aenderung zu entfernen, stellen Sie sicher, dass Sie die Original-Kopien ersetzten Dateien an einem sicheren Ort erhalten.",
        u"16=Alle Inhalte des Ordners %14% Kopieren Sie in den Ordner:%15% den Ersatz bestaetigt.",
    };
}

}  // namespace brindle
