/*
 * Runs a folder-picking form: Browse stores the title, check and callback and enters the start
 * folder, and Enter loads and sorts that folder's subfolders and resets selection and scroll.
 * Select, Open and GoUp move through the folders on mouse and key input, and okEnabled_ is
 * recomputed through the check after each move. Paint draws the title, status line, visible rows
 * and buttons from that state. Accept, Cancel and closing the window each end a choice, and
 * browsing_ lets the callback run at most once per Browse.
 */
#include "gui/folder_chooser.h"

#include <algorithm>

#include "base/text.h"
#include "platform/folder_browser.h"

namespace brindle::gui {

namespace {
constexpr TColor kBack = 0xF4F4F4;
constexpr TColor kFrame = 0x505050;
constexpr TColor kListBack = 0xFFFFFF;
constexpr TColor kSelectedBack = 0x6B4A2E;
constexpr TColor kButtonBack = 0xE6E6E6;
constexpr TColor kDisabledText = 0xA0A0A0;
}  // namespace

FolderChooser::FolderChooser(GuiContext context, ListFolders list, char16_t separator)
    : Form(context, kWidth, kHeight), list_(std::move(list)), separator_(separator) {
    SetColor(kBack);
    // Closing the window is cancelling.
    OnClose = [this](Form&, TCloseAction& action) {
        action = TCloseAction::caHide;
        if (browsing_) {
            browsing_ = false;
            ChosenEvent done = std::move(onChosen_);
            onChosen_ = nullptr;
            if (done) done(std::nullopt);
        }
    };
}

void FolderChooser::Browse(std::u16string title, std::u16string start, FolderCheck check, ChosenEvent on_chosen) {
    title_ = std::move(title);
    check_ = std::move(check);
    onChosen_ = std::move(on_chosen);
    browsing_ = true;
    // A start folder with a trailing separator names the same folder.
    while (start.size() > 1 && start.back() == separator_) start.pop_back();
    if (start.empty()) start = std::u16string(1, separator_);
    Enter(std::move(start));
    Show();
}

void FolderChooser::Enter(std::u16string folder) {
    current_ = std::move(folder);
    // Without a lister the folder shows as empty; names are sorted ignoring case.
    entries_ = list_ ? list_(current_) : std::vector<std::u16string>{};
    std::sort(entries_.begin(), entries_.end(),
              [](const std::u16string& a, const std::u16string& b) { return compare_ignore_case(a, b) < 0; });
    // A new folder starts unselected and scrolled to the top, and OK is rechecked against the
    // folder itself.
    selected_ = -1;
    top_ = 0;
    SelectionChanged();
}

std::u16string FolderChooser::Join(std::u16string_view folder, std::u16string_view name) const {
    std::u16string joined(folder);
    // Example: Join of "/" and "games" gives "/games", not "//games".
    if (joined.empty() || joined.back() != separator_) joined += separator_;
    joined += name;
    return joined;
}

std::u16string FolderChooser::Parent(std::u16string_view folder) const {
    const size_t cut = folder.find_last_of(separator_);
    // A folder without any separator is its own parent, which disables Up.
    if (cut == std::u16string_view::npos) return std::u16string(folder);
    // The parent of "/games" is the root itself; of "C:\Games", "C:\".
    const bool root_follows = cut == 0 || (cut == 2 && folder[1] == u':');
    // Parent of "/" is "/" again, so Up is disabled at the root; "/games/x" gives "/games".
    return std::u16string(folder.substr(0, root_follows ? cut + 1 : cut));
}

std::u16string FolderChooser::SelectedFolder() const {
    if (selected_ < 0) return current_;
    return Join(current_, entries_[static_cast<size_t>(selected_)]);
}

std::u16string FolderChooser::StatusText() const {
    std::u16string folder = SelectedFolder();
    if (folder.empty() || folder.back() != separator_) folder += separator_;
    return folder_status_text(folder);
}

bool FolderChooser::UpEnabled() const { return Parent(current_) != current_; }

void FolderChooser::SelectionChanged() {
    okEnabled_ = !check_ || check_(SelectedFolder());
    Invalidate();
}

void FolderChooser::Select(int index) {
    // -1 is accepted and clears the selection; other out-of-range indices are ignored.
    if (index < -1 || index >= static_cast<int>(entries_.size())) return;
    selected_ = index;
    // The selected row is kept in view.
    if (index >= 0 && index < top_) ScrollTo(index);
    // Example: 10 visible rows, top 0 and index 12 scroll to top 3, making row 12 the last visible
    // one.
    if (index >= 0 && index >= top_ + VisibleRows()) ScrollTo(index - VisibleRows() + 1);
    SelectionChanged();
}

void FolderChooser::Open(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return;
    Enter(Join(current_, entries_[static_cast<size_t>(index)]));
}

void FolderChooser::GoUp() {
    if (!UpEnabled()) return;
    const std::u16string was = current_;
    // Enter clears the selection, so the loop finds the child just left by comparing full paths.
    Enter(Parent(current_));
    // The folder we came from stays selected, as a picker does.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (Join(current_, entries_[i]) == was) {
            Select(static_cast<int>(i));
            break;
        }
    }
}

