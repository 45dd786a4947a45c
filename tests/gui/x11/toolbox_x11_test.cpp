// The tool choice of an editor on a real X server: the window shows the
// tool group, a right click (XTest) opens the toolbox popup under the
// pointer with one button per tool, and releasing the right button over a
// tool's button chooses that tool, which the tool group then shows on. The
// screenshots are kept as "x11_toolbox_popup.png" (the popup with the tool
// group below it) and "x11_tool_group.png" (the group after the choice) in
// the build folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "components/fmessenger.h"
#include "containers/iptr.h"
#include "edit/controller/geditcontroller.h"
#include "edit/controller/gtoolpopup.h"
#include "edit/viewers/gselecttool.h"
#include "edit/viewers/gstandardtools.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/core/ucontroller.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/uwindow.h"
#include "support/toolskin.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// Xlib after the test framework: its macros (None, Bool) would break it.
#include <X11/extensions/XTest.h>

#include "x11screen.h"

namespace Kestrovan {
namespace {

using KestrovanTest::ToolSkin;

// The white area right clicks land on.
class ToolCanvas : public UView {
public:
    // 400 by 220 pixels and placed from y = 60 down, so it leaves the strip above it to the tool
    // group, which is put at (10, 10).
    ToolCanvas() : UView(URect(10, 60, 410, 280), "canvas") {}
    void drawContent(const URect&) override {
        UDrawPort port(this);
        port.setBrush(UBrush(UColor(uint32(0xffffff))));
        port.paintRect(getLocalRect());
    }
};

// SetUp opens an editor window with three tools; the helpers then fake pointer and button input,
// pump until its effects have arrived, and grab the screen for pixel checks.
class ToolboxX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        // The application object is shared by the whole process, so events still queued from an
        // earlier test are dropped before this one starts.
        app->discardEventsMatchingMask(NSAnyEventMask);
        UpdateHandler::instance();
        setPlatformWindowMaker(createCocoaPlatformWindow);
        controller = new UController;
        handler = new CocoaEventHandler;
        skin = std::make_unique<ToolSkin>();

        // The order of adding fixes the tool indices the test relies on: 0 selects, 1 draws, 2 is
        // the line tool.
        auto* unit = new GEditUnitController;
        unit->getTools().add(new GSelectTool);
        unit->getTools().add(new GDrawTool);
        unit->getTools().add(new GLineTool);
        edit->addUnit(unit);

