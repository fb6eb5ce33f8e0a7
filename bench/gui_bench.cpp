// Repainting a window of skinned controls the size of the main window
// (1095 x 601): everything at once (the first frame, a language change),
// and one hovered button through the dirty rectangles (what moving the
// pointer costs). Targets: under 10 ms and under 1 ms. Also the hint box
// that the window back ends draw for a window of its own (each time a hint
// shows): under 1 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "controls/TRVLabel.h"
#include "controls/VelaCheckBox.h"
#include "controls/VelaImageButton.h"
#include "controls/VelaLabelColor.h"
#include "controls/VelaProgressPng.h"
#include "controls/VelaSlider.h"
#include "controls/VelaStechButton.h"
#include "controls/skin_pictures.h"
#include "gui/canvas.h"
#include "gui/clock.h"
#include "gui/form.h"
#include "gui/headless_backend.h"
#include "gui/hint_picture.h"
#include "gui/timer.h"
#include "gui/typeface.h"

namespace {

using namespace brindle;

// The window's skin: one picture over the whole client area.
class Background : public gui::Control {
public:
    // The skin picture is built once here, so Paint in the timed loops only copies it.
    explicit Background(gui::Control* parent) : gui::Control(parent) {
        gui::Bitmap b(1095, 601);
        gui::Canvas c(b, nullptr);
        c.FillGradient(b.Bounds(), gui::FromTColor(0x3A2A20), gui::FromTColor(0x101010));
        // Twelve faint stripes, 60 px wide and 80 px apart starting at x = 20. The last covers x
        // 900 to 960, inside the 1095-px width.
        for (int i = 0; i < 12; ++i) c.FillRect(gui::Rect::FromSize(20 + i * 80, 60, 60, 400), gui::Premultiply(255, 255, 255, 12));
        picture_ = gui::Picture(std::move(b));
        SetBounds(0, 0, 1095, 601);
    }

protected:
    // A single draw at the origin covers the whole client area behind every other control.
    void Paint(gui::Canvas& canvas) override { canvas.Draw(picture_, 0, 0); }

private:
    gui::Picture picture_;
};

// Members are initialised in declaration order, so clock exists before timers, face before form
// (which keeps *face), and form before background and the controls that take &form as their
// parent.
struct Window {
    gui::FakeClock clock;
    gui::TimerQueue timers{clock};
    std::unique_ptr<gui::Typeface> face = gui::Typeface::BuiltIn();
    gui::HeadlessBackend backend;
    gui::Form form{gui::GuiContext{timers, *face}, 1095, 601};
    Background background{&form};
    std::vector<std::unique_ptr<gui::Control>> controls;
    // Points into an element owned by controls, so it stays valid for the Window's lifetime.
    controls::VelaStechButton* hovered = nullptr;

