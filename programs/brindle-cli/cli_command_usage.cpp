/*
 * Builds one command's help page from kPages. The usage lines and the exit statuses are indented
 * by two columns, and the description is copied as it stands. Each option's name is padded out to
 * kNameColumn, and the continuation lines of its text are lined up under the first line. Options
 * that several commands share are constants, so every page words them the same way. A page whose
 * wording differs, such as uninstall's --game and --no-register, gives its own Option inline.
 */
#include "brindle-cli/cli_command_usage.h"

#include <initializer_list>

namespace brindle {

namespace {

// text may hold "\n"; command_usage indents each following line to kNameColumn, so the text itself
// carries no leading spaces.
struct Option {
    std::u16string_view name;
    std::u16string_view text;  // lines after the first indented by the caller's layout
};

// The options the commands share, worded as on the whole help page.
constexpr Option kGame = {u"--game DIR",
                          u"the game folder; it must hold the game (gta_sa.exe or\n"
                          u"gta-sa.exe), as the installer window requires"};
// Each option's wording keeps lines short enough to fit after the name column.
constexpr Option kForce = {u"--force", u"take DIR even when it does not hold the game (a renamed\ngame program)"};
constexpr Option kDocuments = {u"--documents DIR",
                               u"the folder that stands for the user's documents\n(default: the user's documents folder)"};
constexpr Option kUninstaller = {u"--uninstaller PATH",
                                 u"where the uninstaller goes (default:\n"
                                 u"DIR/Tessaly/Uninstall <package file name>, or\n"
                                 u"DIR/Tessaly/Uninstall(<model>)<package file name> for a\n"
                                 u"package that replaces a model); one that is there\n"
                                 u"already, from an earlier installation of the mod, is\n"
                                 u"kept and no new one is written"};
constexpr Option kLang = {u"--lang en|ru|de", u"the language of the installer's messages (default: en)"};
constexpr Option kSilent = {u"--silent", u"ask no questions and take the answers that change nothing"};
constexpr Option kNoRegister = {u"--no-register",
                                u"leave the record of installed mods, the game's archive\n"
                                u"mark and the Start-menu shortcut alone"};
constexpr Option kJson = {u"--json", u"print the report as JSON"};
constexpr Option kHelp = {u"--help", u"show this help"};

// usage may span several lines, and indented puts two columns before each one. exit is written
// without a final period, because command_usage adds it. A command's page lists only its own
// options, in the order they are printed.
struct Page {
    std::u16string_view command;
    std::u16string_view usage;
    std::u16string_view about;
    std::initializer_list<Option> options;
    std::u16string_view exit;
};

// Looked up by command name; the whole help page (kCliUsage) is not one of these entries.
const Page kPages[] = {
    {u"install",
     u"brindle-cli install PACKAGE --game DIR [--documents DIR] [--uninstaller PATH]\n"
     u"                    [--lang en|ru|de] [--silent] [--no-register] [--force]",
     u"Carries out the package's records in the game folder DIR and writes an\n"
     u"uninstaller that puts the folder back as it was. A completed installation\n"
     u"is recorded in the registry and gets a Start-menu shortcut to its\n"
     u"uninstaller.",
     {kGame, kForce, kDocuments, kUninstaller, kLang, kSilent, kNoRegister, kHelp},
     u"0 done; 1 a step failed and was rolled back, the game folder is as it was;\n"
     u"2 wrong usage, a missing file or folder, a file that is not a package, or\n"
     u"a folder without the game; 3 the package is damaged, nothing was written;\n"
     u"4 the game could not be put back completely, what is left is listed"},
    {u"uninstall",
     u"brindle-cli uninstall UNINSTALLER [--game DIR] [--documents DIR] [--lang en|ru|de]\n"
     u"                      [--silent] [--no-register]",
     u"Runs an uninstaller that an installation wrote: restores the game folder\n"
     u"it was written for (or DIR), removes the mod's record and shortcut, and\n"
     u"removes the spent uninstaller.",
     {{u"--game DIR", u"the game folder (default: the folder the uninstaller was\nwritten for)"},
      kDocuments,
      kLang,
      kSilent,
      {u"--no-register", u"leave the record of installed mods and the Start-menu\nshortcut alone"},
      kHelp},
     u"0 done; 1 some items could not be restored (they are listed) and the\n"
     u"uninstaller is kept; 2 wrong usage, a missing file or folder, or a file\n"
     u"that is not a package; 3 the uninstaller is damaged"},
    {u"extract", u"brindle-cli extract PACKAGE DIR [--documents DIR] [--lang en|ru|de] [--silent]",
     u"Unpacks the package's files into DIR/<package name> with a readme.txt of\n"
     u"instructions (manual mode); the game is not touched.",
     {kDocuments, kLang, kSilent, kHelp},
     u"0 done; 1 failed; 2 wrong usage, a missing file, or a file that is not a\n"
     u"package; 3 the package is damaged"},
    {u"inspect", u"brindle-cli inspect FILE [--json] [--files] [--screenshots DIR]",
     u"Shows the parts of a package or an uninstaller, the mod's data and whether\n"
     u"it is intact. The paths the records name are checked as the installer\n"
     u"checks them: a package whose records the installer would refuse is\n"
     u"damaged.",
     {kJson,
      {u"--files", u"list every path below the game folder (or an environment\n"
                   u"folder) that the package writes, deletes or edits"},
      {u"--screenshots DIR", u"write the screenshots and model pictures into DIR\n(created when missing)"},
      kHelp},
     u"0 intact (or an uninstaller whose last step was cut off, which still\n"
     u"runs); 1 a record this build cannot read stopped the check; 2 wrong usage,\n"
     u"a missing file, or a file that is not a package; 3 damaged"},
    {u"plan",
     u"brindle-cli plan PACKAGE --game DIR [--documents DIR] [--uninstaller PATH]\n"
     u"                 [--lang en|ru|de] [--json] [--force]",
     u"Lists every change an installation of PACKAGE would make, without making\n"
     u"it: files added, overwritten or deleted, archive entries, edited lines of\n"
     u"text files, registry values; the disk space it needs against the space\n"
     u"free; and the files and archive entries that mods installed in DIR have\n"
     u"changed already (conflicts).",
     {kGame, kForce, kDocuments, kUninstaller, kLang, {u"--json", u"print the plan as JSON (sizes in bytes)"}, kHelp},
     u"0 the installation would complete (conflicts and a lack of space are\n"
     u"reported in the plan); 1 it would fail; 2 wrong usage, a missing file or\n"
     u"folder, a file that is not a package, or a folder without the game;\n"
     u"3 the package is damaged"},
    {u"verify", u"brindle-cli verify PACKAGE --game DIR [--documents DIR] [--lang en|ru|de] [--json]",
     u"Checks an installation of PACKAGE: each file, archive entry, edited line\n"
     u"and registry value it installed is intact, changed since, or missing, and\n"
     u"each file it deleted is still absent.",
     {{u"--game DIR", u"the game folder the package was installed into"}, kDocuments, kLang, kJson, kHelp},
     u"0 intact; 2 wrong usage, a missing file or folder, or a file that is not\n"
     u"a package; 3 the package is damaged; 5 an item the package installed has\n"
     u"changed since or is missing"},
    {u"img",
     u"brindle-cli img list|verify ARCHIVE\n"
     u"brindle-cli img extract ARCHIVE NAME [--out FILE]",
     u"Looks into an IMG archive: lists its entries, extracts one (its whole\n"
     u"sectors), or verifies its directory (VER2, entries inside the file, names\n"
     u"terminated) as the installer does before editing it.",
     {{u"--out FILE", u"extract: where the entry goes (default: NAME in the current\nfolder)"}, kHelp},
     u"0 done; 1 failed; 2 wrong usage or a missing file; 3 the archive's\n"
     u"directory is damaged"},
    {u"registry", u"brindle-cli registry dump [KEY] [--game DIR]",
     u"Prints KEY and every key below it with their values, as the installers\n"
     u"keep them (default KEY: HKEY_LOCAL_MACHINE\\SOFTWARE\\Tessaly; a KEY without\n"
     u"a root is below HKEY_LOCAL_MACHINE). Outside Windows the registry is the\n"
     u"database BRINDLE_REGISTRY names (default:\n"
     u"$XDG_DATA_HOME/brindle/registry.sqlite).",
     {{u"--game DIR", u"the registry of that game folder's Wine prefix when it lies\nin one"}, kHelp},
     u"0 done; 1 failed; 2 wrong usage"},
};

// The width of the name column, counting the two-space indent. "  --game DIR" is 12 characters, so
// 10 spaces follow and its text starts at column 22.
constexpr size_t kNameColumn = 22;

// Each line two columns in, with its line break.
std::u16string indented(std::u16string_view text) {
    std::u16string out;
    while (!text.empty()) {
        const size_t end = text.find(u'\n');
        out += u"  " + std::u16string(text.substr(0, end)) + u"\n";
        // When find gives npos, substr(0, npos) has already taken the whole rest, so the view is
        // emptied to end the loop.
        text = end == std::u16string_view::npos ? std::u16string_view() : text.substr(end + 1);
    }
    return out;
}

}  // namespace

std::u16string command_usage(std::u16string_view command) {
    for (const Page& page : kPages) {
        if (page.command != command) continue;
        // Pages are matched by exact name, so "Install" finds nothing.
        std::u16string out = u"Usage:\n" + indented(page.usage);
        out += u"\n" + std::u16string(page.about) + u"\n\nOptions:\n";
        for (const Option& option : page.options) {
            std::u16string line = u"  " + std::u16string(option.name);
            // The min keeps at least one space after a long name. "  --uninstaller PATH" is 20
            // characters and gets 2 spaces; a 25-character name gets 22 - 21 = 1 space instead of
            // a negative count.
            line.append(kNameColumn - std::min(kNameColumn - 1, line.size()), u' ');
            for (const char16_t c : option.text) {
                line += c;
                // After each line break, 22 spaces line the next line up under the first line's
                // text.
                if (c == u'\n') line.append(kNameColumn, u' ');
            }
            out += line + u"\n";
        }
        // The period is added here and then indented like the usage lines.
        out += u"\nExit status:\n" + indented(std::u16string(page.exit) + u".");
        // Every page ends by pointing to the whole help page.
        out += u"\nbrindle-cli --help shows every command.\n";
        return out;
    }
    // The empty string tells the caller that the name is no command.
    return {};
}

}  // namespace brindle
