// The Carbon windows over the window-system stand-in, offscreen: classes and
// attributes, bounds in global coordinates with groups that move together,
// the view tree with registered subclasses and layout bindings, and input
// reaching a window's event target as Carbon events.
#include "carbon/carbonwindows.h"

#include <gtest/gtest.h>

#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsevent.h"
#include "appkit/nsobject.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"

namespace {

// Gives each test a 1440 by 900 screen with a menu bar of 22 and releases the windows listed in
// made. A test that releases such a window itself must clear the list before it ends, or TearDown
// releases it a second time.
class CarbonWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1440, 900, 22)});
        NSSetWindowBackend(&backend);
    }
    void TearDown() override {
        for (WindowRef window : made) ReleaseWindow(window);
    }
    // The default bounds are top 100, left 50, bottom 300, right 250, a window of 200 by 200 that
    // the sums in the tests rely on. EXPECT is used because ASSERT cannot return from a function
    // with a result.
    WindowRef make(WindowClass windowClass, WindowAttributes attributes,
                   QDRect bounds = {100, 50, 300, 250}) {
        WindowRef window = nullptr;
        EXPECT_EQ(noErr, CreateNewWindow(windowClass, attributes, &bounds, &window));
        made.push_back(window);
        return window;
    }
    NSOffscreenBackend backend;
    std::vector<WindowRef> made;
};

// The answer is what the recorder returns: eventNotHandledErr lets the event go on to handlers
// installed earlier, noErr stops it there.
struct SeenWindowEvents {
    std::vector<std::pair<OSType, UInt32>> events;
    OSStatus answer = eventNotHandledErr;
};

OSStatus recordWindowEvent(EventHandlerCallRef, EventRef event, void* data) {
    auto* seen = static_cast<SeenWindowEvents*>(data);
    seen->events.push_back({GetEventClass(event), GetEventKind(event)});
    return seen->answer;
}

}  // namespace

TEST_F(CarbonWindowsTest, AttributesAreMaskedByClassAndBoundsAreGlobal) {
    // A movable modal window has no close box, so that attribute is dropped without an error and
    // only compositing remains.
    WindowRef modal =
        make(kMovableModalWindowClass, kWindowCloseBoxAttribute | kWindowCompositingAttribute);
    WindowAttributes attributes = 0;
    GetWindowAttributes(modal, &attributes);
    EXPECT_EQ(kWindowCompositingAttribute, attributes);

    QDRect bounds;
    // Carbon bounds run downwards from the top of the screen. With a height of 900 and a bottom of
    // 300, the y-up origin checked below is 900 - 300 = 600.
    ASSERT_EQ(noErr, GetWindowBounds(modal, kWindowStructureRgn, &bounds));
    EXPECT_EQ(100, bounds.top);
    EXPECT_EQ(50, bounds.left);
    EXPECT_EQ(300, bounds.bottom);
    // The stand-in window is y-up: its bottom lies 600 above the screen's.
    EXPECT_DOUBLE_EQ(600, GetStandInWindow(modal)->frame().origin.y);
    // The menu bar height given to the screen in SetUp.
    EXPECT_EQ(22, GetMBarHeight());

    // Top and bottom are both 10: a rectangle without height is refused even though it is 10 wide.
    // The class 77 below is refused for itself, as the bounds passed with it are valid.
    QDRect empty{10, 10, 10, 20};
    WindowRef none = nullptr;
    EXPECT_EQ(paramErr, CreateNewWindow(kDocumentWindowClass, 0, &empty, &none));
    EXPECT_EQ(paramErr, CreateNewWindow(77, 0, &bounds, &none));
}

