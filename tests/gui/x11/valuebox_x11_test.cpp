// A value box in an X window, driven through XTest: its step zone's arrows
// and its value bar in the skin's colours are kept as "x11_valuebox.png"
// and checked on a few pixels; a click on the zone's upper half steps the
// value up once, and an upward drag in the field (mouse mode 2, made from a
// second connection while the box tracks) steps it further, which the bar
// shows in "x11_valuebox_dragged.png". A rational value box built from a
// description shows its text field and both up-down boxes
// ("x11_rationalbox.png").
#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/uupdownbox.h"
#include "gui/controls/uvaluebox.h"
#include "gui/core/ucontroller.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/fcontroller.h"
#include "gui/values/ufurthervalues.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

class ValueBoxX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        handler = new CocoaEventHandler;
        controller = new UController;
        setPlatformWindowMaker(createCocoaPlatformWindow);
        scheme.initColors();
        scheme.initFonts();
        scheme.setSkinColor("valuebar", UColor(Rgb::kRed));
        scheme.setSkinColor("valuebarhandle", UColor(Rgb::kBlue));
        scheme.setSkinColor("valuebarback", UColor(Rgb::kGreen));
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        savedMode = ValueBoxGlobals::mouseMode;
        ValueBoxGlobals::mouseMode = UValueBox::kDragSteps;
    }
    void TearDown() override {
        if (window)
            window->closeWindow();
        ValueBoxGlobals::mouseMode = savedMode;
        UScheme::mainScheme = saved;
        setPlatformWindowMaker(nullptr);
        if (controller)
            controller->dropReference();
        if (handler)
            handler->dropReference();
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            backend->sync();
            NSSetWindowBackend(nullptr);
        }
    }
    void pump(double seconds = 0.3) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
    }
    cairo_surface_t* shoot(const char* name) {
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        window->updateNow();
        pump();
        backend->sync();
        cairo_surface_t* shot =
            backend->screenshot(static_cast<NSWindow*>(window->getNativeWindow()));
        if (!shot)
            return nullptr;
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + name;
        EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(shot);
        return cairo_image_surface_create_from_png(file.c_str());
    }
    Point origin() {
        ::Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(backend->display(),
                              backend->xwindow(static_cast<NSWindow*>(window->getNativeWindow())),
                              DefaultRootWindow(backend->display()), 0, 0, &x, &y, &child);
        return Point(x, y);
    }
    // A frame rectangle of the box in window coordinates.
    Rect inWindow(UView* view, const URect& r) {
        Point p;
        view->viewToWindowPoint(p);
        return Rect(p.h + r.left, p.v + r.top, p.h + r.right, p.v + r.bottom);
    }
    static int count(cairo_surface_t* png, const Rect& r, uint32_t colour, int tolerance = 40) {
        int found = 0;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                found += near(pixelAt(png, x, y), colour, tolerance);
        return found;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    CocoaEventHandler* handler = nullptr;
    UController* controller = nullptr;
    UScheme scheme;
    UScheme* saved = nullptr;
    int32 savedMode = 2;
    UWindow* window = nullptr;
};

