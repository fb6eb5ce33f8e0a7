/*
 * Names the test's documents folder, first passing it to create_folders when a file system was
 * given. An injected failure code takes precedence over both.
 */
#include "platform/fake/fake_shell.h"

#include "platform/file_util.h"

namespace brindle {

Expected<std::u16string> FakeShell::documents_folder() {
    if (fail_code_ != 0) return make_error("the documents folder is not available", fail_code_);
    if (files_ != nullptr) BRINDLE_CHECK(create_folders(*files_, documents_));
    return documents_;
}

}  // namespace brindle
