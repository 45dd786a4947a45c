// Child windows offscreen: the content view put into a host view or window,
// the host window found late, frame reports on host moves, the window-level
// operations that belong to the host, and the plain stand-in of the OpenGL
// variant.
#include "frame/mac/cocoachildwindow.h"

#include <gtest/gtest.h>

#include "appkit/nsapplication.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "frame/mac/cocoaview.h"
#include "gui/graphics/ubrush.h"
#include "gui/views/uchildwindow.h"

using namespace Kestrovan;

namespace {

class CocoaChildWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1024, 768, 0)});
        NSSetWindowBackend(&backend);
        // A host window with its top-left at (100, 100) of the screen and a
        // host view 40 pixels from the content's left and bottom.
        host = new NSWindow(CGRectMake(100, 768 - 100 - 300, 400, 300), NSTitledWindowMask);
        host->setContentView(new NSView(CGRectMake(0, 0, 400, 300)));
        host->contentView()->release();
        hostView = new NSView(CGRectMake(40, 40, 200, 150));
    }
    void TearDown() override {
        hostView->release();
        host->close();
        host->release();
        NSSetWindowBackend(nullptr);
    }
    static CocoaChildWindow* platformOf(UWindow* window) {
        FObject* object = FObject::unknownToObject(window->getPlatformWindow());
        if (object)
            object->dropReference();
        return dynamic_cast<CocoaChildWindow*>(object);
    }

    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    NSWindow* host = nullptr;
    NSView* hostView = nullptr;
};

TEST_F(CocoaChildWindowTest, AHostViewFoundInAWindowLaterReportsItsFrameOnce) {
    auto* child = new UChildWindow(hostView, URect(0, 0, 200, 150));
    ASSERT_TRUE(child->open());
    CocoaChildWindow* platform = platformOf(child);
    ASSERT_NE(platform, nullptr);
    EXPECT_TRUE(platform->isOfClass("CocoaBaseWindow", true));
    EXPECT_STREQ(platform->getContentView()->className(), "DWQLCocoa1250611512_CocoaView");
    EXPECT_EQ(platform->getContentView()->superview(), hostView);
    EXPECT_EQ(platform->getNSWindow(), nullptr);
    EXPECT_EQ(platform->getSizeObserver(), nullptr);
    EXPECT_EQ(platform->getState(), 2);

    // Into the host window: the observer comes and the frame is reported
    // in screen coordinates (y down).
    host->contentView()->addSubview(hostView);
    EXPECT_EQ(platform->getNSWindow(), host);
    EXPECT_NE(platform->getSizeObserver(), nullptr);
    EXPECT_EQ(child->getFrame(), URect(140, 100 + 300 - 40 - 150, 340, 100 + 300 - 40));
    URect size = child->getBounds();

    // The host window moves: a new frame, the same size.
    host->setFrameOrigin(CGPointMake(150, 768 - 100 - 300));
    EXPECT_EQ(child->getFrame().left, 190);
    EXPECT_EQ(child->getBounds().getWidth(), size.getWidth());
    EXPECT_EQ(child->getBounds().getHeight(), size.getHeight());

    // Out of the window again: the observer goes; moves are not heard.
    hostView->removeFromSuperview();
    EXPECT_EQ(platform->getNSWindow(), nullptr);
    EXPECT_EQ(platform->getSizeObserver(), nullptr);

    // Opening again keeps the platform window.
    ASSERT_TRUE(child->open());
    EXPECT_EQ(platformOf(child), platform);
    child->closeWindow();
}

TEST_F(CocoaChildWindowTest, WindowLevelOperationsLeaveTheHostAlone) {
    host->setTitle("Host");
    host->orderFront();
    auto* child = new UChildWindow(host, URect(0, 0, 120, 80));
    ASSERT_TRUE(child->open());
    CocoaChildWindow* platform = platformOf(child);
    ASSERT_NE(platform, nullptr);
    // Hosted by a window: its content view hosts.
    EXPECT_EQ(platform->getContentView()->superview(), host->contentView());
    EXPECT_EQ(platform->getNSWindow(), host);
    platform->setVisible(false);
    platform->setTitle(u"Child");
    platform->setTransparency(0.5f);
    platform->setBackground(UBrush());
    platform->setWindowState(UWindow::kMinimized);
    platform->runModal(0);
    platform->center();
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->getTitle(), "Host");
    EXPECT_EQ(host->getAlphaValue(), 1.0);
    EXPECT_FALSE(host->isMiniaturized());
    EXPECT_EQ(platform->getState(), 2);

    // Moving sets the view's origin in the host; sizing reports the frame.
    platform->moveTo(Point(10, 20));
    platform->setSize(Point(60, 30));
    NSRect f = platform->getContentView()->frame();
    EXPECT_EQ(f.origin.x, 10);
    EXPECT_EQ(f.origin.y, 20);
    EXPECT_EQ(child->getFrame().getWidth(), 60);
    EXPECT_EQ(child->getFrame().getHeight(), 30);

    // Closing takes the content view out of the host.
    NSView* content = platform->getContentView();
    content->retain();
    child->closeWindow();
    EXPECT_EQ(content->superview(), nullptr);
    EXPECT_TRUE(host->isVisible());
    content->release();
}

TEST_F(CocoaChildWindowTest, TheOpenGLVariantPassesClicksToTheHostAndFollowsItsSize) {
    host->contentView()->addSubview(hostView);
    auto* child = new UChildWindow(hostView, URect(0, 0, 100, 50), CocoaChildWindow::kOpenGLStyle);
    ASSERT_TRUE(child->open());
    CocoaChildWindow* platform = platformOf(child);
    auto* view = dynamic_cast<DWQLCocoa1250611512_NSOpenGLView*>(platform->getContentView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->hitTest(CGPointMake(10, 10)), hostView);
    platform->setSize(Point(80, 40));
    EXPECT_EQ(view->updateCount(), 1);
    EXPECT_EQ(child->getFrame().getWidth(), 80);
    child->closeWindow();
}

}  // namespace
