/*
 * Sends each message box and link box to one of three places: the fallback when plain boxes go
 * there, a toolkit box laid over the shown main window, or a toolkit box in a small window of its
 * own sized to its text. In both toolkit cases the caller blocks in a loop that pumps events until
 * the box's callback fills a local optional answer, and an attached main loop keeps running
 * meanwhile. If the main window goes away, or its own window is closed, before the box answers,
 * the buttons' dismissed answer is returned. Attach must pass the main window before a box can
 * cover it.
 */
#include "app/window_dialogs.h"

#include <optional>

namespace brindle {

namespace {

// A value outside the four cases falls back to a plain OK box.
gui::TMsgButtons ButtonsOf(DialogButtons buttons) {
    switch (buttons) {
        case DialogButtons::Ok: return gui::TMsgButtons::OK;
        case DialogButtons::OkCancel: return gui::TMsgButtons::OKCancel;
        case DialogButtons::YesNo: return gui::TMsgButtons::YesNo;
        case DialogButtons::YesNoCancel: return gui::TMsgButtons::YesNoCancel;
    }
    return gui::TMsgButtons::OK;
}

// Any modal result other than these four reads as Cancel.
DialogAnswer AnswerOf(gui::TModalResult result) {
    switch (result) {
        case gui::TModalResult::mrOk: return DialogAnswer::Ok;
        case gui::TModalResult::mrCancel: return DialogAnswer::Cancel;
        case gui::TModalResult::mrYes: return DialogAnswer::Yes;
        case gui::TModalResult::mrNo: return DialogAnswer::No;
    }
    return DialogAnswer::Cancel;
}

// A box window is only as tall as its text needs; laid out first on a
// form taller than any box.
constexpr int kProbeHeight = 2000;
// The widest box plus a margin on each side; BoxWindowSize always returns this width, and only the
// height follows the text.
constexpr int kBoxWindowWidth = gui::MessageBox::kMaxWidth + 2 * gui::MessageBox::kMargin;

}  // namespace

WindowDialogs::WindowDialogs(gui::GuiContext context, WindowMaker make, Dialogs& fallback, std::u16string title)
    : context_(context), make_(std::move(make)), fallback_(fallback), title_(std::move(title)) {}

void WindowDialogs::Attach(gui::Form* window, gui::MessageLoop* loop) {
    window_ = window;
    loop_ = loop;
}

// A box can cover the main window only while it is visible, has a backend and is not freed;
// otherwise boxes get a window of their own.
bool WindowDialogs::MainWindowShows() const {
    return window_ && window_->Visible() && window_->Backend() && !window_->Freed();
}

DialogAnswer WindowDialogs::message_box(std::u16string_view text, std::u16string_view caption, DialogKind kind,
                                        DialogButtons buttons) {
    // With plain boxes going to the fallback, this path ignores whether the main window shows.
    if (plainToFallback_) return fallback_.message_box(text, caption, kind, buttons);
    std::u16string shownCaption(caption.empty() ? std::u16string_view(title_) : caption);
    if (MainWindowShows()) return OnMainWindow(std::move(shownCaption), std::u16string(text), buttons);
    return InOwnWindow(std::move(shownCaption), std::u16string(text), kind, buttons);
}

void WindowDialogs::link_box(std::u16string_view text, const DialogLink& link, std::u16string_view caption,
                             DialogKind kind) {
    // Off the main window the toolkit's link dialog is never used: it goes to the fallback when
    // plain boxes go there, otherwise to the base class's link_box.
    if (!MainWindowShows()) {
        if (plainToFallback_) {
            fallback_.link_box(text, link, caption, kind);
        } else {
            Dialogs::link_box(text, link, caption, kind);
        }
        return;
    }
    // The line reads on with the link's words; the link itself is the
    // clickable row under it.
    std::u16string line(text);
    // For example, text "See", link text "the forum" and after "for help" give "See the forum for
    // help".
    line += u' ';
    line += link.text;
    if (!link.after.empty()) {
        line += u' ';
        line += link.after;
    }
    // link_box returns nothing; the answer only ends the wait below.
    std::optional<DialogAnswer> answer;
    gui::LinkDialog box(window_);
    // OnOpenLink is read at click time, so a handler set after this call still applies.
    box.OnOpenLink = [this](const std::u16string& address) {
        if (OnOpenLink) OnOpenLink(address);
    };
    box.Show(std::u16string(caption.empty() ? std::u16string_view(title_) : caption), std::move(line),
             std::u16string(link.text), std::u16string(link.address),
             [&answer](gui::TModalResult result) { answer = AnswerOf(result); });
    if (OnBoxShown) OnBoxShown(box);
    WaitOnMainWindow(answer);
}

DialogAnswer WindowDialogs::OnMainWindow(std::u16string caption, std::u16string text, DialogButtons buttons) {
    std::optional<DialogAnswer> answer;
    gui::MessageBox box(window_);
    box.Show(std::move(caption), std::move(text), ButtonsOf(buttons),
             [&answer](gui::TModalResult result) { answer = AnswerOf(result); });
    if (OnBoxShown) OnBoxShown(box);
    WaitOnMainWindow(answer);
    // An empty answer means the window was freed or lost its backend before the box answered.
    return answer.value_or(dismissed_answer(buttons));
}

// Ends on an answer, or as soon as the window is freed or has no backend, so it cannot wait on a
// window that is gone.
void WindowDialogs::WaitOnMainWindow(const std::optional<DialogAnswer>& answer) {
    // Modal: the caller waits for the answer while the loop keeps the
    // window (and its timers) going.
    while (!answer && !window_->Freed() && window_->Backend()) {
        bool busy = false;
        if (loop_) {
            // With a loop attached it does the pumping; without one the window's backend is polled
            // directly and rendered only when something is dirty.
            busy = loop_->ProcessMessages();
        } else {
            while (auto event = window_->Backend()->PollEvent()) {
                window_->HandleInput(*event);
                busy = true;
            }
            if (!window_->Dirty().Empty()) window_->Render();
        }
        // Idle and unanswered: a bounded wait for the next event, so the loop does not spin but
        // still rechecks the window's state.
        if (!busy && !answer) window_->Backend()->WaitEvent(50);
    }
}

gui::Point WindowDialogs::BoxWindowSize(std::u16string_view caption, std::u16string_view text,
                                        DialogButtons buttons) {
    // The box is laid out on a throwaway form taller than any box, so its panel height is set by
    // the text alone; its callback is null because it is never answered.
    gui::Form probe(context_, kBoxWindowWidth, kProbeHeight);
    gui::MessageBox box(&probe);
    box.Show(std::u16string(caption), std::u16string(text), ButtonsOf(buttons), nullptr);
    // For example, a panel 180 high gives a window 180 + 2 × kMargin high.
    return {kBoxWindowWidth, box.PanelRect().Height() + 2 * gui::MessageBox::kMargin};
}

DialogAnswer WindowDialogs::InOwnWindow(std::u16string caption, std::u16string text, DialogKind kind,
                                        DialogButtons buttons) {
    const gui::Point size = BoxWindowSize(caption, text, buttons);
    // Without a window maker this counts as a failed open.
    auto window = make_ ? make_({title_, size.x, size.y}) : Expected<gui::NativeWindow>(make_error("no window"));
    if (!window) return fallback_.message_box(text, caption, kind, buttons);

    std::optional<DialogAnswer> answer;
    gui::Form form(context_, size.x, size.y);
    // Closing the box's window answers as Escape would.
    form.OnClose = [&answer, buttons](gui::Form&, gui::TCloseAction& action) {
        if (!answer) answer = dismissed_answer(buttons);
        action = gui::TCloseAction::caHide;
    };
    gui::MessageBox box(&form);
    box.Show(std::move(caption), std::move(text), ButtonsOf(buttons),
             [&answer](gui::TModalResult result) { answer = AnswerOf(result); });
    // The backend is attached only after the box is laid out, then the form is centred, shown and
    // raised.
    form.SetBackend(window->backend.get());
    form.SetPosition(gui::TPosition::poScreenCenter);
    form.Show();
    window->backend->BringToFront();
    if (OnBoxShown) OnBoxShown(box);
    // Unlike WaitOnMainWindow there is no freed check: only the box's answer or a close through
    // OnClose ends this loop.
    while (!answer) {
        bool busy = false;
        while (auto event = window->backend->PollEvent()) {
            form.HandleInput(*event);
            busy = true;
        }
        if (!form.Dirty().Empty()) form.Render();
        // The main window, hidden or not yet shown, and its timers go on.
        if (loop_ && loop_->ProcessMessages()) busy = true;
        if (!busy && !answer) window->backend->WaitEvent(50);
    }
    form.Hide();
    // The form drops its backend pointer before the native window, which owns it, leaves scope.
    form.SetBackend(nullptr);
    return *answer;
}

}  // namespace brindle
