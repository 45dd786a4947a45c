/*
 * Carries drags between X11 programs with the Xdnd messages, in both directions. For a drag from
 * outside, handle() passes the messages on: the enter announces the offered targets to the
 * selection bridge, positions are put to the window's view and answered with a status, and a leave
 * or drop ends the drag and withdraws the targets. For a drag that starts here, run() holds the
 * pointer in its own event loop, moveTo() keeps the target under the pointer informed, and drop()
 * or leave() ends it. Windows of this process are reached by direct calls to their view, other
 * programs by messages.
 */
#include "appkit/nsx11dragdrop.h"

#include <poll.h>
#include <time.h>

#include <algorithm>

#include "appkit/nspasteboard.h"
#include "appkit/nsview.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// Seconds of the monotonic clock.
double monotonicSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The most targets taken from a drag's type list.
constexpr unsigned long kMaxTypes = 256;

// The session runner is a plain function without an object, so it finds its instance here. The
// instance constructed last is the one that serves.
NSX11DragAndDrop* current = nullptr;

NSDragOperation runCurrent(const NSDragSessionRequest& request) {
    return current ? current->run(request) : NSDragOperationNone;
}

}  // namespace

// The state of a drag that started here.
struct NSX11DragAndDrop::Outgoing {
    NSPasteboard* pasteboard = nullptr;
    NSDragOperation allowed = NSDragOperationNone;
    // In the order of the pasteboard's types; an enter message has room for the first three only.
    std::vector<unsigned long> targets;
    Target target;
    // Over a window here: its view and what it answered.
    NSView* view = nullptr;
    // Kept between moves so that leave() and drop() can pass the view the last known position.
    NSDraggingInfo info{nullptr, {0, 0}, nullptr};
    // Over another program: whether its status came back, and what it said.
    bool awaitingStatus = false;
    // Set when the pointer moved while a status was awaited. Only the newest position is kept, in
    // rootX, rootY and time.
    bool positionPending = false;
    bool accepted = false;
    // The action atom from the target's last status, used by drop() when the finish message names
    // none.
    unsigned long action = 0;
    int rootX = 0;
    int rootY = 0;
    unsigned long time = 0;
    // Used only for views in this process; another program's reply is kept in accepted and action.
    NSDragOperation answer = NSDragOperationNone;
};

NSX11DragAndDrop::NSX11DragAndDrop(Display* x, NSX11Backend* owner)
    : display(x), backend(owner), selection(x, "XdndSelection", NSDragPboard) {
    xdndAware = atom("XdndAware");
    xdndEnter = atom("XdndEnter");
    xdndPosition = atom("XdndPosition");
    xdndStatus = atom("XdndStatus");
    xdndLeave = atom("XdndLeave");
    xdndDrop = atom("XdndDrop");
    xdndFinished = atom("XdndFinished");
    xdndTypeList = atom("XdndTypeList");
    current = this;
    // The runner that was set before is remembered, so the destructor can put it back.
    previousRunner = NSSetDragSessionRunner(runCurrent);
}

NSX11DragAndDrop::~NSX11DragAndDrop() {
    if (current == this) {
        current = nullptr;
        // Only the runner installed here is taken back.
        NSDragSessionRunner installed = NSSetDragSessionRunner(previousRunner);
        // Setting a runner is how the installed one is learned here. If somebody set another after
        // this object, it has just been swapped out and goes back in.
        if (installed != runCurrent)
            NSSetDragSessionRunner(installed);
    }
}

unsigned long NSX11DragAndDrop::atom(const char* name) {
    return XInternAtom(display, name, False);
}

void NSX11DragAndDrop::makeAware(unsigned long xid) {
    // A long, because Xlib reads format 32 data as longs. targetAt() looks for this property too,
    // so without it a window here would not be found even by drags of this process.
    long version = long(kVersion);
    XChangeProperty(display, xid, xdndAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&version), 1);
}

