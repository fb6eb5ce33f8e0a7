/*
 * Keeps a Start menu as desktop entries: each shortcut is one "<name>.desktop" file in a folder
 * under the applications folder. create_shortcut checks the name, creates the folder chain and
 * writes the text of desktop_entry_text in one atomic write. That text splits the Windows-style
 * arguments into words, quotes each word for the Exec line with quote_exec_argument, and then
 * escapes every value with escape_desktop_value. Deleting a shortcut also removes any temporary
 * file that a broken write left beside the entry. user_applications_folder finds from the
 * environment where such entries go.
 */
#include "platform/posix/desktop_entry_start_menu.h"

#include <cstdlib>

#include "base/path.h"
#include "base/text.h"
#include "platform/file_util.h"
#include "platform/folder_tree.h"
#include "platform/win_error.h"
#include "platform/windows_command_line_split.h"

namespace brindle {

namespace {

// An Exec argument that holds any of these characters is put in double quotes; an empty argument
// is quoted as well.
constexpr std::u16string_view kReserved = u" \t\n\"'\\><~|&;$*?#()`";

// A shortcut name is one file name: a separator or a dot name would place
// the entry somewhere else.
Status check_name(std::u16string_view name) {
    // The view over u"/\\\0" with length 3 keeps the NUL in the set; built from the plain literal
    // it would stop at the NUL and miss embedded ones.
    if (name.empty() || name == u"." || name == u".." ||
        name.find_first_of(std::u16string_view(u"/\\\0", 3)) != std::u16string_view::npos) {
        return make_error("not a valid shortcut name: " + utf16_to_utf8(name), win_error::kInvalidName);
    }
    return {};
}

// Example: name "Tool" gives the entry "Tool.desktop" inside `folder`, whose trailing separator is
// dropped before the join.
std::u16string entry_path(std::u16string_view folder, std::u16string_view name) {
    return path_join(path_without_trailing_separator(folder), std::u16string(name) + u".desktop");
}

class DesktopEntryStartMenu final : public StartMenu {
public:
    DesktopEntryStartMenu(FileSystem& files, std::u16string programs) : files_(files), programs_(std::move(programs)) {}

    Expected<std::u16string> programs_folder() override { return programs_; }

    Status create_shortcut(std::u16string_view folder, std::u16string_view name, std::u16string_view target,
                           std::u16string_view arguments) override {
        // The name is checked before any folder is made, so a bad name creates nothing.
        BRINDLE_CHECK(check_name(name));
        BRINDLE_CHECK(create_folders(files_, folder));
        std::string text = desktop_entry_text(name, target, arguments);
        return write_file_atomic(files_, entry_path(folder, name),
                                 {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    }

    bool shortcut_exists(std::u16string_view folder, std::u16string_view name) override {
        // A name that fails the check is reported as absent rather than as an error.
        return check_name(name) && file_exists(files_, entry_path(folder, name));
    }

    Status delete_shortcut(std::u16string_view folder, std::u16string_view name) override {
        BRINDLE_CHECK(check_name(name));
        const std::u16string path = entry_path(folder, name);
        // A crash while the entry was written leaves the temporary file of
        // write_file_atomic beside it; it goes with the entry.
        if (const std::u16string leftover = path + u".brindle-tmp"; file_exists(files_, leftover)) {
            (void)files_.remove_file(leftover);
        }
        // An entry that is already gone counts as deleted, so deleting it twice succeeds.
        if (!file_exists(files_, path)) return {};
        return files_.remove_file(path);
    }

    Status delete_folder(std::u16string_view folder) override { return remove_folder_tree(files_, folder); }

private:
    FileSystem& files_;
    std::u16string programs_;
};

}  // namespace

// Examples: "a b" holds a blank and becomes "\"a b\""; "50%" needs no quotes and becomes "50%%";
// "$x" is quoted and its '$' gets a backslash, giving "\"\\$x\"".
std::u16string quote_exec_argument(std::u16string_view argument) {
    std::u16string quoted;
    const bool needs_quotes = argument.empty() || argument.find_first_of(kReserved) != std::u16string_view::npos;
    if (needs_quotes) quoted += u'"';
    for (char16_t c : argument) {
        // Only inside quotes are these four characters escaped; '%' is doubled whether quoted or
        // not.
        if (needs_quotes && (c == u'"' || c == u'`' || c == u'$' || c == u'\\')) quoted += u'\\';
        if (c == u'%') quoted += u'%';
        quoted += c;
    }
    if (needs_quotes) quoted += u'"';
    return quoted;
}

// Example: " a<TAB>b" becomes "\\sa\\tb"; only a blank in the first position turns into \s.
std::u16string escape_desktop_value(std::u16string_view value) {
    std::u16string escaped;
    for (size_t i = 0; i < value.size(); ++i) {
        switch (value[i]) {
            case u'\\': escaped += u"\\\\"; break;
            case u'\n': escaped += u"\\n"; break;
            case u'\r': escaped += u"\\r"; break;
            case u'\t': escaped += u"\\t"; break;
            case u' ':
                if (i == 0) {
                    escaped += u"\\s";
                    break;
                }
                // A blank after the first position falls through and is copied as it is.
                [[fallthrough]];
            default: escaped += value[i];
        }
    }
    return escaped;
}

std::string desktop_entry_text(std::u16string_view name, std::u16string_view target, std::u16string_view arguments) {
    std::u16string exec = quote_exec_argument(target);
    // The Exec line is quoted first and escaped afterwards, so each backslash that
    // quote_exec_argument adds is doubled by escape_desktop_value.
    for (const auto& argument : split_windows_arguments(arguments)) exec += u' ' + quote_exec_argument(argument);
    std::u16string text = u"[Desktop Entry]\n";
    text += u"Type=Application\n";
    text += u"Name=" + escape_desktop_value(name) + u"\n";
    text += u"Exec=" + escape_desktop_value(exec) + u"\n";
    std::u16string_view folder = path_parent(target);
    // A target without a parent folder gets no Path line.
    if (!folder.empty()) text += u"Path=" + escape_desktop_value(folder) + u"\n";
    text += u"Terminal=false\n";
    return utf16_to_utf8(text);
}

std::unique_ptr<StartMenu> make_desktop_entry_start_menu(FileSystem& files, std::u16string programs) {
    return std::make_unique<DesktopEntryStartMenu>(files, std::move(programs));
}

Expected<std::u16string> user_applications_folder() {
    std::string data;
    // Only an absolute value counts: an XDG_DATA_HOME that is set but relative falls back to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        data = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        data = std::string(home) + "/.local/share";
    } else {
        return make_error("the applications folder is unknown: neither XDG_DATA_HOME nor HOME is set",
                          win_error::kPathNotFound);
    }
    while (!data.empty() && data.back() == '/') data.pop_back();
    // Example: XDG_DATA_HOME=/data/ is trimmed to /data and gives /data/applications; HOME=/home/u
    // gives /home/u/.local/share/applications.
    return utf8_to_utf16(data + "/applications");
}

}  // namespace brindle
