// Drags between programs on X11 (the XDND protocol, version 5).
//
// Into this process: every window of the back end is a drop target
// (XdndAware). While another program's drag is over a window, the drag
// pasteboard offers the types the drag announced and reads their data from
// the XdndSelection; the window's content view is told of the drag as a
// drag destination (entered, updated, exited, perform) and its answers go
// back to the other program as status and finish messages.
//
// Out of this process: the drag loop of the back end (the drag-session
// runner) grabs the pointer and follows it until the button goes up. Over
// a window of this process the content view is told directly; over another
// program's drop target the loop speaks XDND, while the drag pasteboard
// owns the XdndSelection and answers the other program's data requests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "appkit/nsdragginginfo.h"
#include "appkit/nsx11clipboard.h"

class NSX11Backend;
class NSWindow;
class NSView;

class NSX11DragAndDrop {
public:
    // The protocol version spoken.
    static constexpr unsigned long kVersion = 5;
    // The longest another program's status or finish is waited for.
    static constexpr double kTimeout = 2.0;

    NSX11DragAndDrop(_XDisplay* display, NSX11Backend* backend);
    ~NSX11DragAndDrop();
    NSX11DragAndDrop(const NSX11DragAndDrop&) = delete;
    NSX11DragAndDrop& operator=(const NSX11DragAndDrop&) = delete;

    // Marks a window of the back end as a drop target.
    void makeAware(unsigned long xid);
    // The protocol's messages to the back end's windows and the events of
    // the drag selection; true when taken.
    bool handle(_XEvent& event);
    // A window of the back end goes: a drag over it ends.
    void windowGone(const NSWindow* window);

    // The drag loop (installed as the stand-in's drag-session runner).
    NSDragOperation run(const NSDragSessionRequest& request);

    // The XDND action of an operation and back.
    unsigned long actionOf(NSDragOperation operation);
    NSDragOperation operationOf(unsigned long action);

private:
    struct Incoming {
        NSWindow* window = nullptr;
        unsigned long xid = 0;
        unsigned long source = 0;
        NSPoint location{0, 0};
        NSDragOperation allowed = NSDragOperationNone;
        NSDragOperation answer = NSDragOperationNone;
        bool entered = false;
    };
    // A drop target under a point of the screen (y down).
    struct Target {
        unsigned long xid = 0;
        unsigned long version = 0;
        NSWindow* own = nullptr;
        bool operator==(const Target& other) const { return xid == other.xid; }
    };
    struct Outgoing;

    unsigned long atom(const char* name);
    void send(unsigned long to, unsigned long type, long l0, long l1, long l2, long l3, long l4);
    void incomingEnter(_XEvent& event, NSWindow* window, unsigned long xid);
    void incomingPosition(_XEvent& event);
    void incomingLeave(_XEvent& event);
    void incomingDrop(_XEvent& event);
    void endIncoming();
    // The content view told of a drag, when it takes one of the types.
    NSView* destinationOf(NSWindow* window, NSPasteboard* pasteboard);
    Target targetAt(int rootX, int rootY);
    // Steps of the drag loop.
    void moveTo(Outgoing& drag, int rootX, int rootY, unsigned long time);
    void leave(Outgoing& drag);
    NSDragOperation drop(Outgoing& drag, unsigned long time);
    // Waits for a protocol message to the source window (serving data
    // requests meanwhile); false on timeout.
    bool awaitMessage(unsigned long type, _XEvent& message, double timeout);
    void serveWhileDragging(_XEvent& event);

    _XDisplay* display;
    NSX11Backend* backend;
    NSX11Clipboard selection;
    std::optional<Incoming> incoming;
    NSDragSessionRunner previousRunner = nullptr;
    unsigned long xdndAware, xdndEnter, xdndPosition, xdndStatus, xdndLeave, xdndDrop, xdndFinished,
        xdndTypeList;
};