// The first value is the sender's own window in every message sent here; the receiver tells by it
// which drag is meant. With an empty event mask the event goes to the client that created the
// window.
void NSX11DragAndDrop::send(unsigned long to, unsigned long type, long l0, long l1, long l2,
                            long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, to, False, NoEventMask, &event);
    XFlush(display);
}

// A mask may allow several operations but a message names one action, so the first match wins:
// Copy together with Move gives XdndActionMove. An empty mask gives None, the refusal.
unsigned long NSX11DragAndDrop::actionOf(NSDragOperation operation) {
    if (operation & NSDragOperationMove)
        return atom("XdndActionMove");
    if (operation & NSDragOperationLink)
        return atom("XdndActionLink");
    if (operation & NSDragOperationPrivate)
        return atom("XdndActionPrivate");
    if (operation & (NSDragOperationCopy | NSDragOperationGeneric))
        return atom("XdndActionCopy");
    return None;
}

// An unknown action counts as a copy. The way back is not exact: Generic goes out as
// XdndActionCopy and returns as Copy.
NSDragOperation NSX11DragAndDrop::operationOf(unsigned long action) {
    if (action == None)
        return NSDragOperationNone;
    if (action == atom("XdndActionMove"))
        return NSDragOperationMove;
    if (action == atom("XdndActionLink"))
        return NSDragOperationLink;
    if (action == atom("XdndActionPrivate"))
        return NSDragOperationPrivate;
    if (action == atom("XdndActionAsk"))
        return NSDragOperationGeneric;
    return NSDragOperationCopy;
}

// Only the content view is considered, not the view under the pointer, and one registered type
// among those offered is enough.
NSView* NSX11DragAndDrop::destinationOf(NSWindow* window, NSPasteboard* pasteboard) {
    NSView* view = window ? window->contentView() : nullptr;
    if (!view)
        return nullptr;
    std::vector<std::string> offered = pasteboard->types();
    for (const std::string& type : view->registeredDraggedTypes())
        if (std::find(offered.begin(), offered.end(), type) != offered.end())
            return view;
    return nullptr;
}

// ---- Drops from other programs

bool NSX11DragAndDrop::handle(XEvent& event) {
    if (event.xany.window == selection.windowId())
        return selection.handle(event);
    if (event.type != ClientMessage || event.xclient.format != 32)
        return false;
    Atom type = event.xclient.message_type;
    if (type != xdndEnter && type != xdndPosition && type != xdndLeave && type != xdndDrop)
        return false;
    // The message may be for a window the backend does not know; it is then left to the caller.
    NSWindow* window = backend->windowOf(event.xclient.window);
    if (!window)
        return false;
    if (type == xdndEnter)
        incomingEnter(event, window, event.xclient.window);
    else if (type == xdndPosition)
        incomingPosition(event);
    else if (type == xdndLeave)
        incomingLeave(event);
    else
        incomingDrop(event);
    return true;
}

void NSX11DragAndDrop::incomingEnter(XEvent& event, NSWindow* window, unsigned long xid) {
    const long* l = event.xclient.data.l;
    // The top byte of l[1] is the version and bit 0 says that there are more than three types.
    // 0x05000001 means version 5 with the types in a property of the source window; with bit 0
    // clear, l[2] to l[4] hold them and zeros are empty places.
    unsigned long version = (unsigned long)(l[1]) >> 24;
    // A drag still over another window here left without a word.
    if (incoming)
        endIncoming();
    // No drag is recorded then, so the later messages of this source fail the test for incoming
    // and are ignored.
    if (version < 3)
        return;
    unsigned long source = (unsigned long)(l[0]);
    std::vector<unsigned long> targets;
    if (l[1] & 1) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        if (XGetWindowProperty(display, source, xdndTypeList, 0, long(kMaxTypes), False, XA_ATOM,
                               &type, &format, &count, &after, &bytes) == Success &&
            type == XA_ATOM && format == 32 && bytes) {
            // Format 32 items come as longs, so they can be read as atoms directly.
            const auto* atoms = reinterpret_cast<const unsigned long*>(bytes);
            targets.assign(atoms, atoms + count);
        }
        if (bytes)
            XFree(bytes);
    } else {
        for (int i = 2; i < 5; i++)
            if (l[i])
                targets.push_back((unsigned long)(l[i]));
    }
    Incoming drag;
    drag.window = window;
    drag.xid = xid;
    drag.source = source;
    incoming = drag;
    // CurrentTime serves until the first position brings the drag's own time. The view hears
    // nothing yet; it is first told when a position arrives.
    selection.announce(targets, CurrentTime);
}

