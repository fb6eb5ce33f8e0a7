#pragma once
// The shell service of a program run from a command line: the documents
// folder that records may target can be given on the command line, for a
// game played from another account, a Wine prefix, or a test. A given
// folder is taken as it is and created only by the step that first writes
// into it; without one the system's folder is asked for.

#include <string>

#include "platform/shell.h"

namespace brindle {

class ProgramShell final : public Shell {
public:
    // `documents` is absolute, or empty for the system's folder.
    ProgramShell(Shell& system, std::u16string documents) : system_(system), documents_(std::move(documents)) {}

    Expected<std::u16string> documents_folder() override {
        if (!documents_.empty()) return documents_;
        return system_.documents_folder();
    }

private:
    Shell& system_;
    std::u16string documents_;
};

}  // namespace brindle
