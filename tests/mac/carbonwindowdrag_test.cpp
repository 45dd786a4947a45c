// Drags and Carbon windows offscreen: a framework drag from a view of a
// Carbon window runs through the Drag Manager with its image and result,
// a drag entering a Carbon window reaches the framework through the root
// view's drag steps (with the 10 ms timer while it rests inside), and the
// root view's activation waits while the desktop restores a layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsdragginginfo.h"
#include "appkit/nsimage.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nspasteboard.h"
#include "appkit/nsview.h"
#include "appkit/nswindow.h"
#include "carbon/carbondrag.h"
#include "components/fmessage.h"
#include "containers/cmstring.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/carbon/ucarboneventhandler.h"
#include "frame/mac/macpasteboard.h"
#include "gui/graphics/udibitmap.h"
#include "gui/values/ustddatapackage.h"
#include "gui/views/uchildwindow.h"
#include "gui/views/udesktop.h"
#include "gui/views/udragpack.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

// Logs the kinds of mouse events and each activation before the base class handles them. The order
// of the kinds is what shows the enter, move and leave sequence of a drag.
class DragRecordingWindow : public UWindow {
public:
    DragRecordingWindow(const URect& frame, uint32 style) : UWindow(frame, "carbon drag", style) {}
    bool handleMouseEvent(int32 kind, const Point& where, int16 buttons, int32 modifiers) override {
        kinds.push_back(kind);
        return UWindow::handleMouseEvent(kind, where, buttons, modifiers);
    }
    bool onActivate(bool active) override {
        activations.push_back(active);
        return UWindow::onActivate(active);
    }
    std::vector<int32> kinds;
    std::vector<bool> activations;
};

// Takes every drop and keeps the text it carried.
class DropView : public UView {
public:
    explicit DropView(const URect& frame) : UView(frame, "drop") {}
    // Enter and over agree to any drag at any point without looking at the data, so a refusal seen
    // in a test can't come from this view.
    bool onDragEnter(const Point&, UDragPack*) override { return true; }
    bool onDragOver(const Point&, UDragPack*) override { return true; }
    int32 onDrop(const Point& where, UDragPack* pack) override {
        String text;
        if (pack->getData() && pack->getData()->getText(text)) {
            // The text is narrowed in a copy to code page 65001, which is UTF-8, so that it can be
            // compared with a plain string.
            String narrow(text);
            narrow.narrow(65001);
            dropped = std::string(narrow.chars8(), size_t(narrow.length()));
        }
        // The point is in the view's own coordinates. The result 1 reports the drop as taken.
        at = where;
        return 1;
    }
    std::string dropped;
    Point at;
};

// The result that recordDrag gives for the next drag. A test sets it before it starts one; these
// are globals because recordDrag is a free function with no context argument.
NSDragOperation gAnswer = NSDragOperationNone;
// What the loop was handed (the image only by its width: it goes with the drag).
struct SeenRequest {
    NSView* view;
    NSPasteboard* pasteboard;
    double imageWidth;
    NSPoint at;
};
std::vector<SeenRequest> gRequests;
std::vector<std::string> gTypes;

// Stands in for the drag loop: it notes the request and answers at once, with no mouse tracking.
// The types are copied here because the pasteboard's declarations are undone by the time the drag
// call returns.
NSDragOperation recordDrag(const NSDragSessionRequest& request) {
    gRequests.push_back(
        {request.view, request.pasteboard, request.image->size().width, request.at});
    gTypes = request.pasteboard->types();
    return gAnswer;
}

class CarbonWindowDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1440, 900, 22)});
        NSSetWindowBackend(&backend);
        // The runner is a global setting, so the earlier one is kept and put back in TearDown. The
        // recorded requests are global too and would otherwise carry over from the test before.
        previous = NSSetDragSessionRunner(recordDrag);
        gRequests.clear();
    }
    void TearDown() override {
        NSSetDragSessionRunner(previous);
        for (UWindow* window : windows)
            if (window->isWindowOpen())
                window->closeWindow();
            else
                window->dropReference();
        // The drag pasteboard is found by name and shared between tests, so its types are cleared
        // for the next one.
        NSPasteboard::pasteboardWithName(NSDragPboard)->declareTypes({}, nullptr);
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        NSSetWindowBackend(nullptr);
    }
    DragRecordingWindow* open(uint32 style) {
        auto* window = new DragRecordingWindow(URect(100, 200, 400, 400), style);
        windows.push_back(window);
        EXPECT_TRUE(window->open());
        return window;
    }
    static WindowRef native(UWindow* window) {
        return static_cast<WindowRef>(window->getNativeWindow());
    }
    // The info of a drag at a global point over the window.
    static NSDraggingInfo infoAt(UWindow* window, int h, int v) {
        NSWindow* ns = GetStandInWindow(native(window));
        NSRect f = ns->frame();
        // Turns a global point counted from the top left into a window point counted from the
        // bottom left. For (130, 240) and the window from `open`: 130 - 100 = 30, and (900 - 240)
        // - 500 = 160, which is 40 below the top of a window 200 high.
        return NSDraggingInfo(ns, CGPointMake(h - f.origin.x, (900 - v) - f.origin.y),
                              NSPasteboard::pasteboardWithName(NSDragPboard));
    }

    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    NSDragSessionRunner previous = nullptr;
    std::vector<UWindow*> windows;
};

