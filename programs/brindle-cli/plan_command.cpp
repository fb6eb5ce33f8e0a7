/*
 * Prints an install plan as text or JSON and runs the plan command. run_plan prepares a trial
 * setup, fills a PlanRequest (with free disk space when it is known), makes the plan and writes it
 * out. The exit status is kDone only when the planned run completes. plan_text and plan_json walk
 * the plan in the same order: outcome and failing steps, uninstaller, files, archive entries, text
 * edits, registry values, disk space, conflicts and notes. Paths are shown relative to the game
 * folder through game_relative. The small helpers map change kinds and outcomes to the marks and
 * words both outputs use.
 */
#include "brindle-cli/plan_command.h"

#include <cstdio>

#include "base/terminal_text.h"
#include "base/text.h"
#include "brindle-cli/json_writer.h"
#include "brindle-cli/trial_setup.h"
#include "common/exit_codes.h"
#include "common/native_program.h"
#include "common/size_text.h"
#include "plan/disk_space.h"

namespace brindle {

namespace {

std::u16string Number(uint64_t count) { return utf8_to_utf16(std::to_string(count)); }

// A value outside the four kinds gives '?'.
char16_t Mark(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Added: return u'+';
        case ChangeKind::Changed: return u'~';
        case ChangeKind::Removed: return u'-';
        case ChangeKind::Unchanged: return u'=';
    }
    return u'?';
}

// A value outside the four kinds gives "changed".
const char* KindName(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Added: return "added";
        case ChangeKind::Changed: return "changed";
        case ChangeKind::Removed: return "removed";
        case ChangeKind::Unchanged: return "unchanged";
    }
    return "changed";
}

// File wording differs from KindName: Changed reads "overwritten" and Removed reads "deleted".
const char* FileKindName(const FileChange& file) {
    switch (file.kind) {
        case ChangeKind::Added: return "added";
        case ChangeKind::Changed: return "overwritten";
        case ChangeKind::Removed: return "deleted";
        case ChangeKind::Unchanged: return "unchanged";
    }
    return "changed";
}

// Each word fits after "The installation", e.g. "The installation fails and is rolled back."
const char* OutcomeName(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Completed: return "completes";
        case RunOutcome::NotStarted: return "cannot start";
        case RunOutcome::RolledBack: return "fails and is rolled back";
        case RunOutcome::Failed: return "fails";
        case RunOutcome::RollbackIncomplete: return "fails and cannot be rolled back completely";
    }
    return "fails";
}

std::u16string Quoted(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }

}  // namespace