TEST_F(CarbonWindowsTest, MoveTogetherGroupFollowsAndBoundsChangesAreReported) {
    // Both windows start at the same default bounds, so after a joint move they must still agree.
    WindowRef owner = make(kDocumentWindowClass, kWindowCompositingAttribute);
    WindowRef overlay = make(kOverlayWindowClass, kWindowIgnoreClicksAttribute);
    WindowGroupRef group = nullptr;
    ASSERT_EQ(noErr, CreateWindowGroup(kWindowGroupAttrMoveTogether, &group));
    SetWindowGroup(owner, group);
    SetWindowGroup(overlay, group);
    SeenWindowEvents seen;
    EventTypeSpec changed{kEventClassWindow, kEventWindowBoundsChanged};
    InstallEventHandler(GetWindowEventTarget(owner), recordWindowEvent, 1, &changed, &seen,
                        nullptr);

    // The owner moves 10 down and 20 right, from (100, 50) to (110, 70) as top and left. The
    // overlay was not touched directly and must land there too, while the owner's target hears of
    // one bounds change, not one for each member.
    QDRect moved{110, 70, 310, 270};
    SetWindowBounds(owner, kWindowStructureRgn, &moved);
    QDRect r;
    GetWindowBounds(overlay, kWindowStructureRgn, &r);
    EXPECT_EQ(110, r.top);
    EXPECT_EQ(70, r.left);
    ASSERT_EQ(1u, seen.events.size());

    // The second argument lists attributes to set, the third those to clear. With the flag gone
    // the owner goes to 0 and the overlay stays at 110.
    ChangeWindowGroupAttributes(group, 0, kWindowGroupAttrMoveTogether);
    QDRect again{0, 0, 200, 200};
    SetWindowBounds(owner, kWindowStructureRgn, &again);
    GetWindowBounds(overlay, kWindowStructureRgn, &r);
    EXPECT_EQ(110, r.top);
    ReleaseWindowGroup(group);
}

namespace {

// The data behind one registered view. The handler's construct branch allocates it and its
// destruct branch deletes it. The counter belongs to the test; its address arrives only with the
// initialize event, which must therefore come before destruction.
struct Instance {
    HIViewRef view;
    std::vector<UInt32> kinds;
    int* destroyed;
};

// Serves the whole life of a subclass instance. Construct makes the Instance and hands it back
// through the event; from then on it arrives here as data. During construct data is not an
// Instance yet, so that branch must not touch it.
OSStatus subclassHandler(EventHandlerCallRef next, EventRef event, void* data) {
    if (GetEventClass(event) == kEventClassHIObject) {
        switch (GetEventKind(event)) {
            case kEventHIObjectConstruct: {
                HIViewRef view = nullptr;
                GetEventParameter(event, kEventParamHIObjectInstance, typeHIObjectRef, nullptr,
                                  sizeof view, nullptr, &view);
                auto* instance = new Instance{view, {}, nullptr};
                // Writes under the same parameter name that brought the view in: the base object
                // is read first, then replaced by the pointer to our own data.
                SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof instance,
                                  &instance);
                return noErr;
            }
            case kEventHIObjectInitialize: {
                // The base class initializes first, so the view is ready before the subclass reads
                // its parameter, and the base's status is what the creator gets.
                OSStatus status = CallNextEventHandler(next, event);
                auto* instance = static_cast<Instance*>(data);
                GetEventParameter(event, CarbonFourCC("DEAD"), typeVoidPtr, nullptr,
                                  sizeof instance->destroyed, nullptr, &instance->destroyed);
                return status;
            }
            case kEventHIObjectDestruct: {
                auto* instance = static_cast<Instance*>(data);
                // Counts before deleting, since the counter is reached through the instance. The
                // unhandled answer lets the base class take its own part in the destruction.
                ++*instance->destroyed;
                delete instance;
                return eventNotHandledErr;
            }
        }
    }
    // Of the registered kinds only the bounds change comes this far.
    static_cast<Instance*>(data)->kinds.push_back(GetEventKind(event));
    return noErr;
}

}  // namespace

