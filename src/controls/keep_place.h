#pragma once
// Moving a control that changed its width so that it keeps its place.

#include "controls/skin_types.h"
#include "gui/control.h"

namespace brindle::controls {

// `old_width` is the width before the change.
inline void KeepPlace(gui::Control& control, TAligmentPosition align, int old_width) {
    const int width = control.Width();
    switch (align) {
        case TAligmentPosition::apCenter:
            if (old_width > width) {
                control.SetLeft(control.Left() + (old_width - width) / 2);
            } else {
                control.SetLeft(control.Left() - (width - old_width) / 2);
            }
            break;
        case TAligmentPosition::apLeft:
            control.SetLeft(control.Left() + old_width - width);
            break;
        case TAligmentPosition::apRight:
            break;
    }
}

}  // namespace brindle::controls
