// Native controls in a Carbon window under X, driven through XTest: a push
// button, a check box, a radio button, a scroll bar and a progress bar are
// drawn in the window's root view (kept as a screenshot), a click on the
// check box toggles its value, and a click on the scroll bar's arrow moves
// the value while the button is held.
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/carbon/carboncontrol.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/uplatformcheckbox.h"
#include "gui/controls/uscrollbar.h"
#include "gui/controls/utextbutton.h"
#include "gui/core/iplatform.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/uwindow.h"
#include "support/platformcontrolkinds.h"
#include "x11display.h"
#include "x11pixels.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace Kestrovan;

namespace {

class CarbonControlsX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        UpdateHandler::instance(true);
    }
    void TearDown() override {
        if (window && window->isWindowOpen())
            window->closeWindow();
        for (UValue* value : values) value->dropReference();
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    UValue* value(int32 min, int32 max, int32 current) {
        auto* made = new UIntValue(min, max);
        made->setValue(current);
        values.push_back(made);
        return made;
    }
    NSWindow* ns() { return GetStandInWindow(static_cast<WindowRef>(window->getNativeWindow())); }
    // A press and release of the left button at a point of the content.
    void clickAt(int h, int v) {
        Display* x = backend->display();
        ::Window child;
        int ox, oy;
        XTranslateCoordinates(x, backend->xwindow(ns()), DefaultRootWindow(x), 0, 0, &ox, &oy,
                              &child);
        XTestFakeMotionEvent(x, -1, ox + h, oy + v, CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
    }
    void pump(double seconds = 0.3) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
    }
    static void deliver() { UpdateHandler::instance()->deliverDeferredChanges(nullptr); }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UWindow* window = nullptr;
    std::vector<UValue*> values;
};

}  // namespace

TEST_F(CarbonControlsX11Test, ControlsOfACarbonWindowDrawAndTakeClicks) {
    window = new UWindow(URect(80, 80, 420, 320), "controls",
                         uint32(CarbonWindow::kCarbonCompositing) | UWindow::kFrame);
    window->setBackgroundColor(UBrush(UColor(uint32(0xd0d8e0))));
    ASSERT_TRUE(window->open());
    UValue* checked = value(0, 1, 1);
    UValue* position = value(0, 100, 10);
    UValue* progress = value(0, 10, 5);
    window->addView(new UTextButton(URect(20, 20, 140, 44), value(0, 1, 0), u"Upload", 0));
    window->addView(new UPlatformCheckBox(URect(20, 60, 200, 80), checked, u"Verify"));
    window->addView(new UPlatformRadioButton(URect(20, 90, 200, 110), value(0, 1, 0), u"Fast"));
    auto* bar = new UScrollBar(URect(300, 20, 315, 220), UScrollBar::kVertical, position);
    window->addView(bar);
    UPlatformControl* meter = KestrovanTest::makeProgressBar(URect(20, 140, 220, 158), progress, 0);
    window->addView(meter);
    ASSERT_NE(bar->getNativeControl(), nullptr);
    CarbonWindow::ofWindow(window)->setVisible(true);
    pump();
    clickAt(250, 200);  // the window becomes the key window
    pump();

    window->invalidate();
    window->updateNow();
    pump(0.1);
    cairo_surface_t* shot = backend->screenshot(ns());
    ASSERT_NE(nullptr, shot);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/carbon_controls_x11.png";
    EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(shot, file.c_str()));
    EXPECT_TRUE(near(pixelAt(shot, 250, 180), 0xd0d8e0)) << std::hex << pixelAt(shot, 250, 180);
    // Each control changes what is under it.
    for (auto [h, v] : {std::pair{80, 32}, std::pair{307, 120}, std::pair{30, 149}})
        EXPECT_FALSE(near(pixelAt(shot, h, v), 0xd0d8e0, 6))
            << h << "," << v << " " << std::hex << pixelAt(shot, h, v);
    // The progress bar is filled to its middle.
    EXPECT_FALSE(near(pixelAt(shot, 60, 149), pixelAt(shot, 180, 149), 6))
        << std::hex << pixelAt(shot, 60, 149) << " " << pixelAt(shot, 180, 149);
    // Text of the button's title.
    int dark = 0;
    for (int v = 22; v < 42; ++v)
        for (int h = 40; h < 120; ++h) dark += Kestrovan::dark(pixelAt(shot, h, v));
    EXPECT_GT(dark, 10);
    cairo_surface_destroy(shot);

    clickAt(27, 70);  // the check box
    pump();
    EXPECT_EQ(checked->getValue(), 0);
    clickAt(307, 215);  // the scroll bar's down arrow
    pump();
    EXPECT_GT(position->getValue(), 10);
    deliver();
    FObject* object = FObject::unknownToObject(bar->getNativeControl());
    ASSERT_NE(object, nullptr);
    object->dropReference();  // the scroll bar holds it
    EXPECT_EQ(GetControl32BitValue(static_cast<CarbonControl*>(object)->getNativeControl()),
              position->getValue())
        << "the native value follows";
}
