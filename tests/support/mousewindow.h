// MouseWindow: a window whose mouse position the test sets (window
// coordinates), for drags driven without a pointer.
#pragma once

#include "gui/views/uwindow.h"

namespace KestrovanTest {

class MouseWindow : public Kestrovan::UWindow {
public:
    MouseWindow() : UWindow(Kestrovan::URect(100, 100, 400, 300), "drag", UWindow::kPanelStyle) {}
    bool getMousePosition(Kestrovan::UPoint& out) override {
        out = mouse;
        return true;
    }
    Kestrovan::UPoint mouse;
};

}  // namespace KestrovanTest