void FolderChooser::Accept() {
    // A disabled OK does nothing, matching its grey label.
    if (!browsing_ || !okEnabled_) return;
    Finish(SelectedFolder());
}

void FolderChooser::Cancel() {
    if (browsing_) Finish(std::nullopt);
}

void FolderChooser::Finish(std::optional<std::u16string> folder) {
    browsing_ = false;
    Hide();
    // Moved out first: the callback may start another choice.
    ChosenEvent done = std::move(onChosen_);
    onChosen_ = nullptr;
    if (done) done(std::move(folder));
}

int FolderChooser::RowHeight() const {
    // A row is the font's text height plus 4 pixels; Context() is reached through a non-const
    // pointer.
    auto* self = const_cast<FolderChooser*>(this);
    return self->Context().typeface.TextHeight(GetFont()) + 4;
}

Rect FolderChooser::ListRect() const {
    // The list starts below the title and status lines, each a row plus 2 pixels, and ends a
    // margin above the button row.
    const int top = kMargin + 2 * (RowHeight() + 2);
    return Rect{kMargin, top, kWidth - kMargin, kHeight - 2 * kMargin - kButtonHeight};
}

// The 2 pixels are the list's frame; at least one row is counted even in a tiny list.
int FolderChooser::VisibleRows() const { return std::max(1, (ListRect().Height() - 2) / RowHeight()); }

Rect FolderChooser::RowRect(int index) const {
    const Rect list = ListRect();
    return Rect::FromSize(list.left + 1, list.top + 1 + (index - top_) * RowHeight(), list.Width() - 2, RowHeight());
}

