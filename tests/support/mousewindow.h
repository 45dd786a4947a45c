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
    // Puts the mouse on a point of one of its views (the view's coordinates)
    // and answers that point in screen coordinates.
    Kestrovan::Point putMouseAt(Kestrovan::UView* view, int32_t h, int32_t v) {
        Kestrovan::Point p(h, v);
        view->localToScreenPoint(p);
        Kestrovan::Point w(h, v);
        view->localToWindowPoint(w);
        mouse = Kestrovan::UPoint(w.h, w.v);
        return p;
    }
    Kestrovan::UPoint mouse;
};

}  // namespace KestrovanTest
