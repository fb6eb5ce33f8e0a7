#include "app/TfrmLanguage.h"

#include <algorithm>

#include "app/TzuLang.h"
#include "app/TzuLangManager.h"

namespace brindle {

TfrmLanguage::TfrmLanguage(gui::GuiContext context, TzuLangManager& manager, gui::Form* owner)
    : gui::Form(context, 0, 0), manager_(manager), owner_(owner) {
    SetColor(kBackColor);
    gui::Font font;
    font.Name = u"Comic Sans MS";
    font.Size = kFontSize;
    font.Bold = true;
    font.Color = kLabelColor;
    SetFont(font);

    // The background goes first, so the rows lie on it.
    image1_ = std::make_unique<gui::Control>(this);

    const auto& languages = manager_.Languages();
    int label_width = 0;
    for (const auto& entry : languages) {
        label_width = std::max(label_width, Context().typeface.TextWidth(font, entry.lang->LangLabel()));
    }

    int height = 0;
    for (size_t i = 0; i < languages.size(); ++i) {
        const TzuLang& lang = *languages[i].lang;
        const int top = kFirstTop + kRowHeight * static_cast<int>(i);
        Row row;
        row.flag = std::make_unique<LangFlagImage>(this);
        row.flag->SetBounds(kMargin, top, kFlagWidth, kRowHeight);
        row.flag->SetPicture(lang.LangImage());
        row.flag->SetCursor(gui::TCursor::crHandPoint);
        row.flag->OnClick = [this, i](gui::Control&) { SelectLanguage(i); };

        row.label = std::make_unique<gui::TLabel>(this);
        row.label->SetFont(font);
        row.label->SetAutoSize(false);
        row.label->SetTransparent(true);
        row.label->SetAlignment(gui::TAlignment::taCenter);
        row.label->SetLayout(gui::TTextLayout::tlCenter);
        row.label->SetBounds(kLabelLeft, top, label_width, kRowHeight);
        row.label->SetCaption(lang.LangLabel());
        row.label->SetCursor(gui::TCursor::crHandPoint);
        row.label->OnClick = [this, i](gui::Control&) { SelectLanguage(i); };

        rows_.push_back(std::move(row));
        height += kRowGrowth;
    }

    // The window fits its content: the rows, and the background that
    // reaches 8 pixels beyond their right edge and 4 below their height.
    const int width = kLabelLeft + label_width;
    image1_->SetBounds(0, 0, width + 8, height + 4);
    SetBounds(Left(), Top(), image1_->Width(), image1_->Height());

    OnShow = [this](gui::Control&) { caption_ = std::u16string(kCaption); };
    // Hidden first, then the caller hears of it: it may show the picker
    // again at once.
    OnClose = [this](gui::Form&, gui::TCloseAction& action) {
        action = gui::TCloseAction::caNone;
        Hide();
        Closed();
    };
}

void TfrmLanguage::SetFrameColor(gui::TColor value) {
    if (value == frameColor_) return;
    frameColor_ = value;
    InvalidateRect(ClientRect());
}

void TfrmLanguage::ShowModal(std::function<void()> on_closed) {
    onClosed_ = std::move(on_closed);
    chosen_.reset();
    modalUp_ = true;
    Show();
}

void TfrmLanguage::RunModal(gui::MessageLoop& loop) {
    ShowModal(nullptr);
    while (modalUp_ && Backend()) {
        // The picker's own input and painting first, whether or not the
        // loop knows it; then everything else the loop looks after.
        bool busy = false;
        while (auto event = Backend()->PollEvent()) {
            HandleInput(*event);
            busy = true;
        }
        if (!Dirty().Empty()) Render();
        if (loop.ProcessMessages()) busy = true;
        if (!busy && modalUp_) Backend()->WaitEvent(50);
    }
}

void TfrmLanguage::SelectLanguage(size_t index) {
    const auto& languages = manager_.Languages();
    if (index >= languages.size()) return;
    chosen_ = index;
    // A copy: the change handler may register or drop languages.
    const std::u16string name = languages[index].name;
    manager_.ChangeLanguage(name);
    Close();
}

void TfrmLanguage::KeyDown(uint16_t& key) {
    if (key == gui::vk::Escape) {
        Close();
        return;
    }
    gui::Form::KeyDown(key);
}

void TfrmLanguage::Closed() {
    if (!modalUp_) return;
    modalUp_ = false;
    // The callback may show the picker again with a new one.
    auto on_closed = std::move(onClosed_);
    onClosed_ = nullptr;
    if (on_closed) on_closed();
}

void TfrmLanguage::Paint(gui::Canvas& canvas) {
    gui::Form::Paint(canvas);
    const gui::Pixel pen = gui::FromTColor(frameColor_);
    const gui::Rect outer = ClientRect();
    canvas.FrameRect(outer, pen);
    canvas.FrameRect({outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1}, pen);
}

}  // namespace brindle
