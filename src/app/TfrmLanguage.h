#pragma once
// TfrmLanguage (frmLanguage): the language picker. A small borderless
// window that stays on top and lists the languages registered with the
// manager when it is created, one row each: the flag and the language's
// label. A click on either selects that language (ChangeLanguage with the
// name it registered under) and closes the picker. Closed any other way
// (the window's close request, Escape) it leaves the language as it was.
//
// The picker is modal for the window that shows it: ShowModal shows it and
// reports its closing through a callback, because the window thread keeps
// running its loop meanwhile. Where the picker sits on the screen, the
// stay-on-top style and its own taskbar button are the window back end's
// business; StaysOnTop and OwnTaskbarButton say what it should do. The
// picker keeps OnShow and OnClose for itself.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lang_flag_image.h"
#include "gui/form.h"
#include "gui/label.h"
#include "gui/message_loop.h"

namespace brindle {

class TzuLangManager;

class TfrmLanguage : public gui::Form {
public:
    static constexpr gui::TColor kBackColor = 3618615;    // $373737
    static constexpr gui::TColor kLabelColor = 16185078;  // $F6F6F6
    static constexpr int kMargin = 8;                     // left of the flags
    static constexpr int kFirstTop = 4;                   // top of the first row
    static constexpr int kRowHeight = 24;                 // rows start 24 apart
    static constexpr int kRowGrowth = 24 + 4;             // the window grows by this per row
    static constexpr int kFlagWidth = 26;
    static constexpr int kLabelLeft = kMargin + kFlagWidth + kMargin;
    static constexpr int kFontSize = 13;
    static constexpr std::u16string_view kCaption = u"Brindle 3.0";
    static constexpr bool StaysOnTop() { return true; }
    static constexpr bool OwnTaskbarButton() { return true; }

    // `owner`: the main window, or null.
    TfrmLanguage(gui::GuiContext context, TzuLangManager& manager, gui::Form* owner = nullptr);

    gui::Form* Owner() const { return owner_; }
    // The window's title; set when the picker is shown.
    const std::u16string& Caption() const { return caption_; }

    // The colour of the two frames around the client area: the main
    // window's title colour (lblModName's font colour).
    gui::TColor FrameColor() const { return frameColor_; }
    void SetFrameColor(gui::TColor value);

    // Shows the picker; `on_closed` runs once when it closes, whether a
    // language was chosen or not.
    void ShowModal(std::function<void()> on_closed);
    // Shows the picker and runs the window thread's loop until it closes,
    // for callers that wait for the answer (returns at once without a back
    // end). The loop need not know the picker. Other windows keep getting
    // their input: keeping them quiet meanwhile is their owner's business.
    void RunModal(gui::MessageLoop& loop);
    bool ModalUp() const { return modalUp_; }
    // The row chosen since the picker was last shown, if any.
    std::optional<size_t> Chosen() const { return chosen_; }

    // Selects the language of row `index` and closes the picker.
    void SelectLanguage(size_t index);

    size_t RowCount() const { return rows_.size(); }
    LangFlagImage& RowFlag(size_t index) { return *rows_.at(index).flag; }
    gui::TLabel& RowLabel(size_t index) { return *rows_.at(index).label; }
    // The background, 8 pixels wider and 4 taller than the rows; it
    // paints nothing until the skin gives the picker a picture of its own.
    gui::Control& Image1() { return *image1_; }

    void KeyDown(uint16_t& key) override;

protected:
    void Paint(gui::Canvas& canvas) override;

private:
    struct Row {
        std::unique_ptr<LangFlagImage> flag;
        std::unique_ptr<gui::TLabel> label;
    };
    void Closed();

    TzuLangManager& manager_;
    gui::Form* owner_;
    std::u16string caption_;
    gui::TColor frameColor_ = kLabelColor;
    std::unique_ptr<gui::Control> image1_;
    std::vector<Row> rows_;
    std::function<void()> onClosed_;
    bool modalUp_ = false;
    std::optional<size_t> chosen_;
};

}  // namespace brindle
