/*
 * Reads a process's user SID and integrity level from its access token, and decides from two such
 * identities whether the programs may exchange window messages. identity_of_process opens the
 * process with limited query rights and then its token for query, giving nothing on any failure.
 * may_exchange_messages compares the results.
 */
#include "platform/win32/win32_window_peer.h"

#include <windows.h>

#include <algorithm>

namespace brindle {

std::optional<ProcessIdentity> identity_of_process(uint32_t pid) {
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) return std::nullopt;
    HANDLE token = nullptr;
    const BOOL opened = ::OpenProcessToken(process, TOKEN_QUERY, &token);
    ::CloseHandle(process);
    if (!opened) return std::nullopt;
    auto query = [&](TOKEN_INFORMATION_CLASS which) {
        // The first call only asks for the size. A zero size or a failed second call leaves the
        // buffer empty, which the caller treats as failure.
        DWORD size = 0;
        ::GetTokenInformation(token, which, nullptr, 0, &size);
        std::vector<unsigned char> buffer(size);
        if (size == 0 || !::GetTokenInformation(token, which, buffer.data(), size, &size)) buffer.clear();
        return buffer;
    };
    const std::vector<unsigned char> user = query(TokenUser);
    const std::vector<unsigned char> level = query(TokenIntegrityLevel);
    ::CloseHandle(token);
    if (user.empty() || level.empty()) return std::nullopt;
    ProcessIdentity identity;
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
    const auto* bytes = static_cast<const uint8_t*>(sid);
    identity.user.assign(bytes, bytes + ::GetLengthSid(sid));
    const PSID label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(level.data())->Label.Sid;
    // The level is the last subauthority of the label SID, for example 0x2000 for medium or 0x3000
    // for high.
    identity.integrity = *::GetSidSubAuthority(label, *::GetSidSubAuthorityCount(label) - 1);
    return identity;
}

bool may_exchange_messages(const ProcessIdentity& ours, const ProcessIdentity& peer) {
    // The bar is our level capped at medium, so a high-level installer still accepts a medium peer
    // but refuses a low one at 0x1000. An empty user never matches.
    return !ours.user.empty() && peer.user == ours.user && peer.integrity >= std::min(ours.integrity, kMediumIntegrity);
}

}  // namespace brindle
