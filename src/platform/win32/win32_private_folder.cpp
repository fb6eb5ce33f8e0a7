/*
 * Makes a new folder with a random name and an access list built here instead of inherited from
 * the folder above. PrivateSecurity reads the current user's SID from the process token, and reads
 * the integrity level too. It builds a protected DACL, plus a mandatory label when the level is
 * above medium, into one security descriptor. The SECURITY_ATTRIBUTES that point at that
 * descriptor go to CreateDirectoryW. create_private_folder draws a fresh 16-byte name on each
 * attempt and retries only when that name is already taken.
 */
#include "platform/win32/win32_private_folder.h"

#include <windows.h>
#include <aclapi.h>

#include <vector>

#include "base/path.h"
#include "platform/file_error.h"
#include "platform/win32/win32_bcrypt.h"
#include "platform/win32/win32_long_path.h"

namespace brindle {

namespace {

Expected<std::u16string> random_hex() {
    BRINDLE_TRY(const Win32Bcrypt* bcrypt, win32_bcrypt());
    unsigned char random[16] = {};
    // A null algorithm handle with the system-preferred flag uses the system's default generator;
    // if it fails, no folder is made.
    const NTSTATUS status = bcrypt->BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) return make_error("no random numbers for a private folder");
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    std::u16string text;
    // Each byte becomes two lowercase digits, high half first: 0x3a gives "3a", so 16 bytes give
    // the 32 digits of the name.
    for (unsigned char byte : random) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

// A piece of the current process's token; empty when it cannot be read.
std::vector<unsigned char> token_information(TOKEN_INFORMATION_CLASS which) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    ::GetTokenInformation(token, which, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    // A size of zero means the first call failed outright; the buffer is cleared so callers see
    // empty in both failure cases.
    if (size == 0 || !::GetTokenInformation(token, which, buffer.data(), size, &size)) buffer.clear();
    ::CloseHandle(token);
    return buffer;
}

// The folder's security: the current user alone, inherited by what is made
// inside, nothing from above; when we run above medium integrity, a label
// of our own level that keeps lower programs from writing into it.
class PrivateSecurity {
public:
    // The descriptor refers to the SID and ACL bytes held in this object's vectors without copying
    // them. So attributes() is usable only after build() succeeds, and only while this object
    // lives unchanged.
    Status build() {
        user_ = token_information(TokenUser);
        if (user_.empty()) return make_error("cannot read the current user", ::GetLastError());
        PSID user = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
        const DWORD user_size = ::GetLengthSid(user);
        // Room for the ACL header and one allow entry carrying the user's SID.
        dacl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + user_size);
        auto* dacl = reinterpret_cast<PACL>(dacl_.data());
        if (!::InitializeAcl(dacl, static_cast<DWORD>(dacl_.size()), ACL_REVISION) ||
            !::AddAccessAllowedAceEx(dacl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS,
                                     user))
            return make_error("cannot build the folder's access list", ::GetLastError());
        // The DACL is marked present and not defaulted. SE_DACL_PROTECTED keeps the parent's
        // inheritable entries from being merged into it.
        if (!::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
            !::SetSecurityDescriptorDacl(&descriptor_, TRUE, dacl, FALSE) ||
            !::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
            return make_error("cannot build the folder's security", ::GetLastError());
        // The label is optional: if it cannot be added, the folder is still made, just without it.
        add_label();
        attributes_.nLength = sizeof attributes_;
        attributes_.lpSecurityDescriptor = &descriptor_;
        attributes_.bInheritHandle = FALSE;
        return {};
    }
    SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

private:
    void add_label() {
        integrity_ = token_information(TokenIntegrityLevel);
        if (integrity_.empty()) return;
        PSID level = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(integrity_.data())->Label.Sid;
        // The level is the SID's last subauthority. High integrity is 0x3000, above medium's
        // 0x2000, so it gets a label; medium or lower returns with none.
        const DWORD rid = *::GetSidSubAuthority(level, *::GetSidSubAuthorityCount(level) - 1);
        if (rid <= SECURITY_MANDATORY_MEDIUM_RID) return;
        sacl_.resize(sizeof(ACL) + sizeof(SYSTEM_MANDATORY_LABEL_ACE) + ::GetLengthSid(level));
        auto* sacl = reinterpret_cast<PACL>(sacl_.data());
        // If any step fails, the SACL is taken off the descriptor, so no half-built label is
        // applied.
        if (!::InitializeAcl(sacl, static_cast<DWORD>(sacl_.size()), ACL_REVISION) ||
            !::AddMandatoryAce(sacl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                               SYSTEM_MANDATORY_LABEL_NO_WRITE_UP, level) ||
            !::SetSecurityDescriptorSacl(&descriptor_, TRUE, sacl, FALSE))
            ::SetSecurityDescriptorSacl(&descriptor_, FALSE, nullptr, FALSE);
    }

    std::vector<unsigned char> user_;
    std::vector<unsigned char> integrity_;
    std::vector<unsigned char> dacl_;
    std::vector<unsigned char> sacl_;
    // dacl_ and sacl_ are referenced from here by address, so they must not be resized after
    // build().
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace

Expected<std::u16string> create_private_folder(std::u16string_view parent, std::u16string_view prefix) {
    PrivateSecurity security;
    BRINDLE_CHECK(security.build());
    // A few attempts only: each uses 128 fresh random bits, so a repeated clash is not expected.
    for (int attempt = 0; attempt < 4; ++attempt) {
        BRINDLE_TRY(const std::u16string random, random_hex());
        const std::u16string folder = path_join(parent, std::u16string(prefix) + random);
        // Made new, never an existing folder reused.
        if (::CreateDirectoryW(win32_long_path(folder).c_str(), security.attributes())) return folder;
        const DWORD error = ::GetLastError();
        // Any error other than a taken name, such as a missing parent or denied access, ends the
        // call at once.
        if (error != ERROR_ALREADY_EXISTS) return file_error("create the folder", folder, static_cast<uint32_t>(error));
    }
    return make_error("cannot find a free name for a private folder", ERROR_ALREADY_EXISTS);
}

Expected<std::u16string> create_private_temp_folder(std::u16string_view prefix) {
    wchar_t temp[MAX_PATH + 1] = {};
    // On success the count excludes the terminator. When the buffer is too small, the count is the
    // size needed, which exceeds MAX_PATH here. That case and zero are both refused.
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return make_error("the temporary folder cannot be found", ::GetLastError());
    // wchar_t and char16_t are the same 16-bit unit on Windows, so the buffer is read as it is.
    return create_private_folder(std::u16string(reinterpret_cast<const char16_t*>(temp), length), prefix);
}

}  // namespace brindle
