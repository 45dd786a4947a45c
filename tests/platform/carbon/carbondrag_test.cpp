// The Pasteboard and Drag Managers of the Carbon stand-in, offscreen:
// pasteboard references by name, drags with their image, drags over a Carbon
// window reaching its drag-tracking view, the drag loop started by
// TrackDrag, and the current event as an event record.
#include "carbon/carbondrag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsdragginginfo.h"
#include "appkit/nsevent.h"
#include "appkit/nsimage.h"
#include "appkit/nsobject.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nspasteboard.h"
#include "appkit/nsview.h"
#include "appkit/nswindow.h"

namespace {

std::string nameOf(PasteboardRef board) {
    CFStringRef name = nullptr;
    if (PasteboardCopyName(board, &name) != noErr)
        return "<none>";
    char text[256] = {};
    CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8);
    CFRelease(name);
    return text;
}

// What a drag-tracking view heard: kinds with the drag's mouse.
struct DragLog {
    std::vector<std::string> steps;
    bool accept = true;
    OSStatus receiveAnswer = noErr;
};

// Handles the four control drag events and appends one line for each, such as "enter 70,130 "
// followed by the pasteboard's name. An event without a drag reference is passed on as not handled
// and leaves no line.
OSStatus logDrag(EventHandlerCallRef, EventRef event, void* data) {
    auto* log = static_cast<DragLog*>(data);
    DragRef drag = nullptr;
    if (GetEventParameter(event, kEventParamDragRef, typeDragRef, nullptr, sizeof drag, nullptr,
                          &drag) != noErr)
        return eventNotHandledErr;
    QDPoint mouse{0, 0};
    GetDragMouse(drag, &mouse, nullptr);
    // The pasteboard is only borrowed from the drag, so nothing here releases it.
    PasteboardRef board = nullptr;
    GetDragPasteboard(drag, &board);
    const char* names[] = {"enter", "within", "leave", "receive"};
    UInt32 kind = GetEventKind(event);
    // The index relies on the four kinds being consecutive from enter to receive, in the order of
    // the names. Registering this handler for another kind would index outside the array.
    log->steps.push_back(std::string(names[kind - kEventControlDragEnter]) + " " +
                         std::to_string(mouse.h) + "," + std::to_string(mouse.v) + " " +
                         nameOf(board));
    // Acceptance travels back as an event parameter and not as the return value, which stays noErr
    // even for a refusal. Only the enter carries it; the later kinds go by what was answered
    // there.
    if (kind == kEventControlDragEnter) {
        Boolean accept = log->accept;
        SetEventParameter(event, kEventParamControlWouldAcceptDrop, typeBoolean, sizeof accept,
                          &accept);
    }
    // The return value matters for the receive alone: eventNotHandledErr there means that the view
    // did not take the drop.
    return kind == kEventControlDragReceive ? log->receiveAnswer : OSStatus(noErr);
}

class CarbonDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1440, 900, 22)});
        NSSetWindowBackend(&backend);
        // The order is top, left, bottom, right: the content spans 50 to 250 across and 100 to 300
        // down, measured from the screen's top-left. The expected points further down follow from
        // these numbers.
        QDRect bounds{100, 50, 300, 250};
        ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds,
                                         &window));
        ShowWindow(window);
        HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
        // Tracking is switched on for the window and for the content view. Switching off the
        // view's own is enough to silence the handler, as the end of the drag-over test shows.
        SetAutomaticControlDragTrackingEnabledForWindow(window, true);
        SetControlDragTrackingEnabled(content, true);
        static const EventTypeSpec kinds[] = {{kEventClassControl, kEventControlDragEnter},
                                              {kEventClassControl, kEventControlDragWithin},
                                              {kEventClassControl, kEventControlDragLeave},
                                              {kEventClassControl, kEventControlDragReceive}};
        // The handler keeps a bare pointer to the log. That holds because the log is a member of
        // the fixture and TearDown releases the window before members are destroyed.
        InstallEventHandler(HIViewGetEventTarget(content), logDrag, 4, kinds, &log, nullptr);
        board = NSPasteboard::pasteboardWithName(NSDragPboard);
        board->declareTypes({NSStringPboardType}, nullptr);
        board->setString("dragged", NSStringPboardType);
    }
    void TearDown() override {
        // The drag pasteboard is shared by name, so its types and owner are emptied here to keep
        // one test's contents out of the next. The window then goes while its back end is still
        // installed.
        board->declareTypes({}, nullptr);
        ReleaseWindow(window);
        NSSetWindowBackend(nullptr);
    }
    // The info of a drag at a global point over the window (base
    // coordinates of its stand-in window).
    NSDraggingInfo infoAt(int h, int v) {
        NSWindow* ns = GetStandInWindow(window);
        NSRect f = ns->frame();
        // Carbon counts v down from the top of the 900 high screen and AppKit counts y up from the
        // bottom, so v 130 becomes y 770 before the frame's origin is taken off. The 900 must
        // match the screen set in SetUp.
        return NSDraggingInfo(ns, CGPointMake(h - f.origin.x, (900 - v) - f.origin.y), board);
    }
    NSView* contentView() { return GetStandInWindow(window)->contentView(); }

    // Declared first and so destroyed last, after the back end and the log.
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    WindowRef window = nullptr;
    HIViewRef content = nullptr;
    NSPasteboard* board = nullptr;
    DragLog log;
};

}  // namespace

