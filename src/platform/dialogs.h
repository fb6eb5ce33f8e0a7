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

// A link on a box's line: the text it shows, the address it opens, and the
// text that follows it on the same line.
struct DialogLink {
    std::u16string_view text;
    std::u16string_view address;
    std::u16string_view after;
};

// A box's line with its link written out: `text`, the link's text with its
// address in brackets, then what follows the link.
inline std::u16string link_box_text(std::u16string_view text, const DialogLink& link) {
    std::u16string line(text);
    line += u' ';
    line += link.text;
    line += u" (";
    line += link.address;
    line += u')';
    if (!link.after.empty()) {
        line += u' ';
        line += link.after;
    }
    return line;
}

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

    // A box with only OK whose line reads `text`, then a clickable link,
    // then the link's `after`. Where a box cannot carry a link, the line
    // names the address in words (link_box_text) in an ordinary box.
    virtual void link_box(std::u16string_view text, const DialogLink& link, std::u16string_view caption,
                          DialogKind kind) {
        (void)message_box(link_box_text(text, link), caption, kind, DialogButtons::Ok);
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
