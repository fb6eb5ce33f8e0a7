#include "engine/install_log.h"

#include <string>
#include <vector>

#include "base/text.h"
#include "platform/file_util.h"

namespace brindle {

namespace {

// Text without a byte-order mark is read and written in the Western code
// page, as the ini tables do.
constexpr uint32_t kLogCodePage = 1252;
// A log is a text file; anything larger is not one we should rewrite.
constexpr uint64_t kMaxLogSize = uint64_t{64} << 20;

struct LogText {
    std::u16string text;
    TextEncoding encoding = TextEncoding::CodePage;
};

Expected<LogText> read_log(FileSystem& files) {
    BRINDLE_TRY(const std::vector<uint8_t> bytes, read_file(files, kInstallLogName, kMaxLogSize));
    DecodedText decoded = decode_text_file(bytes, TextEncoding::CodePage, kLogCodePage);
    LogText log;
    log.text = std::move(decoded.text);
    if (decoded.encoding != TextEncoding::None) log.encoding = decoded.encoding;
    return log;
}

Status write_log(FileSystem& files, const LogText& log) {
    const std::string bytes = encode_text_file(log.text, log.encoding, kLogCodePage);
    return write_file_atomic(files, kInstallLogName,
                             std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

Status empty_install_log(FileSystem& files) {
    if (!file_exists(files, kInstallLogName)) return {};
    BRINDLE_TRY(LogText log, read_log(files));
    log.text.clear();
    return write_log(files, log);
}

Status append_install_log(FileSystem& files, std::u16string_view line) {
    if (!file_exists(files, kInstallLogName)) return {};
    BRINDLE_TRY(LogText log, read_log(files));
    if (!log.text.empty() && log.text.back() != u'\n' && log.text.back() != u'\r') log.text += u"\r\n";
    log.text += line;
    log.text += u"\r\n";
    return write_log(files, log);
}

}  // namespace brindle