// Starts a framework drag from inside a mouse-down handler, as a view's
// press would.
struct DragRequest {
    // Carries the arguments into the event handler and the result back out. Image and offset may
    // be null. The result starts at -1, which no expected outcome uses, so a handler that never
    // ran is noticed.
    UView* view;
    UBitmap* image;
    const Point* offset;
    int32 result = -1;
};

// Runs while the press is being dispatched, which is what lets the drag take its start point from
// the event. The drag finishes inside the call, so the package's reference can be dropped right
// after it. Returning noErr ends the handling of the press.
OSStatus dragFromPress(EventHandlerCallRef, EventRef, void* data) {
    auto* request = static_cast<DragRequest*>(data);
    IDataPackage* package = UStdDataPackage::create();
    package->setText(ConstString(u"carried"));
    request->result = startPasteboardDrag(request->view, package, request->image, request->offset);
    package->dropReference();
    return noErr;
}

// Adds a handler to the window for one press and removes it before returning. The request is
// handed over by address, so the handler must not outlive this call.
int32 pressAndDrag(UWindow* window, DragRequest& request) {
    static const EventTypeSpec kind{kEventClassMouse, kEventMouseDown};
    EventHandlerRef handler = nullptr;
    EventTargetRef target = GetWindowEventTarget(static_cast<WindowRef>(window->getNativeWindow()));
    InstallEventHandler(target, dragFromPress, 1, &kind, &request, &handler);
    EventRef press = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, 0, 0, &press);
    HIPoint where{130, 240};  // (30, 40) in the window
    // The location is global. Taking off the window's corner at (100, 200) gives the point in the
    // window.
    SetEventParameter(press, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
    SendEventToEventTarget(press, target);
    ReleaseEvent(press);
    RemoveEventHandler(handler);
    return request.result;
}

}  // namespace

TEST_F(CarbonWindowDragTest, AFrameworkDragFromACarbonWindowRunsThroughTheDragManager) {
    DragRecordingWindow* window = open(CarbonWindow::kCarbonCompositing | 0x80);
    NSView* content = GetStandInWindow(native(window))->contentView();
    // How the system's answer maps to the framework's: generic counts as a copy (2), move is 1,
    // and both no operation and a private one are 0, meaning that nothing was dropped.
    const struct {
        NSDragOperation operation;
        int32 result;
    } cases[] = {{NSDragOperationGeneric, 2},
                 {NSDragOperationMove, 1},
                 {NSDragOperationNone, 0},
                 {NSDragOperationPrivate, 0}};
    for (const auto& c : cases) {
        gAnswer = c.operation;
        gRequests.clear();
        DragRequest request{window, nullptr, nullptr};
        EXPECT_EQ(c.result, pressAndDrag(window, request)) << c.operation;
        ASSERT_EQ(1u, gRequests.size());
        // The request names the native content view, as the framework view has no native view that
        // could start the drag.
        EXPECT_EQ(content, gRequests[0].view);
        EXPECT_EQ(std::vector<std::string>{NSStringPboardType}, gTypes);
        // Without an image the drag shows a transparent 10 x 10 one.
        EXPECT_EQ(10, gRequests[0].imageWidth);
        EXPECT_EQ(30, gRequests[0].at.x);
        // The position is the lower left corner of the image, counted downwards: the press at 40
        // plus the image height of 10.
        EXPECT_EQ(50, gRequests[0].at.y);
        EXPECT_TRUE(NSPasteboard::pasteboardWithName(NSDragPboard)->types().empty())
            << "the declarations are undone";
    }

    // The picture and its offset become the drag image.
    auto* picture = new UDIBitmap(Point(8, 6), 32);
    // The offset moves the image from the press: 30 + 3 = 33 across, and 40 + 4 + 6 = 50 down,
    // where 6 is the picture's height.
    Point offset(3, 4);
    gAnswer = NSDragOperationCopy;
    gRequests.clear();
    DragRequest withImage{window, picture, &offset};
    EXPECT_EQ(2, pressAndDrag(window, withImage));
    ASSERT_EQ(1u, gRequests.size());
    EXPECT_EQ(8, gRequests[0].imageWidth);
    EXPECT_EQ(33, gRequests[0].at.x);
    EXPECT_EQ(50, gRequests[0].at.y);
    picture->dropReference();

    // Outside an event the drag starts where the mouse is: over no window
    // there is nothing to drag from.
    gRequests.clear();
    // The press has been dispatched, so the mouse position decides now. At x = 1000 it is far
    // right of the window, which ends at 400. The drag answers 0 and the runner is never asked.
    backend.warpMouse(CGPointMake(1000, 100));
    IDataPackage* package = UStdDataPackage::create();
    package->setText(ConstString(u"x"));
    EXPECT_EQ(0, startPasteboardDrag(window, package, nullptr, nullptr));
    package->dropReference();
    EXPECT_TRUE(gRequests.empty());
}