TEST_F(CarbonWindowsTest, SubclassInstancesLiveInTheTreeAndFollowBindings) {
    CFStringRef id = CFStringCreateWithCString(nullptr, "test.view", kCFStringEncodingUTF8);
    EventTypeSpec kinds[] = {{kEventClassHIObject, kEventHIObjectConstruct},
                             {kEventClassHIObject, kEventHIObjectInitialize},
                             {kEventClassHIObject, kEventHIObjectDestruct},
                             {kEventClassControl, kEventControlBoundsChanged}};
    HIObjectClassRef objectClass = nullptr;
    ASSERT_EQ(noErr, HIObjectRegisterSubclass(id, kHIViewClassID, 0, subclassHandler, 4, kinds,
                                              nullptr, &objectClass));
    // A second registration under the same ID fails, even with the same handler and base class.
    EXPECT_EQ(errHIObjectClassExists,
              HIObjectRegisterSubclass(id, kHIViewClassID, 0, subclassHandler, 4, kinds, nullptr,
                                       nullptr));
    // Written to when the view is destroyed, so it has to outlive the view.
    int destroyed = 0;
    {
        WindowRef window =
            make(kDocumentWindowClass, kWindowCompositingAttribute | kWindowResizableAttribute);
        // The event given to HIObjectCreate carries the counter's address to the handler's
        // initialize branch, which looks it up under the same "DEAD" name. The parameter is the
        // pointer itself, hence its size and not that of the int.
        EventRef init = nullptr;
        CreateEvent(nullptr, kEventClassHIObject, kEventHIObjectInitialize, 0, 0, &init);
        int* counter = &destroyed;
        SetEventParameter(init, CarbonFourCC("DEAD"), typeVoidPtr, sizeof counter, &counter);
        HIViewRef view = nullptr;
        ASSERT_EQ(noErr, HIObjectCreate(id, init, &view));
        ReleaseEvent(init);

        HIViewRef content = nullptr;
        ASSERT_EQ(noErr, HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content));
        HIViewRef grow = nullptr;
        // The grow box is looked for because the window was made resizable.
        EXPECT_EQ(noErr, HIViewFindByID(HIViewGetRoot(window), kHIViewWindowGrowBoxID, &grow));
        HIRect frame{{0, 0}, {200, 200}};
        HIViewSetFrame(view, &frame);
        HIViewAddSubview(content, view);
        // The content view holds the subview now, so giving up the creator's reference leaves it
        // alive until the window goes.
        HIObjectRelease(view);
        // The current layout is read first and only three sides are changed, which leaves the top
        // as it was, unbound.
        HILayoutInfo layout{0, {}};
        HIViewGetLayoutInfo(view, &layout);
        layout.binding.right.kind = kHILayoutBindRight;
        layout.binding.left.kind = kHILayoutBindLeft;
        layout.binding.bottom.kind = kHILayoutBindBottom;
        HIViewSetLayoutInfo(view, &layout);

        // The window grows from 200 by 200 to 250 wide and 240 high. Bound on the left and right,
        // the view widens by 50; bound only at the bottom, it keeps its height and shifts down by
        // 40.
        QDRect bigger{100, 50, 340, 300};
        SetWindowBounds(window, kWindowStructureRgn, &bigger);
        HIViewGetFrame(view, &frame);
        EXPECT_EQ(250, frame.size.width);
        EXPECT_EQ(200, frame.size.height);  // top unbound: moved, not stretched
        EXPECT_EQ(40, frame.origin.y);

        // Global (60, 110) less the window's left 50 and top 100 is (10, 10), and less the view's
        // own offset of 40 it is (10, -30): a point above the view, which the conversion does not
        // clip.
        HIPoint p{60, 110};
        HIPointConvert(&p, kHICoordSpace72DPIGlobal, nullptr, kHICoordSpaceView, view);
        EXPECT_EQ(10, p.x);
        EXPECT_EQ(-30, p.y);
        EXPECT_EQ(0, destroyed);
    }
    // Released here and not in TearDown, because destruction counts into a local of this test.
    // Clearing the list keeps TearDown from releasing the window again.
    for (WindowRef window : made) ReleaseWindow(window);
    made.clear();
    EXPECT_EQ(1, destroyed);
    // The class goes only after its last instance, and its ID string after that.
    EXPECT_EQ(noErr, HIObjectUnregisterClass(objectClass));
    CFRelease(id);
}

TEST_F(CarbonWindowsTest, InputAndCloseReachTheWindowTarget) {
    NSAutoreleasePool pool;
    WindowRef window = make(kDocumentWindowClass, kWindowCompositingAttribute);
    RetainWindow(window);  // the standard handler lets one go
    SeenWindowEvents seen;
    EventTypeSpec kinds[] = {{kEventClassMouse, kEventMouseDown},
                             {kEventClassMouse, kEventMouseWheelMoved},
                             {kEventClassKeyboard, kEventRawKeyDown},
                             {kEventClassWindow, kEventWindowClose}};
    // Installed before the recorder, since the handler installed last is asked first. The recorder
    // thus decides by its answer whether the standard handler sees an event.
    InstallStandardEventHandler(GetWindowEventTarget(window));
    InstallEventHandler(GetWindowEventTarget(window), recordWindowEvent, 4, kinds, &seen, nullptr);
    NSWindow* ns = GetStandInWindow(window);
    NSInteger number = ns->windowNumber();
    // The point is y-up in a window 200 high, so it lies 10 below the top edge.
    ns->sendEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, {10, 190}, 0, 0, number, 1));
    ns->sendEvent(NSEvent::scrollWheelEvent({10, 190}, 0, 0, number, 3, 0));
    ns->sendEvent(NSEvent::keyEventWithType(NSKeyDown, {0, 0}, 0, 0, number, u"a", u"a", false, 0));
    ASSERT_EQ(3u, seen.events.size());
    EXPECT_EQ(kEventClassMouse, seen.events[0].first);

    // An unhandled close reaches the standard handler, which lets the
    // window go; a handled one keeps it.
    seen.answer = noErr;
    ns->performClose();
    EXPECT_TRUE(IsValidWindowPtr(window));
    // Creation and RetainWindow make two references. The unhandled close gives up one, so the
    // window is still valid; the explicit release below drops the last and ends it.
    seen.answer = eventNotHandledErr;
    ns->performClose();
    EXPECT_TRUE(IsValidWindowPtr(window));
    ReleaseWindow(window);
    EXPECT_FALSE(IsValidWindowPtr(window));
    // The window is already gone and must not be released in TearDown.
    made.clear();
}

