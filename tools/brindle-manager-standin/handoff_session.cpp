#include "handoff_session.h"

namespace brindle::standin {

Expected<HandoffState> HandoffSession::handle(const WindowMessage& message) {
    if (message.message != kHandOffMessage || finished()) return state_;
    switch (message.wparam) {
        case kReady:
            // A second "ready" does not start the installation twice.
            if (state_ == HandoffState::Waiting) {
                const WindowMessage order = answer_ == ReadyAnswer::Close
                                                ? WindowMessage{kCloseMessage, 0, 0}
                                                : WindowMessage{kHandOffMessage, kStart, 0};
                BRINDLE_CHECK(messages_.send(kInstallerWindowClass, installer_window(), order));
                state_ = HandoffState::Started;
            }
            break;
        // A result counts even before the start: an installer that cannot
        // use the folder reports failure at once.
        case kInstalled: state_ = HandoffState::Installed; break;
        case kFailed: state_ = HandoffState::Failed; break;
        default: break;
    }
    return state_;
}

std::string result_line(HandoffState state) {
    if (state == HandoffState::Installed) return "result: 40513 (installed)";
    if (state == HandoffState::Failed) return "result: 40000 (failed, rolled back)";
    return "result: none";
}

}  // namespace brindle::standin