// Builds the text line by line; each call to line adds a line break.
std::u16string plan_text(const InstallPlan& plan, std::u16string_view game) {
    std::u16string out;
    auto line = [&](std::u16string text) { out += text + u"\n"; };
    line(u"The installation " + utf8_to_utf16(OutcomeName(plan.run.outcome)) + u".");
    for (const std::u16string& failure : plan.run.failures) line(u"  failing step: " + failure);
    // The note appears only when an uninstaller path exists but this run did not write it.
    if (!plan.run.uninstaller.empty() && !plan.run.wrote_uninstaller) {
        line(u"The uninstaller of an earlier installation stays in place and serves this one too: " +
             game_relative(plan.run.uninstaller, game));
    }

    line(u"Files:");
    if (plan.changes.files.empty()) line(u"  (none)");
    for (const FileChange& file : plan.changes.files) {
        std::u16string text = u"  " + std::u16string(1, Mark(file.kind)) + u" " + game_relative(file.path, game);
        // For folders, Added reads "created" and any other kind reads "removed"; no size is shown.
        if (file.folder) {
            text += u" (folder " + utf8_to_utf16(file.kind == ChangeKind::Added ? "created" : "removed") + u")";
        } else if (file.kind == ChangeKind::Added) {
            text += u" (added, " + size_text(file.new_size) + u")";
        } else if (file.kind == ChangeKind::Changed) {
            text += u" (overwritten, " + size_text(file.old_size) + u" -> " + size_text(file.new_size) + u")";
        } else {
            // Reached for Removed and for any kind not handled above, showing the old size only.
            text += u" (deleted, " + size_text(file.old_size) + u")";
        }
        line(text);
    }
    if (!plan.changes.archive_entries.empty()) {
        line(u"Archive entries:");
        for (const ArchiveEntryChange& entry : plan.changes.archive_entries) {
            std::u16string text = u"  " + std::u16string(1, Mark(entry.kind)) + u" " +
                                  game_relative(entry.archive, game) + u": " + utf8_to_utf16(entry.name);
            // An Unchanged entry gets none of the three suffixes.
            if (entry.kind == ChangeKind::Added) text += u" (added, " + size_text(entry.new_size) + u")";
            if (entry.kind == ChangeKind::Changed) {
                text += u" (replaced, " + size_text(entry.old_size) + u" -> " + size_text(entry.new_size) + u")";
            }
            if (entry.kind == ChangeKind::Removed) text += u" (removed)";
            line(text);
        }
    }
    if (!plan.changes.lines.empty()) {
        line(u"Text edits:");
        for (const LineChange& change : plan.changes.lines) {
            const std::u16string file = game_relative(change.file, game);
            // A change shows the old line number and both texts, an addition shows the new line,
            // and a removal shows the old one.
            if (change.kind == ChangeKind::Changed) {
                line(u"  ~ " + file + u" line " + Number(change.old_line) + u": " + Quoted(change.old_text) + u" -> " +
                     Quoted(change.new_text));
            } else if (change.kind == ChangeKind::Added) {
                line(u"  + " + file + u" line " + Number(change.new_line) + u": " + Quoted(change.new_text));
            } else {
                line(u"  - " + file + u" line " + Number(change.old_line) + u": " + Quoted(change.old_text));
            }
        }
    }
    if (!plan.changes.registry.empty()) {
        line(u"Registry:");
        for (const RegistryValueChange& value : plan.changes.registry) {
            std::u16string text = u"  " + std::u16string(1, Mark(value.kind)) + u" " +
                                  std::u16string(registry_root_name(value.root)) + u"\\" + value.key;
            // An empty value name stands for the whole key being deleted, so no value text
            // follows.
            if (value.name.empty()) {
                line(text + u" (key deleted)");
                continue;
            }
            text += u" " + Quoted(value.name) + u" = ";
            // The old value appears only when present. An added value reads "name = new", and a
            // deleted one reads "old -> (deleted)".
            if (value.old_value) text += registry_value_text(*value.old_value) + u" -> ";
            text += value.new_value ? registry_value_text(*value.new_value) : u"(deleted)";
            line(text);
        }
    }
    std::u16string space = u"Disk space: " + size_text(plan.space.needed) + u" needed, ";
    // Free space may be unknown, and is then said so instead of a size.
    space += plan.space.free ? size_text(*plan.space.free) + u" free" : std::u16string(u"free space unknown");
    // The shortfall note is added only when Enough() is false.
    if (!plan.space.Enough()) {
        space += u" -- NOT ENOUGH: " + size_text(plan.space.Shortfall()) + u" more are needed";
    }
    line(space);
    if (plan.conflicts.empty()) {
        line(u"Conflicts: none");
    } else {
        line(u"Conflicts with installed mods:");
        for (const PlanConflict& conflict : plan.conflicts) {
            std::u16string text = u"  " + game_relative(conflict.path, game);
            if (!conflict.entry.empty()) text += u": " + utf8_to_utf16(conflict.entry);
            text += u" is changed by " + Quoted(conflict.mod.name) + u" (uninstaller " +
                    game_relative(conflict.mod.uninstaller, game) + u")";
            line(text);
        }
    }
    // Notes come last, each on its own "Note:" line.
    for (const std::u16string& note : plan.notes) line(u"Note: " + note);
    return out;
}

