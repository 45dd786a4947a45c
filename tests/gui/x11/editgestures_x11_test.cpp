// Editing gestures in a viewer on a real X server: a press through XTest
// runs the select tool's rubber band, which follows the pointer moved
// through XTest on the overlay over the window, and a drag of the viewer's
// selection shows its outline where it would land, also when the drag
// scrolls the viewer in its scroll view. The screenshots are kept as
// "x11_edit_rubber_band.png", "x11_edit_drag_outline.png" and
// "x11_edit_drag_outline_scrolled.png" in the build folder.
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
#include "gui/controls/uscrollview.h"
#include "gui/core/ucontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/udragpack.h"
#include "gui/views/udrawport.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// Xlib after the test framework: its macros (None, Bool) would break it.
#include <X11/extensions/XTest.h>

#include "x11screen.h"

namespace Kestrovan {
namespace {

// A white canvas with one blue object; the selection's rectangle is the
// object's.
class Canvas : public GViewer {
public:
    explicit Canvas(const URect& frame = URect(10, 10, 310, 210)) : GViewer(frame, "canvas") {}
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

// A canvas 600 high for a scroll view, its object lower down, that snaps to
// a grid of ten and keeps its cross-hair at the dragged outline, as the
// viewers that snap do; it draws the cross-hair over its content.
class GridCanvas : public Canvas {
public:
    GridCanvas() : Canvas(URect(0, 0, 200, 600)) { object = URect(40, 100, 100, 160); }
    void drawContent(const URect& region) override {
        Canvas::drawContent(region);
        drawCrossHair(region);
    }
    bool snapPoint(UPoint& point, CmObject*) override {
        point.h -= point.h % 10;
        point.v -= point.v % 10;
        return true;
    }
    bool snapsDragFeedback() override { return true; }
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
    // A drag of the canvas's selection (a text as its data), which starts
    // where the press that began it was, as a window records a press with
    // the controller.
    UDragPack* packPressedAt(int32 h, int32 v) {
        Point pressed(h, v);
        canvas->localToScreenPoint(pressed);
        controller->setMouseEvent(pressed, 1);
        auto* text = new CmString("dragged");
        auto* pack = new UDragPack(static_cast<FObject*>(text), canvas, 0);
        text->dropReference();
        return pack;
    }
    void button(bool down) {
        XTestFakeButtonEvent(backend->display(), 1, down ? True : False, CurrentTime);
        XSync(backend->display(), False);
    }
    // What the screen shows over the canvas.
    cairo_surface_t* shotOfCanvas() {
        return shotOf(canvas, canvas->getWidth(), canvas->getHeight());
    }
    // What the screen shows over the view, from its corner.
    cairo_surface_t* shotOf(UView* view, int32 width, int32 height) {
        CocoaEventHandler::flushPendingWindows();
        backend->sync();
        Point origin;
        view->localToScreenPoint(origin);
        return grabScreen(backend->display(), origin.h, origin.v, width, height);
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
    UDragPack* pack = packPressedAt(70, 60);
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

// The drag goes the way the window's drag events take it: it enters the
// canvas, then the pointer goes 19 pixels above the bottom of the 200 rows
// shown, within the pack's margin, and one auto-scroll step scrolls the
// canvas up while its outline stays in the grid's cell: on the screen the
// outline goes up with the content, off the place where it was drawn.
TEST_F(EditGesturesX11Test, AnAutoScrollStepMovesTheDragOutlineAndLeavesNoneBehind) {
    window->removeView(canvas);
    canvas->dropReference();
    auto* grid = new GridCanvas;
    canvas = grid;
    auto* scroll =
        new UScrollView(URect(10, 10, 10 + 200 + 16, 210), UScrollView::kVScroll, grid, 0);
    window->addView(scroll);
    window->updateNow();
    drainX11Events(app, backend.get());
    URect shown;
    ASSERT_TRUE(grid->getVisibleRect(shown));
    ASSERT_TRUE(shown.isEqual(Rect(0, 0, 200, 200)));

    // The pointer goes to a point of the canvas, and the window has seen
    // it there, as it has when its drag events come.
    auto moveTo = [&](int32 h, int32 v) {
        pointTo(h, v);
        return pumpX11EventsUntil(app, backend.get(), [&] {
            UPoint mouse;
            return grid->getMousePosition(mouse) && mouse.h == h && mouse.v == v;
        });
    };
    // Grabbed near the object's bottom, 50 below its top on the grid: the
    // outline lies that far above its snapped point, where the cross-hair
    // goes, and ends 10 below it.
    ASSERT_TRUE(moveTo(70, 150));
    UDragPack* pack = packPressedAt(70, 150);
    UDragPack::startDrag(nullptr, window);
    Point over(150, 100), nearBottom(150, 181);
    grid->localToScreenPoint(over);
    grid->localToScreenPoint(nearBottom);
    // However the test ends, the window's leave ends the drag and the pack
    // goes.
    struct DragEnd {
        UDragPack* pack;
        Point at;
        bool left = false;
        ~DragEnd() {
            if (!left)
                pack->leaveWindow(at);
            pack->dropReference();
        }
    } end{pack, nearBottom};
    ASSERT_TRUE(moveTo(150, 100));
    pack->dragMove(over, 0, false);
    auto* feedback = dynamic_cast<GDragFeedback*>(pack->getViewFeedback());
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(scroll->getVerticalPosition(), 0);

    ASSERT_TRUE(moveTo(150, 181));
    pack->dragMove(nearBottom, 0, false);
    const int32 d = scroll->getVerticalPosition();
    ASSERT_GT(d, 0) << "the step scrolled";
    // Rows 180 to 189 snap alike: the outline stays at (120, 130) to
    // (180, 190) on the canvas and lies d higher on the screen.
    ASSERT_EQ(feedback->getPosition().v, 180);
    ASSERT_EQ(feedback->getPosition().h, 120);
    drainX11Events(app, backend.get());

    // Screen pixels of the shown rows, and what they must be outside the
    // outline and the cross-hair (whose bands are left out): the object's
    // blue or the canvas's white.
    const URect outline(120, 130 - d, 180, 190 - d);
    const int32 crossH = 120, crossV = 180 - d;
    auto strays = [&](cairo_surface_t* shot, bool feedbackShown) {
        std::string first;
        int count = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 200; x++) {
                if (feedbackShown &&
                    ((x >= outline.left - 3 && x < outline.right + 3 && y >= outline.top - 3 &&
                      y < outline.bottom + 3) ||
                     (x >= crossH - 2 && x <= crossH + 2) || (y >= crossV - 2 && y <= crossV + 2)))
                    continue;
                bool object = x >= 40 && x < 100 && y >= 100 - d && y < 160 - d;
                uint32_t expected = object ? 0x2040c0u : 0xffffffu;
                if (pixelAt(shot, x, y) != expected && count++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        return count == 0 ? std::string() : std::to_string(count) + " from " + first;
    };

    cairo_surface_t* shot = shotOf(scroll, 200, 200);
    ASSERT_NE(shot, nullptr);
    save(shot, "x11_edit_drag_outline_scrolled.png");
    EXPECT_EQ(pixelAt(shot, 70, 159 - d), 0x2040c0u) << "the object's last row, moved up";
    EXPECT_EQ(pixelAt(shot, 70, 160 - d), 0xffffffu) << "a row of the object before the step";
    EXPECT_TRUE(dark(pixelAt(shot, 150, outline.top))) << "the outline's top edge";
    EXPECT_TRUE(dark(pixelAt(shot, 150, outline.bottom - 1))) << "its bottom edge";
    EXPECT_TRUE(dark(pixelAt(shot, outline.right - 1, 150 - d))) << "its right edge";
    EXPECT_FALSE(dark(pixelAt(shot, 150, 160 - d))) << "its light inside";
    EXPECT_TRUE(dark(pixelAt(shot, 10, crossV))) << "the cross-hair's horizontal line";
    EXPECT_TRUE(dark(pixelAt(shot, crossH, 20))) << "the cross-hair's vertical line";
    EXPECT_EQ(pixelAt(shot, 150, 189), 0xffffffu) << "the outline's bottom edge before the step";
    EXPECT_EQ(strays(shot, true), "") << "pixels of an outline or cross-hair left behind";
    cairo_surface_destroy(shot);

    end.left = true;
    pack->leaveWindow(nearBottom);
    drainX11Events(app, backend.get());
    cairo_surface_t* after = shotOf(scroll, 200, 200);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(strays(after, false), "") << "the feedback is gone with the drag";
    cairo_surface_destroy(after);
}

}  // namespace
}  // namespace Kestrovan
