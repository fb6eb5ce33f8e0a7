#pragma once
// Message boxes of a program without a window. The engine's boxes carry
// their text in the run's language already: an error box becomes a message
// on standard error, and a question is asked on standard input. A silent
// run asks nothing and takes the answer a silent run of the engine takes:
// the one that changes nothing.

#include "common/console.h"
#include "platform/dialogs.h"

namespace brindle {

class ConsoleDialogs final : public Dialogs {
public:
    ConsoleDialogs(Console& console, bool silent) : console_(console), silent_(silent) {}

    DialogAnswer message_box(std::u16string_view text, std::u16string_view caption, DialogKind kind,
                             DialogButtons buttons) override;

private:
    DialogAnswer Ask(DialogButtons buttons);

    Console& console_;
    bool silent_;
};

}  // namespace brindle
