// Plug-in views hosted in framework windows offscreen: a plug-in's view
// embedded through the Cocoa and Carbon wrappers, keys, wheel and focus
// passed on, the plug-in's resize requests and size negotiation; framework
// views offered to plug-ins in child windows, and handed back unwrapped;
// the older pair with its idle calls, 8-bit keys and HIView placement.
#include "frame/mac/plugin/uplugview.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "components/fmessage.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/cocoawindow.h"
#include "frame/mac/plugin/carbonplugviewwrapper.h"
#include "frame/mac/plugin/cocoaplugviewwrapper.h"
#include "frame/mac/plugin/uhostplugview.h"
#include "frame/mac/plugin/umacpoint.h"
#include "frame/mac/plugin/uplugviewobsolete.h"
#include "gui/app/ubaseview.h"
#include "gui/descriptions/uguidescription.h"
#include "gui/views/uchildwindow.h"
#include "gui/views/uwindow.h"
#include "support/editorplugin.h"
#include "support/plugviewdoubles.h"

using namespace Kestrovan;

namespace {

// Style bit that opens a Carbon window, in which plug-in views attach to an "HIView" parent;
// without it the windows of these tests are Cocoa ones and the parent is an "NSView". A
// compositing Carbon window is asked for with 0x100000 instead.
constexpr uint32 kPlugViewCarbonStyle = 0x80000;

// A framework window that writes down the mouse events it is handed.
class MouseWindow : public UWindow {
public:
    MouseWindow(const URect& frame, uint32 style) : UWindow(frame, "mouse", style) {}
    // Records the event before the base class acts on it and returns the base's answer unchanged,
    // so the window behaves as a plain UWindow would.
    bool handleMouseEvent(int32 kind, const Point& where, int16 buttons, int32 modifiers) override {
        seen.push_back({kind, where, buttons, modifiers});
        return UWindow::handleMouseEvent(kind, where, buttons, modifiers);
    }
    struct Event {
        int32 kind;
        Point where;
        int16 buttons;
        int32 modifiers;
    };
    std::vector<Event> seen;
};

// Gives each test an offscreen backend with one 1024x768 screen and ends its windows afterwards.
// The plug-in doubles are locals of the test body and are gone before TearDown runs, so a test has
// to remove and drop its plug-in views itself and may leave the windows to the fixture.
class PlugViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1024, 768, 0)});
        NSSetWindowBackend(&backend);
        // Events queued by an earlier test must not be delivered to this one's windows.
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
    }
    void TearDown() override {
        // An open window is ended by closeWindow() alone. One that is not open, such as the window
        // the coordinate test never opens, still has the reference from its creation, which is
        // dropped here.
        for (UWindow* window : windows)
            if (window->isWindowOpen())
                window->closeWindow();
            else
                window->dropReference();
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        // The backend is a member of the fixture and is destroyed after this, so the global
        // pointer to it has to be cleared first.
        NSSetWindowBackend(nullptr);
    }
    UWindow* open(uint32 style = 0, const URect& frame = URect(100, 100, 500, 400)) {
        auto* window = new UWindow(frame, "plug", style);
        // Listed before it is opened, so that TearDown releases it even if open() fails.
        windows.push_back(window);
        EXPECT_TRUE(window->open());
        return window;
    }
    // Finds the content view of a Cocoa window; the cast does not fit the Carbon ones.
    // unknownToObject() hands out a reference, which is returned at once: the window keeps the
    // object alive while the caller uses the view.
    static NSView* contentOf(UWindow* window) {
        FObject* object = FObject::unknownToObject(window->getPlatformWindow());
        object->dropReference();
        return static_cast<CocoaBaseWindow*>(static_cast<CmObject*>(object))->getContentView();
    }
    static bool called(const std::vector<std::string>& calls, const std::string& line) {
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }

    // Declared first and so destroyed last: autoreleased objects are let go after the window list
    // and the backend.
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    std::vector<UWindow*> windows;
};

}  // namespace

