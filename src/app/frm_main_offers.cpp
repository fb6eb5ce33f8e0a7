// The partner-offers page: the offers fetched at start-up turned into
// check-box lines, the page with its two modes (full installation: every
// line chosen and locked; custom: the player chooses), the choice handed
// back to the SDK when the run starts, and the partner installation after
// the mod, followed through message 1126 until it reports its end.

#include "app/frm_main.h"

#include <algorithm>

namespace brindle {

namespace {

// The lines start this far below the custom-mode box, keep this gap
// between them, and stop this far above the install button.
constexpr int kFirstLineGap = 30;
constexpr int kLineGap = 8;
constexpr int kRoomAboveInstall = 20;
constexpr int kLineIndent = 20;
constexpr int kLabelGap = 7;
constexpr int kLabelWidth = 300;

// A text of a slide record: zero-terminated, never read beyond its 1024
// units.
std::u16string record_text(const char16_t (&text)[kC32TextUnits]) {
    const char16_t* end = std::find(text, text + kC32TextUnits - 1, u'\0');
    return std::u16string(text, end);
}

// The slide record a line's choice goes to; null when the SDK's records no
// longer hold it.
TC32CheckBox* record_of(TC32Slides* slides, const TchkItem& item) {
    if (!slides || !slides->Slides || item.Slide < 0 || item.Slide >= slides->Count) return nullptr;
    TC32Slide& slide = slides->Slides[item.Slide];
    if (!slide.CheckBoxes || item.Box < 0 || static_cast<uint32_t>(item.Box) >= slide.CheckBoxCount) return nullptr;
    return &slide.CheckBoxes[item.Box];
}

void set_label_colors(controls::VelaLabelColor& label, gui::TColor color, gui::TColor hover) {
    label.SetFontColor(color);
    label.SetFontColorMouse(hover);
}

}  // namespace

bool TfrmMain::IsSuppressedOffer(std::u16string_view text) const {
    const auto& list = services_.suppressed_offers;
    return std::find(list.begin(), list.end(), text) != list.end();
}

bool TfrmMain::LoadPartnerOffers() {
    if (!zuActionManager.Installator() || HandOff || !partnerOffers_.Available()) return false;
    TC32Slides* slides = partnerOffers_.Load();
    if (!slides || slides->Count <= 0 || !slides->Slides) return false;

    // The page's two mode boxes, as designed: full installation chosen.
    chkCustomInstall.SetChecked(true);
    chkUserInstall.SetChecked(false);
    chkCustomInstall.OnClick = [this](gui::Control&) { chkCustomInstallClick(); };
    lblCustomInstall.OnClick = [this](gui::Control&) { chkCustomInstallClick(); };
    chkUserInstall.OnClick = [this](gui::Control&) { chkUserInstallClick(); };
    lblUserInstall.OnClick = [this](gui::Control&) { chkUserInstallClick(); };

    const int limit = btnInstall.Top() - kRoomAboveInstall;
    int y = chkUserInstall.Top() + kFirstLineGap;
    bool result = false;
    bool full = false;
    for (int s = 0; s < slides->Count && !full; ++s) {
        const TC32Slide& slide = slides->Slides[s];
        if (!slide.CheckBoxes) continue;
        for (uint32_t b = 0; b < slide.CheckBoxCount; ++b) {
            const int position = static_cast<int>(Offers.size());
            auto item = std::make_unique<TchkItem>(this, s, static_cast<int>(b), position);
            TchkItem& line = *item;
            Offers.push_back(std::move(item));

            line.chk.SetVisible(false);
            line.chk.SetCursor(gui::TCursor::crHandPoint);
            line.chk.SetEnabled(false);
            line.chk.SetSkin(chkSave.Skin());
            line.chk.SetLeft(chkCustomInstall.Left() + kLineIndent);
            line.chk.SetTop(y);

            line.lbl.SetAutoSize(false);
            line.lbl.SetWordWrap(true);
            line.lbl.SetVisible(false);
            line.lbl.SetTransparent(true);
            set_label_colors(line.lbl, offer_colors::kLocked, offer_colors::kLocked);
            line.lbl.SetBounds(line.chk.Left() + line.chk.Width() + kLabelGap, y, kLabelWidth, line.lbl.Height());
            line.lbl.SetCaption(record_text(slide.CheckBoxes[b].Title));
            line.lbl.SetAutoSize(true);

            line.lbl.OnClick = [this, position](gui::Control&) {
                TchkItem& l = *Offers[position];
                if (l.chk.Enabled()) l.chk.SetChecked(!l.chk.Checked());
            };
            auto enter = [this, position](gui::Control&) {
                TchkItem& l = *Offers[position];
                if (!l.chk.Enabled()) return;
                l.chk.SetMouse(true);
                l.lbl.SetFontColor(offer_colors::kHover);
            };
            auto leave = [this, position](gui::Control&) {
                TchkItem& l = *Offers[position];
                if (!l.chk.Enabled()) return;
                l.chk.SetMouse(false);
                l.lbl.SetFontColor(offer_colors::kSelectable);
            };
            line.lbl.OnMouseEnter = enter;
            line.chk.OnMouseEnter = enter;
            line.lbl.OnMouseLeave = leave;
            line.chk.OnMouseLeave = leave;

            // A suppressed line takes no room and is never offered.
            if (IsSuppressedOffer(line.lbl.Caption())) continue;
            y += line.lbl.Height() + kLineGap;
            if (y > limit) {
                // No room for this line above the button: it is never shown,
                // so it is never chosen either. Later slides would find no
                // room below it.
                full = true;
                break;
            }
            line.Offered = true;
            result = true;
        }
    }
    return result;
}

void TfrmMain::ShowPartnerPage() {
    HideSetupControls();
    lblDescription.SetCaption(u"");
    for (gui::Control* control : std::initializer_list<gui::Control*>{
             &btnInstall, &chkCustomInstall, &chkUserInstall, &lblCustomInstall, &lblUserInstall}) {
        control->SetVisible(true);
    }
    VelaSlider1.SetVisible(false);
    for (auto& line : Offers) {
        line->chk.SetChecked(line->Offered);
        line->chk.SetVisible(line->Offered);
        line->lbl.SetVisible(line->Offered);
    }
    lblModName.SetLeft(chkUserInstall.Left());
    lblModName.SetCaption(Phrase(window_phrase::kPartnersTitle));
    lblModName.SetVisible(true);
    btnInstall.SetCaption(Phrase(window_phrase::kInstall));
    ++Step;
}

void TfrmMain::chkCustomInstallClick() {
    // The full-mode box cannot be switched off by clicking it.
    chkCustomInstall.SetChecked(true);
    chkUserInstall.SetChecked(false);
    for (auto& line : Offers) {
        if (!line->Offered) continue;
        line->chk.SetEnabled(false);
        set_label_colors(line->lbl, offer_colors::kLocked, offer_colors::kLocked);
        line->lbl.SetCursor(gui::TCursor::crDefault);
        line->chk.SetChecked(true);
    }
}

void TfrmMain::chkUserInstallClick() {
    chkUserInstall.SetChecked(true);
    chkCustomInstall.SetChecked(false);
    for (auto& line : Offers) {
        line->chk.SetEnabled(true);
        set_label_colors(line->lbl, offer_colors::kSelectable, offer_colors::kHover);
        line->lbl.SetCursor(gui::TCursor::crHandPoint);
    }
}

void TfrmMain::HideOfferLines() {
    for (auto& line : Offers) {
        line->chk.SetVisible(false);
        line->lbl.SetVisible(false);
    }
}

void TfrmMain::RestoreOfferLines() {
    // Only the offers page shows them.
    const bool page = chkCustomInstall.Visible();
    for (auto& line : Offers) {
        line->chk.SetVisible(page && line->Offered);
        line->lbl.SetVisible(page && line->Offered);
    }
}

void TfrmMain::StorePartnerChoice() {
    PartnerInstall = false;
    OfferShare = 0;
    if (Offers.empty()) return;
    TC32Slides* slides = partnerOffers_.Slides();
    // Boxes that got no line (no room left for them) are not chosen.
    if (slides && slides->Slides) {
        for (int s = 0; s < slides->Count; ++s) {
            TC32Slide& slide = slides->Slides[s];
            if (!slide.CheckBoxes) continue;
            for (uint32_t b = 0; b < slide.CheckBoxCount; ++b) slide.CheckBoxes[b].Checked = 0;
        }
    }
    for (auto& line : Offers) {
        const bool chosen = line->Offered && line->chk.Checked();
        if (TC32CheckBox* record = record_of(slides, *line)) record->Checked = chosen ? 1 : 0;
        PartnerInstall = true;
        if (chosen) OfferShare += 2;
    }
}

void TfrmMain::StartPartnerInstall() {
    if (!partnerOffers_.Install(&TfrmMain::PartnerInstallCallback)) PartnerInstall = false;
}

uint32_t C32_CALL TfrmMain::PartnerInstallCallback(const char16_t* status, uint32_t progress, uint32_t finish) {
    PartnerOfferSession::Callback(status, progress, finish);
    return 1;
}

void TfrmMain::PartnerProgress(const PartnerProgressMessage& message) {
    // Late reports of transfer threads after the end change nothing.
    if (!partnerOffers_.Installing()) return;
    if (message.progress == 100 && !message.status.empty()) {
        Progress.SetPosition(std::min(Progress.Position() + 2, Progress.Max()));
        if (ProcessMessages) ProcessMessages();
    }
    if (message.finish != 0) {
        // The SDK is released once this handler has returned and its
        // sender was let go (PollPartnerMessages).
        partnerOffers_.Ended();
        FinishRun();
        Running = false;
    }
}

bool TfrmMain::PollPartnerMessages() {
    return partnerOffers_.Poll([this](const PartnerProgressMessage& message) { PartnerProgress(message); });
}

}  // namespace brindle
