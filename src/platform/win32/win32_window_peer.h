#pragma once
// Who is on the other side of a hand-off window. Window messages carry no
// sender, so the two checks are these: the system's own filter keeps
// programs with fewer rights (a lower integrity level) from posting to our
// windows, except the one hand-off message a mod manager sends, and we
// talk only to a window whose program runs as the same user, as the Linux
// sockets talk only to a peer of the same user, and at least at the
// medium level of an ordinary program (a mod manager without
// administrator rights drives an installer with them), never a sandboxed
// low-level one.

#include <cstdint>
#include <optional>
#include <vector>

namespace brindle {

struct ProcessIdentity {
    std::vector<uint8_t> user;  // the token user's SID
    uint32_t integrity = 0;     // the integrity level's RID
};

// The integrity level of an ordinary program of a signed-in user.
inline constexpr uint32_t kMediumIntegrity = 0x2000;

// The identity of process `pid`; nothing when it cannot be asked.
std::optional<ProcessIdentity> identity_of_process(uint32_t pid);

// Whether a program of identity `peer` may drive (or be driven by) a
// program of identity `ours`: the same user, at our integrity level or the
// medium level, whichever is lower, or above.
bool may_exchange_messages(const ProcessIdentity& ours, const ProcessIdentity& peer);

}  // namespace brindle