TEST_F(PlugViewTest, APlugInViewEmbedsInACocoaWindowAtItsPlace) {
    UWindow* window = open();
    TestPlugView plug;
    // The view takes over one reference to its plug-in and drops it when it ends. This is the one
    // it gets, so the double, which lives on the stack, is back at a count of 1 at the end of the
    // test.
    plug.addReference();
    auto* view = new UPlugView(URect(20, 30, 220, 130), "", &plug);
    // The window is already open, so adding the view attaches the plug-in at once. The window also
    // takes over the view's creation reference until removeView().
    window->addView(view);

    // The plug-in got the frame, then an NSView parent at the view's place
    // in the content view, and the view took the window's focus.
    ASSERT_GE(plug.calls.size(), 2u);
    EXPECT_EQ(plug.calls[0], "frame");
    EXPECT_EQ(plug.calls[1], "attached NSView");
    auto* container = static_cast<NSView*>(plug.parent);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->superview(), contentOf(window));
    // URect holds edges and CGRectMake takes origin and size: 220 - 20 = 200 wide and 130 - 30 =
    // 100 high. The top edge 30 is used as y without flipping.
    EXPECT_TRUE(NSEqualRects(container->frame(), CGRectMake(20, 30, 200, 100)));
    EXPECT_EQ(window->getFocusView(), view);
    ASSERT_NE(view->getWrapper(), nullptr);
    EXPECT_STREQ(view->getWrapper()->getPlatformType(), "NSView");
    EXPECT_EQ(view->getWrapper()->getEmbedState(), 3);

    // Keys, the wheel and focus reach the plug-in.
    EXPECT_TRUE(view->onKeyDown(UKeyCode(0x263A, 7, 0)));
    EXPECT_TRUE(called(plug.calls, "key 9786 7"));
    // With an answer of 1 from the plug-in the view reports the key as not handled.
    plug.keyAnswer = 1;
    EXPECT_FALSE(view->onKeyUp(UKeyCode(u'a', 0, 0)));
    FMessage wheel("Wheel");
    // The message carries a whole number, the plug-in receives it as a floating-point distance: 3
    // becomes 3.000000.
    wheel.setInt("Distance", 3);
    EXPECT_EQ(view->handleMessage(wheel), 1);
    EXPECT_TRUE(called(plug.calls, "wheel 3.000000"));

    // A size change moves the container and tells the plug-in.
    view->setFrame(URect(10, 10, 310, 160), true);
    EXPECT_TRUE(NSEqualRects(container->frame(), CGRectMake(10, 10, 300, 150)));
    EXPECT_TRUE(called(plug.calls, "size 300x150"));

    // Removal detaches the plug-in, drops its frame and the container.
    plug.calls.clear();
    // Removal gives the view's reference back to the test, which is why the view can still be
    // asked for its wrapper below and has to be dropped explicitly.
    window->removeView(view);
    EXPECT_EQ(plug.calls, (std::vector<std::string>{"removed", "no frame"}));
    EXPECT_EQ(plug.frame, nullptr);
    EXPECT_EQ(view->getWrapper(), nullptr);
    // The container may already be freed here, so its pointer is just compared with the subviews
    // and not dereferenced.
    EXPECT_TRUE(contentOf(window)->subviews().empty() ||
                std::find(contentOf(window)->subviews().begin(),
                          contentOf(window)->subviews().end(),
                          container) == contentOf(window)->subviews().end());
    view->dropReference();
    EXPECT_EQ(plug.references, 1);
}

TEST_F(PlugViewTest, CreateRefusesUnknownParentsAndUnwrapsAFrameworkView) {
    TestPlugView strange;
    // An answer of 1 refuses a parent type, 0 accepts it. With both refused, create() returns null
    // and still uses up the reference it was passed, so the count is 1 again.
    strange.nsViewAnswer = strange.hiViewAnswer = 1;
    strange.addReference();
    EXPECT_EQ(UPlugView::create(&strange), nullptr);
    EXPECT_EQ(strange.references, 1);

    TestPlugView plug;
    plug.hiViewAnswer = 1;  // one known parent type is enough
    plug.addReference();
    UView* made = UPlugView::create(&plug);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isOfClass("UPlugView", false));
    // A created view starts at the origin with the size its plug-in reports, here 200x100.
    EXPECT_EQ(made->getFrame(), URect(0, 0, 200, 100));
    made->dropReference();
    EXPECT_EQ(plug.references, 1);

    // The description service offers built views through the host view; a
    // framework view handed back is used directly.
    ASSERT_EQ(UGuiDescription::plugViewWrapper, &UHostPlugView::create);
    auto* own = new UView(URect(0, 0, 50, 40), "own");
    // False asks for the current interface, IPlugView; the test of the older pair passes true and
    // gets IPlugView2Obsolete.
    FUnknown* offered = UGuiDescription::plugViewWrapper(own, false);
    ASSERT_NE(offered, nullptr);
    IPlugView* face = queryInterface<IPlugView>(offered);
    // The queried interface came with a reference of its own, so the first one can go.
    offered->dropReference();
    ASSERT_NE(face, nullptr);
    auto* host = static_cast<UHostPlugView*>(face);
    // create() takes over the reference that came with the interface. This extra one keeps the
    // host alive so that it can be asked afterwards whether it let go of its view.
    host->addReference();
    // Instead of putting a UPlugView around the host, create() takes the framework view out of it
    // and returns that very object, leaving the host empty.
    UView* back = UPlugView::create(face);
    EXPECT_EQ(back, own);
    EXPECT_EQ(host->getView(), nullptr);
    host->dropReference();
    // Both names point to one view with two references: the one the host gave up, now the
    // caller's, and the one from new.
    back->dropReference();
    own->dropReference();
}

