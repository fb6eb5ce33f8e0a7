// What a failed step returns for the console and the logs: its box text
// with the cause, each said once, and the words beside the error number.

#include <gtest/gtest.h>

#include "engine/step_failure_message.h"
#include "platform/file_error.h"
#include "platform/win_error.h"

namespace brindle {
namespace {

TEST(StepFailureMessage, SaysTheCauseOnceBesideTheNumber) {
    const Error folder = file_error("open", u"/tmp/g\\data\\gta.dat", win_error::kAccessDenied, kFolderNotFile);
    const struct {
        const char* name;
        std::u16string text;
        Error cause;
        std::string expected;
    } cases[] = {
        {"file error after the code",
         u"Cannot complete. Error code - 5 Rolled back.", folder,
         "Cannot complete. Error code - 5 (cannot open \"/tmp/g/data/gta.dat\": it is a folder, not a file) Rolled "
         "back."},
        {"a code alone gets its words", u"The entry cannot be recorded: denied\nError code - 206",
         make_error("", win_error::kFilenameTooLong),
         "The entry cannot be recorded: denied\nError code - 206 (the name is too long)"},
        {"a cause the text already quotes", u"Cannot complete. bad record Rolled back.", make_error("bad record"),
         "Cannot complete. bad record Rolled back."},
        {"a longer number is not the code", u"Error code - 52",
         make_error("cannot open \"x\": the disk is full (error 5)", 5),
         "Error code - 52 (cannot open \"x\": the disk is full (error 5))"},
        {"no code in the text", u"Importing gta3.img: ", make_error("seek failed (error 131)", 131),
         "Importing gta3.img:  (seek failed (error 131))"},
        {"no cause", u"Cannot complete.", Error{}, "Cannot complete."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(step_failure_message(c.text, c.cause), c.expected);
    }
}

// The codes a run meets each have words of their own; only the unusual
// ones fall back to the generic text.
TEST(StepFailureMessage, CommonErrorCodesHaveWords) {
    using namespace win_error;
    for (const uint32_t code : {kFileNotFound, kPathNotFound, kAccessDenied, kSharingViolation, kLockViolation,
                                kHandleDiskFull, kDiskFull, kFileExists, kAlreadyExists, kFilenameTooLong,
                                kDirectory, kDirNotEmpty, kInvalidName}) {
        SCOPED_TRACE(code);
        EXPECT_NE(win_error_text(code), win_error_text(999999));
    }
    EXPECT_EQ(win_error_text(kFilenameTooLong), "the name is too long");
    EXPECT_EQ(win_error_text(kHandleDiskFull), win_error_text(kDiskFull));
}

}  // namespace
}  // namespace brindle
