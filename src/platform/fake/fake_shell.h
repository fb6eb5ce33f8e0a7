#pragma once
// Well-known folders for tests: a documents folder chosen by the test,
// created in the given file system on request as the real shell does.

#include <string>

#include "platform/file_system.h"
#include "platform/shell.h"

namespace brindle {

class FakeShell final : public Shell {
public:
    // `files` may be null: the folder is then only named, not created.
    FakeShell(std::u16string documents, FileSystem* files) : documents_(std::move(documents)), files_(files) {}

    Expected<std::u16string> documents_folder() override;

    // Makes documents_folder fail with `code` (0: succeed again).
    void fail_with(uint32_t code) { fail_code_ = code; }

private:
    std::u16string documents_;
    FileSystem* files_;
    uint32_t fail_code_ = 0;
};

}  // namespace brindle