TEST_F(CarbonWindowsTest, TheStandInWindowNamesItsCarbonWindow) {
    WindowRef window = make(kDocumentWindowClass, 0);
    EXPECT_EQ(GetStandInWindow(window)->windowRef(), window);
}

TEST_F(CarbonWindowsTest, WindowsOfAClassComeFrontToBackTheHiddenOnesLast) {
    WindowRef back = make(kDocumentWindowClass, 0);
    WindowRef floating = make(kFloatingWindowClass, 0);
    WindowRef front = make(kDocumentWindowClass, 0);
    WindowRef hidden = make(kDocumentWindowClass, 0);
    for (WindowRef window : {back, floating, front}) ShowWindow(window);
    // The front document is raised last, yet the floating window is still listed ahead of it: its
    // class lies in a layer above the documents.
    BringToFront(front);
    // Walks the list from the first window to null. Both calls need the same class and visibility,
    // or the walk would change its filter halfway.
    auto listed = [](WindowClass windowClass, bool mustBeVisible) {
        std::vector<WindowRef> found;
        for (WindowRef w = GetFrontWindowOfClass(windowClass, mustBeVisible); w;
             w = GetNextWindowOfClass(w, windowClass, mustBeVisible))
            found.push_back(w);
        return found;
    };
    EXPECT_EQ(listed(kAllWindowClasses, true), (std::vector<WindowRef>{floating, front, back}));
    EXPECT_EQ(listed(kDocumentWindowClass, true), (std::vector<WindowRef>{front, back}));
    EXPECT_EQ(listed(kDocumentWindowClass, false), (std::vector<WindowRef>{front, back, hidden}));
}

// A handler that removes the handlers it is told of, itself among them.
struct RemovingHandlers {
    // Filled in by the test after installation, as the references do not exist earlier.
    std::vector<EventHandlerRef> removed;
    int asked = 0;
};

// Answers unhandled so that the dispatch carries on to the next handler. With noErr the later one
// would be passed over anyway and the test would show nothing.
OSStatus removeHandlers(EventHandlerCallRef, EventRef, void* data) {
    auto* removing = static_cast<RemovingHandlers*>(data);
    removing->asked++;
    for (EventHandlerRef handler : removing->removed) RemoveEventHandler(handler);
    return eventNotHandledErr;
}

TEST_F(CarbonWindowsTest, AHandlerRemovedWhileItsEventIsDispatchedIsNotAskedAfterwards) {
    NSAutoreleasePool pool;
    WindowRef window = make(kDocumentWindowClass, 0);
    EventTypeSpec press{kEventClassMouse, kEventMouseDown};
    SeenWindowEvents later;
    RemovingHandlers first;
    EventHandlerRef laterRef = nullptr, firstRef = nullptr;
    InstallEventHandler(GetWindowEventTarget(window), recordWindowEvent, 1, &press, &later,
                        &laterRef);
    // Installed second, so it is asked first and can remove the recorder before its turn.
    InstallEventHandler(GetWindowEventTarget(window), removeHandlers, 1, &press, &first, &firstRef);
    first.removed = {firstRef, laterRef};
    NSWindow* ns = GetStandInWindow(window);
    ns->sendEvent(
        NSEvent::mouseEventWithType(NSLeftMouseDown, {10, 190}, 0, 0, ns->windowNumber(), 1));
    EXPECT_EQ(first.asked, 1);
    EXPECT_TRUE(later.events.empty()) << "a removed handler was asked";
    // The second press checks the handler's removal of itself: the count stays at 1.
    first.removed.clear();
    ns->sendEvent(
        NSEvent::mouseEventWithType(NSLeftMouseDown, {10, 190}, 0, 0, ns->windowNumber(), 1));
    EXPECT_EQ(first.asked, 1);
}
