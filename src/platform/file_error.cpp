#include "platform/file_error.h"

#include <string>

#include "base/text.h"
#include "platform/win_error.h"

namespace brindle {

std::string_view win_error_text(uint32_t code) {
    using namespace win_error;
    switch (code) {
        case kSuccess: return "success";
        case kFileNotFound: return "file not found";
        case kPathNotFound: return "path not found";
        case kTooManyOpenFiles: return "too many open files";
        case kAccessDenied: return "access denied";
        case kInvalidHandle: return "invalid handle";
        case kNotEnoughMemory: return "not enough memory";
        case kNotSameDevice: return "cannot move to another drive";
        case kWriteProtect: return "write protected";
        case kWriteFault: return "write fault";
        case kReadFault: return "read fault";
        case kGenFailure: return "device failure";
        case kSharingViolation: return "sharing violation";
        case kLockViolation: return "lock violation";
        case kHandleEof: return "end of file";
        case kNotSupported: return "not supported";
        case kFileExists: return "file exists";
        case kInvalidParameter: return "invalid parameter";
        case kDiskFull: return "disk full";
        case kInvalidName: return "invalid name";
        case kNegativeSeek: return "seek before the start of the file";
        case kDirNotEmpty: return "folder not empty";
        case kAlreadyExists: return "already exists";
        case kFilenameTooLong: return "file name too long";
        case kDirectory: return "not a folder";
        default: return "system error";
    }
}

Error file_error(std::string_view action, std::u16string_view path, uint32_t code) {
    std::string message = "cannot ";
    message += action;
    message += " \"";
    message += utf16_to_utf8(path);
    message += "\": ";
    message += win_error_text(code);
    message += " (error ";
    message += std::to_string(code);
    message += ')';
    return make_error(std::move(message), code);
}

}  // namespace brindle
