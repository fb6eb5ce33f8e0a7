#pragma once
// The pages of the control gallery: every skinned control and the
// toolkit's dialogs in their main states, built on one form. A "Next page"
// button steps through the pages.

#include <memory>
#include <vector>

#include "gui/control.h"
#include "gui/form.h"
#include "gui/timer.h"

namespace brindle::gallery {

class Gallery {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 420;
    static constexpr int kPageCount = 5;

    explicit Gallery(gui::Form& form);
    ~Gallery();
    Gallery(const Gallery&) = delete;
    Gallery& operator=(const Gallery&) = delete;

    int Page() const { return page_; }
    // Pages outside 0 … kPageCount − 1 wrap around.
    void ShowPage(int index);

private:
    template <class T>
    T& Add();
    template <class T>
    T& Add(gui::Control* parent);
    void Clear();
    void AddHeader(const char16_t* title);
    void BuildButtons();
    void BuildValues();
    void BuildEditing();
    void BuildMessageBox();
    void BuildLinkDialog();

    gui::Form& form_;
    int page_ = 0;
    std::vector<std::unique_ptr<gui::Control>> controls_;
    // The page changes after the click that asked for it has finished.
    std::unique_ptr<gui::Timer> turn_;
};

}  // namespace brindle::gallery