TEST_F(PlugViewTest, ThePlugInsResizeRequestsGrowTheViewAndItsWindow) {
    UWindow* window = open();
    TestPlugView plug;
    plug.addReference();
    auto* view = new UPlugView(URect(20, 30, 220, 130), "", &plug);
    window->addView(view);
    ASSERT_NE(plug.frame, nullptr);
    // Read after the view was added, so that the growth below is measured from the size just
    // before the request.
    const URect windowFrame = window->getFrame();

    TestPlugView other;
    const Rect bigger(0, 0, 260, 140);
    // Requests that must leave the view as it is: one made for a plug-in the view does not host
    // and one without a rectangle are answered with 1, while the plug-in's present size is
    // accepted with 0 because there is nothing to change.
    struct Case {
        IPlugView* asking;
        const Rect* rect;
        int32 answer;
    } refused[] = {{&other, &bigger, 1}, {&plug, nullptr, 1}, {&plug, &plug.size, 0}};
    for (const Case& c : refused) {
        EXPECT_EQ(plug.frame->resizePlugView(c.asking, c.rect), c.answer);
        EXPECT_EQ(view->getFrame(), URect(20, 30, 220, 130));
    }

    // 260x140 against the present 200x100 is 60 more in width and 40 in height. The view's right
    // edge goes from 220 to 280 and its bottom from 130 to 170; the window's right and bottom
    // edges move by the same amounts, and both top-left corners stay.
    EXPECT_EQ(plug.frame->resizePlugView(&plug, &bigger), 0);
    EXPECT_EQ(view->getFrame(), URect(20, 30, 280, 170));
    EXPECT_EQ(window->getFrame(), URect(windowFrame.left, windowFrame.top, windowFrame.right + 60,
                                        windowFrame.bottom + 40));
    EXPECT_FALSE(view->isResizing());
    window->removeView(view);
    view->dropReference();
}

TEST_F(PlugViewTest, SizeNegotiationAsksThePlugIn) {
    TestPlugView plug;
    plug.addReference();
    // The view is in no window here: negotiating a size needs no attached plug-in.
    auto* view = new UPlugView(URect(0, 0, 200, 100), "", &plug);
    // A fixed view answers its own size.
    URect asked(0, 0, 250, 120);
    // canResize() returns true just when the rectangle can be used as asked. Otherwise it returns
    // false and writes back the size to use, here the view's 200x100 in place of 250x120.
    EXPECT_FALSE(view->canResize(asked));
    EXPECT_EQ(asked, URect(0, 0, 200, 100));
    URect same(0, 0, 200, 100);
    EXPECT_TRUE(view->canResize(same));
    // A resizable one constrains the request.
    plug.resizable = true;
    // The double limits the width to 300 and accepts a height of 120, so one side is corrected and
    // the other kept.
    URect wide(0, 0, 400, 120);
    EXPECT_FALSE(view->canResize(wide));
    EXPECT_EQ(wide, URect(0, 0, 300, 120));
    URect fits(0, 0, 250, 120);
    EXPECT_TRUE(view->canResize(fits));
    view->dropReference();
}

