// A viewer's mouse: a click in a window runs one manipulation of the tool
// end to end (made, run, interpreted by the viewer or else the tool, deleted,
// "ManipulatorFinished"), a nested viewer under the mouse is asked first, a
// viewer without tool leaves the click alone, hovering shows the cross-hair
// in all viewers of the unit, and modifier keys change the tool's word only
// in the active window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/iptr.h"
#include "edit/controller/geditcontroller.h"
#include "edit/viewers/geditframe.h"
#include "edit/viewers/geditunitcontroller.h"
#include "gui/views/ucrosshaircursor.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/editdoubles.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<std::string> Log;

// A viewer that logs its interpretations (answering as told) and messages.
class LoggingViewer : public GViewer {
public:
    LoggingViewer(const URect& frame, Log& log, const char* name, bool takes)
        : GViewer(frame, name), log(log), name(name), takes(takes) {}
    // The answer decides who goes on: true ends the matter here, false leaves the result to the
    // tool.
    bool interpretManipulation(GManipulator*) override {
        log.push_back(name + " interprets");
        return takes;
    }
    // Every message but the tool's configuration, which a tool sends
    // whenever it is given a viewer.
    int32 handleMessage(FMessage& message) override {
        if (!message.isMessage("ToolConfigure"))
            log.push_back(name + " " + message.getMessageID());
        return 1;
    }
    // Logs the point in this viewer's own coordinates, then goes on with the real search through
    // nested viewers and the tool, so the log shows the order of asking.
    GManipulator* createManipulator(GTool* tool, const UPoint& point) override {
        log.push_back(name + " asked at " + std::to_string(point.h) + "," +
                      std::to_string(point.v));
        return GViewer::createManipulator(tool, point);
    }
    Log& log;
    std::string name;
    bool takes;
};

struct RecordingEditController : GEditController {
    explicit RecordingEditController(Log& log) : log(log) {}
    void onManipulation(bool active) override {
        log.push_back(active ? "manipulation on" : "manipulation off");
    }
    Log& log;
};

struct ViewerInWindow : ::testing::Test {
    // Builds from the outside in: the unit belongs to the edit controller before the frame and
    // viewer refer to it, and the window opens only when its content is complete. All frames start
    // at 0,0, so a window point is also a point of the outer viewer.
    void SetUp() override {
        window = new UWindow(URect(0, 0, 300, 200), "editor", 0);
        edit = new RecordingEditController(log);
        unit = new GEditUnitController;
        edit->addUnit(unit);
        frame = new GEditFrame(URect(0, 0, 300, 200), unit);
        window->addView(frame);
        // Declines every result unless a test sets "takes", so by default the tool gets to
        // interpret.
        viewer = new LoggingViewer(URect(0, 0, 200, 200), log, "outer", false);
        frame->addView(viewer);
        // Being a child of the frame is not enough: only viewers added to the unit share its
        // hovering.
        unit->addViewer(viewer);
        ASSERT_TRUE(window->open());
    }
    // The window goes first, since its frame and viewer refer to the unit that the edit controller
    // owns.
    void TearDown() override {
        window->close();
        window->dropReference();
        edit->dropReference();
    }
    UWindow* window = nullptr;
    RecordingEditController* edit = nullptr;
    GEditUnitController* unit = nullptr;
    GEditFrame* frame = nullptr;
    LoggingViewer* viewer = nullptr;
    Log log;
};

}  // namespace

TEST_F(ViewerInWindow, AClickRunsOneManipulationEndToEnd) {
    Held<ScriptedTool> tool(new ScriptedTool(log));
    viewer->setTool(tool.get());
    // The one test that sends the click through the window; the others call the viewer directly.
    EXPECT_TRUE(window->handleMouseEvent(UWindow::kMouseDown, Point(30, 40), 1, 0));
    EXPECT_EQ(
        log, (Log{"outer asked at 30,40", "tool creates at 30,40", "manipulate", "outer interprets",
                  "tool interprets", "deleted", "outer ManipulatorFinished"}));
}

TEST_F(ViewerInWindow, TheViewerTakesTheResultAndTheEditControllerHearsTheRun) {
    // With the viewer accepting, "tool interprets" must be missing from the log.
    viewer->takes = true;
    Held<ScriptedTool> tool(new ScriptedTool(log));
    viewer->setTool(tool.get());
    struct Telling : ScriptedTool {
        using ScriptedTool::ScriptedTool;
        // Marks the manipulator so that its run is told to the edit controller. The test before
        // has no such mark and sees no "manipulation" entries.
        GManipulator* createManipulator(GViewer* v, const UPoint& p) override {
            GManipulator* made = ScriptedTool::createManipulator(v, p);
            made->setFlags(GManipulator::kTellsEditController);
            return made;
        }
    };
    Held<Telling> telling(new Telling(log));
    // Replaces the plain tool set above; from here on only this one makes manipulators.
    viewer->setTool(telling.get());
    EXPECT_TRUE(viewer->onMouseDown(Point(5, 6)));
    // The controller hears the end of the run before the result is interpreted, so "off" marks the
    // end of dragging and not of the whole click.
    EXPECT_EQ(
        log, (Log{"outer asked at 5,6", "tool creates at 5,6", "manipulation on", "manipulate",
                  "manipulation off", "outer interprets", "deleted", "outer ManipulatorFinished"}));
}

TEST_F(ViewerInWindow, AFailedRunIsNotInterpretedAndStillFinishes) {
    // The first flag lets the tool make a manipulator, the second makes its run fail.
    Held<ScriptedTool> tool(new ScriptedTool(log, true, false));
    viewer->setTool(tool.get());
    EXPECT_TRUE(viewer->onMouseDown(Point(1, 1)));
    // Neither the viewer nor the tool interprets, but the manipulator is still deleted and the
    // finish reported, so whoever waits for the end is not left hanging.
    EXPECT_EQ(log, (Log{"outer asked at 1,1", "tool creates at 1,1", "manipulate", "deleted",
                        "outer ManipulatorFinished"}));
}