TEST_F(CarbonWindowDragTest, AChildWindowsViewDragsThroughTheDragManagerFromItsHost) {
    // A host window with its top-left at (100, 100) of the screen; the child
    // lives in a view of its content.
    auto* host = new NSWindow(CGRectMake(100, 900 - 100 - 300, 400, 300), NSTitledWindowMask);
    host->setContentView(new NSView(CGRectMake(0, 0, 400, 300)));
    host->contentView()->release();
    auto* hostView = new NSView(CGRectMake(40, 40, 200, 150));
    host->contentView()->addSubview(hostView);
    host->orderFront();
    auto* child = new UChildWindow(hostView, URect(0, 0, 200, 150));
    ASSERT_TRUE(child->open());

    // The mouse 30 right of and 50 below the host's top-left.
    backend.warpMouse(CGPointMake(130, 900 - 150));
    gAnswer = NSDragOperationCopy;
    IDataPackage* package = UStdDataPackage::create();
    package->setText(ConstString(u"from a child"));
    EXPECT_EQ(2, startPasteboardDrag(child, package, nullptr, nullptr));
    package->dropReference();
    ASSERT_EQ(1u, gRequests.size());
    EXPECT_EQ(host->contentView(), gRequests[0].view);
    EXPECT_EQ(std::vector<std::string>{NSStringPboardType}, gTypes);

    // The host is not in the fixture's list, so the test cleans up itself. The child goes first,
    // while the native view it lives in is still there.
    child->closeWindow();
    hostView->release();
    host->close();
    host->release();
}

TEST_F(CarbonWindowDragTest, TheCarbonPackageReadsThePasteboardItsReferenceNames) {
    NSPasteboard* board = NSPasteboard::pasteboardWithName(NSDragPboard);
    board->declareTypes({NSStringPboardType}, nullptr);
    board->setString("over the window", NSStringPboardType);
    CFStringRef name = CFStringCreateWithCString(nullptr, NSDragPboard, kCFStringEncodingUTF8);
    PasteboardRef reference = nullptr;
    // The reference is created by name, so it stands for the same drag pasteboard that was just
    // filled.
    ASSERT_EQ(noErr, PasteboardCreate(name, &reference));
    CFRelease(name);
    auto* package = new CarbonPasteboardDataPackage(reference);
    // The test gives up its reference before the first read, so the package must not depend on its
    // caller to keep the pasteboard alive.
    CFRelease(reference);
    String text;
    ASSERT_TRUE(package->getText(text));
    String narrow(text);
    narrow.narrow(65001);
    EXPECT_EQ("over the window", std::string(narrow.chars8(), size_t(narrow.length())));
    // The package resolves the reference to the very same pasteboard object and not to a copy of
    // its content.
    EXPECT_EQ(board, package->getPasteboard());
    package->dropReference();

    // Without a reference every query answers no data.
    auto* none = new CarbonPasteboardDataPackage(nullptr);
    EXPECT_FALSE(none->hasText());
    EXPECT_FALSE(none->getText(text));
    EXPECT_EQ(0, none->countPaths());
    EXPECT_EQ(nullptr, none->getBitmap());
    none->dropReference();
}