// A plug-in's sizes come from outside: ones past the end of the coordinates
// stop there, inside-out ones count as empty.
TEST_F(PlugViewTest, SizesThePlugInReportsStopAtTheEndOfTheCoordinates) {
    constexpr int32 kMin = INT32_MIN, kMax = INT32_MAX;
    // Its width is INT32_MAX - INT32_MIN, about twice what an int32 holds, so a plain subtraction
    // would overflow.
    const Rect huge(kMin, kMin, kMax, kMax);
    // The view takes width and height from the reported rectangle, not its position. The huge one
    // stops at kMax; (50, 60, 10, 0) would be -40 by -60 and becomes empty; (-10, -20, 190, 80) is
    // 190 + 10 = 200 by 80 + 20 = 100.
    struct Case {
        Rect reported;
        URect made;
    } cases[] = {{huge, URect(0, 0, kMax, kMax)},
                 {Rect(50, 60, 10, 0), URect(0, 0, 0, 0)},
                 {Rect(-10, -20, 190, 80), URect(0, 0, 200, 100)}};
    for (const Case& c : cases) {
        TestPlugView plug;
        plug.size = c.reported;
        plug.addReference();
        UView* made = UPlugView::create(&plug);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getFrame(), c.made);
        made->dropReference();
    }

    TestPlugView plug;
    plug.size = huge;
    plug.addReference();
    auto* view = new UPlugView(URect(20, 30, 220, 130), "", &plug);
    URect asked(100, 100, 300, 200);
    EXPECT_FALSE(view->canResize(asked));
    // The asked corner (100, 100) is kept and the plug-in's size added to it; 100 + kMax does not
    // fit, so the right and bottom edges stop at kMax.
    EXPECT_EQ(asked, URect(100, 100, kMax, kMax));
    // From 100 to kMax is 100 short of the width the plug-in reports, yet it is the most that fits
    // from this corner. It has to count as a match, or a caller repeating the question with the
    // corrected rectangle would be refused again.
    EXPECT_TRUE(view->canResize(asked)) << "the size it was given is the plug-in's";

    // A request to grow past the end: the view and its window stop there.
    auto* window = new UWindow(URect(100, 100, 500, 400), "plug", 0);
    windows.push_back(window);
    window->addView(view);
    EXPECT_EQ(view->resizePlugView(&plug, &huge), 0);
    EXPECT_EQ(view->getFrame(), URect(20, 30, kMax, kMax));
    // The window grew (as far as a window may) instead of wrapping round.
    EXPECT_EQ(window->getFrame().left, 100);
    EXPECT_GT(window->getFrame().right, 500);
    EXPECT_GT(window->getFrame().bottom, 400);
    EXPECT_EQ(view->resizePlugView(&plug, &huge), 0) << "already as large as it gets";
    // -kMax - 10 is -2147483657, below INT32_MIN; wrapped round it would be a large positive
    // width. It must count as empty, which leaves the view at its corner (20, 30) with no extent.
    const Rect insideOut(10, 10, -kMax, -kMax);
    EXPECT_EQ(view->resizePlugView(&plug, &insideOut), 0);
    EXPECT_EQ(view->getFrame(), URect(20, 30, 20, 30));
    EXPECT_EQ(window->getFrame().left, 100);
    window->removeView(view);
    view->dropReference();
}

TEST_F(PlugViewTest, AFrameworkViewLivesInAChildWindowInsideThePlugInsParent) {
    auto* parent = new NSView(CGRectMake(0, 0, 300, 200));
    auto* own = new UView(URect(0, 0, 120, 80), "own");
    // Built directly, the host takes over the view's creation reference, so the test does not drop
    // the view itself; UHostPlugView::create() takes a reference of its own instead.
    auto* host = new UHostPlugView(own);

    // Before attaching: keys 1, focus and size 4.
    const Rect place(0, 0, 150, 90);
    EXPECT_EQ(host->onKeyDown(u'a', 0, 0), 1);
    EXPECT_EQ(host->onFocus(true), 4);
    EXPECT_EQ(host->onSize(&place), 4);
    EXPECT_EQ(host->removed(), 4);
    Rect size;
    // The size comes from the framework view, so it is known before there is any window.
    EXPECT_EQ(host->getSize(&size), 0);
    EXPECT_EQ(size, Rect(0, 0, 120, 80));

    EXPECT_EQ(host->attached(parent, "NSView"), 0);
    // A second attach is refused with the same 4 that removed() gives before attaching, and adds
    // nothing: the parent has one subview below.
    EXPECT_EQ(host->attached(parent, "NSView"), 4);
    UChildWindow* child = host->getChildWindow();
    ASSERT_NE(child, nullptr);
    // Attaching puts the framework view into a child window and sets its attach flags; the test
    // set none.
    EXPECT_EQ(own->getParent(), child);
    EXPECT_EQ(own->getAttachFlags(), uint32(UView::kAttachAll));
    // The child window sits in an NSView, so it must not have the bit that asks for a compositing
    // Carbon window.
    EXPECT_EQ(child->getStyle() & 0x100000, 0u);
    EXPECT_EQ(parent->subviews().size(), 1u);
    // Once attached, a missing rectangle has its own answer, 2; before attaching, onSize()
    // answered 4 even with a valid one.
    EXPECT_EQ(host->onSize(nullptr), 2);
    EXPECT_EQ(host->onSize(&place), 0);
    EXPECT_EQ(host->isResizable(), 1);
    EXPECT_EQ(host->requestResize(&place), 1);  // no frame

    // Detaching ends the child window but not the framework view: the host still holds it, so it
    // can be asked for its parent, and it goes with the host's last reference.
    EXPECT_EQ(host->removed(), 0);
    EXPECT_EQ(host->getChildWindow(), nullptr);
    EXPECT_EQ(own->getParent(), nullptr);
    EXPECT_TRUE(parent->subviews().empty());
    host->dropReference();
    parent->release();
}

