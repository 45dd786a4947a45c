// Drags between programs (XDND) against a second X client: a file list the
// other client drops lands in a window here, text dragged from here is
// dropped on the other client's window, and a drag between two windows
// here goes through the same loop without the protocol.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsdragginginfo.h"
#include "appkit/nspasteboard.h"
#include "appkit/nsview.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "appkit/nsx11dragdrop.h"
#include "frame/mac/cocoawindow.h"
#include "gui/views/iplatformwindow.h"
#include "gui/values/idatasource.h"
#include "gui/views/udragpack.h"
#include "gui/views/uwindow.h"
#include "storage/fpath.h"
#include "x11display.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace Kestrovan;

namespace {

// A content view that takes file lists and text and records what it is told.
class RecordingView : public NSView {
public:
    // The answer is returned from both draggingEntered and draggingUpdated, so a view built with
    // NSDragOperationNone refuses a drag for as long as it is over the view.
    explicit RecordingView(NSRect frame, NSDragOperation answer = NSDragOperationCopy)
        : NSView(frame), answer(answer) {
        // A drag whose types match neither of these should not reach draggingEntered: the refusal
        // test sends a picture first and still expects a single entry, the one from the text.
        registerForDraggedTypes({NSFilenamesPboardType, NSStringPboardType});
    }
    NSUInteger draggingEntered(NSDraggingInfo* info) override {
        entered++;
        where = info->draggingLocation();
        return answer;
    }
    NSUInteger draggingUpdated(NSDraggingInfo* info) override {
        updated++;
        where = info->draggingLocation();
        return answer;
    }
    void draggingExited(NSDraggingInfo*) override { exited++; }
    // Everything is copied out of the pasteboard during the call, because the drag pasteboard
    // stops showing the files once the drag is over and the tests look at the results later.
    bool performDragOperation(NSDraggingInfo* info) override {
        NSPasteboard* pasteboard = info->draggingPasteboard();
        types = pasteboard->types();
        // A type that is not on the pasteboard leaves its field empty, so a test can tell a file
        // drop from a text drop.
        if (auto list = pasteboard->propertyListForType(NSFilenamesPboardType))
            files = *list;
        if (auto string = pasteboard->stringForType(NSStringPboardType))
            text = *string;
        performed++;
        return true;
    }
    NSDragOperation answer;
    int entered = 0, updated = 0, exited = 0, performed = 0;
    // The location of the last enter or update. The drop itself does not change it, so after a
    // drop it still holds the last position reported before the button went up.
    NSPoint where{0, 0};
    std::vector<std::string> types;
    std::vector<std::string> files;
    std::string text;
};

// Keeps how a drag session ended. The count is needed beside the operation, because a drag that
// ended with nothing and a drag that never reported its end would both leave NSDragOperationNone.
class RecordingSource : public NSDraggingSource {
public:
    NSDragOperation draggingSourceOperationMaskForLocal(bool) override {
        return NSDragOperationCopy | NSDragOperationGeneric;
    }
    void draggedImageEndedAt(NSImage*, NSPoint, NSDragOperation operation) override {
        ended = operation;
        endings++;
    }
    NSDragOperation ended = NSDragOperationNone;
    int endings = 0;
};

// The other program: its own connection and a window of its own.
struct OtherDragClient {
    // An invisible client acts as a drag source: its unmapped window just owns the selection and
    // receives replies. A visible one acts as a drop target, so it must announce the protocol and
    // be on the screen before a pointer is moved over it. If the display cannot be opened, display
    // stays null and window stays 0.
    explicit OtherDragClient(bool visible = false) {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        XSetWindowAttributes attributes{};
        // A window manager leaves such a window where it was put. The text test relies on that: it
        // moves the pointer to (1000, 400), which is inside the area from (900, 300) to (1100,
        // 500).
        attributes.override_redirect = True;
        // StructureNotifyMask is what makes the MapNotify awaited below arrive.
        attributes.event_mask = StructureNotifyMask | PropertyChangeMask;
        window = XCreateWindow(display, DefaultRootWindow(display), 900, 300, 200, 200, 0,
                               CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWEventMask, &attributes);
        if (visible) {
            // Xlib takes property data of format 32 as an array of long, also where a long has 64
            // bits, so a 32-bit integer here would be read past its end.
            long version = 5;
            // Set before the window is mapped, so that a drag source never finds it on the screen
            // without the property.
            XChangeProperty(display, window, atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&version), 1);
            XMapRaised(display, window);
            XEvent event;
            XWindowEvent(display, window, StructureNotifyMask, &event);
            // Raising and mapping can report other structure changes first, so these are read and
            // dropped until the window is really mapped.
            while (event.type != MapNotify)
                XWindowEvent(display, window, StructureNotifyMask, &event);
        }
        XFlush(display);
    }
    ~OtherDragClient() {
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    Atom atom(const char* name) { return XInternAtom(display, name, False); }
    // Sends one protocol message. With an empty event mask the server delivers it to the client
    // that created the window, whatever events that client selected. The flush sends it at once
    // instead of leaving it in the output buffer.
    void send(Window to, const char* type, long l0, long l1, long l2, long l3, long l4) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = to;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        long l[5] = {l0, l1, l2, l3, l4};
        for (int i = 0; i < 5; i++) event.xclient.data.l[i] = l[i];
        XSendEvent(display, to, False, NoEventMask, &event);
        XFlush(display);
    }
    // The next protocol message of the type to this client's window (false
    // after a time only a fault takes).
    bool await(const char* type, XEvent& message, double seconds = 30) {
        // Reads events until the wanted message comes. Messages of other types that arrive
        // meanwhile are consumed, so a caller must await them in the order in which the other side
        // sends them.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            // The queue is emptied before the poll, because Xlib may already have read events from
            // the socket, and poll would not report those.
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == ClientMessage && event.xclient.message_type == atom(type)) {
                    message = event;
                    return true;
                }
                // The other side may ask for the dragged data before it sends the awaited reply.
                // Without an answer from inside this loop, both sides would wait for each other.
                if (event.type == SelectionRequest)
                    answer(event);
                // A target answers every position of a drag over it.
                if (event.type == ClientMessage && acceptAction &&
                    event.xclient.message_type == atom("XdndPosition"))
                    send(Window(event.xclient.data.l[0]), "XdndStatus", long(window), 1 | 2, 0, 0,
                         long(acceptAction));
            }
            // The short timeout brings the loop back to check the deadline even when nothing
            // arrives.
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 20);
        }
        return false;
    }
    // Answers a request for the drag selection with the bytes held.
    void answer(XEvent& request) {
        // The requestor gets a SelectionNotify in either case. For a target other than the offered
        // one its property stays None, which tells the requestor that the conversion was refused
        // and keeps it from waiting for data.
        XSelectionRequestEvent& r = request.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = r.requestor;
        reply.selection = r.selection;
        reply.target = r.target;
        reply.time = r.time;
        reply.property = None;
        if (r.target == atom(offeredTarget.c_str())) {
            // The data must be in the property before the notification goes out, since the
            // requestor reads it as soon as it is notified.
            XChangeProperty(display, r.requestor, r.property, r.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered.data()),
                            int(offered.size()));
            reply.property = r.property;
        }
        requests++;
        XSendEvent(display, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display);
    }
    Display* display = nullptr;
    Window window = 0;
    std::string offeredTarget;
    std::string offered;
    int requests = 0;
    // When set, await answers the XdndPosition messages it passes over while it looks for another
    // type. A position that is itself awaited is returned unanswered, so the caller has to send
    // that status.
    Atom acceptAction = None;
};