void NSX11DragAndDrop::incomingPosition(XEvent& event) {
    const long* l = event.xclient.data.l;
    if (!incoming || (unsigned long)(l[0]) != incoming->source)
        return;
    // Both coordinates share one value: 0x012C00C8 is x 0x012C = 300 and y 0x00C8 = 200, measured
    // from the root window.
    int rootX = int((unsigned long)(l[2]) >> 16), rootY = int(l[2] & 0xFFFF);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, DefaultRootWindow(display), incoming->xid, rootX, rootY, &x, &y,
                          &child);
    // Set before the view is asked, so that data it reads during the call is requested with the
    // time of this position.
    selection.setRequestTime((unsigned long)(l[3]));
    NSWindow* window = incoming->window;
    // X counts y downwards from the top, the view's location upwards from the bottom: in a window
    // 400 high, y 30 becomes 370.
    incoming->location = {double(x), window->frame().size.height - double(y)};
    incoming->allowed = operationOf((unsigned long)(l[4])) | NSDragOperationGeneric;
    NSPasteboard* pasteboard = NSPasteboard::pasteboardWithName(NSDragPboard);
    NSDraggingInfo info(window, incoming->location, pasteboard, incoming->allowed);
    NSDragOperation answer = NSDragOperationNone;
    if (NSView* view = destinationOf(window, pasteboard)) {
        answer = incoming->entered ? view->draggingUpdated(&info) : view->draggingEntered(&info);
        incoming->entered = true;
    }
    // The drag may have ended while the view was asked.
    if (!incoming)
        return;
    // A refusal is reported as well: the flags are 2 for no and 3 for yes. Without a reply a
    // source that sends one position at a time, as moveTo() does, would stop sending.
    incoming->answer = answer;
    // Positions are wanted all the time (bit 1): the rectangle stays empty.
    send(incoming->source, xdndStatus, long(incoming->xid), (answer ? 1 : 0) | 2, 0, 0,
         long(actionOf(answer)));
}

void NSX11DragAndDrop::incomingLeave(XEvent& event) {
    if (!incoming || (unsigned long)(event.xclient.data.l[0]) != incoming->source)
        return;
    endIncoming();
}

void NSX11DragAndDrop::incomingDrop(XEvent& event) {
    const long* l = event.xclient.data.l;
    if (!incoming || (unsigned long)(l[0]) != incoming->source)
        return;
    // A copy, because what the view does while handling the drop may end the recorded drag.
    Incoming drag = *incoming;
    // The drop has its own time, and the data read in performDragOperation() is asked for with it.
    selection.setRequestTime((unsigned long)(l[2]));
    NSPasteboard* pasteboard = NSPasteboard::pasteboardWithName(NSDragPboard);
    NSDraggingInfo info(drag.window, drag.location, pasteboard, drag.allowed);
    bool done = false;
    // The view told of the drag hears how it ends.
    NSView* view = drag.entered ? drag.window->contentView() : nullptr;
    if (view && drag.answer)
        done = view->performDragOperation(&info);
    else if (view)
        view->draggingExited(&info);
    // Only now, after the view has had its chance to read the data: withdraw() makes the
    // pasteboard no longer foreign. The finish message follows last, since the source may let go
    // of its data once it arrives.
    incoming.reset();
    selection.withdraw();
    send(drag.source, xdndFinished, long(drag.xid), done ? 1 : 0,
         long(done ? actionOf(drag.answer) : None), 0, 0);
}