TEST_F(PlugViewTest, CarbonWrappersShareOneMouseHandlerAndPlaceThePlugInsHIView) {
    TestPlugView first, second;
    first.addReference();
    second.addReference();
    UWindow* a = open(kPlugViewCarbonStyle);
    UWindow* b = open(kPlugViewCarbonStyle, URect(520, 100, 900, 400));
    auto* viewA = new UPlugView(URect(20, 30, 220, 130), "", &first);
    auto* viewB = new UPlugView(URect(5, 5, 105, 55), "", &second);
    a->addView(viewA);
    b->addView(viewB);
    auto* wrapperA = static_cast<CarbonPlugViewWrapper*>(viewA->getWrapper());
    auto* wrapperB = static_cast<CarbonPlugViewWrapper*>(viewB->getWrapper());
    ASSERT_NE(wrapperA, nullptr);
    ASSERT_NE(wrapperB, nullptr);
    EXPECT_STREQ(wrapperA->getPlatformType(), "HIView");
    EXPECT_EQ(first.calls[1], "attached HIView");
    // A Carbon plug-in is handed the window itself, not a view, and adds its HIView to the
    // window's content on its own. Until that happens the wrapper waits and no mouse handler is
    // installed.
    EXPECT_EQ(first.parent, a->getNativeWindow());
    EXPECT_TRUE(wrapperA->isWaiting());
    EXPECT_FALSE(CarbonPlugViewWrapper::hasMouseHandler());

    // The plug-ins add their HIViews: the rectangle stored before is
    // applied when the window is shown again.
    auto addHIView = [](UWindow* window) {
        auto ref = static_cast<WindowRef>(window->getNativeWindow());
        HIViewRef content = nullptr;
        HIViewFindByID(HIViewGetRoot(ref), kHIViewWindowContentID, &content);
        HIViewRef made = makeTestPlugHIView();
        HIViewAddSubview(content, made);
        // The content view keeps its own reference to the new subview, so the creator's is
        // released and the returned pointer is merely borrowed.
        HIObjectRelease(made);
        return made;
    };
    // Nothing tells the wrapper about the new view explicitly: it notices the subview being added
    // to the content of its window, takes it as the plug-in's and stops waiting.
    HIViewRef hiA = addHIView(a);
    EXPECT_EQ(wrapperA->getPlugHIView(), hiA);
    EXPECT_FALSE(wrapperA->isWaiting());
    EXPECT_TRUE(CarbonPlugViewWrapper::hasMouseHandler());
    ShowWindow(static_cast<WindowRef>(a->getNativeWindow()));
    HIRect frame{};
    HIViewGetFrame(hiA, &frame);
    EXPECT_TRUE(NSEqualRects(frame, CGRectMake(20, 30, 200, 100)));
    addHIView(b);
    EXPECT_EQ(CarbonPlugViewWrapper::getInstances().size(), 2u);

    // The handler is shared by the wrappers, so it must outlast the first removal and go with the
    // last one, when the list of instances is empty.
    a->removeView(viewA);
    EXPECT_TRUE(CarbonPlugViewWrapper::hasMouseHandler());
    // The window is shown again after its wrapper went: nothing is told.
    ShowWindow(static_cast<WindowRef>(a->getNativeWindow()));
    b->removeView(viewB);
    EXPECT_FALSE(CarbonPlugViewWrapper::hasMouseHandler());
    EXPECT_TRUE(CarbonPlugViewWrapper::getInstances().empty());
    viewA->dropReference();
    viewB->dropReference();
    if (first.frame)
        first.frame->dropReference();
}

