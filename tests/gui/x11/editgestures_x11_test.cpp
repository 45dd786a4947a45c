// Editing gestures in a viewer on a real X server: a press through XTest
// runs the select tool's rubber band, which follows the pointer moved
// through XTest on the overlay over the window, and a drag of the viewer's
// selection shows its outline where it would land. The screenshots are kept
// as "x11_edit_rubber_band.png" and "x11_edit_drag_outline.png" in the
// build folder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "containers/cmstring.h"
#include "containers/iptr.h"
#include "edit/viewers/gdragfeedback.h"
#include "edit/viewers/gmanipulationhook.h"
#include "edit/viewers/gmanipulator.h"
#include "edit/viewers/gtool.h"
#include "edit/viewers/gviewer.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/core/ucontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/udragpack.h"
#include "gui/views/udrawport.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pump.h"
#include "x11pixels.h"

// Xlib after the test framework: its macros (None, Bool) would break it.
#include <X11/extensions/XTest.h>

#include "x11screen.h"

namespace Kestrovan {
namespace {

// A white canvas with one blue object; the selection's rectangle is the
// object's.
class Canvas : public GViewer {
public:
    Canvas() : GViewer(URect(10, 10, 310, 210), "canvas") {}
    void drawContent(const URect& region) override {
        {
            UDrawPort port(this);
            port.setBrush(UBrush(UColor(uint32(0xffffff))));
            port.paintRect(getLocalRect());
            port.setBrush(UBrush(UColor(uint32(0x2040c0))));
            port.paintRect(object);
        }
        GViewer::drawContent(region);
    }
    bool getSelectionRect(GSelection*, URect& out) override {
        out = object;
        return true;
    }
    URect object{40, 40, 100, 80};
};

// Calls the test at every step of the gesture.
class StepHook : public GManipulationHook {
public:
    explicit StepHook(std::function<void(GManipulator*, const UPoint&)> step)
        : step(std::move(step)) {}
    CmObject* clone() const override { return new StepHook(step); }
    void onManipulation(GManipulator* manipulator, const UPoint& position) override {
        step(manipulator, position);
    }
    int32 getKind() override { return 1; }
    std::function<void(GManipulator*, const UPoint&)> step;
};

// Bands from the press, each with the test's hook.
class BandTool : public GTool {
public:
    const char16_t* getTitle() override { return u"BandTool"; }
    const char* getName() override { return "BandTool"; }
    explicit BandTool(std::function<void(GManipulator*, const UPoint&)> step) : step(step) {}
    GManipulator* createManipulator(GViewer* viewer, const UPoint& point) override {
        auto* band = new GSelectManipulator(viewer, point, viewer->getSelection());
        band->addHook(new StepHook(step));
        return band;
    }
    std::function<void(GManipulator*, const UPoint&)> step;
};

class EditGesturesX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        UpdateHandler::instance();
        setPlatformWindowMaker(createCocoaPlatformWindow);
        controller = new UController;
        handler = new CocoaEventHandler;
        window = new UWindow(URect(100, 100, 420, 320), "gestures", UWindow::kPanelStyle);
        window->setBackgroundColor(UBrush(UColor(uint32(0xffffff))));
        canvas = new Canvas;
        window->addView(canvas);
        ASSERT_TRUE(window->open());
        window->updateNow();
        pump();
    }
    void TearDown() override {
        if (window)
            window->closeWindow();
        if (handler)
            handler->dropReference();
        if (controller)
            controller->dropReference();
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    void pump(double seconds = 0.3) { pumpX11Events(app, backend.get(), seconds); }
    // The pointer to a point of the canvas.
    void pointTo(int32 h, int32 v) {
        Point screen(h, v);
        canvas->localToScreenPoint(screen);
        XTestFakeMotionEvent(backend->display(), -1, screen.h, screen.v, CurrentTime);
        XSync(backend->display(), False);
    }
    void button(bool down) {
        XTestFakeButtonEvent(backend->display(), 1, down ? True : False, CurrentTime);
        XSync(backend->display(), False);
    }
    // What the screen shows over the canvas.
    cairo_surface_t* shotOfCanvas() {
        CocoaEventHandler::flushPendingWindows();
        backend->sync();
        Point origin;
        canvas->localToScreenPoint(origin);
        return grabScreen(backend->display(), origin.h, origin.v, canvas->getWidth(),
                          canvas->getHeight());
    }
    static void save(cairo_surface_t* shot, const char* name) {
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + name;
        EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UController* controller = nullptr;
    CocoaEventHandler* handler = nullptr;
    UWindow* window = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(EditGesturesX11Test, TheSelectToolsRubberBandFollowsThePointer) {
    cairo_surface_t* shot = nullptr;
    int steps = 0;
    Held<BandTool> tool(new BandTool([&](GManipulator* manipulator, const UPoint& at) {
        steps++;
        if (manipulator->getState() == GManipulator::kStarted) {
            pointTo(200, 150);
        } else if (manipulator->getState() == GManipulator::kMoving && !shot && at.h == 200 &&
                   at.v == 150) {
            shot = shotOfCanvas();
            button(false);
        } else if (steps > 400 && !shot) {
            button(false);  // never reached: end the gesture
        }
    }));
    canvas->setTool(tool.get());
    pointTo(60, 50);
    button(true);
    pump();
    canvas->setTool(nullptr);
    ASSERT_NE(shot, nullptr) << "the band reached the pointer";
    save(shot, "x11_edit_rubber_band.png");
    // The band covers (60, 50) to (200, 150): translucent over white, its
    // edge darker; the window's own pixels show beside it.
    uint32_t inside = pixelAt(shot, 150, 120);
    EXPECT_NE(inside, 0xffffffu) << "the band's fill";
    EXPECT_LT(pixelAt(shot, 60, 100) & 0xff, (inside & 0xff)) << "the band's edge";
    EXPECT_EQ(pixelAt(shot, 250, 100), 0xffffffu) << "beside the band";
    EXPECT_TRUE(near(pixelAt(shot, 20, 20), 0xffffffu));
    cairo_surface_destroy(shot);
}

TEST_F(EditGesturesX11Test, ADraggedSelectionShowsItsOutlineWhereItWouldLand) {
    pointTo(70, 60);
    pump(0.1);
    // The drag starts where the press that began it was, as a window
    // records a press with the controller.
    Point pressed(70, 60);
    canvas->localToScreenPoint(pressed);
    controller->setMouseEvent(pressed, 1);
    auto* text = new CmString("dragged");
    auto* pack = new UDragPack(static_cast<FObject*>(text), canvas, 0);
    text->dropReference();
    {
        GDragFeedback feedback(canvas, pack);
        feedback.show(pack, canvas);
        Point to(170, 120);
        canvas->localToScreenPoint(to);
        feedback.move(pack, canvas, to);
        pump(0.2);
        cairo_surface_t* shot = shotOfCanvas();
        ASSERT_NE(shot, nullptr);
        save(shot, "x11_edit_drag_outline.png");
        // Grabbed 30 right of and 20 below the object's corner: the outline
        // lies at (140, 100) to (200, 140) with a dark border.
        EXPECT_TRUE(dark(pixelAt(shot, 140, 120))) << "the outline's left edge";
        EXPECT_TRUE(dark(pixelAt(shot, 170, 100))) << "the outline's top edge";
        EXPECT_FALSE(dark(pixelAt(shot, 170, 120))) << "its light inside";
        EXPECT_EQ(pixelAt(shot, 250, 180), 0xffffffu) << "beside it";
        EXPECT_TRUE(near(pixelAt(shot, 60, 60), 0x2040c0u, 8)) << "the object itself stays";
        cairo_surface_destroy(shot);
        feedback.hide(pack, canvas);
        pump(0.2);
        cairo_surface_t* after = shotOfCanvas();
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(pixelAt(after, 140, 120), 0xffffffu) << "hidden with the drag";
        cairo_surface_destroy(after);
    }
    pack->dropReference();
}

}  // namespace
}  // namespace Kestrovan
