// UPopupWindow: a transient popup window (window type 3). The desktop never
// makes a popup its active window. An empty rectangle becomes (50, 50, 100,
// 100).
//
// Of the popup window of the dialogs subsystem this holds what the popup
// slider needs (the window, its type); kept in this header so that the
// controls reach it without linking the subsystem, which completes the
// class in place (auto-close, closing on a click outside, runPopup).
#pragma once

#include "gui/views/uwindow.h"

namespace Kestrovan {

class UPopupWindow : public UWindow {
    FCLASS(UPopupWindow, UWindow)

public:
    UPopupWindow(const URect& rect, uint32 style, int32 options)
        : UWindow(rect.isEmpty() ? URect(50, 50, 100, 100) : rect, "", style) {
        (void)options;
    }

    int32 getWindowType() const override { return kPopup; }
};

}  // namespace Kestrovan
