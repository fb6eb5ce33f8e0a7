// Message boxes without a window system: the text goes to standard error,
// and a question is asked on the terminal when there is one.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/terminal_text.h"
#include "base/text.h"
#include "platform/native_services.h"

namespace brindle {

namespace {

class ConsoleDialogs final : public Dialogs {
public:
    DialogAnswer message_box(std::u16string_view text, std::u16string_view caption, DialogKind kind,
                             DialogButtons buttons) override {
        (void)kind;
        // Boxes carry package texts (names, paths), shown without the
        // controls a terminal would obey.
        std::fprintf(stderr, "%s: %s\n", utf16_to_utf8(strip_terminal_controls(caption)).c_str(),
                     utf16_to_utf8(strip_terminal_controls(text)).c_str());
        if (buttons == DialogButtons::Ok) return DialogAnswer::Ok;
        // Nobody to ask: a run without a terminal takes the answer that
        // changes nothing.
        if (!::isatty(STDIN_FILENO)) return dismissed_answer(buttons);
        const bool yes_no = buttons == DialogButtons::YesNo || buttons == DialogButtons::YesNoCancel;
        std::fprintf(stderr, yes_no ? "[y/n] " : "[o(k)/c(ancel)] ");
        std::fflush(stderr);
        char line[64] = {};
        if (std::fgets(line, sizeof line, stdin) == nullptr) return dismissed_answer(buttons);
        const char first = line[0];
        if (yes_no) {
            if (first == 'y' || first == 'Y') return DialogAnswer::Yes;
            if (first == 'n' || first == 'N') return DialogAnswer::No;
            return dismissed_answer(buttons);
        }
        if (first == 'o' || first == 'O') return DialogAnswer::Ok;
        return DialogAnswer::Cancel;
    }
};

}  // namespace

std::unique_ptr<Dialogs> make_native_dialogs() { return std::make_unique<ConsoleDialogs>(); }

}  // namespace brindle
