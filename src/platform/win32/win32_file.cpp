/*
 * Presents a Win32 file handle through the File interface. Reads and writes loop in chunks of at
 * most kMaxTransfer bytes until the span is done or the file ends. Every failure becomes a file
 * error that names the stored path and the system's last error. The object owns the handle and
 * closes it when destroyed.
 */
#include "platform/win32/win32_file.h"

#include <windows.h>

#include <algorithm>
#include <limits>

#include "platform/file_error.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// ReadFile and WriteFile count in DWORDs; larger transfers are split.
constexpr size_t kMaxTransfer = size_t{1} << 30;

}  // namespace

Win32File::Win32File(void* handle, std::u16string path) : handle_(handle), path_(std::move(path)) {}

// Copying is deleted, so the handle is closed exactly once.
Win32File::~Win32File() { ::CloseHandle(handle_); }

Error Win32File::last_error(std::string_view action) const {
    return file_error(action, path_, static_cast<uint32_t>(::GetLastError()));
}

Expected<size_t> Win32File::read(std::span<uint8_t> buffer) {
    size_t done = 0;
    while (done < buffer.size()) {
        // The chunk fits a DWORD; a 3 GiB buffer goes out as three calls of 1 GiB each.
        const DWORD wanted = static_cast<DWORD>(std::min(buffer.size() - done, kMaxTransfer));
        DWORD got = 0;
        if (!::ReadFile(handle_, buffer.data() + done, wanted, &got, nullptr)) return last_error("read");
        // A successful read of zero bytes is the end of the file. The count so far is returned,
        // and it can be smaller than the buffer.
        if (got == 0) break;
        done += got;
    }
    return done;
}

Status Win32File::write(std::span<const uint8_t> data) {
    size_t done = 0;
    while (done < data.size()) {
        const DWORD wanted = static_cast<DWORD>(std::min(data.size() - done, kMaxTransfer));
        DWORD put = 0;
        if (!::WriteFile(handle_, data.data() + done, wanted, &put, nullptr)) return last_error("write");
        // A write that succeeds but moves nothing would otherwise loop forever, so it is reported
        // as disk full.
        if (put == 0) return file_error("write", path_, win_error::kDiskFull);
        done += put;
    }
    return {};
}

Expected<uint64_t> Win32File::seek(int64_t offset, SeekFrom from) {
    const DWORD method = from == SeekFrom::Begin ? FILE_BEGIN : from == SeekFrom::Current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(handle_, distance, &position, method)) return last_error("seek in");
    return static_cast<uint64_t>(position.QuadPart);
}

Expected<uint64_t> Win32File::size() {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size)) return last_error("get the size of");
    return static_cast<uint64_t>(size.QuadPart);
}

Status Win32File::set_size(uint64_t size) {
    // LARGE_INTEGER is signed, so larger sizes would turn negative when converted.
    if (size > static_cast<uint64_t>(std::numeric_limits<LONGLONG>::max()))
        return file_error("resize", path_, win_error::kInvalidParameter);
    LARGE_INTEGER zero{};
    LARGE_INTEGER kept{};
    // A zero move relative to the current position reads the position so it can be put back
    // afterwards.
    if (!::SetFilePointerEx(handle_, zero, &kept, FILE_CURRENT)) return last_error("resize");
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN)) return last_error("resize");
    const bool resized = ::SetEndOfFile(handle_) != 0;
    // The error is read straight away, before the restoring call below can overwrite it.
    const DWORD error = ::GetLastError();
    ::SetFilePointerEx(handle_, kept, nullptr, FILE_BEGIN);
    if (!resized) return file_error("resize", path_, static_cast<uint32_t>(error));
    return {};
}

Status Win32File::flush() {
    if (!::FlushFileBuffers(handle_)) return last_error("flush");
    return {};
}

}  // namespace brindle