TEST_F(ValueBoxX11Test, DrawsItsArrowsAndBarAndStepsByClickAndDrag) {
    window = new UWindow(URect(140, 140, 440, 260), "value box", UWindow::kPanelStyle);
    auto* back = new UFrame(URect(0, 0, 300, 120), UFrame::kSolidRect, nullptr);
    window->addView(back);
    auto* value = new UIntValue(0, 100);
    value->setValue(20);
    auto* box = new UValueBox(URect(40, 40, 160, 67), nullptr, value,
                              UValueBox::kFramed | UValueBox::kValueBar);
    back->addView(box);
    value->dropReference();
    ASSERT_TRUE(window->open());
    pump();

    cairo_surface_t* png = shoot("x11_valuebox.png");
    ASSERT_NE(png, nullptr);
    const URect zone = box->getStepZone();
    const Rect z = inWindow(box, zone);
    // The arrows: dark lines in each half of the zone.
    int upperInk = 0, lowerInk = 0;
    for (int y = z.top; y < z.bottom; y++)
        for (int x = z.left; x < z.right; x++)
            (y < (z.top + z.bottom) / 2 ? upperInk : lowerInk) += dark(pixelAt(png, x, y));
    EXPECT_GE(upperInk, 6);
    EXPECT_GE(lowerInk, 6);
    // The bar: the filled part in red up to the blue handle at 20 %, the
    // rest of the track green.
    const Rect handle = inWindow(box, box->getBarHandleRect());
    const int row = handle.top;
    EXPECT_TRUE(near(pixelAt(png, handle.left + 1, row), Rgb::kBlue, 40))
        << std::hex << pixelAt(png, handle.left + 1, row);
    EXPECT_TRUE(near(pixelAt(png, handle.left - 3, row), Rgb::kRed, 40));
    EXPECT_TRUE(near(pixelAt(png, handle.right + 10, row), Rgb::kGreen, 40));
    cairo_surface_destroy(png);

    // A click on the zone's upper half: one step up.
    const Point o = origin();
    XTestFakeMotionEvent(backend->display(), -1, o.h + z.left + 6, o.v + z.top + 4, CurrentTime);
    XTestFakeButtonEvent(backend->display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(backend->display(), 1, False, CurrentTime);
    pump();
    EXPECT_EQ(value->getValue(), 21);

    // A drag from the field 13 pixels up, while the box tracks: 1 step for
    // the first pixel, then one for every 3 more: about 5 in all.
    const Rect field = inWindow(box, box->getBounds());
    const int grabX = o.h + field.left + 20, grabY = o.v + field.top + 8;
    std::atomic<bool> played{false};
    std::thread user([&played, grabX, grabY] {
        Display* other = XOpenDisplay(nullptr);
        if (!other) {
            played = true;
            return;
        }
        auto pause = [other](int ms) {
            XFlush(other);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        };
        XTestFakeMotionEvent(other, -1, grabX, grabY, CurrentTime);
        XTestFakeButtonEvent(other, 1, True, CurrentTime);
        pause(300);
        for (int dy = 1; dy <= 13; dy++) {
            XTestFakeMotionEvent(other, -1, grabX, grabY - dy, CurrentTime);
            pause(40);
        }
        pause(200);
        XTestFakeButtonEvent(other, 1, False, CurrentTime);
        pause(50);
        XCloseDisplay(other);
        played = true;
    });
    // Handled as they come (the tracking follows them), until the last of
    // them has been handled.
    EXPECT_TRUE(pumpX11EventsUntil(app, backend.get(), [&played] { return played.load(); }));
    user.join();
    EXPECT_GE(value->getValue(), 21 + 3);
    EXPECT_LE(value->getValue(), 21 + 5);

    png = shoot("x11_valuebox_dragged.png");
    ASSERT_NE(png, nullptr);
    const Rect moved = inWindow(box, box->getBarHandleRect());
    EXPECT_GT(moved.left, handle.left);
    EXPECT_TRUE(near(pixelAt(png, moved.left + 1, moved.top), Rgb::kBlue, 40));
    EXPECT_TRUE(near(pixelAt(png, moved.left - 2, moved.top), Rgb::kRed, 40));
    cairo_surface_destroy(png);
}

// The value "ratio" for the builder.
class RatioController : public FController {
public:
    RatioController() { ratio->setRational(3, 4); }
    ~RatioController() override { ratio->dropReference(); }
    UValue* getValue(const char* name) override {
        return std::string(name) == "ratio" ? ratio : nullptr;
    }
    URationalValue* ratio = new URationalValue;
};

TEST_F(ValueBoxX11Test, ARationalBoxShowsItsTextFieldAndBothUpDownBoxes) {
    RatioController controller;
    UIWizard wizard;
    wizard.addDescription(
        "<template name=\"Ratio\" size=\"0,0,200,80\">"
        "<rationalbox name=\"ratio\" size=\"40,30,120,20\"/></template>");
    UView* root = wizard.createView("Ratio", &controller, nullptr);
    ASSERT_NE(root, nullptr);
    auto* box = dynamic_cast<URationalValueBox*>(root->getFirstChild());
    ASSERT_NE(box, nullptr);
    window = new UWindow(URect(140, 140, 340, 220), "rational box", UWindow::kPanelStyle);
    auto* back = new UFrame(URect(0, 0, 200, 80), UFrame::kSolidRect, nullptr);
    window->addView(back);
    back->addView(root);
    ASSERT_TRUE(window->open());
    pump();

    cairo_surface_t* png = shoot("x11_rationalbox.png");
    ASSERT_NE(png, nullptr);
    auto ink = [png](const Rect& r) {
        int found = 0;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++) found += dark(pixelAt(png, x, y));
        return found;
    };
    auto whole = [this](UView* view) {
        return inWindow(view, URect(0, 0, view->getWidth(), view->getHeight()));
    };
    // The text "3/4" in the field and an arrow in each half of both boxes.
    EXPECT_GE(ink(whole(box->getTextField())), 10);
    for (UUpDownBox* arrows : {box->getNumeratorBox(), box->getDenominatorBox()}) {
        const Rect r = whole(arrows);
        const int middle = (r.top + r.bottom) / 2;
        EXPECT_GE(ink(Rect(r.left, r.top, r.right, middle)), 2);
        EXPECT_GE(ink(Rect(r.left, middle, r.right, r.bottom)), 2);
    }
    cairo_surface_destroy(png);
    // The built view refers to its controller: closed before it goes.
    window->closeWindow();
    window = nullptr;
}

}  // namespace
}  // namespace Kestrovan
