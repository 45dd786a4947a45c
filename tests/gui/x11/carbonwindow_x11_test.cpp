// Framework windows on Carbon platform windows under X, driven through
// XTest: a window with a root view (style 0x100000) and one without
// compositing (0x80000) take clicks and the wheel, draw their views, and
// keep a screenshot; text another client drops through XDND reaches the
// framework view under the point through the root view's drag steps, and
// keys typed into a Carbon window reach the framework as key codes.
#include <cairo.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "components/fmessage.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/cocoawindow.h"
#include "gui/core/iplatform.h"
#include "gui/core/ucontroller.h"
#include "gui/values/idatasource.h"
#include "gui/views/udesktop.h"
#include "gui/views/udragpack.h"
#include "gui/views/udrawport.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace Kestrovan;

namespace {

// A filled view that logs clicks and wheel steps.
class Swatch : public UView {
public:
    // The log is kept by reference, so the vector must outlive the view. The tests pass the
    // fixture's own.
    Swatch(const URect& frame, uint32 colour, std::vector<std::string>& log)
        : UView(frame, "swatch"), colour(colour), log(log) {}
    bool drawBackground(const URect&) override {
        UDrawPort port(this);
        port.setBrush(UBrush(UColor(colour)));
        port.paintRect(getLocalRect());
        return true;
    }
    // The point arrives relative to the view: a click at 60,50 of the window on a swatch placed at
    // 40,30 is logged as "down 20,20".
    bool onMouseDown(const Point& p) override {
        log.push_back("down " + std::to_string(p.h) + "," + std::to_string(p.v));
        return true;
    }
    // Takes just the wheel message and answers 1 for it. Other messages go on to UView, so its own
    // handling stays intact.
    int32 handleMessage(FMessage& message) override {
        if (!message.isMessage("Wheel"))
            return UView::handleMessage(message);
        log.push_back("wheel " + std::to_string(message.getInt("Axis")) + " " +
                      std::to_string(message.getInt("Distance")));
        return 1;
    }
    uint32 colour;
    std::vector<std::string>& log;
};

// Keeps the windows a test has open in a list, so that TearDown can close those left by a test
// that ended early or did not close its own.
class CarbonWindowX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
    }
    void TearDown() override {
        // A test that closes a window itself must take it off the list first, since the loop calls
        // into each entry.
        for (UWindow* window : windows)
            if (window->isWindowOpen())
                window->closeWindow();
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    // The window is listed before it is opened, and a failed open is reported without ending the
    // test, so the caller gets a pointer either way.
    UWindow* open(const URect& frame, uint32 style) {
        auto* window = new UWindow(frame, "carbon", style);
        windows.push_back(window);
        EXPECT_TRUE(window->open());
        return window;
    }
    NSWindow* ns(UWindow* window) {
        return GetStandInWindow(static_cast<WindowRef>(window->getNativeWindow()));
    }
    void pointAt(UWindow* window, int h, int v) {
        Display* x = backend->display();
        ::Window child;
        int ox, oy;
        // XTest takes root coordinates, so the point in the window is shifted by the place of the
        // window's origin on the root.
        XTranslateCoordinates(x, backend->xwindow(ns(window)), DefaultRootWindow(x), 0, 0, &ox, &oy,
                              &child);
        XTestFakeMotionEvent(x, -1, ox + h, oy + v, CurrentTime);
        XSync(x, False);
    }
    // Presses and releases wherever the pointer is, so pointAt must come first. Under X the wheel
    // is a button too: 1 is the left button and 5 a wheel step down.
    void button(unsigned number) {
        XTestFakeButtonEvent(backend->display(), number, True, CurrentTime);
        XTestFakeButtonEvent(backend->display(), number, False, CurrentTime);
        XSync(backend->display(), False);
    }
    // Returns once no event has come for the given seconds; each event starts the wait again.
    void pump(double seconds = 0.3) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    std::vector<UWindow*> windows;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(CarbonWindowX11Test, BothCarbonStylesTakeClicksAndWheelsAndDraw) {
    struct Case {
        uint32 style;
        const char* file;
    } cases[] = {
        {uint32(CarbonWindow::kCarbonCompositing) | UWindow::kFrame, "carbon_rootview_x11.png"},
        {uint32(CarbonWindow::kCarbonWindow) | UWindow::kFrame, "carbon_plain_x11.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Both cases write to the same log. Without clearing it, the first window's entries would
        // satisfy the checks for the second.
        log.clear();
        UWindow* window = open(URect(80, 80, 360, 260), c.style);
        window->setBackgroundColor(UBrush(UColor(uint32(0xd0d8e0))));
        window->addView(new Swatch(URect(40, 30, 140, 110), 0xc03020, log));
        ASSERT_NE(nullptr, CarbonWindow::ofWindow(window));
        CarbonWindow::ofWindow(window)->setVisible(true);
        pump();
        pointAt(window, 60, 50);
        pump(0.1);
        button(1);
        button(5);
        pump();
        // This has to be an ASSERT, because front() on an empty vector is undefined.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ("down 20,20", log.front());
        bool wheel = false;
        // Searching from position 0 tests for a prefix, so a line such as "wheel 1 -3" matches.
        // The axis is checked and the distance is left open.
        for (const std::string& line : log) wheel |= line.rfind("wheel 1 ", 0) == 0;
        EXPECT_TRUE(wheel);

        window->invalidate();
        window->updateNow();
        pump(0.1);
        backend->sync();
        cairo_surface_t* shot = backend->screenshot(ns(window));
        ASSERT_NE(nullptr, shot);
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + c.file;
        EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(shot, file.c_str()));
        cairo_surface_flush(shot);
        // The three points are the middle of the swatch, the bare background near the corner, and
        // a place beyond the swatch's right and lower edges, which shows that the fill stays
        // within the view.
        EXPECT_TRUE(near(pixelAt(shot, 90, 70), 0xc03020)) << std::hex << pixelAt(shot, 90, 70);
        EXPECT_TRUE(near(pixelAt(shot, 10, 10), 0xd0d8e0)) << std::hex << pixelAt(shot, 10, 10);
        EXPECT_FALSE(near(pixelAt(shot, 200, 150), 0xc03020));
        cairo_surface_destroy(shot);
        // Taken off the list before closing, so TearDown does not touch a window that is already
        // closed.
        windows.pop_back();
        window->closeWindow();
    }
}

namespace {

// Takes text drops where it lies and notes what came.
class TextDropTarget : public UView {
public:
    explicit TextDropTarget(const URect& frame) : UView(frame, "text target") {}
    // Both drag steps must accept for the source to be told that a drop is welcome here.
    bool onDragEnter(const Point&, UDragPack*) override { return true; }
    bool onDragOver(const Point&, UDragPack*) override { return true; }
    int32 onDrop(const Point& where, UDragPack* pack) override {
        String text;
        if (IDataSource* data = pack->getData(); data && data->getText(text)) {
            // The length is read after narrowing, since it is used as the number of bytes behind
            // chars8().
            text.narrow(65001);
            dropped.assign(text.chars8(), size_t(text.length()));
        }
        at = where;
        // Counted rather than flagged, so the test can tell a single drop from a repeated one.
        drops++;
        return 1;
    }
    std::string dropped;
    Point at;
    int drops = 0;
};

// The other program dropping text: its own connection, an unmapped window
// and the drag selection.
struct TextDragClient {
    // The connection is separate from the backend's, so this client can run on another thread
    // without sharing a Display. The window only serves as selection owner and as the address for
    // replies.
    TextDragClient() {
        display = XOpenDisplay(nullptr);
        if (display)
            window =
                XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    }
    ~TextDragClient() {
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    Atom atom(const char* name) { return XInternAtom(display, name, False); }
    // A client message of format 32 carries five longs, and what they mean depends on the type.
    // The flush is needed because XSendEvent only queues the message.
    void send(::Window to, const char* type, long l0, long l1, long l2, long l3, long l4) {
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
    // The next message of the type, answering requests for the text meanwhile.
    bool await(const char* type, XEvent& message) {
        // Gives up after 30 seconds and returns false, leaving message as it was, so a silent
        // receiver fails the test instead of hanging it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                // Messages of another type are read and dropped, so replies must be awaited in the
                // order in which they arrive.
                if (event.type == ClientMessage && event.xclient.message_type == atom(type)) {
                    message = event;
                    return true;
                }
                // The receiver asks for the text while this client waits for its reply. If the
                // request were not answered here, each side would be waiting for the other.
                if (event.type == SelectionRequest) {
                    XSelectionRequestEvent& r = event.xselectionrequest;
                    XSelectionEvent reply{};
                    reply.type = SelectionNotify;
                    reply.requestor = r.requestor;
                    reply.selection = r.selection;
                    reply.target = r.target;
                    reply.time = r.time;
                    // A property of None refuses the request. It is replaced only when the target
                    // is UTF8_STRING, after the text has been stored on the requestor's window, so
                    // the data is there when the notice arrives.
                    reply.property = None;
                    if (r.target == atom("UTF8_STRING")) {
                        XChangeProperty(
                            display, r.requestor, r.property, r.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
                        reply.property = r.property;
                    }
                    XSendEvent(display, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
                    XFlush(display);
                }
            }
            // Sleeps until the connection has input, but at most 20 ms, so the loop neither spins
            // nor misses its deadline by much.
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 20);
        }
        return false;
    }
    Display* display = nullptr;
    ::Window window = 0;
    std::string text = "dropped from afar";
};

}  // namespace

// The dropping client runs on a second thread while this one keeps polling the backend. Both must
// run at once, because each XDND step waits for the other side's answer.
TEST_F(CarbonWindowX11Test, TextDroppedByAnotherClientReachesTheViewThroughTheRootView) {
    UWindow* window =
        open(URect(80, 80, 360, 260), uint32(CarbonWindow::kCarbonCompositing) | UWindow::kFrame);
    auto* target = new TextDropTarget(URect(100, 50, 260, 160));
    window->addView(target);
    CarbonWindow::ofWindow(window)->setVisible(true);
    pump();
    ::Window xwindow = backend->xwindow(ns(window));
    ::Window child;
    // XDND positions are root coordinates. Window point 150,90 lies inside the target (100 to 260
    // by 50 to 160) and 20,20 lies outside it. Both are translated before the thread starts, so
    // the backend's display is used by this thread alone.
    int rootX = 0, rootY = 0, outsideX = 0, outsideY = 0;
    XTranslateCoordinates(backend->display(), xwindow, DefaultRootWindow(backend->display()), 150,
                          90, &rootX, &rootY, &child);
    XTranslateCoordinates(backend->display(), xwindow, DefaultRootWindow(backend->display()), 20,
                          20, &outsideX, &outsideY, &child);

    // Atomic because the polling loop reads it while the other thread runs. The two plain flags
    // are read only after join().
    std::atomic<bool> done{false};
    bool accepted = false, finishedOk = false;
    std::thread other([&] {
        TextDragClient client;
        Atom copy = client.atom("XdndActionCopy");
        // The selection must be owned before the drag begins, so that requests for the text come
        // to this client.
        XSetSelectionOwner(client.display, client.atom("XdndSelection"), client.window,
                           CurrentTime);
        // The top byte of the second value is the protocol version, 5. The third value names the
        // one type on offer.
        client.send(xwindow, "XdndEnter", long(client.window), 5L << 24,
                    long(client.atom("UTF8_STRING")), 0, 0);
        XEvent message;
        // The drag first passes over a place outside the target, with h in the upper 16 bits and v
        // in the lower. Its status is awaited though not checked; otherwise the next await would
        // take it for the answer to the second position.
        client.send(xwindow, "XdndPosition", long(client.window), 0,
                    long(outsideX) << 16 | outsideY, CurrentTime, long(copy));
        client.await("XdndStatus", message);
        client.send(xwindow, "XdndPosition", long(client.window), 0, long(rootX) << 16 | rootY,
                    CurrentTime, long(copy));
        // Bit 0 of the second value says whether a drop would be accepted at this point.
        if (client.await("XdndStatus", message))
            accepted = message.xclient.data.l[1] & 1;
        client.send(xwindow, "XdndDrop", long(client.window), 0, CurrentTime, 0, 0);
        // In version 5 bit 0 of the second value reports whether the receiver took the drop.
        if (client.await("XdndFinished", message))
            finishedOk = message.xclient.data.l[1] & 1;
        done = true;
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // pollEvents is what lets the backend answer the client. The loop ends when the client is done
    // or after 30 seconds, and join() still returns then, since each await has its own limit.
    while (!done && std::chrono::steady_clock::now() < deadline) {
        backend->pollEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    other.join();

    EXPECT_TRUE(accepted);
    EXPECT_TRUE(finishedOk);
    EXPECT_EQ(1, target->drops);
    EXPECT_EQ("dropped from afar", target->dropped);
    // The drop point is relative to the target: 150 - 100 = 50 and 90 - 50 = 40.
    EXPECT_EQ(50, target->at.h);
    EXPECT_EQ(40, target->at.v);
    EXPECT_EQ(nullptr, UDragPack::getCurrent()) << "the drop ended the drag";
}

namespace {

// Notes the key codes the framework dispatches.
class KeyNotes : public IKeyboardHook {
public:
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is fixed because the hook lives on the test's stack and must not be deleted by a
    // release.
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    // The virtual key sits in bits 16 to 23, so 0x00040000 is noted as "down 4".
    bool onKeyDown(uint32 key) override {
        notes.push_back("down " + std::to_string((key >> 16) & 0xFF));
        return true;
    }
    bool onKeyUp(uint32 key) override {
        notes.push_back("up " + std::to_string((key >> 16) & 0xFF));
        return true;
    }
    std::vector<std::string> notes;
};

}  // namespace

TEST_F(CarbonWindowX11Test, KeysTypedIntoACarbonWindowReachTheFramework) {
    // A controller that already exists is used as it is. A new one is made only when there is
    // none, and only that one is released at the end.
    UController* made = UController::peekInstance() ? nullptr : new UController;
    UController* controller = UController::peekInstance();
    KeyNotes keys;
    // The controller now points to an object on the stack. The body uses EXPECT and no ASSERT,
    // because an early return would skip the removal below and leave that pointer dangling.
    controller->addKeyboardHook(&keys);
    for (uint32 style :
         {uint32(CarbonWindow::kCarbonCompositing), uint32(CarbonWindow::kCarbonWindow)}) {
        SCOPED_TRACE(style);
        // One hook serves both windows, so the notes of the first must not count for the second.
        keys.notes.clear();
        UWindow* window = open(URect(80, 80, 360, 260), style | UWindow::kFrame);
        CarbonWindow::ofWindow(window)->setVisible(true);
        pump();
        pointAt(window, 30, 30);
        button(1);  // the click makes the window the key window
        // The click has to be handled before the key is sent, or the window might not be the key
        // window yet.
        pump();
        Display* x = backend->display();
        XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_Return), True, CurrentTime);
        XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_Return), False, CurrentTime);
        XSync(x, False);
        pump();
        // Return is virtual key 4, pressed and released.
        EXPECT_EQ((std::vector<std::string>{"down 4", "up 4"}), keys.notes);
        windows.pop_back();
        window->closeWindow();
    }
    // The hook is removed before the controller is released and before keys goes out of scope.
    controller->removeKeyboardHook(&keys);
    if (made)
        made->dropReference();
}
