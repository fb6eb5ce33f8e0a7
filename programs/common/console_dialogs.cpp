/*
 * Turns message boxes into console text: caption and text go to standard error joined by box_text,
 * an OK-only box returns at once, a silent run takes dismissed_answer, and otherwise Ask prompts
 * on standard error and reads standard input. Replies are trimmed and compared without case
 * against word lists for the buttons shown.
 */
#include "common/console_dialogs.h"

#include <array>
#include <string>

#include "base/text.h"
#include "common/native_program.h"

namespace brindle {

namespace {

// Captions end in "!" or ":" often enough that a colon after them would
// read badly.
std::u16string box_text(std::u16string_view caption, std::u16string_view text) {
    // Without a caption the text stands alone; caption "Error!" with text "x" gives "Error! x",
    // caption "Setup" gives "Setup: x".
    if (caption.empty()) return std::u16string(text);
    std::u16string out(caption);
    const char16_t last = caption.back();
    out += (last == u'!' || last == u'.' || last == u'?' || last == u':') ? u" " : u": ";
    out += text;
    return out;
}

bool is_yes_no(DialogButtons buttons) {
    return buttons == DialogButtons::YesNo || buttons == DialogButtons::YesNoCancel;
}

// Answers in the three languages of the program, and their first letters.
constexpr std::array<std::u16string_view, 6> kYes = {u"y", u"yes", u"д", u"да", u"j", u"ja"};
// "nein" starts with "n", already listed, so this list has one entry fewer than kYes.
constexpr std::array<std::u16string_view, 5> kNo = {u"n", u"no", u"н", u"нет", u"nein"};
constexpr std::array<std::u16string_view, 2> kOk = {u"o", u"ok"};
constexpr std::array<std::u16string_view, 2> kCancel = {u"c", u"cancel"};

// The size parameter lets one_of take each list with its own length.
template <size_t N>
bool one_of(std::u16string_view answer, const std::array<std::u16string_view, N>& words) {
    for (const std::u16string_view word : words) {
        if (equals_ignore_case(answer, word)) return true;
    }
    return false;
}

std::u16string_view answer_name(DialogAnswer answer) {
    switch (answer) {
        case DialogAnswer::Ok: return u"OK";
        case DialogAnswer::Cancel: return u"Cancel";
        case DialogAnswer::Yes: return u"Yes";
        case DialogAnswer::No: return u"No";
    }
    // Reached only for a value outside the four named answers; the note then names none.
    return u"";
}

}  // namespace

DialogAnswer ConsoleDialogs::message_box(std::u16string_view text, std::u16string_view caption, DialogKind kind,
                                         DialogButtons buttons) {
    (void)kind;
    console_.error(box_text(caption, text));
    // An OK-only box has nothing to ask, so even a silent run returns OK without a note.
    if (buttons == DialogButtons::Ok) return DialogAnswer::Ok;
    if (silent_) {
        const DialogAnswer answer = dismissed_answer(buttons);
        console_.error(u"(--silent: answered " + std::u16string(answer_name(answer)) + u")");
        return answer;
    }
    return Ask(buttons);
}

DialogAnswer ConsoleDialogs::Ask(DialogButtons buttons) {
    const std::u16string_view choices = is_yes_no(buttons)
                                            ? (buttons == DialogButtons::YesNoCancel ? u"[y]es/[n]o/[c]ancel? "
                                                                                     : u"[y]es/[n]o? ")
                                            : u"[o]k/[c]ancel? ";
    // A reply in none of the lists for these buttons just asks again; only the end of input leaves
    // the loop without a recognised word.
    for (;;) {
        write_text(OutputStream::Err, choices);
        const std::optional<std::u16string> line = read_input_line();
        // Nobody is there to answer: take the answer that changes nothing.
        if (!line) {
            const DialogAnswer answer = dismissed_answer(buttons);
            console_.error(u"(no input: answered " + std::u16string(answer_name(answer)) + u")");
            return answer;
        }
        const std::u16string_view answer = trim(*line);
        if (is_yes_no(buttons)) {
            if (one_of(answer, kYes)) return DialogAnswer::Yes;
            if (one_of(answer, kNo)) return DialogAnswer::No;
            // Cancel counts only when the box offers it; for a Yes/No box "c" asks again.
            if (buttons == DialogButtons::YesNoCancel && one_of(answer, kCancel)) return DialogAnswer::Cancel;
        } else {
            if (one_of(answer, kOk)) return DialogAnswer::Ok;
            if (one_of(answer, kCancel)) return DialogAnswer::Cancel;
        }
    }
}

}  // namespace brindle
