#pragma once
// Who is on the other side of a hand-off window. Window messages carry no
// sender, so the two checks are these: the system's own filter keeps
// programs with fewer rights (a lower integrity level) from posting to our
// windows at all, and we talk only to a window whose program runs as the
// same user with at least our integrity level, as the Linux sockets talk
// only to a peer of the same user.

#include <cstdint>
#include <optional>
#include <vector>

namespace brindle {

struct ProcessIdentity {
    std::vector<uint8_t> user;  // the token user's SID
    uint32_t integrity = 0;     // the integrity level's RID
};

// The identity of process `pid`; nothing when it cannot be asked.
std::optional<ProcessIdentity> identity_of_process(uint32_t pid);

// Whether a program of identity `peer` may drive (or be driven by) a
// program of identity `ours`: the same user, not a lower integrity level.
bool may_exchange_messages(const ProcessIdentity& ours, const ProcessIdentity& peer);

}  // namespace brindle
