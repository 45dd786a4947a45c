// The colour selector dialog in an X window while it runs modally: kept as
// "x11_color_selector.png" in the build folder and checked on a few pixels
// (the standard colour cells show their colours, the preview the edited
// colour), then a click through XTest on the white standard cell and
// Return: the selector takes white.
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsrunloop.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoawindow.h"
#include "gui/app/ucolorselectordialog.h"
#include "gui/controls/ucolorcell.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ucolorselector.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "modaldialogfixture.h"
#include "x11display.h"
#include "x11pixels.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Kestrovan {
namespace {

class ColorSelectorX11Test : public ModalDialogX11Fixture {
protected:
    // Once the modal dialog is up and drawn, the step runs with it (from the
    // modal loop's timer); then, once what the step did has been handled
    // and drawn, the second one.
    void whileRunning(std::function<void(UWindow*)> first, std::function<void(UWindow*)> then) {
        ticks = 0;
        firstDone = false;
        timer = NSTimer::timerWithTimeInterval(0.05, true, [this, first, then](NSTimer* fired) {
            UWindow* dialog = UDesktop::instance()->findWindowByType(UWindow::kModalDialog);
            if (!dialog || !readyForStep(dialog))
                return;
            if (!firstDone) {
                firstDone = true;
                first(dialog);
                return;
            }
            fired->invalidate();
            timer = nullptr;
            then(dialog);
        });
        schedule(timer);
    }
    bool firstDone = false;
    // The middle of a view, in its window.
    static Point middleOf(UView* view) {
        Point p(view->getWidth() / 2, view->getHeight() / 2);
        view->localToWindowPoint(p);
        return p;
    }
    // The colour cell of the standard colour i.
    static UView* standardCell(UColorSelectorDialog* dialog, int32 i) {
        auto* box = static_cast<UView*>(dialog->getStandardColors()->getChildList().at(i));
        return static_cast<UView*>(box->getChildList().at(0));
    }

};

TEST_F(ColorSelectorX11Test, TheDialogShowsItsColoursAndAClickedStandardColourIsTaken) {
    cairo_surface_t* shot = nullptr;
    Point black, white, gray, preview;
    int32 picked = -1;
    UColor darkRed;
    darkRed.setChannels(90 * 256, 0, 0);
    UColorSelector selector(darkRed, 0);
    whileRunning(
        [&](UWindow* window) {
            ASSERT_TRUE(window->isOfClass(UColorSelectorDialog::kClassName, true));
            auto* dialog = static_cast<UColorSelectorDialog*>(window);
            black = middleOf(standardCell(dialog, 0));
            white = middleOf(standardCell(dialog, 1));
            gray = middleOf(standardCell(dialog, 7));
            preview = middleOf(dialog->getPreview());
            dialog->updateNow();
            app->updateWindows();
            backend->sync();
            shot = backend->screenshot(static_cast<NSWindow*>(dialog->getNativeWindow()));
            clickAt(dialog, white);
        },
        [&](UWindow* window) {
            picked = static_cast<UColorSelectorDialog*>(window)->getStandardIndex()->getValue();
            tap(XK_Return);
        });
    EXPECT_TRUE(selector.run());
    EXPECT_EQ(picked, 1) << "the click chose the white cell";
    EXPECT_EQ(selector.getColor().getRGB(), 0xFFFFFFu) << "OK took the white";

    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_color_selector.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    EXPECT_TRUE(near(pixelAt(shot, black.h, black.v), 0x000000, 8)) << "standard colour 0";
    EXPECT_TRUE(near(pixelAt(shot, white.h, white.v), 0xFFFFFF, 8)) << "standard colour 1";
    EXPECT_TRUE(near(pixelAt(shot, gray.h, gray.v), UColor(int32(7)).getRGB(), 8))
        << "standard colour 7";
    EXPECT_TRUE(near(pixelAt(shot, preview.h, preview.v), 0x5A0000, 8)) << "the preview";
    cairo_surface_destroy(shot);
}

}  // namespace
}  // namespace Kestrovan
