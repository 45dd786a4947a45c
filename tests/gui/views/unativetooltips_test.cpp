// The native tooltips of windows on the window-system stand-in (offscreen):
// the tooltip window beside the mouse and kept on the screen, one at a time,
// and taken down with the window of its view.
#include "gui/views/unativetooltips.h"

#include <gtest/gtest.h>

#include "appkit/nsoffscreenbackend.h"
#include "appkit/nstooltipwindow.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {
namespace {

class NativeToolTips : public ::testing::Test {
protected:
    void SetUp() override {
        NSSetWindowBackend(&backend);
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 800, 600, 0)});
        setPlatformWindowMaker(createCocoaPlatformWindow);
        UToolTipCollection::toolTipsOf = &UNativeToolTips::toolTipsOf;
        window = new UWindow(URect(600, 100, 790, 300), "tips", UWindow::kPanelStyle);
        left = new UView(URect(0, 0, 90, 40), "left");
        left->setTooltip(u"Left");
        right = new UView(URect(100, 0, 190, 40), "right");
        right->setTooltip(u"The view at the right edge of the screen");
        window->addView(left);
        window->addView(right);
        ASSERT_TRUE(window->open());
    }
    void TearDown() override {
        UToolTipCollection::hide();
        if (window)
            window->closeWindow();
        setPlatformWindowMaker(nullptr);
        NSSetWindowBackend(nullptr);
    }
    // The mouse at a point of the window (screen y up for the stand-in).
    void mouseAt(int32 h, int32 v) {
        Point screen(h, v);
        window->windowToScreen(screen);
        backend.warpMouse({double(screen.h), 600.0 - screen.v});
        UToolTipCollection::instance()->update(window, Point(h, v));
    }

    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    UWindow* window = nullptr;
    UView* left = nullptr;
    UView* right = nullptr;
};

TEST_F(NativeToolTips, OneTooltipAtATimeBesideTheMouseAndOnTheScreen) {
    mouseAt(20, 20);
    NSToolTipWindow* first = NSToolTipWindow::current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), u"Left");
    EXPECT_TRUE(first->isVisible());
    NSPoint mouse = NSEvent::mouseLocation();
    NSRect box = first->frame();
    EXPECT_EQ(box.origin.x, mouse.x);
    EXPECT_EQ(box.origin.y + box.size.height, mouse.y - NSToolTipWindow::kMouseOffset);

    // Near the right edge the window moves left to stay on the screen.
    mouseAt(180, 20);
    NSToolTipWindow* second = NSToolTipWindow::current();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(UNativeToolTips::getShownView(), right);
    box = second->frame();
    EXPECT_LT(box.origin.x, NSEvent::mouseLocation().x);
    EXPECT_LE(box.origin.x + box.size.width, 800);

    // Closing the window takes its view's tooltip down.
    window->closeWindow();
    window = nullptr;
    EXPECT_EQ(NSToolTipWindow::current(), nullptr);
    EXPECT_EQ(UNativeToolTips::getShownView(), nullptr);
}

TEST_F(NativeToolTips, AWindowWithoutPlatformWindowHasNone) {
    UWindow bare(URect(0, 0, 100, 100));
    EXPECT_EQ(UNativeToolTips::toolTipsOf(&bare), nullptr);
    EXPECT_EQ(UNativeToolTips::toolTipsOf(nullptr), nullptr);
    IPlatformToolTips* tips = UNativeToolTips::toolTipsOf(window);
    ASSERT_NE(tips, nullptr);
    tips->updateToolTips(left, u"");  // empty: nothing shown
    EXPECT_EQ(NSToolTipWindow::current(), nullptr);
    tips->dropReference();
}

}  // namespace
}  // namespace Kestrovan
