/*
 * Formats the result of check_installation for the verify command as text or JSON and maps it to
 * an exit code. run_verify prepares the trial without requiring the game, runs the check with the
 * setup's file system, registry (possibly null) and shell, and writes one of the two formats to
 * standard output. Item paths below the game folder are shown relative through game_relative,
 * while registry values keep their key path.
 */
#include "brindle-cli/verify_command.h"

#include <string>

#include "base/terminal_text.h"
#include "base/text.h"
#include "brindle-cli/json_writer.h"
#include "brindle-cli/trial_setup.h"
#include "common/exit_codes.h"
#include "common/known_layouts.h"
#include "common/native_program.h"

namespace brindle {

namespace {

// Values outside the listed kinds fall back to file.
const char* KindName(CheckedItem::Kind kind) {
    switch (kind) {
        case CheckedItem::Kind::File: return "file";
        case CheckedItem::Kind::DeletedFile: return "deleted file";
        case CheckedItem::Kind::ArchiveEntry: return "archive entry";
        case CheckedItem::Kind::TextFile: return "text file";
        case CheckedItem::Kind::RegistryValue: return "registry value";
    }
    return "file";
}

// A registry value reads as its key followed by the quoted value name; an archive entry adds its
// entry name after the archive's relative path.
std::u16string ItemName(const CheckedItem& item, std::u16string_view game) {
    if (item.kind == CheckedItem::Kind::RegistryValue) return item.path + u" \"" + item.name + u"\"";
    std::u16string name = game_relative(item.path, game);
    if (item.kind == CheckedItem::Kind::ArchiveEntry) name += u": " + item.name;
    return name;
}

// What a state means for an item of that kind, in words.
std::u16string StateText(const CheckedItem& item) {
    if (item.state == ItemState::Intact) return u"intact";
    // For a deleted file, any state other than intact means the file exists again, so it is worded
    // that way instead of with the generic state name.
    if (item.kind == CheckedItem::Kind::DeletedFile) return u"changed (it is there again)";
    return utf8_to_utf16(item_state_name(item.state));
}

}  // namespace

// Builds the item lines first while counting the intact ones, then puts the verdict in front. With
// 3 items of which 2 are intact, the output starts "2 of 3 items intact."; "All " is put before it
// when AllIntact holds.
std::u16string check_text(const InstallCheck& check, std::u16string_view game) {
    std::u16string out;
    size_t intact = 0;
    for (const CheckedItem& item : check.items) {
        if (item.state == ItemState::Intact) ++intact;
        out += u"  " + StateText(item) + u": " + utf8_to_utf16(KindName(item.kind)) + u" " + ItemName(item, game) +
               u"\n";
        // Changed and removed lines are numbered by their current line number, added lines by
        // their number in the package's version.
        for (const LineChange& line : item.lines) {
            if (line.kind == ChangeKind::Changed) {
                out += u"      line " + utf8_to_utf16(std::to_string(line.old_line)) + u" is \"" + line.old_text +
                       u"\", the package makes it \"" + line.new_text + u"\"\n";
            } else if (line.kind == ChangeKind::Added) {
                out += u"      the package adds line " + utf8_to_utf16(std::to_string(line.new_line)) + u" \"" +
                       line.new_text + u"\"\n";
            } else {
                out += u"      the package removes line " + utf8_to_utf16(std::to_string(line.old_line)) + u" \"" +
                       line.old_text + u"\"\n";
            }
        }
    }
    // Steps that could not be checked follow all items, one line each.
    for (const std::u16string& failure : check.failures) out += u"  a step could not be checked: " + failure + u"\n";
    std::u16string verdict = check.AllIntact() ? u"All " : u"";
    verdict += utf8_to_utf16(std::to_string(intact)) + u" of " + utf8_to_utf16(std::to_string(check.items.size())) +
               u" items intact.\n";
    return verdict + out;
}

std::string check_json(const InstallCheck& check, std::u16string_view game) {
    JsonWriter json;
    json.begin_object();
    json.key("game").value(utf16_to_utf8(game));
    json.key("intact").flag(check.AllIntact());
    json.key("items").begin_array();
    for (const CheckedItem& item : check.items) {
        json.begin_object();
        json.key("kind").value(KindName(item.kind));
        json.key("state").value(item_state_name(item.state));
        json.key("path").value(utf16_to_utf8(item.kind == CheckedItem::Kind::RegistryValue
                                                 ? item.path
                                                 : game_relative(item.path, game)));
        json.key("name").value(utf16_to_utf8(item.name));
        if (!item.lines.empty()) {
            json.key("lines").begin_array();
            for (const LineChange& line : item.lines) {
                json.begin_object();
                // A zero old_line falls back to new_line, which matches how check_text numbers
                // added lines.
                json.key("line").number(line.old_line != 0 ? line.old_line : line.new_line);
                json.key("now").value(utf16_to_utf8(line.old_text));
                json.key("package").value(utf16_to_utf8(line.new_text));
                json.end_object();
            }
            json.end_array();
        }
        json.end_object();
    }
    json.end_array();
    json.key("failures").begin_array();
    for (const std::u16string& failure : check.failures) json.value(utf16_to_utf8(failure));
    json.end_array();
    json.end_object();
    return json.text();
}

int run_verify(const RunOptions& options, bool json, Console& console) {
    int code = exit_code::kDone;
    // needs_game is false: verify looks at any existing folder, whether or not it holds the game.
    auto setup = prepare_trial(options, u"verify", false, console, code);
    if (!setup) return code;
    CheckRequest request{setup->package, setup->game, options.language, setup->registry_folder};
    // The registry pointer is null when no registry exists yet.
    auto check = check_installation(*setup->files, setup->registry.get(), *setup->shell, known_body_scanners(), request);
    if (!check) {
        console.error(u"brindle-cli verify: the installation could not be checked: " +
                      utf8_to_utf16(check.error().message));
        return exit_code::kFailed;
    }
    if (json) {
        write_text(OutputStream::Out, utf8_to_utf16(check_json(*check, setup->game)));
    } else {
        // Only the text output has terminal controls stripped; its item names and line texts come
        // from files and the registry.
        write_text(OutputStream::Out, strip_terminal_controls(check_text(*check, setup->game)));
    }
    // Items that are not intact give kNotIntact and not a failure code, because the check itself
    // succeeded.
    return check->AllIntact() ? exit_code::kDone : exit_code::kNotIntact;
}

}  // namespace brindle
