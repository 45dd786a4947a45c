// The fixture of the X11 tests that draw framework views on a stand-in
// window: an X display, a scheme with its colours and fonts as the main
// scheme, a window of the given size whose views stand on a background frame
// (`back`, made by the test), and the helpers that find a view's pixels in
// the screenshot.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "appkit/nsapplication.h"
#include "appkit/nsx11backend.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

namespace Kestrovan {

class DrawnViewsX11Test : public ::testing::Test {
protected:
    explicit DrawnViewsX11Test(const URect& windowFrame) : window(windowFrame) {}
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        window.removeAllViews();
        UScheme::mainScheme = saved;
        if (backend)
            NSSetWindowBackend(nullptr);
    }
    template <class View>
    View* add(View* view) {
        back->addView(view);
        return view;
    }
    static Rect inWindow(UView* view) {
        Point p;
        view->viewToWindowPoint(p);
        const URect& f = view->getFrame();
        return Rect(p.h, p.v, p.h + f.getWidth(), p.v + f.getHeight());
    }
    static int inkIn(cairo_surface_t* png, const Rect& r) {
        int inked = 0;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++) inked += dark(pixelAt(png, x, y));
        return inked;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UScheme scheme;
    UScheme* saved = nullptr;
    UWindow window;
    UFrame* back = nullptr;
};

}  // namespace Kestrovan
