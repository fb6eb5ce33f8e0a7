/*
 * Declares the grid control, its picture and page records, and its properties. Each page owns its
 * pictures through unique_ptr, and the control owns the pages the same way, with tabs_ holding
 * captions in step with pages_. Public fields are read when painting or looking up text and
 * request no repaint of their own, while the picture and margin setters clamp and repaint.
 * OnTabClick and OnImageClick are raised from MouseDown and Click.
 */
#pragma once
// The model chooser's tabbed grid of pictures: one page of pictures per
// tab, laid out in rows, each with its name below. Pictures that another
// installed mod already replaced are shown greyed with a badge (or faded)
// and a hint naming that mod. Tab captions and picture names follow the
// current language through small ini fragments kept with each page and
// picture.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/control.h"
#include "gui/picture.h"

namespace brindle::controls {

class VelaPageGraphicControl : public gui::Control {
public:
    // The model that is never shown as replaced and always comes first.
    static constexpr int kDefaultModel = 43948;

    // One picture of a page; each paint rewrites rect, enabled and hint.
    struct TImageRecord {
        gui::Rect rect;
        gui::Picture picture;
        bool enabled = true;
        std::u16string name;
        std::u16string hint;
        bool alphaApplied = false;
        std::u16string text;  // the model's ini fragment
        // Model id: the ini section for the name in text, and the key into disabledNames_.
        int model = 0;
    };
    // One tab; its caption is in tabs_ at the same index.
    struct TPageRecord {
        // Set by PaintTabs and used for pointer hit tests.
        gui::Rect tabRect;
        std::vector<std::unique_ptr<TImageRecord>> images;
        // Whether the last paint shortened this tab's caption.
        bool captionCut = false;
        std::u16string fragment;
        // Section number of the caption in fragment.
        int16_t kind = 0;
    };

    using TSelectEvent =
        std::function<void(gui::Control& sender, const std::u16string& name, int index, const std::u16string& tab)>;
    using TTabClickEvent = std::function<void(gui::Control& sender, const std::u16string& caption, int index)>;
    using TImageClickEvent = std::function<void(gui::Control& sender, std::u16string& name, std::u16string& text,
                                                int& index, std::u16string& tabName, int& id)>;

    explicit VelaPageGraphicControl(gui::Control* parent);
    ~VelaPageGraphicControl() override;

    // Published properties.
    const std::vector<std::u16string>& Tabs() const { return tabs_; }
    int ActiveTabIndex() const { return activeTab_; }
    void SetTabSkin(const gui::Picture& p) { Set(tabSkin_, p); }
    void SetTabSkinMouse(const gui::Picture& p) { Set(tabSkinMouse_, p); }
    void SetActiveTabSkin(const gui::Picture& p) { Set(activeTabSkin_, p); }
    // Top of the active tab; inactive tabs sit lower, bottom-aligned with it.
    int TabsTop = 110;
    // Subtracted from the tab band's height when sizing the off-screen tab strip.
    int TabBufferHeight = 20;
    gui::TColor TabTransparentColor = 16712191;
    // Middle width of each tab when all tabs fit.
    int MaxWidthTab = 65;
    // Extra width beyond the control allowed when tabs must be narrowed.
    int MaxTabsWidth = 40;
    void SetBackgroundImage(const gui::Picture& p) { Set(backgroundImage_, p); }
    void SetPictureBack(const gui::Picture& p) { Set(pictureBack_, p); }
    void SetPictureBackDisable(const gui::Picture& p) { Set(pictureBackDisable_, p); }
    void SetPictureLabel(const gui::Picture& p) { Set(pictureLabel_, p); }
    // Badge text for replaced pictures; SetLanguage overwrites it from Langs.
    std::u16string LabelDisableText = u"Заменено";
    gui::Font LabelFontDisable{u"Tahoma", 11, true, gui::clBlack};
    int LabelDisableDeltaWidth = -7;
    int LabelDisableDeltaTop = 80;
    // Fades replaced pictures instead of drawing a backing tile and badge.
    bool DisabledAlpha = false;
    int DisableAlphaValue() const { return disableAlphaValue_; }
    // Percent of alpha removed from replaced pictures in fade mode, capped at 100.
    void SetDisableAlphaValue(int value) { disableAlphaValue_ = std::min(value, 100); }
    gui::Font FontLabels{u"Tahoma", 11, true, gui::clWhite};
    gui::TColor FontColorDisableImages = 11921371;
    int LeftFirstImageMargin() const { return leftFirstImageMargin_; }
    void SetLeftFirstImageMargin(int v) { leftFirstImageMargin_ = std::max(0, v); }
    int TopFirstImageMargin() const { return topFirstImageMargin_; }
    void SetTopFirstImageMargin(int v) { topFirstImageMargin_ = std::max(0, v); }
    int TopImageMargin() const { return topImageMargin_; }
    void SetTopImageMargin(int v) { topImageMargin_ = std::max(0, v); }
    int ImageMargin() const { return imageMargin_; }
    void SetImageMargin(int v) { imageMargin_ = std::max(0, v); }
    int LineCount() const { return lineCount_; }
    // At least one picture per row, which keeps the divisions by lineCount_ defined.
    void SetLineCount(int v) { lineCount_ = std::max(1, v); }
    const std::map<int, std::u16string>& DisabledNames() const { return disabledNames_; }
    // Ini text with one section per language: key 0 is the replaced phrase with a <model>
    // placeholder, and key 1 is the badge text.
    std::u16string Langs;
    bool Transparent = true;
    // Fill colour of the tab strip buffer before anything is drawn on it.
    gui::TColor TransparentColor = gui::clFuchsia;
    TSelectEvent OnSelect;
    TTabClickEvent OnTabClick;
    TImageClickEvent OnImageClick;