// Needs a recorded drag; the callers test for it. The record is cleared before the view is told,
// so code run from draggingExited() finds no drag under way, while the announced types last until
// the view has returned. Nothing is sent to the source.
void NSX11DragAndDrop::endIncoming() {
    Incoming drag = *incoming;
    incoming.reset();
    NSPasteboard* pasteboard = NSPasteboard::pasteboardWithName(NSDragPboard);
    if (NSView* view = drag.entered ? drag.window->contentView() : nullptr) {
        NSDraggingInfo info(drag.window, drag.location, pasteboard, drag.allowed);
        view->draggingExited(&info);
    }
    selection.withdraw();
}

// Forgets the drag without a call to the view, as its window is going away. Later messages of the
// source then find no drag and are ignored.
void NSX11DragAndDrop::windowGone(const NSWindow* window) {
    if (incoming && incoming->window == window) {
        incoming.reset();
        selection.withdraw();
    }
}

// ---- Drags to other programs and to windows here

NSX11DragAndDrop::Target NSX11DragAndDrop::targetAt(int rootX, int rootY) {
    Window root = DefaultRootWindow(display);
    Window from = root, child = None;
    int x = 0, y = 0;
    // Down the tree from the top-level window under the point to the first
    // window that declares itself a drop target.
    for (int depth = 0; depth < 16; depth++) {
        // Also yields the child of the window that contains the point. None means there is nothing
        // further down, so no window on the way was a drop target. The depth limit bounds the
        // number of round trips to the server.
        if (!XTranslateCoordinates(display, root, from, rootX, rootY, &x, &y, &child) ||
            child == None)
            return {};
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        Target target;
        if (XGetWindowProperty(display, child, xdndAware, 0, 1, False, XA_ATOM, &type, &format,
                               &count, &after, &bytes) == Success &&
            type == XA_ATOM && count == 1 && bytes) {
            target.xid = child;
            // Both sides speak the lower of the two versions: a window of version 4 is sent
            // version 4 even if more is known here.
            target.version = std::min(kVersion, *reinterpret_cast<const unsigned long*>(bytes));
            target.own = backend->windowOf(child);
        }
        if (bytes)
            XFree(bytes);
        // The first window with the property ends the search, even when it is too old: below
        // version 3 the result is no target, unless the window is of this process and needs no
        // messages.
        if (target.xid)
            return target.version >= 3 || target.own ? target : Target();
        from = child;
    }
    return {};
}

// Ends the drag for the present target only, and may be called when there is none. The drag itself
// can go on: moveTo() calls this between two targets. Clearing the target also makes a late status
// of the old one fail the comparison of window ids in run().
void NSX11DragAndDrop::leave(Outgoing& drag) {
    if (drag.target.own) {
        if (drag.view)
            drag.view->draggingExited(&drag.info);
    } else if (drag.target.xid) {
        send(drag.target.xid, xdndLeave, long(selection.windowId()), 0, 0, 0, 0);
    }
    drag.target = Target();
    drag.view = nullptr;
    drag.answer = NSDragOperationNone;
    drag.awaitingStatus = drag.positionPending = drag.accepted = false;
    drag.action = None;
}