// Every key is written even when its list is empty. Missing numbers and values become null, so the
// shape stays fixed for readers.
std::string plan_json(const InstallPlan& plan, std::u16string_view game) {
    auto text = [](std::u16string_view value) { return utf16_to_utf8(value); };
    auto path = [&](std::u16string_view value) { return utf16_to_utf8(game_relative(value, game)); };
    JsonWriter json;
    json.begin_object();
    json.key("game").value(text(game));
    json.key("outcome").value(OutcomeName(plan.run.outcome));
    json.key("failures").begin_array();
    for (const std::u16string& failure : plan.run.failures) json.value(text(failure));
    json.end_array();
    json.key("uninstaller").value(path(plan.run.uninstaller));
    json.key("uninstaller_written").flag(plan.run.wrote_uninstaller);
    json.key("files").begin_array();
    for (const FileChange& file : plan.changes.files) {
        json.begin_object();
        json.key("path").value(path(file.path));
        json.key("folder").flag(file.folder);
        json.key("change").value(FileKindName(file));
        json.key("old_size").number(file.old_size);
        json.key("new_size").number(file.new_size);
        json.end_object();
    }
    json.end_array();
    json.key("archive_entries").begin_array();
    for (const ArchiveEntryChange& entry : plan.changes.archive_entries) {
        json.begin_object();
        json.key("archive").value(path(entry.archive));
        json.key("entry").value(entry.name);
        // Matches the text form, where an archive entry's Changed reads "replaced".
        json.key("change").value(entry.kind == ChangeKind::Changed ? "replaced" : KindName(entry.kind));
        json.key("old_size").number(entry.old_size);
        json.key("new_size").number(entry.new_size);
        json.end_object();
    }
    json.end_array();
    json.key("text_edits").begin_array();
    for (const LineChange& change : plan.changes.lines) {
        json.begin_object();
        json.key("file").value(path(change.file));
        json.key("change").value(KindName(change.kind));
        json.key("old_line");
        // A line number of 0 means there is no line on that side. For example, an added line has
        // old_line 0 and writes "old_line": null.
        if (change.old_line != 0) {
            json.number(change.old_line);
        } else {
            json.null();
        }
        json.key("new_line");
        if (change.new_line != 0) {
            json.number(change.new_line);
        } else {
            json.null();
        }
        json.key("old").value(text(change.old_text));
        json.key("new").value(text(change.new_text));
        json.end_object();
    }
    json.end_array();
    json.key("registry").begin_array();
    for (const RegistryValueChange& value : plan.changes.registry) {
        json.begin_object();
        json.key("key").value(text(std::u16string(registry_root_name(value.root)) + u"\\" + value.key));
        json.key("name").value(text(value.name));
        json.key("change").value(KindName(value.kind));
        json.key("old");
        // An added value has no old value, and a deleted one has no new value; each missing side
        // is written as null.
        if (value.old_value) {
            json.value(text(registry_value_text(*value.old_value)));
        } else {
            json.null();
        }
        json.key("new");
        if (value.new_value) {
            json.value(text(registry_value_text(*value.new_value)));
        } else {
            json.null();
        }
        json.end_object();
    }
    json.end_array();
    json.key("disk_space").begin_object();
    json.key("needed").number(plan.space.needed);
    json.key("free");
    // Free space stays null when it could not be read.
    if (plan.space.free) {
        json.number(*plan.space.free);
    } else {
        json.null();
    }
    json.key("enough").flag(plan.space.Enough());
    json.end_object();
    json.key("conflicts").begin_array();
    for (const PlanConflict& conflict : plan.conflicts) {
        json.begin_object();
        json.key("path").value(path(conflict.path));
        json.key("entry").value(conflict.entry);
        json.key("mod").value(text(conflict.mod.name));
        json.key("uninstaller").value(path(conflict.mod.uninstaller));
        json.end_object();
    }
    json.end_array();
    json.key("notes").begin_array();
    for (const std::u16string& note : plan.notes) json.value(text(note));
    json.end_array();
    json.end_object();
    return json.text();
}

// Exits kDone only when the planned run completes. A failed setup, a failed plan, or any other
// outcome gives a failure code.
int run_plan(const RunOptions& options, bool json, Console& console) {
    int code = exit_code::kDone;
    // On failure, prepare_trial leaves the exit code to use in `code`.
    auto setup = prepare_trial(options, u"plan", true, console, code);
    if (!setup) return code;
    PlanRequest request;
    request.package = setup->package;
    request.game = setup->game;
    request.uninstaller = setup->uninstaller;
    request.language = options.language;
    request.registry_folder = setup->registry_folder;
    // When free space cannot be read, request.free_space keeps its default.
    if (auto free = free_disk_space(setup->game)) request.free_space = *free;
    auto plan = make_install_plan(*setup->files, setup->registry.get(), *setup->shell, request);
    if (!plan) {
        console.error(u"brindle-cli plan: the plan could not be made: " + utf8_to_utf16(plan.error().message));
        return exit_code::kFailed;
    }
    if (json) {
        write_text(OutputStream::Out, utf8_to_utf16(plan_json(*plan, setup->game)));
    } else {
        // Plan text can hold names and values from the package, so terminal controls are stripped.
        // JSON is covered by json_string's escaping.
        write_text(OutputStream::Out, strip_terminal_controls(plan_text(*plan, setup->game)));
    }
    // The plan is printed in full even when it fails, and only the exit code reports the outcome.
    return plan->run.outcome == RunOutcome::Completed ? exit_code::kDone : exit_code::kFailed;
}

}  // namespace brindle