    // Interfaces.
    int AddPage(const std::u16string& fragment, int16_t kind, const std::u16string& language);
    int AddPage(const std::u16string& caption, const std::u16string& fragment, int16_t kind);
    // enabled and hint are stored but replaced at paint time, and name is replaced by SetLanguage.
    void AddImage(const std::u16string& name, int page, const gui::Picture& picture, bool enabled,
                  const std::u16string& hint, const std::u16string& text, int id);
    // Removes every tab and picture (the grid is filled again from a new
    // read of the models).
    void ClearPages();
    void SetLanguage(const std::u16string& language);
    void SetDisabledNames(std::map<int, std::u16string> names);
    void SetActiveTab(int index);
    void Scroll(int position);
    int GetScrollCount() const;
    std::u16string GenerateLangPhrase(const std::u16string& text) const;
    const TImageRecord* FGetPicture(int index) const;
    const TImageRecord* fImageDataList(int page, int index) const;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int ScrollOffset() const { return offset_; }
    int HoverTab() const { return hoverTab_; }
    int HoverImage() const { return hoverImage_; }

    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void MouseDown(gui::TMouseButton button, int x, int y) override;
    void Click() override;

protected:
    void Paint(gui::Canvas& canvas) override;

private:
    void Set(gui::Picture& slot, const gui::Picture& p);
    TPageRecord* CurrentPage() const;
    int GridTop() const;
    void PaintGrid(gui::Canvas& canvas);
    void PaintTabs(gui::Canvas& canvas);
    int MiddleWidth() const;
    void DrawTab(gui::Canvas& canvas, const gui::Picture& skin, int x, int top, int middle);
    std::u16string Shorten(gui::Canvas* canvas, const gui::Font& font, std::u16string text, int width, bool& cut);
    void ClearHover();

    std::vector<std::u16string> tabs_;
    std::vector<std::unique_ptr<TPageRecord>> pages_;
    int activeTab_ = 0;
    gui::Picture tabSkin_, tabSkinMouse_, activeTabSkin_;
    gui::Picture backgroundImage_, pictureBack_, pictureBackDisable_, pictureLabel_;
    int disableAlphaValue_ = 0;
    int leftFirstImageMargin_ = 60;
    int topFirstImageMargin_ = 29;
    int topImageMargin_ = 90;
    int imageMargin_ = 60;
    int lineCount_ = 3;
    std::map<int, std::u16string> disabledNames_;
    std::u16string language_ = u"en";
    // Height of the last picture added, used by GetScrollCount.
    int rowHeight_ = 0;
    int offset_ = 0;  // vertical scroll, 0 or negative
    // Index of the hovered tab or picture, -1 for none; MouseMove keeps at most one of the two
    // set.
    int hoverTab_ = -1;
    int hoverImage_ = -1;
};

}  // namespace brindle::controls
