/*
 * Builds the phrase tables of the two archive actions as flat lists of lines: a "[xx]" language
 * tag opens each section, and every later line is "number=text". The numbers match the constants
 * in the header and are the same in each language, so a phrase looked up by number gets that
 * language's text. Page addresses are assembled at compile time from a site-address macro and a
 * path.
 */
#include "actions/archive_action_phrases.h"

#include "engine/distribution_site.h"

namespace brindle {

namespace {

// The distribution site's pages about the two archive tools and the skin
// selector.
#define BRINDLE_TOOL_PAGE u"" BRINDLE_SITE_ADDRESS "/gta-san-andreas/gta-sa-programms/829-imgtool-20.html"
// The u"" prefix makes the narrow literals that follow join into one UTF-16 literal; the backslash
// only continues the macro onto the next line.
#define BRINDLE_EDITOR_PAGE \
    u"" BRINDLE_SITE_ADDRESS "/gta-san-andreas/gta-sa-programms/828-gta-san-andreas-crazy-img-editor.html"
#define BRINDLE_SKIN_PAGE u"" BRINDLE_SITE_ADDRESS "/gta-san-andreas/gta-sa-cleo-scripts/8940-skin-selector-v21.html"

}  // namespace

// Trailing and doubled blanks are part of the phrases.
std::vector<std::u16string> archive_install_phrase_table() {
    // Phrase 1 begins the first manual-import line and phrase 22 begins each later one;
    // WriteToReadme replaces %dir% in them with the quoted folder name. Phrases 15, 16, 17 and 18
    // are the error box's text, link text, link address and text after the link, so phrase 18 may
    // be empty. Phrase 9 in German uses non-breaking spaces to keep word pairs together.
    return {
        u"[en]",
        u"1=With the IMGTool 2.0 or Crazy IMG Editor program import files from the folder  %dir%  into the archive - ",
        u"2=file(s)",
        u"3=into the archive",
        u"4=You can download IMGTool 2.0 here: " BRINDLE_TOOL_PAGE,
        u"5=Crazy IMG Editor here:  " BRINDLE_EDITOR_PAGE,
        u"6=Import into IMG",
        u"7=Importing files into the game archive:",
        u"8=Error!",
        u"9=One of the files is locked by another process!",
        u"10=Error code -",
        u"11=Unable to save the original of the replaceable file into the IMG archive!",
        u"12=Unable to complete import in IMG archive!",
        u"13=The previous actions will be rolled back",
        u"14=[Game folder]",
        u"15=You have not installed",
        u"16=Skin Selector",
        u"17=" BRINDLE_SKIN_PAGE,
        u"18=",
        u"19=Importing file Into IMG:  ",
        u"20=Error imporing file:",
        u"21=To import to ",
        u"22=Files from the folder  %dir% to be imported into the archive - ",
        u"[ru]",
        u"1=С помощью программы IMGTool 2.0 или Crazy IMG Editor импортируйте файлы из папки %dir% в архив - ",
        u"2=файл(ы)",
        u"3=в архив",
        u"4=IMGTool 2.0 Вы можете скачать тут: " BRINDLE_TOOL_PAGE,
        u"5=Crazy IMG Editor тут: " BRINDLE_EDITOR_PAGE,
        u"6=Импортировать в ",
        u"7=Импорт файлов в игровой архив: ",
        u"8=Ошибка!",
        u"9=Один из файлов заблокирован другим процессом!",
        u"10=Код ошибки -",
        u"11=Не удается сохранить оригинал заменяемого файла в IMG архив!",
        u"12=Не удается завершить операцию импорта в IMG архив!",
        u"13=Будет произведен откат предыдущих действий.",
        u"14=[Папка с игрой]",
        u"15=У вас не установлен",
        u"16=Skin Selector",
        u"17=" BRINDLE_SKIN_PAGE,
        u"18=",
        u"19=Импорт файла в IMG:  ",
        u"20=Ошибка импорта файла: ",
        u"21=Импортировать в ",
        u"22=файлы из папки %dir% в архив - ",
        u"[de]",
        u"1=Mit dem Programm IMGTool 2.0 oder Crazy IMG Editor importieren Sie Dateien aus dem Ordner %dir% Datei(en) in das Archiv ",
        u"2=Datei(en)",
        u"3=in das Archiv",
        u"4=Die Download-Link fuer IMGTool 2.0 ist hier: " BRINDLE_TOOL_PAGE,
        u"5=Crazy IMG Editor hier: " BRINDLE_EDITOR_PAGE,
        u"6=Import in IMG",
        u"7=Importieren von Dateien in das Spiel-Archiv:",
        u"8=Error!",
        u"9=Eine\u00A0Datei wird von einem anderen\u00A0Prozess gesperrt!",
        u"10=Fehlercode -",
        u"11=Das Original der zu ersetzenden Datei kann nicht im IMG Archiv gespeichert werden!",
        u"12=Der Import in das IMG Archiv kann nicht vervollstandigt werden!",
        u"13=Die vorangegangen Aktionen werden zuruckgesetzt.",
        u"14=[Ordner mit dem Spiel]",
        u"15=Sie haben nicht den",
        u"16=Skin Selektor",
        u"17=" BRINDLE_SKIN_PAGE,
        u"18=installiert",
        u"19=Importieren Datei in IMG:  ",
        u"20=Beim Import der Datei ist ein Fehler aufgetreten:  ",
        u"21=Import in ",
        u"22=Dateien aus dem Ordner %dir%  in das Archiv",
    };
}

std::vector<std::u16string> archive_delete_phrase_table() {
    // Phrase 1 serves both as the action's description and as the start of its error text; phrases
    // 2 and 3 are the error box caption and the error code label.
    return {
        u"[en]", u"1=Deleting file from IMG:  ", u"2=Error!",  u"3=Error code -",
        u"[ru]", u"1=Удаление файла из IMG:  ",  u"2=Ошибка!", u"3=Код ошибки -",
        u"[de]", u"1=Löschen Datei Von IMG:    ", u"2=Error!",  u"3=Fehlercode -",
    };
}

}  // namespace brindle