TEST_F(CarbonDragTest, PasteboardReferencesNameStandInPasteboardsAndDragsKeepThem) {
    CFStringRef name =
        CFStringCreateWithCString(nullptr, "test.carbon.board", kCFStringEncodingUTF8);
    PasteboardRef named = nullptr;
    ASSERT_EQ(noErr, PasteboardCreate(name, &named));
    CFRelease(name);
    EXPECT_EQ("test.carbon.board", nameOf(named));
    PasteboardRef unique = nullptr;
    ASSERT_EQ(noErr, PasteboardCreate(kPasteboardUniqueName, &unique));
    // A unique name is generated at creation, so only its difference from the other name can be
    // checked.
    EXPECT_NE(nameOf(unique), nameOf(named));
    CFRelease(unique);

    DragRef drag = nullptr;
    ASSERT_EQ(noErr, NewDragWithPasteboard(named, &drag));
    CFRelease(named);
    PasteboardRef kept = nullptr;
    ASSERT_EQ(noErr, GetDragPasteboard(drag, &kept));
    EXPECT_EQ("test.carbon.board", nameOf(kept)) << "the drag keeps its own reference";

    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef pixels =
        CGBitmapContextCreate(nullptr, 4, 3, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    // The picture is 4 wide and 3 high, so a width mixed up with the height would show. The test
    // gives up its own reference before reading the image back, which works only if the drag holds
    // one too.
    CGImageRef picture = CGBitmapContextCreateImage(pixels);
    CGContextRelease(pixels);
    CGColorSpaceRelease(space);
    HIPoint offset{-2, 5};
    EXPECT_EQ(noErr, SetDragImageWithCGImage(drag, picture, &offset, 0));
    CGImageRelease(picture);
    HIPoint seen{0, 0};
    ASSERT_NE(nullptr, CarbonGetDragImage(drag, &seen));
    EXPECT_EQ(4u, CGImageGetWidth(CarbonGetDragImage(drag, nullptr)));
    EXPECT_EQ(-2, seen.x);
    EXPECT_EQ(5, seen.y);
    EXPECT_EQ(noErr, DisposeDrag(drag));

    EXPECT_EQ(paramErr, PasteboardCreate(nullptr, nullptr));
    EXPECT_EQ(paramErr, NewDragWithPasteboard(nullptr, &drag));
    // The variable still held the disposed drag until this call, so null here shows that a failed
    // creation clears its result.
    EXPECT_EQ(nullptr, drag);
    EXPECT_EQ(badDragRefErr, DisposeDrag(nullptr));
    EXPECT_EQ(badDragRefErr, GetDragMouse(nullptr, nullptr, nullptr));
}

TEST_F(CarbonDragTest, ADragOverTheWindowReachesItsDragTrackingView) {
    NSDraggingInfo info = infoAt(70, 130);
    // These calls go straight to the AppKit view's dragging methods, which turn them into Carbon
    // events for the handler. The generic operation is what the handler's acceptance comes back
    // as.
    EXPECT_EQ(NSDragOperationGeneric, contentView()->draggingEntered(&info));
    info = infoAt(80, 140);
    EXPECT_EQ(NSDragOperationGeneric, contentView()->draggingUpdated(&info));
    contentView()->draggingExited(&info);
    EXPECT_EQ((std::vector<std::string>{"enter 70,130 " + std::string(NSDragPboard),
                                        "within 80,140 " + std::string(NSDragPboard),
                                        "leave 80,140 " + std::string(NSDragPboard)}),
              log.steps);

    // A drop goes to the view as a receive, without a leave first.
    log.steps.clear();
    info = infoAt(90, 150);
    contentView()->draggingEntered(&info);
    EXPECT_TRUE(contentView()->performDragOperation(&info));
    EXPECT_EQ((std::vector<std::string>{"enter 90,150 " + std::string(NSDragPboard),
                                        "receive 90,150 " + std::string(NSDragPboard)}),
              log.steps);

    // A drop the view does not take ends as a leave; a view that refuses
    // the enter gets no receive.
    log.steps.clear();
    log.receiveAnswer = eventNotHandledErr;
    contentView()->draggingEntered(&info);
    EXPECT_FALSE(contentView()->performDragOperation(&info));
    // The three steps are enter, receive and leave: the view was offered the drop, declined it,
    // and was then told that the drag is gone.
    ASSERT_EQ(3u, log.steps.size());
    EXPECT_EQ(0u, log.steps[2].find("leave"));
    log.steps.clear();
    log.accept = false;
    EXPECT_EQ(NSDragOperationNone, contentView()->draggingEntered(&info));
    EXPECT_FALSE(contentView()->performDragOperation(&info));
    // After a refused enter the drop fails without asking the view again, so neither a receive nor
    // a leave is logged.
    EXPECT_EQ(1u, log.steps.size());
    EXPECT_EQ(0u, log.steps[0].find("enter"));

    // Without drag tracking nothing is told.
    log.steps.clear();
    // Accepting again makes sure that the refusal below comes from the tracking being off and not
    // from the handler's answer.
    log.accept = true;
    SetControlDragTrackingEnabled(content, false);
    EXPECT_EQ(NSDragOperationNone, contentView()->draggingEntered(&info));
    contentView()->draggingExited(&info);
    EXPECT_TRUE(log.steps.empty());
}

namespace {

NSDragOperation gAnswer = NSDragOperationNone;
// What the loop was handed (the image only by its width: it goes with the drag).
struct SeenRequest {
    NSView* view;
    NSPasteboard* pasteboard;
    double imageWidth;
    NSPoint at;
};
std::vector<SeenRequest> gRequests;

// Takes the place of the real drag loop: it notes the request and at once returns the prepared
// answer, so TrackDrag finishes without mouse events. It is a plain function, hence the globals
// for its answer and its record.
NSDragOperation recordDrag(const NSDragSessionRequest& request) {
    gRequests.push_back(
        {request.view, request.pasteboard, request.image->size().width, request.at});
    return gAnswer;
}

// Owns the pasteboard and is the dragging source in one object, because TrackDrag reports the end
// of a drag to the pasteboard's owner.
class EndSeen : public NSObject, public NSPasteboardOwner, public NSDraggingSource {
public:
    void pasteboardProvideDataForType(NSPasteboard*, const std::string&) override {}
    NSDragOperation draggingSourceOperationMaskForLocal(bool) override {
        return NSDragOperationGeneric;
    }
    void draggedImageEndedAt(NSImage*, NSPoint, NSDragOperation operation) override {
        ended = operation;
    }
    // The start value is neither of the answers tested, so an end that is never reported cannot
    // pass for one.
    NSDragOperation ended = 99;
};

}  // namespace

TEST_F(CarbonDragTest, TrackDragRunsTheDragLoopFromTheWindowUnderThePress) {
    NSDragSessionRunner previous = NSSetDragSessionRunner(recordDrag);
    auto* owner = new EndSeen;
    board->declareTypes({NSStringPboardType}, owner);
    CFStringRef name = CFStringCreateWithCString(nullptr, NSDragPboard, kCFStringEncodingUTF8);
    PasteboardRef reference = nullptr;
    PasteboardCreate(name, &reference);
    CFRelease(name);
    DragRef drag = nullptr;
    ASSERT_EQ(noErr, NewDragWithPasteboard(reference, &drag));

    const struct {
        NSDragOperation answer;
        // An operation of none counts as a cancelled drag; the copy is a success.
        OSStatus status;
    } cases[] = {{NSDragOperationCopy, noErr}, {NSDragOperationNone, userCanceledErr}};
    for (const auto& c : cases) {
        gAnswer = c.answer;
        gRequests.clear();
        // The point is given as v, then h: 130 down and 70 across, inside the window.
        EventRecord press{mouseDown, 0, 0, {130, 70}, 0};
        EXPECT_EQ(c.status, TrackDrag(drag, &press, nullptr));
        ASSERT_EQ(1u, gRequests.size());
        EXPECT_EQ(contentView(), gRequests[0].view);
        EXPECT_EQ(board, gRequests[0].pasteboard);
        // Without an image a 10 x 10 one; placed by its bottom-left in the
        // flipped content view.
        EXPECT_EQ(10, gRequests[0].imageWidth);
        // 70 across less the window's left edge at 50.
        EXPECT_EQ(20, gRequests[0].at.x);
        // 130 down less the window's top at 100 gives 30, and the image's height of 10 leads on to
        // its bottom edge at 40.
        EXPECT_EQ(40, gRequests[0].at.y);
        EXPECT_EQ(c.answer, owner->ended) << "the pasteboard's owner hears the end";
        DragActions action = 99;
        GetDragDropAction(drag, &action);
        EXPECT_EQ(DragActions(c.answer), action);
    }
    // No window under the press: nothing to drag from, the loop does not run.
    gRequests.clear();
    // With a copy prepared, the cancelled status can only come from the missing window. The point,
    // 600 down and 900 across, lies well beyond the window's bottom at 300 and right edge at 250.
    gAnswer = NSDragOperationCopy;
    EventRecord outside{mouseDown, 0, 0, {600, 900}, 0};
    EXPECT_EQ(userCanceledErr, TrackDrag(drag, &outside, nullptr));
    EXPECT_TRUE(gRequests.empty());

    DisposeDrag(drag);
    CFRelease(reference);
    // The board lets go of its owner before the owner is released, so it is not left naming a
    // freed object.
    board->declareTypes({}, nullptr);
    owner->release();
    NSSetDragSessionRunner(previous);
}

namespace {

struct Current {
    EventRef seen = nullptr;
    EventRecord record{};
    bool converted = false;
};

// Reads the event through GetCurrentEvent and ignores its own argument, so the test can compare
// the two. The conversion happens here because there is no current event once dispatch is over.
OSStatus noteCurrent(EventHandlerCallRef, EventRef event, void* data) {
    auto* current = static_cast<Current*>(data);
    current->seen = GetCurrentEvent();
    current->converted = ConvertEventRefToEventRecord(GetCurrentEvent(), &current->record);
    (void)event;
    return noErr;
}

}  // namespace

TEST_F(CarbonDragTest, TheEventBeingDispatchedIsCurrentAndConvertsToARecord) {
    EXPECT_EQ(nullptr, GetCurrentEvent());
    Current current;
    static const EventTypeSpec kind{kEventClassMouse, kEventMouseDown};
    EventHandlerRef handler = nullptr;
    InstallEventHandler(GetWindowEventTarget(window), noteCurrent, 1, &kind, &current, &handler);
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, 0, 0, &event);
    // The fractions show that the record's whole coordinates are cut off and not rounded: 70.7
    // becomes 70, where rounding would give 71.
    HIPoint where{70.7, 130.2};
    UInt32 modifiers = shiftKey;
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SendEventToEventTarget(event, GetWindowEventTarget(window));
    EXPECT_EQ(event, current.seen);
    ASSERT_TRUE(current.converted);
    EXPECT_EQ(mouseDown, current.record.what);
    EXPECT_EQ(70, current.record.where.h);
    EXPECT_EQ(130, current.record.where.v);
    EXPECT_EQ(shiftKey, current.record.modifiers);
    EXPECT_EQ(nullptr, GetCurrentEvent()) << "only while its handlers run";
    ReleaseEvent(event);

    // Events of other classes do not convert.
    CreateEvent(nullptr, kEventClassWindow, kEventWindowActivated, 0, 0, &event);
    EventRecord record{};
    EXPECT_FALSE(ConvertEventRefToEventRecord(event, &record));
    ReleaseEvent(event);
    // The handler points at a local of this test, while the window lives on until TearDown, so it
    // is removed before that local goes.
    RemoveEventHandler(handler);

    RgnHandle region = NewRgn();
    QDRect some{1, 2, 30, 40};
    RectRgn(region, &some);
    EXPECT_FALSE(EmptyRgn(region));
    // Emptying keeps the handle valid for the next check; only DisposeRgn ends it.
    SetEmptyRgn(region);
    EXPECT_TRUE(EmptyRgn(region));
    DisposeRgn(region);
}