TEST_F(PlugViewTest, TheMouseOverAPlugInsHIViewReachesTheFrameworkWindow) {
    // A plain Carbon window and a compositing one (with a root view of the
    // framework's own over its content).
    for (uint32 style : {kPlugViewCarbonStyle, uint32(0x100000)}) {
        SCOPED_TRACE(style);
        auto* window = new MouseWindow(URect(100, 100, 500, 400), style);
        windows.push_back(window);
        ASSERT_TRUE(window->open());
        TestPlugView plug;
        plug.addReference();
        auto* view = new UPlugView(URect(20, 30, 220, 130), "", &plug);
        auto* other = new UView(URect(250, 30, 300, 80), "");
        other->setWantsFocus(true);
        window->addView(other);
        // The focus is given away before the plug-in's view is added. In a window without a focus
        // view the new view would take it, and the press below would then show no change.
        window->setFocusView(other);
        window->addView(view);
        auto ref = static_cast<WindowRef>(window->getNativeWindow());
        HIViewRef content = nullptr;
        HIViewFindByID(HIViewGetRoot(ref), kHIViewWindowContentID, &content);
        HIViewRef hi = makeTestPlugHIView();
        HIViewAddSubview(content, hi);
        HIObjectRelease(hi);
        // Showing the window moves the HIView to its place at (20, 30). The points sent below are
        // relative to that view, so this has to come first.
        ShowWindow(ref);

        auto send = [&](UInt32 kind, HIPoint inView, UInt32 keys, uint16_t button) {
            // Converts the by-value copy in place, from the HIView's coordinates to the global
            // ones that the mouse location parameter carries.
            HIPointConvert(&inView, kHICoordSpaceView, hi, kHICoordSpace72DPIGlobal, nullptr);
            EventRef event = nullptr;
            CreateEvent(nullptr, kEventClassMouse, kind, GetCurrentEventTime(), 0, &event);
            SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof ref, &ref);
            SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof inView, &inView);
            SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof keys, &keys);
            SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof button,
                              &button);
            SendEventToEventTarget(event, GetEventDispatcherTarget());
            ReleaseEvent(event);
        };
        // A drag with the left button and Control held: the right button, at
        // the point in the framework window's own view.
        send(kEventMouseDragged, CGPointMake(5, 7), controlKey | shiftKey, 1);
        ASSERT_EQ(window->seen.size(), 1u);
        EXPECT_EQ(window->seen[0].kind, 0);
        // The HIView's origin (20, 30) plus the point (5, 7) in it.
        EXPECT_EQ(window->seen[0].where, Point(25, 37));
        EXPECT_EQ(window->seen[0].buttons, 4);
        // Both held keys are still reported, one bit each, although Control has already changed
        // the button.
        EXPECT_EQ(window->seen[0].modifiers, 8 | 1);
        // A press on the plug-in's view gives the UPlugView the focus.
        EXPECT_EQ(window->getFocusView(), other);
        // A press beside it is the framework's own: nothing changes.
        send(kEventMouseDown, CGPointMake(-10, -10), 0, 1);
        EXPECT_EQ(window->getFocusView(), other);
        send(kEventMouseDown, CGPointMake(5, 7), 0, 1);
        EXPECT_EQ(window->getFocusView(), view);

        window->removeView(view);
        view->dropReference();
    }
}

TEST_F(PlugViewTest, AnOlderPlugInViewGetsIdleEightBitKeysAndItsHIViewPlaced) {
    UWindow* window = open(kPlugViewCarbonStyle);
    TestPlugViewObsolete plug;
    plug.addReference();
    UView* made = UPlugViewObsolete::create(&plug);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getFrame(), URect(0, 0, 120, 60));
    auto* view = static_cast<UPlugViewObsolete*>(made);
    // Moves the view before it is added and keeps the plug-in's 120x60: 160 - 40 and 110 - 50.
    view->setFrame(URect(40, 50, 160, 110), false);
    window->addView(view);
    ASSERT_NE(plug.hiView, nullptr);
    EXPECT_EQ(view->getPlugHIView(), plug.hiView);
    HIRect frame{};
    // Attaching alone has placed the HIView; unlike with the newer wrapper, the window need not be
    // shown again first.
    HIViewGetFrame(plug.hiView, &frame);
    EXPECT_EQ(frame.origin.x, 40);
    EXPECT_EQ(frame.origin.y, 50);
    // Here the handler is asked of the view itself, whereas the newer wrappers share one.
    EXPECT_TRUE(view->hasMouseHandler());
    EXPECT_TRUE(plug.has("frame"));

    view->onKeyDown(UKeyCode(0x141, 0, 0));  // only the low 8 bits: 0x41
    EXPECT_TRUE(plug.has("key 65"));
    FMessage idle("Idle");
    EXPECT_EQ(view->handleMessage(idle), 1);
    EXPECT_TRUE(plug.has("idle"));

    window->removeView(view);
    EXPECT_TRUE(plug.has("removed"));
    EXPECT_TRUE(plug.has("no frame"));
    EXPECT_FALSE(view->hasMouseHandler());
    view->dropReference();
    EXPECT_EQ(plug.references, 1);
}