void NSX11DragAndDrop::moveTo(Outgoing& drag, int rootX, int rootY, unsigned long time) {
    // Stored before anything can return, because run() repeats the move from these values when a
    // status arrives.
    drag.rootX = rootX;
    drag.rootY = rootY;
    drag.time = time;
    Target target = targetAt(rootX, rootY);
    if (!(target == drag.target)) {
        // The old target hears its leave before the new one hears its enter, so no two targets
        // hold the drag at once.
        leave(drag);
        drag.target = target;
        if (target.xid && !target.own) {
            // A string and file names give three targets, which fit the message. With a picture as
            // well there are five: bit 0 is set, and the receiver reads the whole list from the
            // property run() wrote on the selection's window.
            long more = drag.targets.size() > 3 ? 1 : 0;
            long types[3] = {0, 0, 0};
            for (size_t i = 0; i < 3 && i < drag.targets.size(); i++)
                types[i] = long(drag.targets[i]);
            send(target.xid, xdndEnter, long(selection.windowId()),
                 long(target.version << 24) | more, types[0], types[1], types[2]);
        }
    }
    if (!drag.target.xid)
        return;
    if (NSWindow* window = drag.target.own) {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display, DefaultRootWindow(display), drag.target.xid, rootX, rootY,
                              &x, &y, &child);
        drag.info = NSDraggingInfo(window, {double(x), window->frame().size.height - double(y)},
                                   drag.pasteboard, drag.allowed);
        NSView* view = destinationOf(window, drag.pasteboard);
        // The types or the content view may have changed since the last move, so the earlier view
        // hears its exit even though the window is the same.
        if (view != drag.view && drag.view)
            drag.view->draggingExited(&drag.info);
        if (!view) {
            drag.view = nullptr;
            drag.answer = NSDragOperationNone;
            return;
        }
        // A view met for the first time gets draggingEntered(), later moves draggingUpdated(). Its
        // answer is what drop() goes by.
        drag.answer = view == drag.view ? view->draggingUpdated(&drag.info)
                                        : view->draggingEntered(&drag.info);
        drag.view = view;
        return;
    }
    // One position at a time: the next waits for the status of the last.
    if (drag.awaitingStatus) {
        drag.positionPending = true;
        return;
    }
    // x goes into the upper 16 bits and y into the lower: 300 and 200 give 0x012C00C8. The time
    // lets the target ask for the data with the time of this move.
    send(drag.target.xid, xdndPosition, long(selection.windowId()), 0,
         long((unsigned long)(rootX) << 16 | (unsigned long)(rootY & 0xFFFF)), long(time),
         long(actionOf(drag.allowed)));
    drag.awaitingStatus = true;
    drag.positionPending = false;
}

// Waits for one kind of message on the selection's window and serves the other events meanwhile.
// That is needed after a drop, when the target asks for the data before it sends its finish. The
// sender is not compared here; callers check the first value themselves.
bool NSX11DragAndDrop::awaitMessage(unsigned long type, XEvent& message, double timeout) {
    double deadline = monotonicSeconds() + timeout;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.window == selection.windowId() &&
                event.xclient.message_type == type) {
                message = event;
                return true;
            }
            serveWhileDragging(event);
        }
        double left = deadline - monotonicSeconds();
        if (left <= 0)
            return false;
        // Reached only with an empty queue, as events Xlib has already read would not wake poll().
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, int(left * 1000) + 1);
    }
}

void NSX11DragAndDrop::serveWhileDragging(XEvent& event) {
    // Data requests, drawing and window changes go on; input is the drag's.
    switch (event.type) {
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
        case EnterNotify:
        case LeaveNotify:
        case KeyPress:
        case KeyRelease:
            return;
        default:
            // The drag's own handler comes first, since it answers requests for the drag's data;
            // the backend gets what is left.
            if (!handle(event))
                backend->handle(event);
    }
}

