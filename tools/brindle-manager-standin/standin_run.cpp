/*
 * Runs one hand-off. It listens as the utility window, starts the installer, then alternates
 * between draining messages into a HandoffSession and checking the child's exit and the deadline.
 * Any path that ends without a finished session leaves the exit code at no result and explains why
 * in the notes. Only a finished session sets the result line and the exit code.
 */
#include "standin_run.h"

#include <chrono>

#include "base/text.h"
#include "child_process.h"
#include "handoff_session.h"
#include "installer_command.h"

namespace brindle::standin {

namespace {

using Clock = std::chrono::steady_clock;

// Takes what arrived; true once the session has its result.
bool take_messages(MessageInbox& inbox, HandoffSession& session, const StandinOptions& options,
                   StandinReport& report) {
    // Drains everything that is queued, not just one message, so a ready and a result that arrive
    // together are both handled in the same pass.
    while (auto message = inbox.poll()) {
        const HandoffState before = session.state();
        auto state = session.handle(*message);
        // A failed send counts as done so that the run stops waiting. The session is not finished,
        // so the exit code stays at no result.
        if (!state) {
            report.notes += "the installer is ready but cannot be told to start: " + state.error().message + "\n";
            return true;
        }
        // Only the step from Waiting to Started is noted, so a repeated ready produces just one
        // note.
        if (before == HandoffState::Waiting && *state == HandoffState::Started) {
            report.notes += options.on_ready == ReadyAnswer::Close ? "installer ready; asked it to close\n"
                                                                   : "installer ready; told it to start\n";
        }
        if (session.finished()) return true;
    }
    return false;
}

}  // namespace

StandinReport run_standin(const StandinOptions& options, WindowMessages& messages) {
    StandinReport report;
    // The window must be findable before the installer looks for it.
    auto inbox = messages.listen(kUtilityWindowClass, options.window_name);
    if (!inbox) {
        report.notes = "cannot listen as the utility window: " + inbox.error().message + "\n";
        return report;
    }
    auto child = start_child(installer_command(options));
    if (!child) {
        report.notes = child.error().message + "\n";
        return report;
    }
    HandoffSession session(messages, options.window_name, options.on_ready);
    const auto deadline = Clock::now() + std::chrono::seconds(options.timeout_seconds);
    bool done = false;
    while (!done) {
        done = take_messages(**inbox, session, options, report);
        if (done) break;
        // The exit is checked only after draining, so a result that arrived before the installer
        // ended is taken first.
        if (auto code = (*child)->exit_code()) {
            // A result posted just before the end may still be on its way.
            (*inbox)->wait(300);
            if (take_messages(**inbox, session, options, report)) break;
            report.notes += "the installer ended (exit code " + std::to_string(*code) + ") without reporting a result\n";
            return report;
        }
        // On timeout the child is not stopped; its process id is reported instead.
        if (Clock::now() >= deadline) {
            report.notes += "no result within " + std::to_string(options.timeout_seconds) +
                            " seconds; the installer (process " + std::to_string((*child)->id()) +
                            ") is left running\n";
            return report;
        }
        (*inbox)->wait(100);
    }
    if (!session.finished()) return report;
    report.output = result_line(session.state()) + "\n";
    report.exit_code = session.state() == HandoffState::Installed ? kExitInstalled : kExitFailed;
    return report;
}

}  // namespace brindle::standin