    Window() {
        // The backend is attached before Show and the first render.
        form.SetBackend(&backend);
        const auto skin = controls::skins::StechButton();
        for (int i = 0; i < 5; ++i) {
            auto b = std::make_unique<controls::VelaStechButton>(&form);
            // Five 100-px buttons at x = 560, 664, 768, 872 and 976. The last ends at 1076, inside
            // the window.
            b->SetBounds(560 + i * 104, 560, 100, 24);
            b->SetLeftPartButton(skin.left);
            b->SetCenterPartButton(skin.center);
            b->SetRightPartButton(skin.right);
            b->SetLeftPartButtonMouse(skin.leftMouse);
            b->SetCenterPartButtonMouse(skin.centerMouse);
            b->SetRightPartButtonMouse(skin.rightMouse);
            b->SetFont(gui::Font{u"Tahoma", 12, true, gui::clWhite});
            b->SetCaption(u"Install");
            if (i == 0) hovered = b.get();
            controls.push_back(std::move(b));
        }
        const gui::Picture box = controls::skins::CheckBox();
        for (int i = 0; i < 8; ++i) {
            auto c = std::make_unique<controls::VelaCheckBox>(&form);
            c->SetSkin(box);
            c->SetBounds(30, 380 + i * 20, 0, 0);
            c->SetChecked(i % 2 == 0);
            controls.push_back(std::move(c));
            auto l = std::make_unique<controls::VelaLabelColor>(&form);
            l->SetTransparent(true);
            // Each label sits 2 px above its check box, in rows 20 px apart starting at y 380.
            l->SetBounds(50, 378 + i * 20, 200, 16);
            // u'1' + i yields the digits '1' through '8'.
            l->SetCaption(u"Partner offer, option number " + std::u16string(1, static_cast<char16_t>(u'1' + i)));
            l->SetFontColor(0xE0E0E0);
            controls.push_back(std::move(l));
        }
        for (int i = 0; i < 2; ++i) {
            auto a = std::make_unique<controls::VelaImageButton>(&form);
            a->SetSkinEnable(true);
            a->SetSkinImage(controls::skins::ArrowButton(i == 0));
            // The two arrow buttons sit at the top (y 4) and bottom (y 575) of column x 930.
            a->SetBounds(930, i == 0 ? 4 : 575, 30, 30);
            controls.push_back(std::move(a));
        }
        auto description = std::make_unique<controls::VelaLabel>(&form);
        description->SetAutoSize(false);
        description->SetWordWrap(true);
        description->SetTransparent(true);
        description->SetBounds(300, 80, 520, 300);
        description->SetFontColor(0xF0F0F0);
        std::u16string text;
        // Thirty copies of the sentence give the word-wrapped 520 x 300 label enough text to fill
        // many lines.
        for (int i = 0; i < 30; ++i) text += u"A new car model with its own textures, handling and sounds. ";
        description->SetCaption(text);
        controls.push_back(std::move(description));
        auto slider = std::make_unique<controls::VelaSlider>(&form);
        slider->SetBounds(830, 80, 0, 300);
        slider->SetSliderImage(controls::skins::SliderTrack());
        slider->SetSliderButton(controls::skins::SliderThumb());
        controls.push_back(std::move(slider));
        auto progress = std::make_unique<controls::VelaProgressPng>(&form);
        progress->SetBounds(300, 520, 0, 0);
        progress->SetBackgroundImage(controls::skins::ProgressBackground(520));
        progress->SetProgressImage(controls::skins::ProgressFill());
        progress->SetLeftRightMargin(2);
        progress->SetTopBottomMargin(2);
        progress->Loaded();
        progress->SetPosition(40);
        controls.push_back(std::move(progress));
        form.Show();
        form.RenderAll();
        form.RenderAll();  // glyph caches and sizes settled
    }
};

// Each iteration repaints the whole form. DoNotOptimize on the first row of the frame keeps the
// render from being discarded.
void BM_FullRepaint(benchmark::State& state) {
    Window w;
    for (auto _ : state) {
        w.form.RenderAll();
        benchmark::DoNotOptimize(w.form.Frame().Row(0));
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HoverOneButton(benchmark::State& state) {
    Window w;
    const gui::Rect r = w.hovered->AbsoluteRect();
    bool inside = false;
    for (auto _ : state) {
        inside = !inside;
        // Alternates between a point 10 px inside the first button and (5, 5), which lies on no
        // button. Every iteration therefore changes the hover state and leaves a dirty rectangle
        // for Render.
        w.form.HandleInput({gui::InputKind::MouseMove, inside ? r.left + 10 : 5, inside ? r.top + 10 : 5});
        const auto painted = w.form.Render();
        benchmark::DoNotOptimize(painted.data());
    }
}
// Five repetitions, with only their aggregates (mean, median, deviation) reported.
BENCHMARK(BM_HoverOneButton)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HintBox(benchmark::State& state) {
    // The typeface is created outside the loop, so only building the hint bitmap is timed.
    auto face = gui::Typeface::BuiltIn();
    for (auto _ : state) {
        const gui::Bitmap box = gui::RenderHintPicture(*face, u"Click to change the language");
        benchmark::DoNotOptimize(box.Pixels().data());
    }
}
BENCHMARK(BM_HintBox)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

// Supplies main(), which runs every benchmark registered above.
BENCHMARK_MAIN();
