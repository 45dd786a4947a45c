// Child windows offscreen: the content view put into a host view or window,
// the host window found late, frame reports on host moves, the window-level
// operations that belong to the host, the plain stand-in of the OpenGL
// variant, and the window of its own inside a foreign parent.
#include "frame/mac/cocoachildwindow.h"

#include <gtest/gtest.h>

#include "appkit/nsapplication.h"
#include "appkit/nsforeignwindow.h"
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

TEST_F(CocoaChildWindowTest, InsideAForeignParentItHasAWindowOfItsOwnAtTheParentsTopLeft) {
    // A parent of another program 300 x 200 with its top-left at (50, 60)
    // of the screen (y down).
    auto* parent = new NSForeignWindow(0x4a0001, CGRectMake(50, 768 - 60 - 200, 300, 200));
    auto* child = new UChildWindow(parent, URect(0, 0, 120, 80));
    ASSERT_TRUE(child->open());
    parent->release();  // the window inside it keeps it
    CocoaChildWindow* platform = platformOf(child);
    ASSERT_NE(platform, nullptr);
    NSWindow* own = platform->getEmbeddedWindow();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->foreignParent(), parent);
    EXPECT_EQ(own->foreignParent()->nativeID(), 0x4a0001u);
    EXPECT_EQ(platform->getNSWindow(), own);
    EXPECT_EQ(platform->getContentView()->superview(), own->contentView());
    EXPECT_TRUE(own->isVisible());
    // It is no top-level window of this program.
    for (NSWindow* shown : NSWindow::orderedWindows()) EXPECT_NE(shown, own);
    NSRect f = own->frame();
    EXPECT_EQ(f.origin.x, 50);
    EXPECT_EQ(f.origin.y + f.size.height, 768 - 60);
    EXPECT_EQ(f.size.width, 120);
    EXPECT_EQ(f.size.height, 80);

    // Sizing keeps the top-left and reports the frame; moving moves inside
    // the parent.
    platform->setSize(Point(200, 100));
    f = own->frame();
    EXPECT_EQ(f.size.width, 200);
    EXPECT_EQ(f.origin.y + f.size.height, 768 - 60);
    EXPECT_EQ(child->getFrame(), URect(50, 60, 250, 160));
    platform->moveTo(Point(10, 20));
    f = own->frame();
    EXPECT_EQ(f.origin.x, 60);
    EXPECT_EQ(f.origin.y + f.size.height, 768 - 80);
    EXPECT_EQ(child->getFrame(), URect(60, 80, 260, 180));

    // Hidden and shown with the child; gone with it.
    platform->setVisible(false);
    EXPECT_FALSE(own->isVisible());
    platform->setVisible(true);
    EXPECT_TRUE(own->isVisible());
    own->retain();
    child->closeWindow();
    EXPECT_TRUE(own->isClosed());
    EXPECT_EQ(own->retainCount(), 1u);
    own->release();
}

}  // namespace
