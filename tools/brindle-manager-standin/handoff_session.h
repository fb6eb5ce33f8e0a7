#pragma once
// The mod manager's side of the hand-off, one message at a time: when the
// installer reports ready (1043/20002) it is told to start (1043/20003, to
// its main window "TfrmMain" named after the utility window with "_MOD");
// its result (1043 with 40513 or 40000) ends the session. Asked to, it
// answers "ready" with a request to close (WM_CLOSE) instead, as a mod
// manager does that gives up on an installer or is itself closing.

#include <cstdint>
#include <string>

#include "base/expected.h"
#include "platform/window_messages.h"

namespace brindle::standin {

inline constexpr uint32_t kHandOffMessage = 1043;
inline constexpr uint64_t kReady = 20002;
inline constexpr uint64_t kStart = 20003;
inline constexpr uint64_t kInstalled = 40513;
inline constexpr uint64_t kFailed = 40000;
inline constexpr uint32_t kCloseMessage = 0x0010;  // WM_CLOSE
inline constexpr char16_t kUtilityWindowClass[] = u"TPUtilWindow";
inline constexpr char16_t kInstallerWindowClass[] = u"TfrmMain";

enum class HandoffState { Waiting, Started, Installed, Failed };
enum class ReadyAnswer { Start, Close };

class HandoffSession {
public:
    HandoffSession(WindowMessages& messages, std::u16string window_name,
                   ReadyAnswer answer = ReadyAnswer::Start)
        : messages_(messages), window_name_(std::move(window_name)), answer_(answer) {}

    // Takes one message that reached the utility window. An error when the
    // installer reported ready but could not be told to start.
    Expected<HandoffState> handle(const WindowMessage& message);

    HandoffState state() const { return state_; }
    bool finished() const { return state_ == HandoffState::Installed || state_ == HandoffState::Failed; }
    // The installer's main window: the utility window's name and "_MOD".
    std::u16string installer_window() const { return window_name_ + u"_MOD"; }

private:
    WindowMessages& messages_;
    std::u16string window_name_;
    ReadyAnswer answer_;
    HandoffState state_ = HandoffState::Waiting;
};

// "result: 40513 (installed)" or "result: 40000 (failed, rolled back)".
std::string result_line(HandoffState state);

}  // namespace brindle::standin
