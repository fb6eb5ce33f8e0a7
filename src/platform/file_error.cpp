/*
 * Turns Windows error codes into short English reasons and builds file errors from them.
 * win_error_text picks the reason, file_error builds a message of the form cannot <action>
 * "<path>": <reason> (error <code>), and without_error_number strips that trailing code again for
 * display.
 */
#include "platform/file_error.h"

#include <string>

#include "base/path.h"
#include "base/text.h"
#include "platform/win_error.h"

namespace brindle {

std::string_view win_error_text(uint32_t code) {
    using namespace win_error;
    switch (code) {
        case kSuccess: return "no error";
        case kFileNotFound: return "the file does not exist";
        case kPathNotFound: return "the folder on its path does not exist";
        case kTooManyOpenFiles: return "too many files are open";
        case kAccessDenied: return "access is denied (no permission, read-only, or a folder)";
        case kInvalidHandle: return "the file is not open";
        case kNotEnoughMemory: return "not enough memory";
        case kNotSameDevice: return "it cannot be moved to another drive";
        case kWriteProtect: return "the disk is write-protected";
        case kWriteFault: return "the disk could not be written";
        case kReadFault: return "the disk could not be read";
        case kGenFailure: return "the device failed";
        case kSharingViolation: return "the file is in use by another program";
        case kLockViolation: return "part of the file is locked by another program";
        case kHandleEof: return "the file ends too early";
        // Both disk-full codes share one text.
        case kHandleDiskFull:
        case kDiskFull: return "the disk is full";
        case kNotSupported: return "the operation is not supported here";
        case kFileExists: return "the file already exists";
        case kInvalidParameter: return "an invalid parameter";
        case kInvalidName: return "the name is not valid";
        case kNegativeSeek: return "a position before the start of the file";
        case kDirNotEmpty: return "the folder is not empty";
        case kAlreadyExists: return "it already exists";
        case kFilenameTooLong: return "the name is too long";
        case kDirectory: return "it is not a folder";
        case kStoppedOnSymlink: return "a link is in the way, which is not followed here";
        // An unknown code gets generic text; file_error still appends its number.
        default: return "a system error";
    }
}

// For example, action "open", a path, kFileNotFound and an empty reason give: cannot open
// "<path>": the file does not exist (error <code>). The path appears as path_for_display renders
// it, and the code is written in decimal.
Error file_error(std::string_view action, std::u16string_view path, uint32_t code, std::string_view reason) {
    std::string message = "cannot ";
    message += action;
    message += " \"";
    message += utf16_to_utf8(path_for_display(path));
    message += "\": ";
    // A non-empty reason replaces the table text, but the number is still appended, and the error
    // carries the code.
    message += reason.empty() ? win_error_text(code) : reason;
    message += " (error ";
    message += std::to_string(code);
    message += ')';
    return make_error(std::move(message), code);
}

// The suffix is removed only when it names exactly this code. "x (error 7)" with code 7 becomes
// "x", while with code 8, or with no suffix, the message is returned unchanged. The result views
// the caller's text, so that text must outlive it.
std::string_view without_error_number(std::string_view message, uint32_t code) {
    const std::string suffix = " (error " + std::to_string(code) + ")";
    if (message.ends_with(suffix)) message.remove_suffix(suffix.size());
    return message;
}

}  // namespace brindle