Rect FolderChooser::UpRect() const {
    return Rect::FromSize(kMargin, kHeight - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
}
Rect FolderChooser::OkRect() const {
    return Rect::FromSize(kWidth - kMargin - 2 * kButtonWidth - 8, kHeight - kMargin - kButtonHeight, kButtonWidth,
                          kButtonHeight);
}
Rect FolderChooser::CancelRect() const {
    return Rect::FromSize(kWidth - kMargin - kButtonWidth, kHeight - kMargin - kButtonHeight, kButtonWidth,
                          kButtonHeight);
}

int FolderChooser::RowAt(Point p) const {
    if (!ListRect().Contains(p)) return -1;
    // The 1 skips the frame. Example: top_ 5, rows 20 pixels high, a point 41 pixels into the
    // list: (41 - 1) / 20 = 2, so row 7.
    const int index = top_ + (p.y - ListRect().top - 1) / RowHeight();
    return index < static_cast<int>(entries_.size()) ? index : -1;
}

void FolderChooser::ScrollTo(int top) {
    // Example: 25 entries and 10 visible rows allow tops 0 to 15; fewer entries than rows keep the
    // top at 0.
    const int last = std::max(0, static_cast<int>(entries_.size()) - VisibleRows());
    top_ = std::clamp(top, 0, last);
    Invalidate();
}

void FolderChooser::MouseDown(TMouseButton button, int x, int y) {
    Form::MouseDown(button, x, y);
    // The press point is kept for every button, as MouseUp compares it with the release.
    lastDown_ = {x, y};
    if (button != TMouseButton::mbLeft || !ListRect().Contains(lastDown_)) return;
    // A click below the last row clears the selection: OK then takes the
    // current folder.
    Select(RowAt(lastDown_));
}

void FolderChooser::DblClick() {
    Form::DblClick();
    // The double click carries no position, so the row comes from the cursor.
    if (const int row = RowAt(CursorPos()); row >= 0) Open(row);
}

void FolderChooser::MouseUp(TMouseButton button, int x, int y) {
    Form::MouseUp(button, x, y);
    if (button != TMouseButton::mbLeft) return;
    const Point p{x, y};
    // A button acts when pressed and released on it.
    auto on = [&](Rect r) { return r.Contains(p) && r.Contains(lastDown_); };
    if (on(UpRect())) {
        GoUp();
    } else if (on(OkRect())) {
        Accept();
    } else if (on(CancelRect())) {
        Cancel();
    }
}

bool FolderChooser::MouseWheel(int delta, Point mouse) {
    if (!ListRect().Contains(mouse)) return Form::MouseWheel(delta, mouse);
    // A positive delta scrolls up by kWheelRows; wheel turns outside the list go to the form.
    ScrollTo(top_ + (delta > 0 ? -kWheelRows : kWheelRows));
    return true;
}

void FolderChooser::KeyDown(uint16_t& key) {
    Form::KeyDown(key);
    const int count = static_cast<int>(entries_.size());
    switch (key) {
        // Up from the first row or from no selection goes to row 0, or stays at -1 in an empty
        // list.
        case vk::Up: Select(selected_ <= 0 ? (count > 0 ? 0 : -1) : selected_ - 1); break;
        // Down from -1 picks row 0; in an empty list min gives -1, which clears the selection.
        case vk::Down: Select(std::min(selected_ + 1, count - 1)); break;
        case vk::Right: Open(selected_); break;
        case vk::Left: GoUp(); break;
        case vk::Return: Accept(); break;
        case vk::Escape: Cancel(); break;
        default: break;
    }
}

void FolderChooser::Paint(Canvas& canvas) {
    Form::Paint(canvas);
    const Font& font = GetFont();
    const int line_h = canvas.TextHeight(font);
    Font bold = font;
    bold.Bold = true;
    canvas.TextOut(bold, kMargin, kMargin, title_);
    canvas.TextOut(font, kMargin, kMargin + RowHeight() + 2, StatusText());

    const Rect list = ListRect();
    canvas.FillRect(list, FromTColor(kListBack));
    {
        CanvasState keep(canvas);
        canvas.ClipTo(Rect{list.left + 1, list.top + 1, list.right - 1, list.bottom - 1});
        // One row past the visible count is drawn so a partly shown last row appears, cut by the
        // clip.
        const int last = std::min(static_cast<int>(entries_.size()), top_ + VisibleRows() + 1);
        for (int i = top_; i < last; ++i) {
            const Rect row = RowRect(i);
            Font text = font;
            if (i == selected_) {
                canvas.FillRect(row, FromTColor(kSelectedBack));
                text.Color = clWhite;
            }
            canvas.TextOut(text, row.left + 4, row.top + (row.Height() - line_h) / 2,
                           entries_[static_cast<size_t>(i)]);
        }
    }
    // The frame is drawn after the rows so that no row covers it.
    canvas.FrameRect(list, FromTColor(kFrame));

    auto button = [&](Rect r, std::u16string_view label, bool enabled) {
        canvas.FillRect(r, FromTColor(kButtonBack));
        canvas.FrameRect(r, FromTColor(kFrame));
        Font text = font;
        if (!enabled) text.Color = kDisabledText;
        const int width = canvas.TextWidth(text, label);
        // Labels are centred; a disabled button keeps its frame but greys the label.
        canvas.TextOut(text, r.left + (r.Width() - width) / 2, r.top + (r.Height() - line_h) / 2, label);
    };
    button(UpRect(), u"Up", UpEnabled());
    button(OkRect(), u"OK", okEnabled_);
    button(CancelRect(), u"Cancel", true);
}

}  // namespace brindle::gui
