/*
 * Draws a tabbed grid of model pictures and turns pointer input over it into hover hints, tab
 * switches and picture clicks. Pages live in pages_ and their captions in the parallel tabs_
 * vector, so the two are always appended, cleared and indexed together. AddPage and AddImage fill
 * them. SetLanguage re-reads captions and picture names from the ini fragments stored with them,
 * and SetDisabledNames supplies per-model text that marks pictures as replaced. Paint lays out the
 * grid first and then the tab strip over it, recording each picture's rect and each tab's tabRect.
 * MouseMove, MouseDown and Click hit-test only against those recorded rects, so their results
 * reflect the last paint.
 */
#include "controls/VelaPageGraphicControl.h"

#include <algorithm>
#include <string>

#include "base/text.h"
#include "gui/canvas.h"
#include "gui/form.h"
#include "ini/mem_ini_file.h"

namespace brindle::controls {

namespace {

// A value from an ini fragment held as text.
std::u16string ReadFragment(const std::u16string& text, std::u16string_view section, std::u16string_view key,
                            std::u16string_view fallback) {
    // Splits the text into lines on CR or LF and drops empty lines, so a CRLF pair adds no blank
    // entry. The lines become the in-memory ini reader's contents, and the value is read from the
    // given section and key.
    std::vector<std::u16string> lines;
    std::u16string line;
    for (char16_t c : text) {
        if (c == u'\r' || c == u'\n') {
            if (!line.empty()) lines.push_back(std::move(line));
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    // Keeps a last line that has no trailing newline.
    if (!line.empty()) lines.push_back(std::move(line));
    TRVMemIniFile ini(nullptr);
    ini.SetStrings(lines);
    return ini.ReadString(section, key, fallback);
}

// Decimal text of n in UTF-16; turns a page kind or model id into an ini section name.
std::u16string Number(int n) { return utf8_to_utf16(std::to_string(n)); }

// Every occurrence of `pattern`, in any case, replaced by `value`.
std::u16string ReplaceAll(std::u16string text, std::u16string_view pattern, std::u16string_view value) {
    // Matching runs on a lowercased copy, rebuilt on each pass because every replacement changes
    // the text. The search resumes after the inserted value, so a value containing the pattern is
    // not replaced again. Example: pattern "<model>" in "Used by <MODEL>" with value "X" gives
    // "Used by X".
    const std::u16string lower_pattern = to_lower(pattern);
    size_t at = 0;
    while (true) {
        const std::u16string lower = to_lower(text);
        at = lower.find(lower_pattern, at);
        if (at == std::u16string::npos) break;
        text.replace(at, pattern.size(), value);
        at += value.size();
    }
    return text;
}

}  // namespace

VelaPageGraphicControl::VelaPageGraphicControl(gui::Control* parent) : gui::Control(parent) {}

VelaPageGraphicControl::~VelaPageGraphicControl() = default;

// Shared setter for the picture properties: any new skin or image requests a repaint.
void VelaPageGraphicControl::Set(gui::Picture& slot, const gui::Picture& p) {
    slot = p;
    Invalidate();
}

VelaPageGraphicControl::TPageRecord* VelaPageGraphicControl::CurrentPage() const {
    // Null when there are no pages or activeTab_ is out of range; every caller checks for it.
    if (activeTab_ < 0 || activeTab_ >= PageCount()) return nullptr;
    return pages_[static_cast<size_t>(activeTab_)].get();
}

int VelaPageGraphicControl::AddPage(const std::u16string& fragment, int16_t kind, const std::u16string& language) {
    // The kind's number is the ini section and the language code is the key. For example, kind 3
    // and language de read key de in section 3. When that is empty the en key is tried, and "All"
    // is the last fallback.
    const std::u16string section = Number(kind);
    std::u16string caption = ReadFragment(fragment, section, language, u"");
    if (caption.empty()) caption = ReadFragment(fragment, section, u"en", u"All");
    return AddPage(caption, fragment, kind);
}

// Caption and page record are appended together so that tabs_[i] always names pages_[i]. Returns
// that index.
int VelaPageGraphicControl::AddPage(const std::u16string& caption, const std::u16string& fragment, int16_t kind) {
    tabs_.push_back(caption);
    auto page = std::make_unique<TPageRecord>();
    page->fragment = fragment;
    page->kind = kind;
    pages_.push_back(std::move(page));
    Invalidate();
    return PageCount() - 1;
}

void VelaPageGraphicControl::AddImage(const std::u16string& name, int page, const gui::Picture& picture, bool enabled,
                                      const std::u16string& hint, const std::u16string& text, int id) {
    // A picture for a page that does not exist is dropped without notice.
    if (pages_.empty() || page < 0 || page >= PageCount()) return;
    auto image = std::make_unique<TImageRecord>();
    image->name = name;
    image->picture = picture;
    image->enabled = enabled;
    image->hint = hint;
    image->text = text;
    image->model = id;
    // rowHeight_ ends up as the height of the last picture added to any page, and GetScrollCount
    // uses it as the row height.
    rowHeight_ = picture.Height();
    pages_[static_cast<size_t>(page)]->images.push_back(std::move(image));
    Invalidate();
}

void VelaPageGraphicControl::ClearPages() {
    // Hover state is cleared before the vectors, while the hover indices still refer to existing
    // entries. The active tab and scroll then go back to the start.
    ClearHover();
    tabs_.clear();
    pages_.clear();
    activeTab_ = 0;
    offset_ = 0;
    rowHeight_ = 0;
    Invalidate();
}

void VelaPageGraphicControl::SetLanguage(const std::u16string& language) {
    language_ = language;
    // Each caption is re-read in the new language, falling back to en and then to empty, not to
    // "All" as AddPage does.
    for (size_t i = 0; i < pages_.size(); ++i) {
        TPageRecord& page = *pages_[i];
        const std::u16string section = Number(page.kind);
        std::u16string caption = ReadFragment(page.fragment, section, language, u"");
        if (caption.empty()) caption = ReadFragment(page.fragment, section, u"en", u"");
        tabs_[i] = caption;
        for (auto& image : page.images) {
            const std::u16string model = Number(image->model);
            // A picture's name comes from its own fragment, with the model id as section and the
            // language as key.
            image->name = ReadFragment(image->text, model, language, u"");
            if (image->name.empty()) image->name = ReadFragment(image->text, model, u"en", u"");
        }
        // The sort orders names by code unit and keeps the order of equal names. The rotate then
        // moves the first kDefaultModel picture to the front and leaves the rest sorted. Example:
        // Cat (default), Ant, Bee sorts to Ant, Bee, Cat and rotates to Cat, Ant, Bee.
        std::stable_sort(page.images.begin(), page.images.end(),
                         [](const auto& a, const auto& b) { return a->name < b->name; });
        auto first = std::find_if(page.images.begin(), page.images.end(),
                                  [](const auto& image) { return image->model == kDefaultModel; });
        if (first != page.images.end()) std::rotate(page.images.begin(), first, first + 1);
    }
    // The badge text is key 1 in the language's section of Langs, with key 1 of the en section as
    // the fallback value.
    LabelDisableText = ReadFragment(Langs, language, u"1", ReadFragment(Langs, u"en", u"1", u""));
    Invalidate();
}

void VelaPageGraphicControl::SetDisabledNames(std::map<int, std::u16string> names) {
    // Only the map is stored here; enabled is reset to true and is recomputed together with the
    // hint in the next PaintGrid.
    disabledNames_ = std::move(names);
    for (auto& page : pages_)
        for (auto& image : page->images) image->enabled = true;
    // The hover indices are dropped without touching the cursor or the form hint.
    hoverImage_ = -1;
    hoverTab_ = -1;
    Invalidate();
}

void VelaPageGraphicControl::SetActiveTab(int index) {
    // Out-of-range indices are ignored. Unlike a tab click, this keeps the scroll offset and does
    // not raise OnTabClick.
    if (index < 0 || index >= PageCount()) return;
    activeTab_ = index;
    Invalidate();
}

void VelaPageGraphicControl::Scroll(int position) {
    // The window thread never sleeps here: the repaint follows on the next
    // frame.
    const TPageRecord* page = CurrentPage();
    // The position is a positive scroll amount and is stored negated, so offset_ moves the grid
    // up. It is left alone for an empty page.
    if (page && !page->images.empty()) offset_ = -position;
    Invalidate();
}

int VelaPageGraphicControl::GetScrollCount() const {
    const TPageRecord* page = CurrentPage();
    // The visible count uses the tab skin height plus topImageMargin_ as row pitch, while the
    // range uses rowHeight_ plus topImageMargin_. Example: Height 600, topFirstImageMargin_ 29,
    // skin 30, margin 90 gives h 571, t 120 and visible 4 plus a part row. With 20 pictures n is
    // 15, and with 3 per line and rowHeight_ 100 the range is (5 - 1) * 190 = 760. A range not
    // above visible gives 0.
    const int t = tabSkin_.Height() + topImageMargin_;
    if (!page || t <= 0) return 0;
    const int h = Height() - topFirstImageMargin_;
    const int visible = h / t;
    const int n = static_cast<int>(page->images.size()) - (h % t > 0 ? 1 : 0) - visible;
    const int a = rowHeight_ + topImageMargin_;
    int range = (n / lineCount_ - 1) * a;
    if (n % lineCount_ > 0) range += a;
    return range > visible ? range : 0;
}

std::u16string VelaPageGraphicControl::GenerateLangPhrase(const std::u16string& text) const {
    // An empty text means the model is not replaced and gives an empty phrase. Otherwise the
    // result is key 0 of the current language's section in Langs, with every <model> replaced by
    // the text.
    if (text.empty()) return u"";
    return ReplaceAll(ReadFragment(Langs, language_, u"0", u""), u"<model>", text);
}

const VelaPageGraphicControl::TImageRecord* VelaPageGraphicControl::FGetPicture(int index) const {
    // Looks up an index in the active page's pictures; null when out of range.
    return fImageDataList(activeTab_, index);
}

const VelaPageGraphicControl::TImageRecord* VelaPageGraphicControl::fImageDataList(int page, int index) const {
    // Both indices are range-checked, and an invalid pair gives null.
    if (page < 0 || page >= PageCount()) return nullptr;
    const auto& images = pages_[static_cast<size_t>(page)]->images;
    if (index < 0 || index >= static_cast<int>(images.size())) return nullptr;
    return images[static_cast<size_t>(index)].get();
}

// Top of the first picture row: TabsTop plus the active skin height plus the first-row margin.
// PaintGrid adds offset_ to it.
int VelaPageGraphicControl::GridTop() const { return activeTabSkin_.Height() + topFirstImageMargin_ + TabsTop; }

std::u16string VelaPageGraphicControl::Shorten(gui::Canvas* canvas, const gui::Font& font, std::u16string text,
                                               int width, bool& cut) {
    // Without a canvas every width measures 0, so the text comes back unchanged.
    auto measure = [&](const std::u16string& s) { return canvas ? canvas->TextWidth(font, s) : 0; };
    // Each pass removes one character before the ellipsis: "Gigantic" becomes "Giga..." and then
    // "Gig...". The size check stops at four code units, so the replace always has three
    // characters to overwrite, and the result may still be wider than width.
    while (measure(text) > width && text.size() > 4) {
        text.pop_back();
        text.replace(text.size() - 3, 3, u"...");
        cut = true;
    }
    return text;
}

void VelaPageGraphicControl::Paint(gui::Canvas& canvas) {
    // Nothing is drawn, not even the background, until both tab skins are set. The grid goes first
    // so the tab strip is drawn over any picture scrolled up into its band.
    if (tabSkin_.Empty() || activeTabSkin_.Empty()) return;
    canvas.Draw(backgroundImage_, 0, 0);
    PaintGrid(canvas);
    PaintTabs(canvas);
}

void VelaPageGraphicControl::PaintGrid(gui::Canvas& canvas) {
    TPageRecord* page = CurrentPage();
    // A page without pictures (or with a picture of no height) has no grid
    // to lay out.
    if (!page || page->images.empty()) return;
    // Every cell uses the first picture's width and height.
    const int w = page->images.front()->picture.Width();
    const int h = page->images.front()->picture.Height();
    if (h <= 0) return;
    const int top0 = GridTop();
    const int rows = (Height() - top0) / h;
    const int n = static_cast<int>(page->images.size());
    const int count = std::clamp(lineCount_ * (rows + 1 - offset_ / h), 0, n);
    for (int i = 0; i < count; ++i) {
        TImageRecord& image = *page->images[static_cast<size_t>(i)];
        const int c = i % lineCount_;
        const int r = i / lineCount_;
        const int left = (w + imageMargin_) * c + leftFirstImageMargin_;
        const int top = (h + topImageMargin_) * r + top0 + offset_;
        // The rect is stored for every laid-out picture, including those skipped below, because
        // the mouse handlers hit-test against it.
        image.rect = {left, top, left + w, top + h};
        // Pictures wholly above the control, or starting below its bottom, are not drawn.
        if (top < -h || top > Height()) continue;
        const auto replaced = disabledNames_.find(image.model);
        // The hint is rebuilt on every paint from disabledNames_; a model with no entry gets an
        // empty hint.
        image.hint = GenerateLangPhrase(replaced == disabledNames_.end() ? u"" : replaced->second);
        // A picture counts as replaced only when its phrase is non-empty, and kDefaultModel never
        // does. An empty key-0 phrase in Langs therefore marks nothing as replaced.
        const bool disabled = !image.hint.empty() && image.model != kDefaultModel;
        image.enabled = !disabled;
        if (!DisabledAlpha) {
            // Plain mode draws the backing tile and the picture. A replaced picture also gets the
            // badge picture and the badge text, centred near the middle and shifted by
            // LabelDisableDeltaWidth and LabelDisableDeltaTop.
            canvas.Draw(disabled ? pictureBackDisable_ : pictureBack_, left, top);
            canvas.Draw(image.picture, left, top);
            if (disabled) {
                canvas.Draw(pictureLabel_, left, top);
                const int tw = canvas.TextWidth(LabelFontDisable, LabelDisableText);
                canvas.TextOut(LabelFontDisable, left + w - w / 2 + LabelDisableDeltaWidth - tw / 2,
                               top + LabelDisableDeltaTop, LabelDisableText);
            }
        } else {
            // Fade mode changes the stored picture's pixels in place. alphaApplied records this so
            // each picture is faded at most once.
            if (disabled && !image.alphaApplied) {
                gui::Bitmap& px = image.picture.Pixels();
                for (int y = 0; y < px.Height(); ++y)
                    for (int x = 0; x < px.Width(); ++x) {
                        const uint32_t a = gui::PixelA(px.At(x, y));
                        // keep is the alpha left after removing disableAlphaValue_ percent. For
                        // example, alpha 255 at 40 gives 255 - 102 = 153, and 153 * 255 / 255 =
                        // 153 is passed to ScalePixel. Fully transparent pixels become 0, which
                        // also avoids dividing by zero.
                        const uint32_t keep = a - a * static_cast<uint32_t>(disableAlphaValue_) / 100;
                        px.Set(x, y, a == 0 ? 0 : gui::ScalePixel(px.At(x, y), keep * 255 / a));
                    }
                image.alphaApplied = true;
            }
            canvas.Draw(image.picture, left, top);
        }
        bool cut = false;
        const std::u16string shown = Shorten(&canvas, FontLabels, image.name, w, cut);
        // A name cut to fit gets its full text as the hint, unless the picture is replaced and the
        // hint already holds the phrase.
        if (cut && !disabled) image.hint = image.name;
        gui::Font font = FontLabels;
        if (disabled) font.Color = FontColorDisableImages;
        // The name is centred under the picture, starting at its bottom edge.
        canvas.TextOut(font, left + w / 2 - canvas.TextWidth(font, shown) / 2, top + h, shown);
    }
}

int VelaPageGraphicControl::MiddleWidth() const {
    // Width of the stretched middle of each tab. If every tab fits at MaxWidthTab that width is
    // used. Otherwise s starts at (Width + MaxTabsWidth) / count and drops until the tabs fit in
    // Width plus MaxTabsWidth. Example: Width 500, skin 40, 6 tabs: 6 * 105 exceeds 500, s starts
    // at 90 and ends at 50, since 6 * 90 = 540.
    const int count = static_cast<int>(tabs_.size());
    if (count == 0) return MaxWidthTab;
    const int w = tabSkin_.Width();
    if (count * (w + MaxWidthTab) <= Width()) return MaxWidthTab;
    int s = (Width() + MaxTabsWidth) / count;
    while (count * (w + s) > Width() + MaxTabsWidth) --s;
    return s;
}

void VelaPageGraphicControl::DrawTab(gui::Canvas& canvas, const gui::Picture& skin, int x, int top, int middle) {
    // The skin is drawn in three parts: the left and right halves as they are with
    // TabTransparentColor keyed out, and a 2-pixel centre column stretched opaque across middle.
    // Example: a 40-wide skin at x gives left 0-20 at x, column 19-21 over x+20 to x+20+middle,
    // and right 20-40 at x+20+middle.
    const int h2 = skin.Width() / 2;
    gui::Picture keyed = skin;
    keyed.SetTransparent(true);
    keyed.SetTransparentColor(TabTransparentColor);
    gui::Picture opaque = skin;
    opaque.SetTransparent(false);
    canvas.DrawPart(keyed, {0, 0, h2, skin.Height()}, x, top);
    canvas.StretchPart(opaque, {std::max(0, h2 - 1), 0, h2 + 1, skin.Height()}, {x + h2, top, x + h2 + middle, top + skin.Height()});
    canvas.DrawPart(keyed, {h2, 0, 2 * h2, skin.Height()}, x + h2 + middle, top);
}

void VelaPageGraphicControl::PaintTabs(gui::Canvas& screen) {
    const int ha_total = activeTabSkin_.Height();
    // The strip is rendered off-screen, prefilled with TransparentColor. Its height is the tab
    // band plus the first-row margin, less TabBufferHeight. Nothing is drawn if there are no tabs
    // or the height comes out 0.
    gui::Bitmap buffer(Width(), std::max(0, ha_total + topFirstImageMargin_ + TabsTop - TabBufferHeight),
                       gui::FromTColor(TransparentColor));
    if (tabs_.empty() || buffer.Empty()) return;
    gui::Canvas canvas(buffer, screen.Face());
    // The background, or the control colour when not Transparent, is laid under the tabs at the
    // same origin as on screen.
    if (!backgroundImage_.Empty()) {
        canvas.Draw(backgroundImage_, 0, 0);
    } else if (!Transparent) {
        canvas.FillRect(buffer.Bounds(), gui::FromTColor(Color()));
    }
    const int s = MiddleWidth();
    const int count = static_cast<int>(tabs_.size());
    const gui::Font& font = GetFont();
    const int text_height = canvas.TextHeight(font);
    // Draws a caption shortened to the middle width and centred on the tab rect. It also records
    // whether the caption was cut, for the tab hint in MouseMove.
    auto caption = [&](int i, gui::Rect r, int y) {
        bool cut = false;
        const std::u16string shown = Shorten(&canvas, font, tabs_[static_cast<size_t>(i)], s, cut);
        pages_[static_cast<size_t>(i)]->captionCut = cut;
        canvas.TextOut(font, (r.left + r.right) / 2 - canvas.TextWidth(font, shown) / 2, y, shown);
    };
    const int W = tabSkin_.Width(), H = tabSkin_.Height();
    for (int i = 0; i < count; ++i) {
        // Inactive tabs go first, bottom-aligned with the active tab, using the hover skin when
        // one is set. The active tab is skipped here unless it is the only tab, and is drawn last
        // so it overlaps its neighbours.
        if (i == activeTab_ && count > 1) continue;
        const gui::Picture& skin = (i == hoverTab_ && !tabSkinMouse_.Empty()) ? tabSkinMouse_ : tabSkin_;
        const int x = (W + s) * i;
        const int top = ha_total + TabsTop - H;
        DrawTab(canvas, skin, x, top, s);
        const gui::Rect r{x, top, x + 2 * (W / 2) + s, top + H};
        pages_[static_cast<size_t>(i)]->tabRect = r;
        caption(i, r, (r.top + r.bottom) / 2 - text_height / 2);
    }
    // The active tab starts at TabsTop with its full height, and its middle is half a skin wider
    // than the others. Its x is the active skin width plus s, times its index.
    if (activeTab_ >= 0 && activeTab_ < count) {
        const int Wa = activeTabSkin_.Width();
        const int ha = Wa / 2;
        const int x = (Wa + s) * activeTab_;
        DrawTab(canvas, activeTabSkin_, x, TabsTop, ha + s);
        // Right edge is x + 3 * ha + s, matching the width DrawTab gives for middle ha + s.
        const gui::Rect r{x, TabsTop, x + 2 * ha + ha + s, TabsTop + ha_total};
        pages_[static_cast<size_t>(activeTab_)]->tabRect = r;
        caption(activeTab_, r, TabsTop + ha_total / 2 - text_height / 2);
    }
    // The buffer becomes a picture keyed on TabTransparentColor and is drawn over the screen at
    // the top-left.
    gui::Picture strip(std::move(buffer));
    strip.SetTransparent(true);
    strip.SetTransparentColor(TabTransparentColor);
    screen.Draw(strip, 0, 0);
}

void VelaPageGraphicControl::ClearHover() {
    // Cursor and form hint are always reset; a repaint is requested only when a tab or picture was
    // hovered.
    const bool had = hoverTab_ >= 0 || hoverImage_ >= 0;
    hoverTab_ = -1;
    hoverImage_ = -1;
    SetCursor(gui::TCursor::crDefault);
    if (gui::Form* form = OwnerForm()) form->ShowHintText(u"");
    if (had) Invalidate();
}

void VelaPageGraphicControl::MouseMove(int x, int y) {
    gui::Control::MouseMove(x, y);
    const gui::Point p{x, y};
    gui::Form* form = OwnerForm();
    // The pointer is in the tab band, down to the bottom of the active tab.
    if (y <= activeTabSkin_.Height() + TabsTop) {
        // The active tab lies over its neighbour: it is tested first.
        int over = -1;
        if (CurrentPage() && CurrentPage()->tabRect.ContainsInclusive(p)) over = activeTab_;
        for (int i = 0; over < 0 && i < PageCount(); ++i)
            if (pages_[static_cast<size_t>(i)]->tabRect.ContainsInclusive(p)) over = i;
        if (over < 0) {
            ClearHover();
            return;
        }
        SetCursor(gui::TCursor::crHandPoint);
        // Repaint and hint change only when the hovered tab changes. The hint shows the full
        // caption only if PaintTabs shortened it.
        if (over != hoverTab_) {
            hoverTab_ = over;
            hoverImage_ = -1;
            if (form) form->ShowHintText(pages_[static_cast<size_t>(over)]->captionCut ? tabs_[static_cast<size_t>(over)] : u"");
            Invalidate();
        }
        return;
    }
    const TPageRecord* page = CurrentPage();
    const int label = TextHeight();
    // Below the band, a picture's hit area extends over its name label by one text height.
    if (page) {
        for (int i = 0; i < static_cast<int>(page->images.size()); ++i) {
            const TImageRecord& image = *page->images[static_cast<size_t>(i)];
            gui::Rect hit = image.rect;
            hit.bottom += label;
            if (!hit.ContainsInclusive(p)) continue;
            SetCursor(gui::TCursor::crHandPoint);
            // Pictures have no hover look, so a repaint is needed only to drop a tab's hover skin.
            // The hint is the one set by the last paint.
            if (i != hoverImage_) {
                const bool had_tab = hoverTab_ >= 0;
                hoverImage_ = i;
                hoverTab_ = -1;
                if (form) form->ShowHintText(image.hint);
                if (had_tab) Invalidate();
            }
            return;
        }
    }
    // Nothing is under the pointer, so hover, cursor and hint are cleared.
    ClearHover();
}

void VelaPageGraphicControl::MouseLeave() {
    ClearHover();
    gui::Control::MouseLeave();
}

void VelaPageGraphicControl::MouseDown(gui::TMouseButton button, int x, int y) {
    // Only the left button switches tabs, and the active tab itself is never re-selected.
    if (button == gui::TMouseButton::mbLeft) {
        for (int i = 0; i < PageCount(); ++i) {
            if (i == activeTab_ || !pages_[static_cast<size_t>(i)]->tabRect.ContainsInclusive({x, y})) continue;
            // The active tab covers the left edge of its right neighbour.
            if (CurrentPage() && CurrentPage()->tabRect.ContainsInclusive({x, y})) break;
            activeTab_ = i;
            // A new tab starts scrolled to the top. OnTabClick runs before the repaint request,
            // receiving the caption and index.
            offset_ = 0;
            if (OnTabClick) OnTabClick(*this, tabs_[static_cast<size_t>(i)], i);
            Invalidate();
            break;
        }
    }
    // The base handler runs whatever was hit.
    gui::Control::MouseDown(button, x, y);
}

void VelaPageGraphicControl::Click() {
    gui::Form* form = OwnerForm();
    TPageRecord* page = CurrentPage();
    if (form && page) {
        // Click carries no coordinates, so the pointer is read from the form and converted to
        // client space. Clicks in the tab band, and misses, fall through to the base Click.
        const gui::Point p = ScreenToClient(form->CursorPos());
        if (p.y > activeTabSkin_.Height() + TabsTop) {
            for (int i = 0; i < static_cast<int>(page->images.size()); ++i) {
                TImageRecord& image = *page->images[static_cast<size_t>(i)];
                // Unlike MouseMove, this hit test leaves out the name label.
                if (!image.rect.ContainsInclusive(p)) continue;
                if (OnImageClick) {
                    // The handler gets local copies by reference, so its changes do not reach the
                    // record or tabs_. Only the first picture hit is reported, and the base Click
                    // is then skipped.
                    std::u16string name = image.name, text = image.text, tab = tabs_[static_cast<size_t>(activeTab_)];
                    int index = i, id = image.model;
                    OnImageClick(*this, name, text, index, tab, id);
                }
                return;
            }
        }
    }
    gui::Control::Click();
}

}  // namespace brindle::controls
