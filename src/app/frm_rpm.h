#pragma once
// TfrmRPM (frmRPM): the model chooser. A borderless window shaped by its
// pictures (fuchsia is see-through) around a page graphic control: one tab
// per page of models, one picture per model; models other installed mods
// already replaced are greyed with a badge and a hint naming that mod.
// Clicking a picture reports the choice through OnChoose; when the model
// data accepts it (Selected) the window closes. A slider and the mouse
// wheel scroll the grid; the edge pictures drag the window.
//
// The grid sorts a tab's pictures by name when its language changes, so
// the chooser keeps each tab's pictures in the order they were added too
// and reports a choice by that order.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/image_control.h"
#include "controls/VelaImageButton.h"
#include "controls/VelaPageGraphicControl.h"
#include "controls/VelaSlider.h"
#include "gui/form.h"

namespace brindle {

class TfrmRPM : public gui::Form {
public:
    static constexpr int kClientWidth = 809;
    static constexpr int kClientHeight = 743;
    static constexpr std::u16string_view kLangs =
        u"[ru]\r\n0=Модель заменена на <model>\r\n1=Заменено\r\n"
        u"[en]\r\n0=Model is replaced by <model>\r\n1=Replaced\r\n"
        u"[de]\r\n0=Das Modell wird durch <model> ersetzt\r\n1=Ersetzt\r\n";

    explicit TfrmRPM(gui::GuiContext context);
    ~TfrmRPM() override;

    // A picture was clicked: its name as shown, its tab and its place in
    // the order the tab's pictures were added.
    std::function<void(const std::u16string& name, int page, int index)> OnChoose;

    // The grid's content, in the model data's order.
    int AddPage(const std::u16string& fragment, int16_t kind, const std::u16string& language);
    // Empties the grid before the models are read again.
    void ClearPages();
    void AddImage(int page, const std::u16string& name, const gui::Picture& picture, int model,
                  const std::u16string& text);
    // Model number => the name of the mod that replaced it.
    void SetDisabledNames(std::map<int, std::u16string> names);
    bool Replaced(int model) const;
    // The picture of a tab's `index`-th added model over the normal or the
    // "replaced" background, as the main window shows the chosen model.
    gui::Picture PreparedPicture(int page, int index) const;
    int ModelAt(int page, int index) const;
    // The cards behind a free and a replaced model, in the grid and in
    // PreparedPicture.
    void SetModelBackgrounds(const gui::Picture& normal, const gui::Picture& replaced);

    // Shows the chooser centred on `owner` (modal for it: the caller keeps
    // the owner quiet until Closed).
    void ShowCentred(const gui::Form& owner);

    gui::Point DragStart{0, 0};

    // Handlers of the design.
    void VelaPageGraphicControl1Select();
    void VelaImageButton1Click();
    void Image5MouseDown(gui::TMouseButton button, int x, int y);
    void Image4MouseMove(int x, int y);
    void VelaSlider1Scroll(int position);
    void FormMouseWheel(int delta);
    void FormShow();
    void VelaPageGraphicControl1TabClick();
    // The grid's image click, mapped to the order the pictures were added.
    void ImageClicked(int page, int id, const std::u16string& name);

    controls::VelaPageGraphicControl VelaPageGraphicControl1;
    controls::VelaSlider VelaSlider1;
    controls::VelaImageButton VelaImageButton1;
    TImage Image3;
    // Image4 ... Image10: the drag handles around the edges.
    TImage& DragImage(int n) { return *dragImages_.at(static_cast<size_t>(n - 4)); }

    bool MouseWheel(int delta, gui::Point mouse) override;

protected:
    void Paint(gui::Canvas& canvas) override;

private:
    struct Added {
        int model = 0;
        gui::Picture picture;
    };

    std::vector<std::unique_ptr<TImage>> dragImages_;
    std::vector<std::vector<Added>> added_;
    gui::Picture pictureBack_;
    gui::Picture pictureBackDisable_;
    bool dragging_ = false;
};

}  // namespace brindle