// Attached, a second-generation older view takes the size its plug-in
// gives, at its own top-left corner, in a Carbon window and in any other.
TEST_F(PlugViewTest, ASecondGenerationOlderViewTakesThePlugInsSizeInEveryWindow) {
    for (uint32 style : {kPlugViewCarbonStyle, uint32(0)}) {
        SCOPED_TRACE(style);
        UWindow* window = open(style);
        TestPlugViewObsolete plug;
        plug.addReference();
        UView* view = UPlugViewObsolete::create(&plug);
        // A frame of 5x2 on purpose: after attaching, the view must have kept the corner (40, 50)
        // and taken the plug-in's 120x60, which gives the right edge 160 and the bottom 110.
        view->setFrame(URect(40, 50, 45, 52), false);
        window->addView(view);
        EXPECT_EQ(view->getFrame(), URect(40, 50, 160, 110));
        window->removeView(view);
        view->dropReference();
    }
}

TEST_F(PlugViewTest, AFirstGenerationViewTakesTheWindowsFocusButGetsNoFrameFocusCallOrKeyUp) {
    UWindow* window = open();
    // False makes the double a first-generation view. Its UPlugViewObsolete starts with an empty
    // frame instead of a size from the plug-in.
    TestPlugViewObsolete plug(false);
    plug.addReference();
    UView* view = UPlugViewObsolete::create(&plug);
    EXPECT_EQ(view->getFrame(), URect());
    window->addView(view);
    EXPECT_EQ(window->getFocusView(), view);
    view->onFocus();
    EXPECT_FALSE(view->onKeyUp(UKeyCode(u'a', 0, 0)));
    // The whole list is compared, so a frame, focus or key-up call reaching the plug-in would fail
    // here, not just a missing attach.
    EXPECT_EQ(plug.calls, std::vector<std::string>{"attached"});
    window->removeView(view);
    view->dropReference();
}

TEST_F(PlugViewTest, AFrameworkViewOfferedToAnOlderPlugInLivesInAChildWindow) {
    auto* parent = new NSView(CGRectMake(0, 0, 300, 200));
    auto* own = new UView(URect(0, 0, 90, 70), "own");
    FUnknown* offered = UHostPlugView::create(own, true);
    // create() took a reference for the host, so the test can give up its own now and the view
    // lives on inside the host.
    own->dropReference();
    auto* host = queryInterface<IPlugView2Obsolete>(offered);
    offered->dropReference();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->onKeyUp('a', 0, 0), 1);
    EXPECT_EQ(host->attached(parent), 0);
    EXPECT_EQ(host->attached(parent), 4);
    Rect size;
    EXPECT_EQ(host->getSize(&size), 0);
    EXPECT_EQ(size, Rect(0, 0, 90, 70));
    EXPECT_EQ(host->onIdle(), 0);
    EXPECT_EQ(host->removed(), 0);
    // The second removal finds nothing attached and is refused with 4, like the second attach.
    EXPECT_EQ(host->removed(), 4);
    host->dropReference();
    parent->release();
}

TEST_F(PlugViewTest, TheEditorPlugInEmbedsItsViewInCocoaAndCarbonWindows) {
    KestrovanTest::EditorPlugIn plugIn(TEST_COMPONENT_PLUGINS);
    ASSERT_NE(plugIn.factory, nullptr);

    // An "NSView" editor in a Cocoa window.
    UWindow* cocoa = open();
    // The editor comes with a reference that create() takes over, so nothing else here has to
    // release it.
    UView* nsEditor = UPlugView::create(plugIn.makeEditor<IPlugView>());
    ASSERT_NE(nsEditor, nullptr);
    EXPECT_EQ(nsEditor->getFrame(), URect(0, 0, 180, 100));
    cocoa->addView(nsEditor);
    auto* container =
        static_cast<NSView*>(static_cast<UPlugView*>(nsEditor)->getWrapper()->getPlatformView());
    // The wrapper's container holds exactly the one view that the plug-in added to it.
    ASSERT_EQ(container->subviews().size(), 1u);
    EXPECT_STREQ(container->subviews()[0]->className(), "TestEditorContent");

    // An "HIView" editor in a Carbon window, seen by the wrapper.
    UWindow* carbon = open(kPlugViewCarbonStyle, URect(520, 100, 900, 400));
    auto* hiEditor = static_cast<UPlugView*>(UPlugView::create(plugIn.makeEditor<IPlugView>()));
    hiEditor->setFrame(URect(30, 40, 210, 140), false);
    carbon->addView(hiEditor);
    auto* wrapper = static_cast<CarbonPlugViewWrapper*>(hiEditor->getWrapper());
    ASSERT_NE(wrapper, nullptr);
    ASSERT_NE(wrapper->getPlugHIView(), nullptr);
    // The editor's HIView gets its stored rectangle when the window is shown: origin (30, 40),
    // size 180x100.
    ShowWindow(static_cast<WindowRef>(carbon->getNativeWindow()));
    HIRect frame{};
    HIViewGetFrame(wrapper->getPlugHIView(), &frame);
    EXPECT_TRUE(NSEqualRects(frame, CGRectMake(30, 40, 180, 100)));

    // The older interface embeds through the content view as well.
    UView* older = UPlugViewObsolete::create(plugIn.makeEditor<IPlugViewObsolete>());
    ASSERT_NE(older, nullptr);
    older->setFrame(URect(200, 10, 380, 110), false);
    carbon->addView(older);
    EXPECT_NE(static_cast<UPlugViewObsolete*>(older)->getPlugHIView(), nullptr);

    // The views are removed and dropped while the plug-in object above still exists. The cast
    // gives the last pair the same type as the others, which the list needs.
    for (auto [window, view] : {std::pair{cocoa, nsEditor}, std::pair{carbon, older},
                                std::pair{carbon, static_cast<UView*>(hiEditor)}}) {
        window->removeView(view);
        view->dropReference();
    }
}

