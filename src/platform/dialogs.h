#pragma once
// The message-box service: error boxes and yes/no questions the core shows
// to the player. Like every service it is passed in; the window uses system
// message boxes, a command-line program prints and prompts, tests record.
//
// Boxes are task-modal and have no owner window: the engine shows them from
// deep inside a run, where it knows no window.

#include <string>
#include <string_view>

namespace brindle {

enum class DialogKind { Error, Warning, Information, Question };
enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class DialogAnswer { Ok, Cancel, Yes, No };

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows `text` under `caption` and waits for the answer. With only an OK
    // button the answer is Ok; a box that cannot be shown answers as closing
    // it would (Ok, Cancel or No).
    virtual DialogAnswer message_box(std::u16string_view text, std::u16string_view caption, DialogKind kind,
                                     DialogButtons buttons) = 0;

    void show_error(std::u16string_view text, std::u16string_view caption) {
        (void)message_box(text, caption, DialogKind::Error, DialogButtons::Ok);
    }
};

// The answer a box gives when nobody can be asked: the one that changes
// nothing (No, Cancel; Ok for a box with only OK).
inline DialogAnswer dismissed_answer(DialogButtons buttons) {
    switch (buttons) {
        case DialogButtons::Ok: return DialogAnswer::Ok;
        case DialogButtons::OkCancel: return DialogAnswer::Cancel;
        case DialogButtons::YesNo: return DialogAnswer::No;
        case DialogButtons::YesNoCancel: return DialogAnswer::Cancel;
    }
    return DialogAnswer::Cancel;
}

}  // namespace brindle