// Returns the operation that was carried out, or None if the drop was refused or not confirmed in
// time. The target is cleared on every way out that had one, so no leave follows a drop.
NSDragOperation NSX11DragAndDrop::drop(Outgoing& drag, unsigned long time) {
    if (!drag.target.xid)
        return NSDragOperationNone;
    if (drag.target.own) {
        // Taken out before the view is called, so the drag has no target any more while the view
        // handles the drop.
        NSDragOperation answer = drag.answer;
        NSView* view = drag.view;
        drag.target = Target();
        drag.view = nullptr;
        if (!view)
            return NSDragOperationNone;
        // A view that refused the last position gets an exit instead of the drop.
        if (!answer) {
            view->draggingExited(&drag.info);
            return NSDragOperationNone;
        }
        return view->performDragOperation(&drag.info) ? answer : NSDragOperationNone;
    }
    // The status of the last position decides.
    XEvent message;
    while (drag.awaitingStatus) {
        if (!awaitMessage(xdndStatus, message, kTimeout))
            break;
        // A status of a target left earlier may still arrive; it is skipped and the wait begins
        // anew.
        if ((unsigned long)(message.xclient.data.l[0]) != drag.target.xid)
            continue;
        drag.awaitingStatus = false;
        drag.accepted = message.xclient.data.l[1] & 1;
        drag.action = (unsigned long)(message.xclient.data.l[4]);
    }
    // A target that refused or stayed silent is sent a leave, so it can drop its highlight and is
    // not asked to take data.
    if (drag.awaitingStatus || !drag.accepted) {
        leave(drag);
        return NSDragOperationNone;
    }
    Target target = drag.target;
    // The time is that of the button's release; the target asks for the data with it.
    send(target.xid, xdndDrop, long(selection.windowId()), 0, long(time), 0, 0);
    drag.target = Target();
    NSDragOperation operation = NSDragOperationNone;
    // One deadline for the whole wait: finish messages of other windows do not extend it. If it
    // passes, the result is None.
    double deadline = monotonicSeconds() + kTimeout;
    while (monotonicSeconds() < deadline) {
        if (!awaitMessage(xdndFinished, message, deadline - monotonicSeconds()))
            break;
        if ((unsigned long)(message.xclient.data.l[0]) != target.xid)
            continue;
        // Before version 5 a finish says nothing of the outcome.
        bool done = target.version < 5 || (message.xclient.data.l[1] & 1);
        // From version 5 on the finish names the action that was done; for older targets, or when
        // it names none, the action of the last status stands in.
        unsigned long action =
            target.version >= 5 ? (unsigned long)(message.xclient.data.l[2]) : drag.action;
        operation = done ? operationOf(action ? action : drag.action) : NSDragOperationNone;
        break;
    }
    // Only what the source allowed is reported. With Copy and Generic allowed, a finished copy
    // gives Copy; a finished link matches neither and is reported as Generic, so the source still
    // learns that the drop succeeded.
    return operation & drag.allowed ? operation & drag.allowed
                                    : (operation ? NSDragOperationGeneric : NSDragOperationNone);
}