// Runs this side of a drag on the test's thread, while the other client or the pointer is driven
// from a second thread with its own connection. Results that the second thread writes to plain
// variables are read after it is joined.
class DragDropX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        // The application object is shared between tests, so events left by an earlier one are
        // thrown away before this one begins.
        NSApplication::sharedApplication()->discardEventsMatchingMask(NSAnyEventMask);
    }
    void TearDown() override {
        // The windows go while their backend is still set. The vector holds the reference from
        // new, which is given up here.
        for (NSWindow* window : windows) {
            window->orderOut();
            window->release();
        }
        if (backend) {
            NSApplication::sharedApplication()->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    // A shown window (Cocoa coordinates) whose content view records drags.
    RecordingView* openWindow(NSRect frame, NSDragOperation answer = NSDragOperationCopy) {
        // The window belongs to the fixture until TearDown. The view is released once it is the
        // content view, so the returned pointer is good for as long as the window keeps it.
        auto* window = new NSWindow(frame, NSTitledWindowMask);
        windows.push_back(window);
        auto* view =
            new RecordingView(CGRectMake(0, 0, frame.size.width, frame.size.height), answer);
        window->setContentView(view);
        view->release();
        window->makeKeyAndOrderFront();
        // The requests that show the window are completed at the server first, then the events
        // they caused are handled, so that a test starts with a settled window.
        backend->sync();
        backend->pollEvents();
        return view;
    }
    // Turns a point of the window into root coordinates, which XDND positions and XTest motions
    // use. Here y counts down from the top, unlike the Cocoa frames given to openWindow.
    void rootOf(NSWindow* window, int x, int y, int& rootX, int& rootY) {
        ::Window child;
        XTranslateCoordinates(backend->display(), backend->xwindow(window),
                              DefaultRootWindow(backend->display()), x, y, &rootX, &rootY, &child);
    }
    // Pumps this side's events until done is set (30 s at most, which only a
    // fault takes).
    void pumpUntil(const std::atomic<bool>& done) {
        // The other client waits for replies that this side produces while handling events, so the
        // test must pump here and may join the thread only afterwards.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            backend->pollEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::unique_ptr<NSX11Backend> backend;
    std::vector<NSWindow*> windows;
};

TEST_F(DragDropX11Test, FileListDroppedByAnotherClientReachesTheView) {
    RecordingView* view = openWindow(CGRectMake(100, 300, 300, 200));
    NSWindow* window = view->window();
    Window target = backend->xwindow(window);
    int rootX = 0, rootY = 0;
    rootOf(window, 40, 30, rootX, rootY);

    std::atomic<bool> done{false};
    bool aware = false, accepted = false, finished = false, finishedOk = false;
    unsigned long statusAction = 0, finishedAction = 0, copy = 0;
    std::thread other([&] {
        OtherDragClient client;
        client.offeredTarget = "text/uri-list";
        // Covers three rules of the list format: the escaped space must be decoded, the comment
        // line skipped and the CRLF endings removed, which leaves two paths.
        client.offered = "file:///tmp/dropped%20one.txt\r\n# a comment\r\nfile:///tmp/two\r\n";
        copy = client.atom("XdndActionCopy");
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        XGetWindowProperty(client.display, target, client.atom("XdndAware"), 0, 1, False, XA_ATOM,
                           &type, &format, &count, &after, &bytes);
        // Format 32 data comes back as longs, hence the cast. Any version from 5 on will do, since
        // this client speaks version 5.
        aware = bytes && count == 1 && *reinterpret_cast<unsigned long*>(bytes) >= 5;
        if (bytes)
            XFree(bytes);
        // The selection must be owned before the drag is announced, because the target may ask for
        // the data from then on.
        XSetSelectionOwner(client.display, client.atom("XdndSelection"), client.window,
                           CurrentTime);
        // The top byte holds the protocol version. The lowest bit is clear, which says that the
        // types stand in the message itself, here just one.
        client.send(target, "XdndEnter", long(client.window), 5L << 24,
                    long(client.atom("text/uri-list")), 0, 0);
        // The root position is packed with x in the high 16 bits and y in the low ones: x 140 and
        // y 330 would give 140 * 65536 + 330 = 9175370.
        client.send(target, "XdndPosition", long(client.window), 0, long(rootX) << 16 | rootY,
                    CurrentTime, long(copy));
        XEvent message;
        if (client.await("XdndStatus", message)) {
            // The lowest bit says whether the target would take a drop at this position; the
            // action it would perform comes in the last field.
            accepted = message.xclient.data.l[1] & 1;
            statusAction = (unsigned long)(message.xclient.data.l[4]);
            client.send(target, "XdndDrop", long(client.window), 0, CurrentTime, 0, 0);
            if (client.await("XdndFinished", message)) {
                finished = true;
                finishedOk = message.xclient.data.l[1] & 1;
                finishedAction = (unsigned long)(message.xclient.data.l[2]);
            }
        }
        // Set on the failure paths too, so that the pump stops once the client has given up.
        done = true;
    });
    pumpUntil(done);
    other.join();

    EXPECT_TRUE(aware);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(statusAction, copy);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(finishedOk);
    EXPECT_EQ(finishedAction, copy);
    EXPECT_EQ(view->entered, 1);
    EXPECT_EQ(view->performed, 1);
    EXPECT_DOUBLE_EQ(view->where.x, 40);
    // The point was 30 below the top of a view 200 high, while the view counts from its bottom:
    // 200 - 30 = 170.
    EXPECT_DOUBLE_EQ(view->where.y, 200 - 30);
    EXPECT_EQ(view->types, std::vector<std::string>{NSFilenamesPboardType});
    EXPECT_EQ(view->files, (std::vector<std::string>{"/tmp/dropped one.txt", "/tmp/two"}));
    // Once the drag is over, the drag pasteboard no longer shows its files.
    std::vector<std::string> after = NSPasteboard::pasteboardWithName(NSDragPboard)->types();
    EXPECT_EQ(std::count(after.begin(), after.end(), std::string(NSFilenamesPboardType)), 0);
}

TEST_F(DragDropX11Test, DragOfTypesTheViewRefusesOrALeaveIsNotTaken) {
    RecordingView* view = openWindow(CGRectMake(100, 300, 300, 200));
    NSWindow* window = view->window();
    Window target = backend->xwindow(window);
    int rootX = 0, rootY = 0;
    rootOf(window, 10, 10, rootX, rootY);

    std::atomic<bool> done{false};
    // finishedOk starts as true so that the test also fails when no XdndFinished arrives.
    bool refusedTiff = true, finishedOk = true;
    std::thread other([&] {
        OtherDragClient client;
        XSetSelectionOwner(client.display, client.atom("XdndSelection"), client.window,
                           CurrentTime);
        // A picture: the view takes files and text only.
        client.send(target, "XdndEnter", long(client.window), 5L << 24,
                    long(client.atom("image/tiff")), 0, 0);
        client.send(target, "XdndPosition", long(client.window), 0, long(rootX) << 16 | rootY,
                    CurrentTime, long(client.atom("XdndActionCopy")));
        XEvent message;
        if (client.await("XdndStatus", message))
            refusedTiff = !(message.xclient.data.l[1] & 1);
        // The drop is sent although the position was refused. The target must still finish the
        // drag, with the success bit clear, and must not call performDragOperation.
        client.send(target, "XdndDrop", long(client.window), 0, CurrentTime, 0, 0);
        if (client.await("XdndFinished", message))
            finishedOk = message.xclient.data.l[1] & 1;
        // Text that enters and leaves again.
        client.send(target, "XdndEnter", long(client.window), 5L << 24,
                    long(client.atom("UTF8_STRING")), 0, 0);
        client.send(target, "XdndPosition", long(client.window), 0, long(rootX) << 16 | rootY,
                    CurrentTime, long(client.atom("XdndActionCopy")));
        client.await("XdndStatus", message);
        client.send(target, "XdndLeave", long(client.window), 0, 0, 0, 0);
        // Returns after the server has processed the leave message, so it is on its way to this
        // side's connection before done is set.
        XSync(client.display, False);
        done = true;
    });
    pumpUntil(done);
    other.join();
    // The pump may see done before it has read the leave message, so one more round is needed
    // before the exit is counted.
    backend->sync();
    backend->pollEvents();

    EXPECT_TRUE(refusedTiff);
    EXPECT_FALSE(finishedOk);
    // The one entry and the one exit both belong to the text drag.
    EXPECT_EQ(view->entered, 1);
    EXPECT_EQ(view->exited, 1);
    EXPECT_EQ(view->performed, 0);
}

TEST_F(DragDropX11Test, TextDraggedFromHereIsDroppedOnAnotherClient) {
    RecordingView* view = openWindow(CGRectMake(100, 300, 300, 200));
    NSWindow* window = view->window();
    NSPasteboard* pasteboard = NSPasteboard::pasteboardWithName(NSDragPboard);
    pasteboard->declareTypes({NSStringPboardType}, nullptr);
    pasteboard->setString("dragged from here", NSStringPboardType);

    // Made before the thread starts, so the target window is already on the screen when the drag
    // begins. From then until the join, its connection is used by the other thread alone.
    OtherDragClient client(true);
    ASSERT_NE(client.display, nullptr);
    Display* x = backend->display();
    int startX = 0, startY = 0;
    rootOf(window, 50, 50, startX, startY);
    XTestFakeMotionEvent(x, -1, startX, startY, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    // The press has to reach the server before the other thread moves the pointer, as requests on
    // two connections have no order between them. Otherwise the press could land outside this
    // window.
    XSync(x, False);

    std::atomic<bool> dropped{false};
    std::string received;
    bool entered = false;
    std::thread other([&] {
        Display* d = client.display;
        // Lets await answer further positions while it waits for the drop.
        client.acceptAction = client.atom("XdndActionCopy");
        XTestFakeMotionEvent(d, -1, 1000, 400, CurrentTime);
        XFlush(d);
        XEvent message;
        entered = client.await("XdndEnter", message);
        if (client.await("XdndPosition", message)) {
            Window source = Window(message.xclient.data.l[0]);
            // This position was returned by await and not answered there. The two bits accept the
            // drop and ask for further positions. The status goes out before the button is
            // released, so that the source knows of the acceptance when it sees the release.
            client.send(source, "XdndStatus", long(client.window), 1 | 2, 0, 0,
                        long(client.atom("XdndActionCopy")));
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
            XFlush(d);
            if (client.await("XdndDrop", message)) {
                Atom into = client.atom("DROPPED");
                // Asks for the text with the time given in the drop message. The drag session on
                // the main thread has to serve this request while it waits for XdndFinished.
                XConvertSelection(d, client.atom("XdndSelection"), client.atom("UTF8_STRING"), into,
                                  client.window, Time(message.xclient.data.l[2]));
                XFlush(d);
                for (int i = 0; i < 3000; i++) {  // 30 s at most
                    XEvent event;
                    // Takes just the selection's reply and leaves other events in the queue.
                    if (XCheckTypedWindowEvent(d, client.window, SelectionNotify, &event)) {
                        Atom type;
                        int format;
                        unsigned long count, after;
                        unsigned char* bytes = nullptr;
                        // A property of None means that the conversion was refused. The length of
                        // 1024 counts units of four bytes, so up to 4096 bytes are read, far more
                        // than the text needs, and the property is deleted once read.
                        if (event.xselection.property != None &&
                            XGetWindowProperty(d, client.window, into, 0, 1024, True,
                                               AnyPropertyType, &type, &format, &count, &after,
                                               &bytes) == Success &&
                            bytes)
                            received.assign(reinterpret_cast<char*>(bytes), count);
                        if (bytes)
                            XFree(bytes);
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                // Sent even if no text came, so that the session can end and the test fails on its
                // checks instead of waiting.
                client.send(source, "XdndFinished", long(client.window), 1,
                            long(client.atom("XdndActionCopy")), 0, 0);
            }
        } else {
            // No position arrived, so the button is released to let the drag session on the main
            // thread come to an end.
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
            XFlush(d);
        }
        dropped = true;
    });
    RecordingSource source;
    // Blocks this thread in the drag loop until the drag ends, which is why the pointer and the
    // target are driven from the other thread.
    NSDragOperation operation =
        NSRunDragSession({window->contentView(), nullptr, {50, 50}, pasteboard, &source});
    other.join();

    EXPECT_TRUE(entered);
    EXPECT_EQ(operation, NSDragOperationCopy);
    EXPECT_EQ(source.ended, NSDragOperationCopy);
    EXPECT_EQ(source.endings, 1);
    EXPECT_EQ(received, "dragged from here");
    // The window the drag started from was no target of its own drag.
    EXPECT_EQ(view->performed, 0);
}

TEST_F(DragDropX11Test, DragBetweenTwoWindowsHereSkipsTheProtocol) {
    RecordingView* from = openWindow(CGRectMake(100, 300, 200, 150), NSDragOperationNone);
    RecordingView* to = openWindow(CGRectMake(500, 300, 200, 150));
    NSPasteboard* pasteboard = NSPasteboard::pasteboardWithName(NSDragPboard);
    pasteboard->declareTypes({NSStringPboardType}, nullptr);
    pasteboard->setString("moved between windows", NSStringPboardType);

    Display* x = backend->display();
    int startX = 0, startY = 0, endX = 0, endY = 0;
    rootOf(from->window(), 20, 20, startX, startY);
    rootOf(to->window(), 60, 70, endX, endY);
    XTestFakeMotionEvent(x, -1, startX, startY, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XSync(x, False);

    std::thread mover([&] {
        Display* d = XOpenDisplay(nullptr);
        // The pauses give the drag loop time to start and then to handle one pointer position
        // before the next, so that the moves are not taken as one.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // The first move enters the target 10 left of the final point and the second updates it.
        // The view must therefore report x 60 at the end, not the 50 it entered with.
        XTestFakeMotionEvent(d, -1, endX - 10, endY, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        XTestFakeMotionEvent(d, -1, endX, endY, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        XCloseDisplay(d);
    });
    RecordingSource source;
    NSDragOperation operation =
        NSRunDragSession({from->window()->contentView(), nullptr, {20, 20}, pasteboard, &source});
    mover.join();

    EXPECT_EQ(operation, NSDragOperationCopy);
    EXPECT_EQ(to->entered, 1);
    EXPECT_EQ(to->performed, 1);
    EXPECT_EQ(to->text, "moved between windows");
    EXPECT_DOUBLE_EQ(to->where.x, 60);
    // A point 70 below the top of a view 150 high lies 150 - 70 = 80 above its bottom.
    EXPECT_DOUBLE_EQ(to->where.y, 150 - 70);
    // The source window refused its own drag, so it was left without a drop.
    EXPECT_EQ(from->performed, 0);
    // Compares the two counts with each other, so it holds however often the drag passed over the
    // source window: an entry must be matched by an exit.
    EXPECT_EQ(from->exited, from->entered);
}

// A framework view that takes or refuses drops and notes the files dropped.
class FileDropTarget : public UView {
public:
    FileDropTarget(const URect& frame, bool takes) : UView(frame, "target"), takes(takes) {}
    bool onDragEnter(const Point&, UDragPack*) override { return true; }
    // Entering is accepted by either kind of view; whether a drop is welcome is decided here, for
    // the point under the pointer.
    bool onDragOver(const Point&, UDragPack*) override { return takes; }
    int32 onDrop(const Point&, UDragPack* pack) override {
        IDataSource* data = pack->getData();
        // A pack without data leaves the list empty, and a path that cannot give its full name is
        // passed over.
        for (int32 i = 0; data && i < data->countPaths(); i++) {
            String full;
            if (FPath* path = data->getPath(i); path && path->getFullPath(full)) {
                full.narrow(65001);
                files.emplace_back(full.chars8(), size_t(full.length()));
            }
        }
        // Counted even by a view that refuses, so a count of zero proves that the drop never
        // reached it.
        drops++;
        return takes ? 1 : 0;
    }
    bool takes;
    int drops = 0;
    std::vector<std::string> files;
};

TEST_F(DragDropX11Test, FilesDroppedOnAFrameworkWindowReachTheViewUnderThePoint) {
    // Must be set before the window is opened, so that it gets a Cocoa window whose X window the
    // client can address.
    setPlatformWindowMaker(createCocoaPlatformWindow);
    // mkstemp writes the final name into this array, so it cannot be a constant. The space in the
    // name has to survive the escaping in the URI list and the decoding on arrival.
    char name[] = "/tmp/dropped XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    auto* window = new UWindow(URect(100, 100, 400, 300), "drops", UWindow::kFrame);
    // The two views lie side by side and meet at x 150, so the points at x 50 and x 200 used below
    // fall into the refusing and the taking one.
    auto* refusing = new FileDropTarget(URect(0, 0, 150, 200), false);
    auto* taking = new FileDropTarget(URect(150, 0, 300, 200), true);
    window->addView(refusing);
    window->addView(taking);
    ASSERT_TRUE(window->open());
    auto* native = static_cast<NSWindow*>(window->getNativeWindow());
    backend->sync();
    backend->pollEvents();
    Window target = backend->xwindow(native);
    int overTaking[2], overRefusing[2];
    rootOf(native, 200, 50, overTaking[0], overTaking[1]);
    rootOf(native, 50, 50, overRefusing[0], overRefusing[1]);

    std::atomic<bool> done{false};
    bool refusedThere = false, acceptedHere = false, finishedOk = false;
    std::thread other([&] {
        OtherDragClient client;
        client.offeredTarget = "text/uri-list";
        client.offered = NSX11Clipboard::uriListOf({name});
        Atom copy = client.atom("XdndActionCopy");
        XSetSelectionOwner(client.display, client.atom("XdndSelection"), client.window,
                           CurrentTime);
        client.send(target, "XdndEnter", long(client.window), 5L << 24,
                    long(client.atom("text/uri-list")), 0, 0);
        XEvent message;
        // The status for this position is awaited before the next position is sent, so that each
        // reply can be matched to its view.
        client.send(target, "XdndPosition", long(client.window), 0,
                    long(overRefusing[0]) << 16 | overRefusing[1], CurrentTime, long(copy));
        // The framework answers a refusing view with the generic operation.
        if (client.await("XdndStatus", message))
            refusedThere = Atom(message.xclient.data.l[4]) == copy;
        client.send(target, "XdndPosition", long(client.window), 0,
                    long(overTaking[0]) << 16 | overTaking[1], CurrentTime, long(copy));
        if (client.await("XdndStatus", message))
            acceptedHere = (message.xclient.data.l[1] & 1) && Atom(message.xclient.data.l[4]) == copy;
        // A drop message carries no position: it falls at the last one sent, which was over the
        // taking view.
        client.send(target, "XdndDrop", long(client.window), 0, CurrentTime, 0, 0);
        if (client.await("XdndFinished", message))
            finishedOk = message.xclient.data.l[1] & 1;
        done = true;
    });
    pumpUntil(done);
    other.join();

    EXPECT_TRUE(refusedThere);
    EXPECT_TRUE(acceptedHere);
    EXPECT_TRUE(finishedOk);
    EXPECT_EQ(refusing->drops, 0);
    EXPECT_EQ(taking->drops, 1);
    EXPECT_EQ(taking->files, std::vector<std::string>{name});
    EXPECT_EQ(UDragPack::getCurrent(), nullptr) << "the drop ended the drag";
    // The window is closed while the backend is still set; TearDown knows just the windows made by
    // openWindow.
    window->closeWindow();
    setPlatformWindowMaker(nullptr);
    unlink(name);
}

}  // namespace
