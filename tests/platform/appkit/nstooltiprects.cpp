// Tooltip rectangles of views: the innermost view's rectangle under the
// mouse shows, hidden views show none, and a tooltip goes when its view
// leaves the window, the view goes, or the window is hidden.
#include <gtest/gtest.h>

#include "appkit/nsapplication.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nstooltipwindow.h"
#include "appkit/nswindow.h"

namespace {

class ToolTipRects : public ::testing::Test {
protected:
    void SetUp() override {
        NSSetWindowBackend(&backend);
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 800, 600, 0)});
        window = new NSWindow(CGRectMake(100, 200, 300, 200), NSTitledWindowMask);
        outer = new NSView(CGRectMake(0, 0, 200, 200));
        inner = new NSView(CGRectMake(50, 50, 100, 100));
        outer->addSubview(inner);
        window->contentView()->addSubview(outer);
        outer->addToolTipRect(CGRectMake(0, 0, 200, 200), "outer");
        inner->addToolTipRect(CGRectMake(0, 0, 100, 100), "inner");
        window->makeKeyAndOrderFront();
    }
    void TearDown() override {
        NSToolTipWindow::hideToolTip();
        inner->release();
        outer->release();
        window->orderOut();
        window->release();
        NSSetWindowBackend(nullptr);
    }
    // The mouse moves to a point of the window (base coordinates, y up).
    void moveTo(double x, double y) {
        window->sendEvent(
            NSEvent::mouseEventWithType(NSMouseMoved, {x, y}, 0, 0, window->windowNumber(), 0));
    }
    std::u16string shown() {
        NSToolTipWindow* tip = NSToolTipWindow::current();
        return tip ? tip->text() : u"";
    }

    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    NSWindow* window = nullptr;
    NSView* outer = nullptr;
    NSView* inner = nullptr;
};

TEST_F(ToolTipRects, TheInnermostRectangleUnderTheMouseShows) {
    moveTo(10, 10);
    EXPECT_EQ(shown(), u"outer");
    moveTo(100, 100);
    EXPECT_EQ(shown(), u"inner");
    EXPECT_EQ(NSToolTipWindow::ownerView(), inner);
    // A later rectangle of the same view wins where they overlap.
    inner->addToolTipRect(CGRectMake(0, 0, 20, 20), "corner");
    moveTo(55, 55);
    EXPECT_EQ(shown(), u"corner");
    // A hidden view shows none; the mouse leaving the window hides it.
    inner->setHidden(true);
    moveTo(100, 100);
    EXPECT_EQ(shown(), u"outer");
    moveTo(250, 10);
    EXPECT_EQ(shown(), u"");
    moveTo(10, 10);
    window->sendEvent(
        NSEvent::mouseEventWithType(NSMouseExited, {400, 10}, 0, 0, window->windowNumber(), 0));
    EXPECT_EQ(shown(), u"");
}

TEST_F(ToolTipRects, TheTooltipGoesWithItsViewOrWindow) {
    moveTo(100, 100);
    ASSERT_EQ(shown(), u"inner");
    outer->removeFromSuperview();  // with the inner view inside it
    EXPECT_EQ(shown(), u"");

    window->contentView()->addSubview(outer);
    moveTo(10, 10);
    ASSERT_EQ(shown(), u"outer");
    outer->removeAllToolTips();
    EXPECT_EQ(shown(), u"");

    moveTo(100, 100);
    ASSERT_EQ(shown(), u"inner");
    window->orderOut();
    EXPECT_EQ(shown(), u"");
}

}  // namespace
