// The grow box: window frames for the edges it is tied to within the size
// limits, its cursors, and a drag that sizes the window at every step and
// can be cancelled.
#include "gui/views/usizehandle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/app/controllerfixture.h"
#include "gui/views/uwindow.h"
#include "support/recordingplatformwindow.h"

using namespace Kestrovan;

namespace {

TEST(SizeHandleFrames, EdgesFollowTheMouseWithinTheLimits) {
    const URect start(100, 100, 300, 250);
    const URect limits(80, 20, 1000, 1000);
    struct Case {
        int32 h, v, dh, dv;
        URect expected;
    } cases[] = {
        {1, 1, 30, 20, URect(100, 100, 330, 270)},
        {1, 1, -190, 0, URect(100, 100, 180, 250)},  // the minimum width, left edge kept
        {-1, -1, 30, 20, URect(130, 120, 300, 250)},
        {-1, -1, 190, 200, URect(220, 230, 300, 250)},  // limits keep right and bottom
        {0, 1, 40, 40, URect(100, 100, 300, 290)},
        {1, 0, 40, 40, URect(100, 100, 340, 250)},
        {1, 1, 2000, 2000, URect(100, 100, 1100, 1100)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(USizeHandle::sizedFrame(start, limits, c.h, c.v, c.dh, c.dv), c.expected)
            << c.h << "," << c.v << " by " << c.dh << "," << c.dv;
    struct Cursor {
        int32 h, v;
        const char* name;
    } cursors[] = {{0, 1, "size-vertical"},
                   {1, 0, "size-horizontal"},
                   {1, -1, "size-sw-ne"},
                   {1, 1, "size-nw-se"},
                   {-1, -1, "size-nw-se"}};
    for (const Cursor& c : cursors) EXPECT_STREQ(USizeHandle::cursorName(c.h, c.v), c.name);
}

// A window on a recording platform window that reads the mouse from the
// scripted platform, given in screen coordinates.
class SizedWindow : public UWindow {
public:
    explicit SizedWindow(KestrovanTest::ScriptedEventHandler& platform)
        : UWindow(URect(100, 100, 300, 250)), platform(platform) {}
    bool getMousePosition(UPoint& point) override {
        point = UPoint(platform.mouse.h - frame.left, platform.mouse.v - frame.top);
        return true;
    }
    bool onSizeStart() override {
        heard.push_back("start");
        return UWindow::onSizeStart();
    }
    bool onSizeEnd() override {
        heard.push_back("end");
        return UWindow::onSizeEnd();
    }
    KestrovanTest::ScriptedEventHandler& platform;
    std::vector<std::string> heard;
};

class SizeHandleTest : public KestrovanTest::ControllerFixture {
protected:
    // Drags the handle along the screen points, one per pass; with cancelAt
    // the user cancels at that pass. Answers the window's frame at each
    // pass.
    std::vector<URect> drag(SizedWindow* window, USizeHandle* handle, std::vector<Point> path,
                            size_t cancelAt = 0) {
        std::vector<URect> frames;
        size_t step = 0;
        platform.buttons = 1;
        platform.mouse = path.front();
        platform.onTrack = [&] {
            frames.push_back(window->getFrame());
            step++;
            if (cancelAt && step == cancelAt)
                platform.cancelPending = true;
            if (step < path.size())
                platform.mouse = path[step];
            else
                platform.buttons = 0;
        };
        Point press(path.front());
        handle->screenToLocalPoint(press);
        EXPECT_TRUE(handle->onMouseDown(press));
        platform.onTrack = nullptr;
        platform.cancelPending = false;
        platform.buttons = 0;
        return frames;
    }
};

TEST_F(SizeHandleTest, DraggingSizesTheWindowAndCancellingRestoresIt) {
    KestrovanTest::ScopedRecordingWindows windows;
    auto* window = new SizedWindow(platform);  // released by closing
    auto* handle = new USizeHandle(URect(185, 135, 200, 150), 1, 1);
    window->addView(handle);
    ASSERT_TRUE(window->open());
    drag(window, handle, {Point(290, 240), Point(320, 260), Point(320, 260), Point(100, 100)});
    // Far up and left: the minimum size, top-left corner in place.
    EXPECT_EQ(window->getFrame(), URect(100, 100, 180, 120));
    EXPECT_EQ(window->heard, (std::vector<std::string>{"start", "end"}));

    window->heard.clear();
    std::vector<URect> frames =
        drag(window, handle, {Point(170, 110), Point(200, 130), Point(260, 190)}, 2);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[1], URect(100, 100, 210, 140));
    EXPECT_EQ(window->getFrame(), URect(100, 100, 180, 120));  // back to the start
    EXPECT_EQ(window->heard, (std::vector<std::string>{"start", "end"}));

    // A handle tied to no edge does nothing.
    auto* idle = new USizeHandle(URect(0, 0, 10, 10), 0, 0);
    window->addView(idle);
    EXPECT_FALSE(idle->onMouseDown(Point(1, 1)));
    EXPECT_FALSE(idle->onMouseEnter(Point(1, 1)));
    window->closeWindow();
}

}  // namespace