TEST_F(CarbonWindowDragTest, ADragEnteringACarbonWindowRunsTheRootViewsDragSteps) {
    DragRecordingWindow* window = open(CarbonWindow::kCarbonCompositing | 0x80);
    // The view fills the whole 300 by 200 window, so view and window coordinates agree and every
    // point used below hits it.
    auto* target = new DropView(URect(0, 0, 300, 200));
    window->addView(target);
    NSPasteboard* board = NSPasteboard::pasteboardWithName(NSDragPboard);
    board->declareTypes({NSStringPboardType}, nullptr);
    board->setString("dropped", NSStringPboardType);
    NSView* content = GetStandInWindow(native(window))->contentView();
    // Gets the object behind the native root view by its registered class. It gives access to the
    // drag state, which the public window interface doesn't show.
    auto* u = static_cast<CarbonWindowNS::UHIView*>(HIObjectDynamicCast(
        CarbonWindow::ofWindow(window)->getRootView(), CarbonWindowNS::getRegisterer().classID));
    ASSERT_NE(nullptr, u);
    // The timer message is handed over directly, so the test doesn't wait for the real timer to
    // fire.
    FMessage timer("Timer");
    // The timer's steps ask the platform event handler for the mouse.
    auto* platform = new UCarbonEventHandler;
    // The platform event handler is global. The earlier one is kept here and put back at the end,
    // before the temporary one loses its reference.
    IPlatformEventHandler* before = peekPlatformEventHandler();
    setPlatformEventHandler(platform);

    // Enter, move within, leave: the drag pack lives while the drag is
    // inside, and the timer steps only then.
    NSDraggingInfo info = infoAt(window, 130, 240);
    EXPECT_EQ(NSDragOperationGeneric, content->draggingEntered(&info));
    EXPECT_NE(nullptr, UDragPack::getCurrent());
    EXPECT_NE(nullptr, u->dragTimer);
    EXPECT_TRUE(u->handleMessage(timer)) << "a resting drag steps on the timer";
    info = infoAt(window, 140, 250);
    content->draggingUpdated(&info);
    EXPECT_TRUE(UDragPack::getCurrent()->isDropAllowed());
    content->draggingExited(&info);
    // 4 is enter, 6 is a move inside and 5 is leave. The timer step and the update together leave
    // a single 6.
    EXPECT_EQ((std::vector<int32>{4, 6, 5}), window->kinds);
    EXPECT_EQ(nullptr, u->dragTimer);
    // Leaving must undo all of the drag's state: timer, inside flag and current pack. If one
    // stayed behind, a late timer message could step a drag that is gone.
    EXPECT_FALSE(u->dragInside);
    EXPECT_EQ(nullptr, UDragPack::getCurrent());
    EXPECT_FALSE(u->handleMessage(timer)) << "no step after the drag left";
    EXPECT_EQ(kThemeArrowCursor, CarbonGetThemeCursor());

    // A drop reaches the view under the point with the pasteboard's data.
    info = infoAt(window, 150, 260);
    // A second drag on the same window shows that the first left nothing behind. The update comes
    // before the drop, as the system would send it.
    content->draggingEntered(&info);
    content->draggingUpdated(&info);
    EXPECT_TRUE(content->performDragOperation(&info));
    EXPECT_EQ("dropped", target->dropped);
    // The drop at (150, 260) lands at (50, 60) once the window's corner (100, 200) is taken off.
    EXPECT_EQ(50, target->at.h);
    EXPECT_EQ(60, target->at.v);
    // A drop ends the drag without an exit event, so it has to stop the timer and release the pack
    // by itself.
    EXPECT_EQ(nullptr, u->dragTimer);
    EXPECT_EQ(nullptr, UDragPack::getCurrent());

    // A drag step without its drag is not handled.
    EventRef bare = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlDragEnter, 0, 0, &bare);
    // The event has no drag parameter. Answering that it was not handled passes it on instead of
    // stepping with no drag.
    EXPECT_EQ(eventNotHandledErr, handleDragStep(u, kEventControlDragEnter, bare));
    ReleaseEvent(bare);
    setPlatformEventHandler(before);
    platform->dropReference();
}

TEST_F(CarbonWindowDragTest, RootViewActivationWaitsWhileTheDesktopRestoresALayout) {
    // With compositing, activation goes through the root view; without it, the window itself
    // handles the event. Only the first path waits for the desktop.
    DragRecordingWindow* rooted = open(CarbonWindow::kCarbonCompositing | 0x80);
    DragRecordingWindow* plain = open(CarbonWindow::kCarbonWindow | 0x80);
    UDesktop* desktop = UDesktop::instance();
    // The restoring round comes first. The second round then shows that activation works again
    // once the flag is off, and it leaves the shared desktop in its normal state.
    for (bool restoring : {true, false}) {
        desktop->setWindowState(UDesktop::kRestoringLayout, restoring);
        for (DragRecordingWindow* window : {rooted, plain}) {
            // Opening a window or an earlier round may have logged activations, so the log is
            // emptied to count only the event sent next.
            window->activations.clear();
            EventRef event = nullptr;
            CreateEvent(nullptr, kEventClassWindow, kEventWindowActivated, 0, 0, &event);
            SendEventToEventTarget(event, GetWindowEventTarget(native(window)));
            ReleaseEvent(event);
            // Of the four combinations, only the root view window during a restore stays silent.
            // The others log exactly one activation.
            bool skipped = restoring && window == rooted;
            EXPECT_EQ(skipped ? std::vector<bool>{} : std::vector<bool>{true}, window->activations)
                << "restoring " << restoring << (window == rooted ? " root view" : " window level");
        }
    }
    desktop->setWindowState(UDesktop::kRestoringLayout, false);
}