// A base view asks the plug-in views it hosts what window they need: a
// Carbon window for one that lives only in an "HIView" parent, a sizable and
// maximizable one for one that can resize; the window opens so and the
// plug-in embeds in it.
TEST_F(PlugViewTest, ABaseViewOpensTheWindowItsHostedPlugInViewNeeds) {
    // An answer of 0 accepts a parent type and 1 refuses it. The Carbon bit 0x100000 is added just
    // when "NSView" is refused, since a plug-in accepting both embeds as an NSView; 0x5 is added
    // when it can resize. Refusing "NSView" and resizable together gives 0x100005.
    const struct {
        int32 nsViewAnswer, hiViewAnswer;
        bool resizable;
        uint32 added;
        const char* embedded;
    } cases[] = {
        {0, 0, false, 0, "attached NSView"},
        {1, 0, false, 0x100000, "attached HIView"},
        {0, 1, true, 0x5, "attached NSView"},
        {1, 0, true, 0x100005, "attached HIView"},
    };
    constexpr uint32 kBaseStyle = 0x10 | 0x40;  // close button, title
    for (const auto& c : cases) {
        SCOPED_TRACE(c.added);
        TestPlugView plug;
        plug.nsViewAnswer = c.nsViewAnswer;
        plug.hiViewAnswer = c.hiViewAnswer;
        plug.resizable = c.resizable;
        plug.addReference();
        auto* base = new UBaseView(URect(0, 0, 300, 200), kBaseStyle, u"Host");
        auto* frame = new UView(URect(0, 0, 300, 200), nullptr);
        // The plug-in's view sits inside another view, so the base view has to look through nested
        // views and not just its direct children.
        frame->addView(new UPlugView(URect(10, 10, 210, 110), "", &plug));
        base->addView(frame);
        UWindow* window = base->openWindow(UBaseView::kDocumentKind, false, true, nullptr);
        ASSERT_NE(window, nullptr);
        windows.push_back(window);
        EXPECT_EQ(base->getWindowStyle(), kBaseStyle | c.added);
        // The mask compares just the bits in question; the window may carry other style bits.
        EXPECT_EQ(window->getStyle() & (kBaseStyle | 0x100005), kBaseStyle | c.added);
        EXPECT_TRUE(called(plug.calls, c.embedded));
        window->removeView(base);
        // Ends the base view together with the views nested in it, the plug-in's among them, so
        // the plug-in's count must be back at 1 before the double goes out of scope.
        base->dropReference();
        EXPECT_EQ(plug.references, 1);
    }

    // A base view without plug-in views keeps its style.
    auto* plain = new UBaseView(URect(0, 0, 100, 100), kBaseStyle, u"Plain");
    UWindow* window = plain->openWindow(UBaseView::kDocumentKind, false, false, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(plain->getWindowStyle(), kBaseStyle);
    // This window is not in the fixture's list, so it is dropped here; the base view was left in
    // it and is not dropped separately.
    window->dropReference();
}

TEST(MacPointTest, IsAPointOfItsOwnClass) {
    UMacPoint point(3, 4);
    // With true the base classes count as well, so the point passes for a UPoint although its own
    // class name is UMacPoint.
    EXPECT_TRUE(point.isOfClass("UPoint", true));
    CmObject* copy = point.clone();
    ASSERT_NE(copy, nullptr);
    // Checks that the copy has the full class and not just that of the base, before it is cast
    // below. The copy is a separate object with a reference for the test to drop.
    EXPECT_STREQ(copy->getClassName(), "UMacPoint");
    EXPECT_EQ(*static_cast<UMacPoint*>(copy), Point(3, 4));
    copy->dropReference();
}
