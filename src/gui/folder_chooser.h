#pragma once
// A folder chooser in our own look, for systems without a folder picker of
// their own: the title, the selected folder as a status line, the list of
// the current folder's subfolders, and Up, OK and Cancel. A click selects
// a subfolder, a double click (or Right) opens it, Up (or Left) goes to the
// parent. OK takes the selected subfolder, or the current folder when none
// is selected; an optional check decides for which folders OK is enabled.
// The answer comes back through a callback, as the window thread keeps
// running its loop while the chooser is up.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/form.h"

namespace brindle::gui {

class FolderChooser : public Form {
public:
    // The names of the subfolders of `folder` (empty when it cannot be
    // read); the chooser sorts them.
    using ListFolders = std::function<std::vector<std::u16string>(std::u16string_view folder)>;
    // Whether OK may take `folder` (no trailing separator).
    using FolderCheck = std::function<bool(std::u16string_view folder)>;
    // The chosen folder without trailing separator; nullopt when cancelled.
    using ChosenEvent = std::function<void(std::optional<std::u16string> folder)>;

    static constexpr int kWidth = 440;
    static constexpr int kHeight = 360;
    static constexpr int kMargin = 10;
    static constexpr int kButtonWidth = 75;
    static constexpr int kButtonHeight = 23;
    static constexpr int kWheelRows = 3;

    // `separator` joins folder names: '/' on POSIX systems.
    FolderChooser(GuiContext context, ListFolders list, char16_t separator = u'/');

    // Starts choosing at `start` (an absolute folder; the root when empty)
    // and shows the form. `check` may be empty: every folder is allowed.
    void Browse(std::u16string title, std::u16string start, FolderCheck check, ChosenEvent on_chosen);

    const std::u16string& Title() const { return title_; }
    const std::u16string& CurrentFolder() const { return current_; }
    const std::vector<std::u16string>& Entries() const { return entries_; }
    int SelectedIndex() const { return selected_; }
    int TopIndex() const { return top_; }
    // The folder OK would take.
    std::u16string SelectedFolder() const;
    // That folder with a trailing separator, cut to 52 characters and
    // "..." when longer.
    std::u16string StatusText() const;
    bool OkEnabled() const { return okEnabled_; }
    bool UpEnabled() const;

    // What the list, the keys and the buttons do.
    void Select(int index);
    void Open(int index);
    void GoUp();
    void Accept();
    void Cancel();

    // Where things are, in form coordinates.
    Rect ListRect() const;
    Rect RowRect(int index) const;  // of a visible row
    Rect UpRect() const;
    Rect OkRect() const;
    Rect CancelRect() const;
    int VisibleRows() const;

    void MouseDown(TMouseButton button, int x, int y) override;
    void MouseUp(TMouseButton button, int x, int y) override;
    void DblClick() override;
    bool MouseWheel(int delta, Point mouse) override;
    void KeyDown(uint16_t& key) override;

protected:
    void Paint(Canvas& canvas) override;

private:
    void Enter(std::u16string folder);
    void SelectionChanged();
    void ScrollTo(int top);
    int RowAt(Point p) const;
    int RowHeight() const;
    std::u16string Join(std::u16string_view folder, std::u16string_view name) const;
    std::u16string Parent(std::u16string_view folder) const;
    void Finish(std::optional<std::u16string> folder);

    ListFolders list_;
    char16_t separator_;
    std::u16string title_;
    std::u16string current_;
    std::vector<std::u16string> entries_;
    FolderCheck check_;
    ChosenEvent onChosen_;
    int selected_ = -1;
    int top_ = 0;
    bool okEnabled_ = false;
    bool browsing_ = false;
    Point lastDown_;
};

}  // namespace brindle::gui
