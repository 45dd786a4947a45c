// Native tooltips of framework windows offscreen: the framework puts the
// view's tooltip rectangle on the content view; the window system shows it
// when the mouse moves into it, beside the mouse and kept on the screen, one
// at a time, and takes it down when the mouse leaves, the rectangle goes or
// the window closes.
#include <gtest/gtest.h>

#include "appkit/nsapplication.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nstooltipwindow.h"
#include "appkit/nswindow.h"
#include "frame/mac/cocoawindow.h"
#include "gui/core/udesktop.h"
#include "gui/views/utooltip.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {
namespace {

class CocoaToolTipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSSetWindowBackend(&backend);
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 800, 600, 0)});
        window = new UWindow(URect(600, 100, 790, 300), "tips", UWindow::kPanelStyle);
        left = new UView(URect(0, 0, 90, 40), "left");
        left->setTooltip(u"Left");
        right = new UView(URect(100, 0, 190, 40), "right");
        right->setTooltip(u"The view at the right edge of the screen");
        window->addView(left);
        window->addView(right);
        ASSERT_TRUE(window->open());
        native = static_cast<NSWindow*>(window->getNativeWindow());
    }
    void TearDown() override {
        UToolTipCollection::hide();
        if (window)
            window->closeWindow();
        NSSetWindowBackend(nullptr);
    }
    // The mouse moves to a point of the window: the window system's event
    // first, then the framework's tooltip update at the point.
    void mouseAt(int32 h, int32 v, bool frameworkToo = true) {
        Point screen(h, v);
        window->windowToScreen(screen);
        backend.warpMouse({double(screen.h), 600.0 - screen.v});
        NSPoint base = native->contentView()->convertPointToBase({double(h), double(v)});
        native->sendEvent(
            NSEvent::mouseEventWithType(NSMouseMoved, base, 0, 0, native->windowNumber(), 0));
        if (frameworkToo)
            UToolTipCollection::instance()->update(window, Point(h, v));
    }

    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    UWindow* window = nullptr;
    NSWindow* native = nullptr;
    UView* left = nullptr;
    UView* right = nullptr;
};

TEST_F(CocoaToolTipsTest, TheRectangleShowsItsTextOnceTheMouseMovesIntoIt) {
    // The framework's rectangle lies just past the mouse: nothing yet.
    mouseAt(10, 20);
    EXPECT_EQ(NSToolTipWindow::current(), nullptr);
    ASSERT_EQ(native->contentView()->toolTips().size(), 1u);
    // Left edge nearest: the rectangle starts just right of the mouse.
    mouseAt(15, 20, false);
    NSToolTipWindow* first = NSToolTipWindow::current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), u"Left");
    EXPECT_TRUE(first->isVisible());
    NSPoint mouse = NSEvent::mouseLocation();
    NSRect box = first->frame();
    EXPECT_EQ(box.origin.x, mouse.x);
    EXPECT_EQ(box.origin.y + box.size.height, mouse.y - NSToolTipWindow::kMouseOffset);
    // Within the rectangle it stays the same window.
    mouseAt(30, 22, false);
    EXPECT_EQ(NSToolTipWindow::current(), first);
    // Out of it (between the views): it goes.
    mouseAt(95, 20, false);
    EXPECT_EQ(NSToolTipWindow::current(), nullptr);

    // Near the right edge of the screen the window moves left to stay on it.
    mouseAt(180, 20);
    mouseAt(175, 20, false);
    NSToolTipWindow* second = NSToolTipWindow::current();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text(), u"The view at the right edge of the screen");
    box = second->frame();
    EXPECT_LT(box.origin.x, NSEvent::mouseLocation().x);
    EXPECT_LE(box.origin.x + box.size.width, 800);

    // The framework removes the rectangle: the tooltip goes with it.
    UToolTipCollection::hide();
    EXPECT_TRUE(native->contentView()->toolTips().empty());
    EXPECT_EQ(NSToolTipWindow::current(), nullptr);
}

TEST_F(CocoaToolTipsTest, ClosingTheWindowTakesItsTooltipDown) {
    mouseAt(10, 20);
    mouseAt(15, 20, false);
    ASSERT_NE(NSToolTipWindow::current(), nullptr);
    window->closeWindow();
    window = nullptr;
    EXPECT_EQ(NSToolTipWindow::current(), nullptr);
    EXPECT_EQ(NSToolTipWindow::ownerView(), nullptr);
}

TEST_F(CocoaToolTipsTest, AnEmptyTextPutsNoRectangle) {
    IPlatformToolTips* tips = UToolTipCollection::toolTipsOf(window);
    ASSERT_NE(tips, nullptr);
    tips->updateToolTips(left, u"");
    mouseAt(25, 20, false);
    EXPECT_EQ(NSToolTipWindow::current(), nullptr);
    tips->removeToolTips(left);
    tips->dropReference();
    UWindow bare(URect(0, 0, 100, 100));
    EXPECT_EQ(UToolTipCollection::toolTipsOf(&bare), nullptr);
}

}  // namespace
}  // namespace Kestrovan