// Blocks until the drag has ended and returns its outcome. Without a window to grab the pointer
// for, or without a pasteboard, no drag starts.
NSDragOperation NSX11DragAndDrop::run(const NSDragSessionRequest& request) {
    NSWindow* window = request.view ? request.view->window() : nullptr;
    unsigned long from = window ? backend->xwindow(window) : 0;
    if (!from || !request.pasteboard)
        return NSDragOperationNone;
    Outgoing drag;
    drag.pasteboard = request.pasteboard;
    drag.allowed = request.source ? request.source->draggingSourceOperationMaskForLocal(false)
                                  : NSDragOperationCopy | NSDragOperationGeneric;
    // The X targets of the types the pasteboard carries.
    for (const std::string& type : request.pasteboard->types()) {
        // The pairs must match the clipboard's kTargets, because requests for this data are
        // answered from that table.
        static const struct {
            const char* type;
            const char* target;
        } kTargets[] = {{NSStringPboardType, "UTF8_STRING"},
                        {NSStringPboardType, "text/plain;charset=utf-8"},
                        {NSFilenamesPboardType, "text/uri-list"},
                        {NSRTFPboardType, "text/rtf"},
                        {NSTIFFPboardType, "image/tiff"},
                        {NSTIFFPboardType, "image/png"}};
        // Goes on after a match, since a type can have two targets: a string adds both of its text
        // targets.
        for (const auto& t : kTargets)
            if (type == t.type)
                drag.targets.push_back(atom(t.target));
    }
    // Written for every drag, even with three types or fewer, so the list of an earlier drag does
    // not remain.
    XChangeProperty(display, selection.windowId(), xdndTypeList, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(drag.targets.data()),
                    int(drag.targets.size()));
    // The grab brings motion and release here even while the pointer is over another program's
    // window. It can fail; the loop then notices the release by asking the server.
    bool grabbed =
        XGrabPointer(display, from, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    // Lets Escape reach this loop whichever window has the focus.
    XGrabKeyboard(display, from, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(display);

    Window root, child;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                  &mask);
    // The target under the pointer is told at once, without waiting for the first motion.
    moveTo(drag, rootX, rootY, CurrentTime);
    NSDragOperation result = NSDragOperationNone;
    // The button may have been released before the grab took hold. The loop is then skipped and
    // the drop happens where the pointer is.
    bool ended = !(mask & Button1Mask);
    unsigned long endTime = CurrentTime;
    bool cancelled = false;
    double quietSince = monotonicSeconds();
    while (!ended) {
        if (!XPending(display)) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 50);
            // A release this loop missed (a grab that failed) ends the drag.
            if (!XPending(display) && monotonicSeconds() - quietSince > 0.1) {
                XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY,
                              &x, &y, &mask);
                quietSince = monotonicSeconds();
                if (!(mask & Button1Mask)) {
                    moveTo(drag, rootX, rootY, CurrentTime);
                    ended = true;
                }
            }
            continue;
        }
        quietSince = monotonicSeconds();
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
            case MotionNotify: {
                // Only the latest of a series of moves counts.
                while (XCheckTypedEvent(display, MotionNotify, &event)) {
                }
                moveTo(drag, event.xmotion.x_root, event.xmotion.y_root, event.xmotion.time);
                break;
            }
            case ButtonRelease:
                // Other buttons, among them those that report the wheel, do not end the drag.
                if (event.xbutton.button != 1)
                    break;
                // The release may lie beyond the last motion, and the target must know the final
                // place before the drop.
                if (event.xbutton.x_root != drag.rootX || event.xbutton.y_root != drag.rootY)
                    moveTo(drag, event.xbutton.x_root, event.xbutton.y_root, event.xbutton.time);
                endTime = event.xbutton.time;
                ended = true;
                break;
            case KeyPress:
                if (XLookupKeysym(&event.xkey, 0) == XK_Escape)
                    ended = cancelled = true;
                break;
            case ClientMessage:
                if (event.xclient.window == selection.windowId() &&
                    event.xclient.message_type == xdndStatus) {
                    // A late status of a window the drag has left says nothing about the present
                    // target.
                    if ((unsigned long)(event.xclient.data.l[0]) != drag.target.xid)
                        break;
                    drag.awaitingStatus = false;
                    drag.accepted = event.xclient.data.l[1] & 1;
                    drag.action = (unsigned long)(event.xclient.data.l[4]);
                    // The position held back is sent now. awaitingStatus is already cleared above;
                    // otherwise moveTo() would only hold it back again.
                    if (drag.positionPending)
                        moveTo(drag, drag.rootX, drag.rootY, drag.time);
                    break;
                }
                serveWhileDragging(event);
                break;
            default:
                serveWhileDragging(event);
        }
    }
    // After Escape the target gets a leave and the result stays None.
    if (cancelled)
        leave(drag);
    else
        result = drop(drag, endTime);
    XUngrabKeyboard(display, CurrentTime);
    // Given back only if it was obtained. Both grabs last until drop() has returned.
    if (grabbed)
        XUngrabPointer(display, CurrentTime);
    XFlush(display);
    return result;
}