TEST_F(ViewerInWindow, WithoutToolOrManipulatorTheClickIsNotHandled) {
    // Lies under the click at 20,20, to show that a viewer without a tool stops before it asks
    // nested ones.
    auto* child = new LoggingViewer(URect(10, 10, 50, 50), log, "child", false);
    viewer->addView(child);
    EXPECT_FALSE(viewer->onMouseDown(Point(20, 20)));
    EXPECT_TRUE(log.empty());  // the child never saw it

    Held<ScriptedTool> none(new ScriptedTool(log, false));
    viewer->setTool(none.get());
    // 60,60 lies outside the child, which ends at 50, so only the outer viewer and the tool are
    // asked. No manipulator was made, so there is no "ManipulatorFinished" either.
    EXPECT_FALSE(viewer->onMouseDown(Point(60, 60)));
    EXPECT_EQ(log, (Log{"outer asked at 60,60", "tool creates at 60,60"}));
}

TEST_F(ViewerInWindow, TheOutermostNestedViewerUnderTheMouseIsAskedFirst) {
    auto* middle = new LoggingViewer(URect(10, 10, 110, 110), log, "middle", false);
    // Placed in the coordinates of "middle", which puts it at 15 to 60 in the outer viewer.
    auto* inner = new LoggingViewer(URect(5, 5, 50, 50), log, "inner", false);
    middle->addView(inner);
    viewer->addView(middle);
    Held<ScriptedTool> tool(new ScriptedTool(log));
    viewer->setTool(tool.get());
    // The point is shifted at each level: 20 - 10 = 10 in "middle", then 10 - 5 = 5 in "inner".
    EXPECT_TRUE(viewer->onMouseDown(Point(20, 20)));
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "outer asked at 20,20");
    EXPECT_EQ(log[1], "middle asked at 10,10");  // in its own coordinates
    EXPECT_EQ(log[2], "inner asked at 5,5");
    EXPECT_EQ(log[3], "tool creates at 20,20");  // nobody nested made one
}

TEST_F(ViewerInWindow, HoverShowsTheCrossHairInEveryViewerOfTheUnitAndLeavingRemovesIt) {
    // Starts at 200 across the frame, so a position under the first viewer becomes negative in its
    // coordinates.
    auto* other = new LoggingViewer(URect(200, 0, 300, 200), log, "other", false);
    frame->addView(other);
    unit->addViewer(other);
    Held<ScriptedTool> tool(new ScriptedTool(log));
    tool->crossHair = true;
    viewer->setTool(tool.get());
    // The switch is global, so its state is kept and restored at the end for other tests.
    bool wasEnabled = UCrossHairCursor::isEnabled();
    UCrossHairCursor::setEnabled(true);

    EXPECT_TRUE(viewer->onMouseEnter(Point(50, 60)));
    ASSERT_NE(viewer->getCrossHair(), nullptr);
    ASSERT_NE(other->getCrossHair(), nullptr);
    // The same place on screen as seen from the other viewer: 50 - 200 = -150. The cross-hair is
    // placed there although the mouse is outside that viewer.
    EXPECT_EQ(other->getCrossHair()->getPosition().h, 50 - 200);
    viewer->onMouseMove(Point(70, 60));
    EXPECT_EQ(other->getCrossHair()->getPosition().h, 70 - 200);
    EXPECT_TRUE(viewer->onMouseExit(Point(250, 60)));
    EXPECT_EQ(viewer->getCrossHair(), nullptr);
    EXPECT_EQ(other->getCrossHair(), nullptr);
    // The tool is told of the move and of the exit, but entering adds no entry.
    EXPECT_EQ(log, (Log{"moved inside", "moved outside"}));

    UCrossHairCursor::setEnabled(false);
    viewer->onMouseEnter(Point(50, 60));
    EXPECT_EQ(viewer->getCrossHair(), nullptr);
    UCrossHairCursor::setEnabled(wasEnabled);
}

TEST_F(ViewerInWindow, ModifierKeysChangeTheToolsWordOnlyInTheActiveWindow) {
    Held<ScriptedTool> tool(new ScriptedTool(log));
    viewer->setTool(tool.get());
    UDesktop* desktop = UDesktop::instance();
    // The first two keys carry a key number and no character, the letter a character and no key
    // number. Only the first two are modifiers.
    UKeyCode shift(0, 54, 0), command(0, 55, 0), letter(u'a', 0, 0);

    desktop->setActiveWindowEx(window, false);
    // Without this check the first key press would prove nothing, as the window might be active
    // already.
    ASSERT_NE(desktop->getActiveWindow(), window);
    viewer->onKeyDown(shift);  // the window is not active
    EXPECT_EQ(tool->getModifiers(), 0);
    desktop->setActiveWindowEx(window, true);
    viewer->onKeyDown(shift);
    viewer->onKeyDown(command);
    viewer->onKeyDown(letter);
    // The modifiers add up as bits, and the letter leaves them alone.
    EXPECT_EQ(tool->getModifiers(), UKeyCode::kShift | UKeyCode::kCommand);
    viewer->onKeyUp(shift);
    EXPECT_EQ(tool->getModifiers(), UKeyCode::kCommand);
    // Releases must count even after the window lost activation, or a key let go elsewhere would
    // stay set in the tool.
    desktop->setActiveWindowEx(window, false);
    viewer->onKeyUp(command);  // releasing works in any window
    EXPECT_EQ(tool->getModifiers(), 0);
}