        window = new UWindow(URect(100, 100, 520, 400), "editor", UWindow::kPanelStyle);
        window->setBackgroundColor(UBrush(UColor(uint32(0xd0d0d0))));
        window->setController(static_cast<IController*>(edit.get()));
        // Only the position of this rectangle matters to the test: the pixel checks reach x = 66,
        // far beyond the 10 pixels of width given here.
        group = edit->createToolGroup(URect(10, 10, 10, 10));
        ASSERT_NE(group, nullptr);
        window->addView(group);
        canvas = new ToolCanvas;
        window->addView(canvas);
        ASSERT_TRUE(window->open());
        window->updateNow();
        pump();
    }
    // Also runs when SetUp stopped early, hence the null checks. Popups go first, since a failed
    // assertion can leave the toolbox open; the loop ends because a closed popup is no longer
    // found.
    void TearDown() override {
        while (UWindow* popup = UDesktop::instance()->findWindowByType(UWindow::kPopup))
            popup->closeWindow();
        if (window) {
            // The fixture holds its own reference to the edit controller until its members are
            // destroyed, so the window is detached from it before closing.
            window->setController(nullptr);
            window->closeWindow();
        }
        skin.reset();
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
    // The order matters: X events can post messages, and handling those can change values whose
    // notifications are deferred. Whatever a later step sets off for an earlier one waits for the
    // next call.
    void pump(double seconds = 0.3) {
        pumpX11Events(app, backend.get(), seconds);
        // What the idle pass delivers: the posted choice, the deferred
        // value changes.
        FMessenger::instance()->dispatchPosted();
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    }
    // Takes screen coordinates; -1 means the screen the pointer is on. XSync returns once the
    // server has processed the request, but the application sees the motion only when pump runs.
    void pointTo(const Point& screen) {
        XTestFakeMotionEvent(backend->display(), -1, screen.h, screen.v, CurrentTime);
        XSync(backend->display(), False);
    }
    // Button 3 is the right button in X. Press and release are separate so that the test can move
    // the pointer with the button held.
    void rightButton(bool down) {
        XTestFakeButtonEvent(backend->display(), 3, down ? True : False, CurrentTime);
        XSync(backend->display(), False);
    }
    // Reads the screen rather than one window's buffer, so a single image can hold the popup and
    // the editor window together. Drawing is flushed first, or the image could show an older
    // state. The caller destroys the surface.
    cairo_surface_t* shot(const URect& screen) {
        CocoaEventHandler::flushPendingWindows();
        backend->sync();
        return grabScreen(backend->display(), screen.left, screen.top, screen.getWidth(),
                          screen.getHeight());
    }
    static void save(cairo_surface_t* image, const char* name) {
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + name;
        EXPECT_EQ(cairo_surface_write_to_png(image, file.c_str()), CAIRO_STATUS_SUCCESS);
    }
    static URect onScreen(UView* view) {
        Point origin(0, 0);
        view->localToScreenPoint(origin);
        return URect(origin.h, origin.v, origin.h + view->getWidth(), origin.v + view->getHeight());
    }

    // Declared first and so destroyed last, after the backend and the other members.
    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UController* controller = nullptr;
    CocoaEventHandler* handler = nullptr;
    std::unique_ptr<ToolSkin> skin;
    Held<GEditController> edit{new GEditController};
    UWindow* window = nullptr;
    UView* group = nullptr;
    ToolCanvas* canvas = nullptr;
};

TEST_F(ToolboxX11Test, ARightClickOpensTheToolboxAndTheReleaseChoosesTheToolUnderIt) {
    // Starting from tool 0 makes the later value 2 proof of a change.
    ASSERT_EQ(edit->getToolIndexValue()->getValue(), 0);
    Point press(200, 150);
    canvas->localToScreenPoint(press);
    pointTo(press);
    pump(0.1);
    rightButton(true);
    pump();
    auto* popup = static_cast<GToolPopup*>(UDesktop::instance()->findWindowByType(UWindow::kPopup));
    ASSERT_NE(popup, nullptr) << "the right click opened the toolbox";
    // The cast above is unchecked, so the class is confirmed before any GToolPopup method is
    // called.
    ASSERT_TRUE(popup->isOfClass(GToolPopup::kClassName, false));
    EXPECT_TRUE(popup->isFromRightClick());
    URect place = onScreen(popup);
    EXPECT_EQ(place.left, press.h - 20) << "half a cell left of the pointer";
    EXPECT_EQ(place.top, press.v - 20);
    // Buttons start every 40 pixels and the last is 41 wide, 121 in all. The pointer therefore
    // begins over the first button and has to move to reach another.
    EXPECT_EQ(place.getWidth(), 2 * 40 + 41) << "three buttons in one row";

    // Over the third button (the line tool) with the button still held.
    Point over(place.left + 2 * 40 + 20, place.top + 15);
    pointTo(over);
    pump(0.2);
    URect around(place.left - 10, place.top - 10, place.right + 10, place.bottom + 10);
    URect groupPlace = onScreen(group);
    // The smallest rectangle around both the popup with its margin and the tool group.
    cairo_surface_t* popupShot = shot(URect(
        std::min(around.left, groupPlace.left), std::min(around.top, groupPlace.top),
        std::max(around.right, groupPlace.right), std::max(around.bottom, groupPlace.bottom)));
    ASSERT_NE(popupShot, nullptr);
    save(popupShot, "x11_toolbox_popup.png");
    // The popup's offset inside the image. With the press at canvas x = 200, the popup starts at
    // 10 + 200 - 20 = 190 in the window and the group at 10, so dx is 180.
    int32 dx = place.left - std::min(around.left, groupPlace.left);
    int32 dy = place.top - std::min(around.top, groupPlace.top);
    // Each cell shows its tool's icon in the middle over the state colours.
    for (int32 i = 0; i < 3; i++)
        EXPECT_TRUE(near(pixelAt(popupShot, dx + i * 40 + 20, dy + 15),
                         ToolSkin::kIconColours[i == 0 ? 0 : i + 1], 8))
            << "icon of tool " << i;
    // Near the first button's corner, clear of the icon; either of the first two state colours
    // will do.
    EXPECT_TRUE(near(pixelAt(popupShot, dx + 3, dy + 3), ToolSkin::kStates[0], 8) ||
                near(pixelAt(popupShot, dx + 3, dy + 3), ToolSkin::kStates[1], 8))
        << "an off button's background";
    cairo_surface_destroy(popupShot);

    rightButton(false);
    pump();
    // A second pass for events that the first pass's posted messages and value changes gave rise
    // to.
    pump(0.1);
    EXPECT_EQ(UDesktop::instance()->findWindowByType(UWindow::kPopup), nullptr)
        << "the release closed the popup";
    EXPECT_EQ(edit->getToolIndexValue()->getValue(), 2) << "the tool under the release";
    EXPECT_TRUE(edit->getEditUnit(0)->getCurrentTool()->isExactClass("GLineTool"));

    window->updateNow();
    pump(0.2);
    cairo_surface_t* groupShot = shot(groupPlace);
    ASSERT_NE(groupShot, nullptr);
    save(groupShot, "x11_tool_group.png");
    // The line tool's button is on, the select tool's off.
    uint32_t onCorner = pixelAt(groupShot, 2 * 32 + 2, 2);
    uint32_t offCorner = pixelAt(groupShot, 2, 2);
    EXPECT_TRUE(near(onCorner, ToolSkin::kStates[2], 8) || near(onCorner, ToolSkin::kStates[3], 8))
        << std::hex << onCorner;
    EXPECT_TRUE(near(offCorner, ToolSkin::kStates[0], 8)) << std::hex << offCorner;
    // (16, 16) is the middle of the first button.
    EXPECT_TRUE(near(pixelAt(groupShot, 16, 16), ToolSkin::kIconColours[0], 8)) << "the arrow icon";
    cairo_surface_destroy(groupShot);
}

}  // namespace
}  // namespace Kestrovan
