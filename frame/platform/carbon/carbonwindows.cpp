#include "carbon/carbonwindows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsdragginginfo.h"
#include "appkit/nsevent.h"
#include "appkit/nspasteboard.h"
#include "appkit/nsrunloop.h"
#include "appkit/nsscreen.h"
#include "appkit/nswindow.h"
#include "carbon/carbonobjects.h"

// The count starts at 1 for whoever created the group, and a window put into it adds one. A group
// with ofClass set lives in a static map, so ReleaseWindowGroup leaves it alone. The parent is a
// plain pointer that holds no reference.
struct OpaqueWindowGroupRef {
    WindowGroupAttributes attributes = 0;
    UInt32 references = 1;
    OpaqueWindowGroupRef* parent = nullptr;
    bool ofClass = false;
};

// The index is a position in NSScreen::screens(); 0 is the main device.
struct OpaqueGDHandle {
    int index;
};

// A region is kept as one bounding rectangle, so it cannot describe holes or separate pieces.
struct OpaqueRgnHandle {
    QDRect bounds{};
};

namespace {

// The height of the first screen is the axis for flipping between the two coordinate systems, also
// for windows on other screens. Without screens it is 0, and the flip then merely changes signs.
double primaryHeight() {
    auto screens = NSScreen::screens();
    return screens.empty() ? 0 : screens.front()->frame().size.height;
}

// Turns a top-left rectangle into a bottom-left one. On a screen 768 high, top 100 and bottom 300
// give a height of 200 and an origin y of 768 - 100 - 200 = 468.
NSRect toStandIn(const QDRect& r) {
    double height = r.bottom - r.top;
    return CGRectMake(r.left, primaryHeight() - r.top - height, r.right - r.left, height);
}

// The inverse of toStandIn: y 468 with height 200 on a screen 768 high gives top 100 and bottom
// 300. The casts drop fractions, so a frame with whole coordinates survives the round trip and a
// fractional one does not.
QDRect fromStandIn(NSRect f) {
    double top = primaryHeight() - f.origin.y - f.size.height;
    QDRect r;
    r.left = int16_t(f.origin.x);
    r.top = int16_t(top);
    r.right = int16_t(f.origin.x + f.size.width);
    r.bottom = int16_t(top + f.size.height);
    return r;
}

// Written as a negated test so that a size that is not a number also counts as empty.
bool rectEmpty(const HIRect& r) {
    return !(r.size.width > 0 && r.size.height > 0);
}

// Compares exactly, without a tolerance. HIViewSetFrame relies on it to tell a real change from a
// repeated frame.
bool rectEqual(const HIRect& a, const HIRect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

// Rectangles that merely touch do not intersect: x ranges 0 to 10 and 10 to 20 give r = 10 and l =
// 10, so the result is the zero rectangle. Callers test that with rectEmpty.
HIRect rectIntersect(const HIRect& a, const HIRect& b) {
    double l = std::max(a.origin.x, b.origin.x), t = std::max(a.origin.y, b.origin.y);
    double r = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    double bt = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    if (r <= l || bt <= t)
        return CGRectMake(0, 0, 0, 0);
    return CGRectMake(l, t, r - l, bt - t);
}

// An empty operand is ignored rather than joined, because the zero rectangle stands for nothing
// invalid. Joining it with (40, 40, 10, 10) must give that same rectangle, not one stretched back
// to (0, 0).
HIRect unionRect(const HIRect& a, const HIRect& b) {
    if (a.size.width <= 0 || a.size.height <= 0)
        return b;
    if (b.size.width <= 0 || b.size.height <= 0)
        return a;
    double l = std::min(a.origin.x, b.origin.x), t = std::min(a.origin.y, b.origin.y);
    double r = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    double bt = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return CGRectMake(l, t, r - l, bt - t);
}

// The registered classes by the UTF-8 form of their id. The map owns the records through
// unique_ptr, so the class references handed out keep their address until the class is
// unregistered.
std::map<std::string, std::unique_ptr<OpaqueHIObjectClassRef>>& objectClasses() {
    // Kept to the very end: static owners unregister their classes on exit.
    static auto* classes = new std::map<std::string, std::unique_ptr<OpaqueHIObjectClassRef>>;
    return *classes;
}

// Gives an empty string for null and for text that does not fit the buffer with its terminator,
// that is, more than 511 bytes of UTF-8. Class registration treats an empty key as a bad id;
// window titles pass through here as well.
std::string classKey(CFStringRef id) {
    if (!id)
        return {};
    char buffer[512];
    if (!CFStringGetCString(id, buffer, sizeof buffer, kCFStringEncodingUTF8))
        return {};
    return buffer;
}

// The view's top-left in its window's coordinates.
CGPoint viewOrigin(HIViewRef view) {
    CGPoint p{0, 0};
    // The walk begins with the view itself, so its own frame origin counts too. A view at (5, 5)
    // in a parent at (10, 20), under a root at (0, 0), gives (15, 25).
    for (HIViewRef v = view; v; v = v->parent) {
        p.x += v->frame.origin.x;
        p.y += v->frame.origin.y;
    }
    return p;
}

// Creates, sends and releases an event in one go. The optional fill function adds parameters
// between creation and sending. The result is the handlers' status, or eventInternalErr if no
// event could be made.
OSStatus sendSimple(EventTargetRef target, OSType eventClass, UInt32 kind,
                    void (*fill)(EventRef, void*) = nullptr, void* data = nullptr) {
    EventRef event = nullptr;
    if (CreateEvent(nullptr, eventClass, kind, 0, 0, &event) != noErr)
        return eventInternalErr;
    if (fill)
        fill(event, data);
    OSStatus status = SendEventToEventTarget(event, target);
    ReleaseEvent(event);
    return status;
}

// The attributes tell the handlers whether the origin, the size or both changed; SetWindowBounds
// works them out before calling.
void sendBoundsChanged(WindowRef window, UInt32 attributes) {
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassWindow, kEventWindowBoundsChanged, 0, 0, &event) != noErr)
        return;
    SetEventParameter(event, kEventParamAttributes, typeUInt32, sizeof attributes, &attributes);
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    SendEventToEventTarget(event, window->target);
    ReleaseEvent(event);
}

// Translates the modifier flags bit by bit, since the two systems use different masks. Flags
// without a counterpart here are dropped.
UInt32 carbonModifiers(NSUInteger flags) {
    UInt32 m = 0;
    if (flags & NSCommandKeyMask)
        m |= cmdKey;
    if (flags & NSShiftKeyMask)
        m |= shiftKey;
    if (flags & NSAlphaShiftKeyMask)
        m |= alphaLock;
    if (flags & NSAlternateKeyMask)
        m |= optionKey;
    if (flags & NSControlKeyMask)
        m |= controlKey;
    return m;
}

void layoutSubviews(HIViewRef parent, const HIRect& oldFrame);

// Draws the view first and then its subviews in list order, so a later sibling lies on top. An
// invisible view hides its whole subtree. The dirty rectangle stays in window coordinates all the
// way down, because each level works out its own origin from the window.
void renderView(HIViewRef view, CGContextRef context, const HIRect& windowDirty) {
    if (!view->visible)
        return;
    CGPoint origin = viewOrigin(view);
    // Moves the dirty rectangle into the view's coordinates: dirty origin (30, 40) with the view
    // at (10, 20) becomes (20, 20). What remains after clipping to the bounds is the part the view
    // is asked to draw.
    HIRect local = CGRectMake(windowDirty.origin.x - origin.x, windowDirty.origin.y - origin.y,
                              windowDirty.size.width, windowDirty.size.height);
    HIRect bounds = CGRectMake(0, 0, view->frame.size.width, view->frame.size.height);
    HIRect area = rectIntersect(local, bounds);
    if (!rectEmpty(area) && view->target) {
        // The translation puts the view's top-left at (0, 0) for its draw handler. The saved state
        // is restored before the subviews are drawn, since they apply their full window offset
        // themselves.
        CGContextSaveGState(context);
        CGContextTranslateCTM(context, origin.x, origin.y);
        EventRef event = nullptr;
        if (CreateEvent(nullptr, kEventClassControl, kEventControlDraw, 0, 0, &event) == noErr) {
            SetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, sizeof context,
                              &context);
            // The region lives on the stack and the event carries just a pointer to it, so a draw
            // handler may use the handle during the call but must not keep it.
            OpaqueRgnHandle region;
            region.bounds = {int16_t(area.origin.y), int16_t(area.origin.x),
                             int16_t(area.origin.y + area.size.height),
                             int16_t(area.origin.x + area.size.width)};
            RgnHandle handle = &region;
            SetEventParameter(event, kEventParamRgnHandle, typeQDRgnHandle, sizeof handle, &handle);
            SendEventToEventTarget(event, view->target);
            ReleaseEvent(event);
        }
        CGContextRestoreGState(context);
    }
    view->invalid = CGRectMake(0, 0, 0, 0);
    // Iterates over a copy, because a draw handler may add or remove subviews, which would
    // invalidate iterators into the view's own list.
    auto children = view->children;
    for (HIViewRef child : children) renderView(child, context, windowDirty);
}

}  // namespace

// --- The stand-in window and its content view ---------------------------------------------------

namespace {

HIViewRef deepestAt(HIViewRef view, CGPoint p);

// Sends a drag event to the view; accept gets the view's answer to an
// enter (kEventParamControlWouldAcceptDrop).
OSStatus sendDragEvent(HIViewRef view, UInt32 kind, DragRef drag, bool* accept = nullptr) {
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassControl, kind, GetCurrentEventTime(), 0, &event) != noErr)
        return eventInternalErr;
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(event, kEventParamDragRef, typeDragRef, sizeof drag, &drag);
    OSStatus status = SendEventToEventTarget(event, view->target);
    if (accept) {
        // Starts as false, so a view that handles the enter event without setting the parameter
        // counts as refusing the drop. A status other than noErr refuses it too.
        Boolean would = false;
        GetEventParameter(event, kEventParamControlWouldAcceptDrop, typeBoolean, nullptr,
                          sizeof would, nullptr, &would);
        *accept = status == noErr && would;
    }
    ReleaseEvent(event);
    return status;
}

// Hosts the window's view tree and turns AppKit drag calls into Carbon drag events. The incoming
// drag exists from the first step until endDrag. The current drag view is retained while it is set
// if it is an owned view, and dragAccepted holds that view's answer to the enter event.
class CarbonContentNSView : public NSView {
public:
    CarbonContentNSView(NSRect frame, WindowRef window) : NSView(frame), window(window) {
        // The Drag Manager offers every drag to the drag-tracking views.
        registerForDraggedTypes(
            {NSFilenamesPboardType, NSStringPboardType, NSRTFPboardType, NSTIFFPboardType});
    }
    ~CarbonContentNSView() override { endDrag(false); }
    const char* className() const override { return "CarbonContentNSView"; }
    // With the origin at the top left, the frames and invalid rectangles of Carbon views can be
    // used here without turning them over.
    bool isFlipped() const override { return true; }

    // A drag over the content: the drag-tracking view under the point hears
    // it enter, move within, leave, or receive the drop.
    NSUInteger draggingEntered(NSDraggingInfo* info) override { return dragStep(info); }
    // Entering and moving share one step: updateDrag makes the drag when there is none yet, and
    // dragStep compares the view under the mouse with the one before.
    NSUInteger draggingUpdated(NSDraggingInfo* info) override { return dragStep(info); }
    void draggingExited(NSDraggingInfo*) override { endDrag(true); }
    // The drop goes to the view found by the last drag step; the position is not searched again.
    // It is sent if that view accepted the enter event, and it counts as taken when the receive
    // handler returns noErr.
    bool performDragOperation(NSDraggingInfo* info) override {
        if (!updateDrag(info))
            return false;
        bool taken = false;
        incomingDrag->upModifiers = SInt16(GetCurrentKeyModifiers());
        if (dragView && dragAccepted && window)
            taken = sendDragEvent(dragView, kEventControlDragReceive, incomingDrag) == noErr;
        // Recorded before endDrag, which disposes of the drag and clears the pointer. After a drop
        // that was taken the view gets no leave event.
        incomingDrag->dropAction = taken ? kDragActionGeneric : kDragActionNothing;
        // A drop the view does not take ends as a leave.
        endDrag(!taken);
        return taken;
    }
    // The window goes: the drag is forgotten without telling its views.
    void forgetWindow() {
        endDrag(false);
        // From here on drawing and drag steps return early, as they test this pointer first.
        window = nullptr;
    }
    DragRef currentDrag() const { return incomingDrag; }
    void drawRect(NSRect dirty) override {
        NSGraphicsContext* current = NSGraphicsContext::currentContext();
        CGContextRef context = current ? current->graphicsPort() : nullptr;
        if (!context || !window)
            return;
        WindowAttributes attributes = 0;
        GetWindowAttributes(window, &attributes);
        if (attributes & kWindowCompositingAttribute) {
            if (window->root)
                renderView(window->root, context, dirty);
        } else {
            // Without compositing the window draws its content itself; its
            // views (a root control's subviews) follow.
            EventRef event = nullptr;
            if (CreateEvent(nullptr, kEventClassWindow, kEventWindowDrawContent, 0, 0, &event) ==
                noErr) {
                SetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, sizeof context,
                                  &context);
                SendEventToEventTarget(event, window->target);
                ReleaseEvent(event);
            }
            if (window->root)
                for (HIViewRef child : window->root->children) renderView(child, context, dirty);
        }
        // Cleared once the content is drawn, so GetWindowInvalidRect reports what was invalidated
        // since the last drawing.
        window->invalid = {};
    }
    WindowRef window;

private:
    // Makes or updates the drag of the info; false without a window.
    bool updateDrag(NSDraggingInfo* info) {
        if (!window || !info || !info->draggingPasteboard())
            return false;
        // The Carbon drag is made once per incoming drag, on the pasteboard of the same name.
        // Later calls skip this block and refresh the mouse and the modifiers below.
        if (!incomingDrag) {
            CFStringRef name = CFStringCreateWithCString(
                nullptr, info->draggingPasteboard()->name().c_str(), kCFStringEncodingUTF8);
            PasteboardRef board = nullptr;
            OSStatus made = PasteboardCreate(name, &board);
            if (name)
                CFRelease(name);
            if (made != noErr)
                return false;
            NewDragWithPasteboard(board, &incomingDrag);
            CFRelease(board);
            // Taken once, when the drag is first seen over this window, while modifiers below
            // follows the keys on each call and upModifiers is set at the drop.
            incomingDrag->downModifiers = SInt16(GetCurrentKeyModifiers());
        }
        NSPoint local = info->draggingLocation();
        NSRect f = this->windowFrame();
        // The vertical part comes first. With a screen 768 high, a window frame at (50, 468) and a
        // local point (30, 150), v is 768 - (468 + 150) = 150 and h is 50 + 30 = 80, both in
        // top-left screen coordinates.
        incomingDrag->mouse = {int16_t(std::lround(primaryHeight() - (f.origin.y + local.y))),
                               int16_t(std::lround(f.origin.x + local.x))};
        incomingDrag->modifiers = SInt16(GetCurrentKeyModifiers());
        return true;
    }
    NSRect windowFrame() const {
        // The qualified call is needed because this class has a field named window that hides the
        // method of NSView. A view outside a window gives an empty frame.
        NSWindow* shown = NSView::window();
        return shown ? shown->frame() : CGRectMake(0, 0, 0, 0);
    }
    // The drag-tracking view under the drag's mouse.
    HIViewRef trackingViewAtMouse() const {
        // Both the window's automatic tracking and the view's own flag must be on before a view
        // hears of drags. Callers run updateDrag first, which makes sure that the window and the
        // drag exist.
        if (!window->root || !window->autoDragTracking)
            return nullptr;
        QDRect content{};
        GetWindowBounds(window, kWindowContentRgn, &content);
        HIViewRef root = window->root;
        // The mouse is global, so the window's top-left is taken off first and then the root's
        // origin, which gives the root's own coordinates that deepestAt expects.
        CGPoint p{double(incomingDrag->mouse.h - content.left) - root->frame.origin.x,
                  double(incomingDrag->mouse.v - content.top) - root->frame.origin.y};
        // The deepest view under the mouse need not track drags itself; the search climbs to its
        // nearest ancestor that does, or to null.
        HIViewRef hit = deepestAt(root, p);
        while (hit && !hit->dragTracking) hit = hit->parent;
        return hit;
    }
    NSUInteger dragStep(NSDraggingInfo* info) {
        if (!updateDrag(info))
            return NSDragOperationNone;
        HIViewRef target = trackingViewAtMouse();
        // A change of view sends the leave to the old one before the enter to the new one, so at
        // most one view has the drag at a time. The return value tells AppKit whether a drop here
        // would be taken.
        if (target != dragView) {
            leaveView(true);
            if (target) {
                // Set and retained before the enter event goes out, so that a handler that removes
                // the view from its parent does not free it while the drag still points to it.
                dragView = target;
                if (dragView->owned)
                    HIObjectRetain(dragView);
                sendDragEvent(dragView, kEventControlDragEnter, incomingDrag, &dragAccepted);
            }
        } else if (dragView && dragAccepted) {
            // A view that would not take the drop hears no more of it.
            sendDragEvent(dragView, kEventControlDragWithin, incomingDrag);
        }
        return dragView && dragAccepted ? NSDragOperationGeneric : NSDragOperationNone;
    }
    // Gives up the current view. A leave event is sent just to a view that accepted the enter,
    // since one that refused was not following the drag.
    void leaveView(bool tell) {
        if (!dragView)
            return;
        HIViewRef left = dragView;
        // Cleared before the event is sent, so a nested call finds no view and does not send a
        // second leave or release the view twice.
        dragView = nullptr;
        if (tell && window && dragAccepted)
            sendDragEvent(left, kEventControlDragLeave, incomingDrag);
        dragAccepted = false;
        if (left->owned)
            HIObjectRelease(left);
    }
    // The view is left first because its leave event still carries the drag, which is disposed of
    // right after. Calling it without a drag does nothing.
    void endDrag(bool tell) {
        leaveView(tell);
        if (incomingDrag) {
            DisposeDrag(incomingDrag);
            incomingDrag = nullptr;
        }
    }

    DragRef incomingDrag = nullptr;
    HIViewRef dragView = nullptr;
    bool dragAccepted = false;
};

// The AppKit side of a Carbon window. disposeWindow clears its window pointer before closing it,
// so the methods that use the pointer test it first.
class CarbonStandInWindow : public NSWindow {
public:
    CarbonStandInWindow(NSRect frame, NSUInteger style, WindowRef window)
        : NSWindow(frame, style), window(window) {}
    const char* className() const override { return "CarbonStandInWindow"; }
    OpaqueWindowPtr* windowRef() const override { return window; }
    // Windows that ignore clicks or have no activation scope cannot take the keyboard. sendEvent
    // asks this before a press activates the window.
    bool canBecomeKeyWindow() const override {
        return window && !(window->attributes & kWindowIgnoreClicksAttribute) &&
               window->activation != kWindowActivationScopeNone;
    }
    bool canBecomeMainWindow() const override { return canBecomeKeyWindow(); }
    void becomeKeyWindow() override {
        NSWindow::becomeKeyWindow();
        if (window)
            sendSimple(window->target, kEventClassWindow, kEventWindowActivated);
    }
    void resignKeyWindow() override {
        NSWindow::resignKeyWindow();
        if (window)
            sendSimple(window->target, kEventClassWindow, kEventWindowDeactivated);
    }
    // Asks instead of closing: the close event goes to the window's target, and without a handler
    // that acts on it the window stays open.
    void performClose() override {
        if (!window)
            return;
        WindowRef kept = window;
        // The standard close handler releases the window. The extra reference keeps the record and
        // its target alive until the event has been sent and released; the release at the end may
        // then dispose of the window.
        RetainWindow(kept);
        EventRef event = nullptr;
        if (CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, 0, 0, &event) == noErr) {
            SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof kept, &kept);
            SendEventToEventTarget(event, kept->target);
            ReleaseEvent(event);
        }
        ReleaseWindow(kept);
    }
    void sendEvent(NSEvent* event) override;
    WindowRef window;
};

// Maps an AppKit event to a Carbon class and kind, fills in the parameters and sends it to the
// window's target. Types without a mapping go to NSWindow instead; mapped ones do not reach its
// sendEvent.
void CarbonStandInWindow::sendEvent(NSEvent* ns) {
    if (!ns || !window)
        return;
    // A handler may close and release this window. The autoreleased reference keeps the object
    // alive until the pool drains, so its fields can still be read after the send.
    retain()->autorelease();
    OSType eventClass = 0;
    UInt32 kind = 0;
    UInt32 button = 0;
    // Read before the press below can make the window key, so that CarbonHandleControlMouse learns
    // whether the window was active before the click.
    const bool wasActive = isKeyWindow();
    switch (ns->type()) {
        case NSLeftMouseDown:
        case NSRightMouseDown:
        case NSOtherMouseDown:
            if (!isKeyWindow() && canBecomeKeyWindow())
                makeKeyAndOrderFront();
            eventClass = kEventClassMouse, kind = kEventMouseDown;
            break;
        case NSLeftMouseUp:
        case NSRightMouseUp:
        case NSOtherMouseUp:
            eventClass = kEventClassMouse, kind = kEventMouseUp;
            break;
        case NSMouseMoved:
            eventClass = kEventClassMouse, kind = kEventMouseMoved;
            break;
        case NSLeftMouseDragged:
        case NSRightMouseDragged:
        case NSOtherMouseDragged:
            eventClass = kEventClassMouse, kind = kEventMouseDragged;
            break;
        case NSScrollWheel:
            eventClass = kEventClassMouse, kind = kEventMouseWheelMoved;
            break;
        case NSKeyDown:
            // Keys the application already offered to this window come with
            // their Carbon event; they are not offered twice.
            if (ns->eventRef())
                return;
            eventClass = kEventClassKeyboard;
            kind = ns->isARepeat() ? UInt32(kEventRawKeyRepeat) : UInt32(kEventRawKeyDown);
            break;
        case NSKeyUp:
            if (ns->eventRef())
                return;
            eventClass = kEventClassKeyboard, kind = kEventRawKeyUp;
            break;
        case NSFlagsChanged:
            eventClass = kEventClassKeyboard, kind = kEventRawKeyModifiersChanged;
            break;
        default:
            NSWindow::sendEvent(ns);
            return;
    }
    // The button is found apart from the kind, since three AppKit types share one Carbon kind. For
    // a plain move or a wheel turn it stays 0.
    switch (ns->type()) {
        case NSLeftMouseDown:
        case NSLeftMouseUp:
        case NSLeftMouseDragged:
            button = 1;
            break;
        case NSRightMouseDown:
        case NSRightMouseUp:
        case NSRightMouseDragged:
            button = 2;
            break;
        case NSOtherMouseDown:
        case NSOtherMouseUp:
        case NSOtherMouseDragged:
            button = 3;
            break;
        default:
            break;
    }
    EventRef event = nullptr;
    if (CreateEvent(nullptr, eventClass, kind, ns->timestamp(), 0, &event) != noErr)
        return;
    UInt32 modifiers = carbonModifiers(ns->modifierFlags());
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    WindowRef self = window;
    SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof self, &self);
    if (eventClass == kEventClassMouse) {
        NSPoint local = ns->locationInWindow();
        NSRect f = frame();
        // The location is measured from the bottom left of the window. With a screen 768 high, the
        // frame at (50, 468) and a local point (30, 150), the global point is (80, 150) counted
        // from the top left.
        HIPoint global{f.origin.x + local.x, primaryHeight() - (f.origin.y + local.y)};
        SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof global, &global);
        if (kind == kEventMouseWheelMoved) {
            // An event carries a single axis. The horizontal one is chosen when there is no
            // vertical movement at all: deltaX 2 with deltaY -1 is sent as -1 on the Y axis and
            // the horizontal part is dropped. The delta is rounded to whole steps, so 0.4 becomes
            // 0.
            bool horizontal = ns->deltaX() != 0 && ns->deltaY() == 0;
            uint16_t axis = horizontal ? kEventMouseWheelAxisX : kEventMouseWheelAxisY;
            int32_t delta = int32_t(std::lround(horizontal ? ns->deltaX() : ns->deltaY()));
            SetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, sizeof axis,
                              &axis);
            SetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, sizeof delta, &delta);
        } else {
            uint16_t b = uint16_t(button);
            SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof b, &b);
            UInt32 clicks = UInt32(ns->clickCount());
            SetEventParameter(event, kEventParamClickCount, typeUInt32, sizeof clicks, &clicks);
        }
    } else if (kind != kEventRawKeyModifiersChanged) {
        UInt32 code = ns->keyCode();
        const auto& text = ns->charactersIgnoringModifiers();
        // A character code is given for a single ASCII character. Longer text, empty text or a
        // character from 0x80 up is sent as 0, and the handler has to go by the key code.
        char c = text.size() == 1 && text[0] < 0x80 ? char(text[0]) : 0;
        UInt32 keyboard = 0;
        SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof code, &code);
        SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, &c);
        SetEventParameter(event, kEventParamKeyboardType, typeUInt32, sizeof keyboard, &keyboard);
    }
    // Handlers may dispose of the window during this call, which clears the window pointer of this
    // object. That is why it is tested again before the controls get their turn.
    OSStatus status = SendEventToEventTarget(event, window->target);
    // What the window's handlers left of a press or a wheel turn goes to
    // the control under the mouse.
    if (status == eventNotHandledErr && window && eventClass == kEventClassMouse &&
        (kind == kEventMouseDown || kind == kEventMouseWheelMoved))
        CarbonHandleControlMouse(window, event, wasActive);
    ReleaseEvent(event);
}

// Installed by InstallStandardEventHandler with the window as its data. The release gives up one
// reference; performClose holds another during the event, so the record does not vanish under the
// caller.
OSStatus standardWindowHandler(EventHandlerCallRef, EventRef event, void* data) {
    auto window = static_cast<WindowRef>(data);
    if (GetEventClass(event) == kEventClassWindow && GetEventKind(event) == kEventWindowClose) {
        // The standard answer to a close: the window goes.
        HideWindow(window);
        ReleaseWindow(window);
        return noErr;
    }
    return eventNotHandledErr;
}

// Searches the registered windows and returns null for a target that belongs to something else,
// such as a view.
WindowRef windowOfTarget(EventTargetRef target) {
    for (auto& window : carbonWindowList())
        if (window->target == target)
            return window.get();
    return nullptr;
}

// The base of every HIObject class: its initialisation succeeds.
OSStatus viewBaseHandler(EventHandlerCallRef, EventRef event, void*) {
    // HIObjectCreate installs this before the class's own handler. A class that passes on the
    // initialise event thus still ends with noErr, where the creation would otherwise fail.
    if (GetEventClass(event) == kEventClassHIObject &&
        GetEventKind(event) == kEventHIObjectInitialize)
        return noErr;
    return eventNotHandledErr;
}

// The caller holds the first reference. The owned flag marks the view as one that HIObjectRelease
// may count down and free.
HIViewRef newView(WindowRef window, OSType id) {
    auto* view = new OpaqueControlRef;
    view->kind = {0, 0};
    view->target = NewEventTarget();
    view->window = window;
    view->id = id;
    view->owned = true;
    return view;
}

// Keeps the rule that a view and all its descendants name the same window, which drawing requests
// and coordinate conversion depend on. Null detaches the tree.
void setWindowOfTree(HIViewRef view, WindowRef window) {
    view->window = window;
    for (HIViewRef child : view->children) setWindowOfTree(child, window);
}

void disposeWindow(WindowRef window) {
    if (window->root) {
        HIViewRef root = window->root;
        window->root = nullptr;
        HIObjectRelease(root);
    }
    if (window->group)
        ReleaseWindowGroup(window->group);
    window->group = nullptr;
    if (window->standIn) {
        auto* ns = static_cast<CarbonStandInWindow*>(window->standIn);
        ns->window = nullptr;
        if (auto* content = dynamic_cast<CarbonContentNSView*>(ns->contentView()))
            content->forgetWindow();
        ns->orderOut();
        ns->close();
        ns->release();
        window->standIn = nullptr;
    }
    CarbonUnregisterWindow(window);
}

// One running modal loop. It lives on the stack of RunAppModalLoopForWindow, and the list holds
// pointers to such entries with the innermost loop last.
struct ModalRun {
    WindowRef window;
    bool quit = false;
};
std::vector<ModalRun*>& modalRuns() {
    static std::vector<ModalRun*> runs;
    return runs;
}
// A single slot for the modal state that is begun and ended without a loop; a second begin
// replaces the first window instead of nesting.
WindowRef& modalStateWindow() {
    static WindowRef window = nullptr;
    return window;
}

}  // namespace

EventRef AcquireFirstMatchingEventInQueue(EventQueueRef queue, UInt32 numTypes,
                                          const EventTypeSpec* list, OptionBits) {
    if (!queue || !numTypes || !list)
        return nullptr;
    // Anything but the current queue gives null. A found event gets a reference of its own, which
    // the caller has to release.
    EventRef found = nullptr;
    // A look without waiting; the event stays queued.
    if (queue == GetCurrentEventQueue() &&
        ReceiveNextEvent(numTypes, list, kEventDurationNoWait, false, &found) == noErr)
        return RetainEvent(found);
    return nullptr;
}

EventTime GetCurrentEventTime() {
    return NSDate::now();
}

// Serves two purposes in CreateNewWindow: a result of 0 marks a window class that cannot be made,
// and otherwise the mask filters the attributes stored with the window.
WindowAttributes GetAvailableWindowAttributes(WindowClass windowClass) {
    const WindowAttributes common = kWindowCompositingAttribute | kWindowAsyncDragAttribute |
                                    kWindowNoTitleBarAttribute | kWindowIgnoreClicksAttribute |
                                    kWindowDoesNotCycleAttribute;
    const WindowAttributes framed = common | kWindowCloseBoxAttribute | kWindowFullZoomAttribute |
                                    kWindowCollapseBoxAttribute | kWindowResizableAttribute |
                                    kWindowLiveResizeAttribute;
    switch (windowClass) {
        case kDocumentWindowClass:
            return framed;
        case kFloatingWindowClass:
        case kUtilityWindowClass:
            return framed | kWindowHideOnSuspendAttribute;
        case kMovableModalWindowClass:
            return common | kWindowResizableAttribute | kWindowLiveResizeAttribute;
        case kSimpleWindowClass:
        case kOverlayWindowClass:
            return common;
        default:
            return 0;
    }
}

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const QDRect* bounds,
                         WindowRef* outWindow) {
    // Empty or reversed bounds are refused here, before anything is registered, so these failures
    // leave no trace in the window list.
    if (!outWindow || !bounds || !GetAvailableWindowAttributes(windowClass) ||
        bounds->right <= bounds->left || bounds->bottom <= bounds->top)
        return paramErr;
    NSUInteger style = NSBorderlessWindowMask;
    if (!(attributes & kWindowNoTitleBarAttribute) && windowClass != kSimpleWindowClass &&
        windowClass != kOverlayWindowClass)
        style |= NSTitledWindowMask;
    if (attributes & kWindowCloseBoxAttribute)
        style |= NSClosableWindowMask;
    if (attributes & kWindowCollapseBoxAttribute)
        style |= NSMiniaturizableWindowMask;
    if (attributes & kWindowResizableAttribute)
        style |= NSResizableWindowMask;
    auto& list = carbonWindowList();
    // The list owns the record through unique_ptr, so the WindowRef stays the same when the list
    // grows.
    list.push_back(std::make_unique<OpaqueWindowPtr>());
    WindowRef window = list.back().get();
    window->target = NewEventTarget();
    window->windowClass = windowClass;
    window->attributes = attributes & GetAvailableWindowAttributes(windowClass);
    auto* ns = new CarbonStandInWindow(toStandIn(*bounds), style, window);
    window->standIn = ns;
    window->id = uint32_t(ns->windowNumber());
    // disposeWindow calls close and then release. If closing released the window as well, the
    // object would be released once too often.
    ns->setReleasedWhenClosed(false);
    // Floating and utility windows stay above ordinary ones, and movable modal windows take the
    // modal level. Simple and overlay windows sit one level below pop-up menus, so that a menu can
    // still cover them.
    if (windowClass == kFloatingWindowClass || windowClass == kUtilityWindowClass)
        ns->setLevel(NSFloatingWindowLevel);
    else if (windowClass == kMovableModalWindowClass)
        ns->setLevel(NSModalPanelWindowLevel);
    else if (windowClass == kSimpleWindowClass || windowClass == kOverlayWindowClass)
        ns->setLevel(NSPopUpMenuWindowLevel - 1);
    if (windowClass == kOverlayWindowClass)
        ns->setIgnoresMouseEvents(true);
    NSRect f = ns->frame();
    auto* content = new CarbonContentNSView(CGRectMake(0, 0, f.size.width, f.size.height), window);
    ns->setContentView(content);
    content->release();
    // The window's own views: the root, the content view and the grow box.
    window->root = newView(window, 0);
    window->root->frame = CGRectMake(0, 0, f.size.width, f.size.height);
    HIViewRef contentView = newView(window, kHIViewWindowContentID);
    contentView->frame = window->root->frame;
    // The content view follows the window's size.
    contentView->layout.binding = {{nullptr, kHILayoutBindTop, 0},
                                   {nullptr, kHILayoutBindLeft, 0},
                                   {nullptr, kHILayoutBindBottom, 0},
                                   {nullptr, kHILayoutBindRight, 0}};
    HIViewAddSubview(window->root, contentView);
    // Adding the view retained it, so after this release the root holds the reference and frees
    // the view together with itself.
    HIObjectRelease(contentView);
    if (window->attributes & kWindowResizableAttribute) {
        HIViewRef grow = newView(window, kHIViewWindowGrowBoxID);
        // A square of 15 in the bottom-right corner: in a window of 400 by 300 it lies at (385,
        // 285).
        grow->frame = CGRectMake(f.size.width - 15, f.size.height - 15, 15, 15);
        // Bound to the bottom and right alone, the box moves with that corner on a resize; binding
        // the opposite sides too would stretch it.
        grow->layout.binding.bottom.kind = kHILayoutBindBottom;
        grow->layout.binding.right.kind = kHILayoutBindRight;
        HIViewAddSubview(window->root, grow);
        HIObjectRelease(grow);
    }
    window->group = GetWindowGroupOfClass(windowClass);
    window->group->references++;
    window->userState = *bounds;
    *outWindow = window;
    return noErr;
}

void RetainWindow(WindowRef window) {
    if (IsValidWindowPtr(window))
        window->references++;
}

void ReleaseWindow(WindowRef window) {
    if (!IsValidWindowPtr(window) || !window->standIn)
        return;
    if (--window->references == 0)
        disposeWindow(window);
}

// Compares addresses without reading through the pointer, so a reference to a window already
// disposed of may be passed in. The cost is a walk over the window list.
bool IsValidWindowPtr(WindowRef window) {
    if (!window)
        return false;
    for (auto& entry : carbonWindowList())
        if (entry.get() == window)
            return true;
    return false;
}

NSWindow* GetStandInWindow(WindowRef window) {
    return IsValidWindowPtr(window) ? window->standIn : nullptr;
}

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass) {
    if (!IsValidWindowPtr(window) || !outClass)
        return errInvalidWindowRef;
    *outClass = window->windowClass;
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes) {
    if (!IsValidWindowPtr(window) || !outAttributes)
        return errInvalidWindowRef;
    *outAttributes = window->attributes;
    return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes set, WindowAttributes clear) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    window->attributes = (window->attributes | set) & ~clear;
    return noErr;
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode, QDRect* outBounds) {
    if (!GetStandInWindow(window) || !outBounds)
        return errInvalidWindowRef;
    *outBounds = fromStandIn(window->standIn->frame());
    return noErr;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode, const QDRect* bounds) {
    if (!GetStandInWindow(window) || !bounds)
        return errInvalidWindowRef;
    if (bounds->right < bounds->left || bounds->bottom < bounds->top)
        return paramErr;
    QDRect old = fromStandIn(window->standIn->frame());
    if (std::memcmp(&old, bounds, sizeof old) == 0)
        return noErr;
    // The move is measured before the frame changes, since it is needed further down for the other
    // windows of the group.
    int dx = bounds->left - old.left, dy = bounds->top - old.top;
    window->standIn->setFrame(toStandIn(*bounds), true);
    UInt32 attributes = 0;
    bool sized = bounds->right - bounds->left != old.right - old.left ||
                 bounds->bottom - bounds->top != old.bottom - old.top;
    if (sized) {
        attributes |= kWindowBoundsChangeSizeChanged;
        HIRect frame = CGRectMake(0, 0, bounds->right - bounds->left, bounds->bottom - bounds->top);
        // Resizing the root carries on through the layout bindings, so the content view and the
        // grow box have their new frames before the bounds event goes out.
        HIViewSetFrame(window->root, &frame);
    }
    if (dx || dy)
        attributes |= kWindowBoundsChangeOriginChanged;
    // Windows of a group that moves together follow a move.
    if ((dx || dy) && window->group && (window->group->attributes & kWindowGroupAttrMoveTogether)) {
        OpaqueWindowGroupRef* group = window->group;
        for (auto& other : carbonWindowList())
            if (other.get() != window && other->group == group && other->standIn) {
                QDRect r = fromStandIn(other->standIn->frame());
                r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
                other->standIn->setFrame(toStandIn(r), true);
            }
    }
    sendBoundsChanged(window, attributes);
    return noErr;
}

// The same size as the frame but with the origin at (0, 0), as the window's own drawing
// coordinates have it. An unknown window gives a zero rectangle.
QDRect* GetWindowPortBounds(WindowRef window, QDRect* outBounds) {
    if (!outBounds)
        return nullptr;
    *outBounds = {};
    if (GetStandInWindow(window)) {
        NSRect f = window->standIn->frame();
        *outBounds = {0, 0, int16_t(f.size.height), int16_t(f.size.width)};
    }
    return outBounds;
}

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title) {
    if (!GetStandInWindow(window))
        return errInvalidWindowRef;
    // A null title becomes an empty one, as does text that classKey cannot hold.
    window->standIn->setTitle(classKey(title));
    return noErr;
}

OSStatus SetWindowAlpha(WindowRef window, float alpha) {
    if (!GetStandInWindow(window))
        return errInvalidWindowRef;
    window->standIn->setAlphaValue(alpha);
    return noErr;
}

OSStatus GetWindowAlpha(WindowRef window, float* outAlpha) {
    if (!GetStandInWindow(window) || !outAlpha)
        return errInvalidWindowRef;
    *outAlpha = float(window->standIn->getAlphaValue());
    return noErr;
}

// The showing event goes out before the window is on screen, so a handler can still prepare its
// content. It stays with the window's own target and is not passed on.
void ShowWindow(WindowRef window) {
    if (!GetStandInWindow(window))
        return;
    EventRef showing = nullptr;
    if (CreateEvent(nullptr, kEventClassWindow, kEventWindowShowing, GetCurrentEventTime(), 0,
                    &showing) == noErr) {
        SetEventParameter(showing, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
        SendEventToEventTargetWithOptions(showing, window->target, kEventTargetDontPropagate);
        ReleaseEvent(showing);
    }
    // A window that may not be activated, ignores clicks or is an overlay comes to the front
    // without taking the keyboard from the current key window.
    if (window->activation != kWindowActivationScopeNone &&
        !(window->attributes & kWindowIgnoreClicksAttribute) &&
        window->windowClass != kOverlayWindowClass)
        window->standIn->makeKeyAndOrderFront();
    else
        window->standIn->orderFront();
}

void HideWindow(WindowRef window) {
    if (GetStandInWindow(window))
        window->standIn->orderOut();
}

bool IsWindowVisible(WindowRef window) {
    return GetStandInWindow(window) && window->standIn->isVisible();
}

OSStatus TransitionWindow(WindowRef window, UInt32, UInt32 action, const QDRect*) {
    if (!GetStandInWindow(window))
        return errInvalidWindowRef;
    // The stand-in shows and hides at once; the fade is not drawn.
    if (action == kWindowShowTransitionAction)
        ShowWindow(window);
    else
        HideWindow(window);
    return noErr;
}

void SelectWindow(WindowRef window) {
    if (GetStandInWindow(window))
        window->standIn->makeKeyAndOrderFront();
}

void BringToFront(WindowRef window) {
    // A hidden window is left alone, because ordering it to the front would show it.
    if (GetStandInWindow(window) && window->standIn->isVisible())
        window->standIn->orderFront();
}

void HiliteWindow(WindowRef window, bool hilited) {
    if (IsValidWindowPtr(window))
        window->hilited = hilited;
}

bool IsWindowHilited(WindowRef window) {
    return IsValidWindowPtr(window) && window->hilited;
}

WindowRef FrontWindow() {
    for (NSWindow* ns : NSWindow::orderedWindows())
        if (auto* carbon = dynamic_cast<CarbonStandInWindow*>(ns); carbon && carbon->window)
            return carbon->window;
    return nullptr;
}

namespace {

std::vector<WindowRef> windowsOfClass(WindowClass windowClass, bool mustBeVisible) {
    auto fits = [&](WindowRef w) {
        return w && (windowClass == kAllWindowClasses || w->windowClass == windowClass);
    };
    std::vector<WindowRef> found;
    for (NSWindow* ns : NSWindow::orderedWindows())
        if (auto* carbon = dynamic_cast<CarbonStandInWindow*>(ns); carbon && fits(carbon->window))
            found.push_back(carbon->window);
    // The visibility test keeps the visible windows that the first loop found from being added a
    // second time.
    if (!mustBeVisible)
        for (const auto& entry : carbonWindowList())
            if (fits(entry.get()) && entry->standIn && !IsWindowVisible(entry.get()))
                found.push_back(entry.get());
    return found;
}

}  // namespace

WindowRef GetFrontWindowOfClass(WindowClass windowClass, bool mustBeVisible) {
    std::vector<WindowRef> found = windowsOfClass(windowClass, mustBeVisible);
    return found.empty() ? nullptr : found.front();
}

WindowRef GetNextWindowOfClass(WindowRef window, WindowClass windowClass, bool mustBeVisible) {
    std::vector<WindowRef> found = windowsOfClass(windowClass, mustBeVisible);
    auto at = std::find(found.begin(), found.end(), window);
    // Null if the window is not in the list or is its last entry: with A, B and C found, the next
    // of B is C and the next of C is null.
    return at == found.end() || at + 1 == found.end() ? nullptr : *(at + 1);
}

OSStatus CollapseWindow(WindowRef window, bool collapse) {
    if (!GetStandInWindow(window))
        return errInvalidWindowRef;
    if (window->collapsed == collapse)
        return noErr;
    if (collapse) {
        sendSimple(window->target, kEventClassWindow, kEventWindowCollapsing);
        window->collapsed = true;
        window->standIn->miniaturize();
        sendSimple(window->target, kEventClassWindow, kEventWindowCollapsed);
    } else {
        window->collapsed = false;
        window->standIn->deminiaturize();
        sendSimple(window->target, kEventClassWindow, kEventWindowExpanded);
    }
    return noErr;
}

bool IsWindowCollapsed(WindowRef window) {
    return IsValidWindowPtr(window) && window->collapsed;
}

bool IsWindowInStandardState(WindowRef window, const QDPoint*, QDRect*) {
    return IsValidWindowPtr(window) && window->standardState;
}

// Switches between the user's bounds and the zoomed ones. A part code that does not fit the
// current state changes nothing and sends no zoom event.
OSStatus ZoomWindowIdeal(WindowRef window, int16_t partCode, QDPoint* idealSize) {
    if (!GetStandInWindow(window))
        return errInvalidWindowRef;
    QDRect now;
    GetWindowBounds(window, kWindowStructureRgn, &now);
    if (partCode == inZoomOut && !window->standardState) {
        // Saved just on the way out of the user state. Zooming out twice therefore does not
        // overwrite the bounds to come back to.
        window->userState = now;
        QDRect main = GetMainScreenRect();
        QDRect r = now;
        // Without an ideal size the window takes the size of the main screen less the menu bar:
        // 1024 by 768 with a bar of 22 gives 1024 by 746. The top-left corner stays where it was.
        int16_t h = idealSize ? idealSize->h : int16_t(main.right - main.left);
        int16_t v = idealSize ? idealSize->v : int16_t(main.bottom - main.top - GetMBarHeight());
        r.right = int16_t(r.left + h);
        r.bottom = int16_t(r.top + v);
        // Set before the bounds change, so that a handler of the bounds event that asks for the
        // state gets the new one.
        window->standardState = true;
        SetWindowBounds(window, kWindowStructureRgn, &r);
    } else if (partCode == inZoomIn && window->standardState) {
        window->standardState = false;
        SetWindowBounds(window, kWindowStructureRgn, &window->userState);
    } else {
        return noErr;
    }
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassWindow, kEventWindowZoomed, 0, 0, &event) == noErr) {
        SetEventParameter(event, kEventParamWindowPartCode, typeWindowPartCode, sizeof partCode,
                          &partCode);
        SendEventToEventTarget(event, window->target);
        ReleaseEvent(event);
    }
    return noErr;
}

// Returns the front-most visible window under a global point. The whole frame counts as content,
// so the title bar gives no part code of its own.
int16_t FindWindow(QDPoint point, WindowRef* outWindow) {
    if (outWindow)
        *outWindow = nullptr;
    for (NSWindow* ns : NSWindow::orderedWindows()) {
        if (!ns->isVisible())
            continue;
        QDRect r = fromStandIn(ns->frame());
        // The right and bottom edges are outside: a window from 10 to 110 is hit at 10 and 109 but
        // not at 110, so windows side by side do not share a column.
        if (point.h < r.left || point.h >= r.right || point.v < r.top || point.v >= r.bottom)
            continue;
        auto* carbon = dynamic_cast<CarbonStandInWindow*>(ns);
        // A window that was not made through Carbon is looked up by its window number instead,
        // since it has no record of its own here.
        if (outWindow)
            *outWindow =
                carbon ? carbon->window : HIWindowFromCGWindowID(uint32_t(ns->windowNumber()));
        return 3;  // inContent
    }
    return 0;  // inNoWindow
}

OSStatus InstallStandardEventHandler(EventTargetRef target) {
    WindowRef window = windowOfTarget(target);
    if (!window)
        return paramErr;
    // Once is enough for a window. A second handler would release the window a second time on
    // close.
    if (window->standardHandler)
        return noErr;
    window->standardHandler = true;
    // Installed first of all, the standard handler is asked last.
    static const EventTypeSpec close{kEventClassWindow, kEventWindowClose};
    auto entry = target->handlers.empty();
    (void)entry;
    EventHandlerRef ref = nullptr;
    OSStatus status = InstallEventHandler(target, standardWindowHandler, 1, &close, window, &ref);
    // The new entry is at the back of the list and is moved to the front. Handlers added by the
    // program then get the close event first and can answer it themselves to keep the window.
    if (status == noErr && target->handlers.size() > 1) {
        auto last = std::move(target->handlers.back());
        target->handlers.pop_back();
        target->handlers.insert(target->handlers.begin(), std::move(last));
    }
    return status;
}

OSStatus InvalWindowRect(WindowRef window, const QDRect* r) {
    if (!GetStandInWindow(window) || !r)
        return errInvalidWindowRef;
    if (r->right <= r->left || r->bottom <= r->top)
        return noErr;
    QDRect& d = window->invalid;
    if (d.right <= d.left || d.bottom <= d.top)
        d = *r;
    else
        d = {std::min(d.top, r->top), std::min(d.left, r->left), std::max(d.bottom, r->bottom),
             std::max(d.right, r->right)};
    window->standIn->invalidate(
        CGRectMake(r->left, r->top, r->right - r->left, r->bottom - r->top));
    return noErr;
}

OSStatus GetWindowInvalidRect(WindowRef window, QDRect* outBounds) {
    if (!IsValidWindowPtr(window) || !outBounds)
        return errInvalidWindowRef;
    *outBounds = window->invalid;
    return noErr;
}

CGrafPtr GetWindowPort(WindowRef window) {
    return IsValidWindowPtr(window) ? window : nullptr;
}

// Locks focus on the content view so that a program can draw outside drawRect. A successful call
// must be matched by QDEndCGContext, which undoes both the saved state and the lock; the failing
// paths leave nothing locked.
OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* outContext) {
    if (!outContext)
        return paramErr;
    *outContext = nullptr;
    NSWindow* ns = GetStandInWindow(port);
    NSView* view = ns ? ns->contentView() : nullptr;
    if (!view)
        return errInvalidWindowRef;
    if (!view->lockFocusIfCanDraw())
        return paramErr;
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    CGContextRef context = current ? current->graphicsPort() : nullptr;
    if (!context) {
        view->unlockFocus();
        return paramErr;
    }
    CGContextSaveGState(context);
    *outContext = context;
    return noErr;
}

OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* inOutContext) {
    if (!inOutContext || !*inOutContext)
        return paramErr;
    // The state is restored while the focus is still locked. If the window has gone in the
    // meantime, this is the one step left to do.
    CGContextRestoreGState(*inOutContext);
    *inOutContext = nullptr;
    NSWindow* ns = GetStandInWindow(port);
    if (NSView* view = ns ? ns->contentView() : nullptr) {
        view->unlockFocus();
        // Brings the drawing to the screen now, as it was made outside the normal display pass.
        ns->flushWindow();
    }
    return noErr;
}

void SetThemeWindowBackground(WindowRef window, ThemeBrush brush, bool) {
    if (IsValidWindowPtr(window))
        window->background = brush;
}

ThemeBrush GetThemeWindowBackground(WindowRef window) {
    return IsValidWindowPtr(window) ? window->background : 0;
}

void SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, bool enabled) {
    if (IsValidWindowPtr(window))
        window->autoDragTracking = enabled;
}

bool IsAutomaticControlDragTrackingEnabledForWindow(WindowRef window) {
    return IsValidWindowPtr(window) && window->autoDragTracking;
}

// --- Screens ------------------------------------------------------------------------

GDHandle GetMainDevice() {
    static OpaqueGDHandle main{0};
    return &main;
}

// Picks the screen that shares the largest area with the window. For a window from x 900 to 1200
// and 200 high, with screens meeting at 1024, the areas are 24800 and 35200, so the second screen
// wins.
OSStatus GetWindowGreatestAreaDevice(WindowRef window, WindowRegionCode region, GDHandle* outDevice,
                                     QDRect* outRect) {
    static std::vector<std::unique_ptr<OpaqueGDHandle>> others;
    QDRect r;
    if (GetWindowBounds(window, region, &r) != noErr)
        return errInvalidWindowRef;
    auto screens = NSScreen::screens();
    // Starting below zero lets the first screen win even with no overlap, so a window outside all
    // screens gets the main device. On equal areas the earlier screen stays.
    double best = -1;
    int index = 0;
    for (size_t i = 0; i < screens.size(); ++i) {
        QDRect s = fromStandIn(screens[i]->frame());
        double w = std::min(r.right, s.right) - std::max(r.left, s.left);
        double h = std::min(r.bottom, s.bottom) - std::max(r.top, s.top);
        double area = w > 0 && h > 0 ? w * h : 0;
        if (area > best) {
            best = area;
            index = int(i);
        }
    }
    if (index == 0) {
        if (outDevice)
            *outDevice = GetMainDevice();
    } else {
        while (int(others.size()) < index) others.push_back(std::make_unique<OpaqueGDHandle>());
        // Screen 0 has the static main device, so screen 1 uses entry 0 of the list. The entries
        // are kept for good, which gives a screen index the same handle on each call.
        others[size_t(index - 1)]->index = index;
        if (outDevice)
            *outDevice = others[size_t(index - 1)].get();
    }
    if (outRect && !screens.empty())
        *outRect = fromStandIn(screens[size_t(index)]->frame());
    return noErr;
}

int16_t GetMBarHeight() {
    auto screens = NSScreen::screens();
    if (screens.empty())
        return 0;
    NSRect f = screens.front()->frame(), v = screens.front()->visibleFrame();
    // The distance between the top of the screen and the top of its usable area: 768 less 746
    // gives 22. Space taken at the bottom or the sides does not count.
    return int16_t((f.origin.y + f.size.height) - (v.origin.y + v.size.height));
}

QDRect GetMainScreenRect() {
    auto screens = NSScreen::screens();
    return screens.empty() ? QDRect{} : fromStandIn(screens.front()->frame());
}

// Gives the mouse in top-left screen coordinates; fractions are cut off.
void GetGlobalMouse(QDPoint* outPoint) {
    if (!outPoint)
        return;
    NSPoint p = NSEvent::mouseLocation();
    outPoint->h = int16_t(p.x);
    outPoint->v = int16_t(primaryHeight() - p.y);
}

// --- Groups, modality and activation ----------------------------------------------------------

OSStatus CreateWindowGroup(WindowGroupAttributes attributes, WindowGroupRef* outGroup) {
    if (!outGroup)
        return paramErr;
    *outGroup = new OpaqueWindowGroupRef;
    (*outGroup)->attributes = attributes;
    return noErr;
}

// Gives up one reference; class groups are exempt because they are not allocated on their own.
// With the last reference, windows that still name the group lose it before it is deleted.
void ReleaseWindowGroup(WindowGroupRef group) {
    if (!group || group->ofClass)
        return;
    if (--group->references == 0) {
        for (auto& window : carbonWindowList())
            if (window->group == group)
                window->group = nullptr;
        delete group;
    }
}

UInt32 GetWindowGroupRetainCount(WindowGroupRef group) {
    return group ? group->references : 0;
}

// Made on the first request for a class and shared by its windows. The map does not move its
// entries, so the pointer stays good as more classes are added.
WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass) {
    static std::map<WindowClass, OpaqueWindowGroupRef> groups;
    OpaqueWindowGroupRef& group = groups[windowClass];
    group.ofClass = true;
    return &group;
}

WindowGroupRef GetWindowGroup(WindowRef window) {
    return IsValidWindowPtr(window) ? window->group : nullptr;
}

OSStatus SetWindowGroup(WindowRef window, WindowGroupRef group) {
    if (!IsValidWindowPtr(window) || !group)
        return paramErr;
    if (window->group == group)
        return noErr;
    // The new group is retained before the old one is released, because that release may delete
    // the old group.
    group->references++;
    if (window->group)
        ReleaseWindowGroup(window->group);
    window->group = group;
    return noErr;
}

OSStatus SetWindowGroupParent(WindowGroupRef group, WindowGroupRef parent) {
    if (!group)
        return paramErr;
    // Stored without a reference, so the parent has to outlive its use here.
    group->parent = parent;
    return noErr;
}

WindowGroupRef GetWindowGroupParent(WindowGroupRef group) {
    return group ? group->parent : nullptr;
}

WindowGroupAttributes GetWindowGroupAttributes(WindowGroupRef group) {
    return group ? group->attributes : 0;
}

OSStatus ChangeWindowGroupAttributes(WindowGroupRef group, WindowGroupAttributes set,
                                     WindowGroupAttributes clear) {
    if (!group)
        return paramErr;
    group->attributes = (group->attributes | set) & ~clear;
    return noErr;
}

OSStatus SetWindowModality(WindowRef window, WindowModality modality, WindowRef) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    // Kept for GetWindowModality; the modal loop below does not read it.
    window->modality = modality;
    return noErr;
}

WindowModality GetWindowModality(WindowRef window) {
    return IsValidWindowPtr(window) ? window->modality : 0;
}

OSStatus SetWindowActivationScope(WindowRef window, WindowActivationScope scope) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    window->activation = scope;
    return noErr;
}

WindowActivationScope GetWindowActivationScope(WindowRef window) {
    return IsValidWindowPtr(window) ? window->activation : 0;
}

// Blocks until QuitAppModalLoopForWindow is called for this window, while events go on being
// handled. Loops may nest, and GetAppModalWindow then names the innermost.
OSStatus RunAppModalLoopForWindow(WindowRef window) {
    if (!GetStandInWindow(window))
        return errInvalidWindowRef;
    ModalRun run{window};
    // Entered before the window is shown, so a handler of the showing event can already find the
    // loop and quit it; the loop then ends without a turn.
    modalRuns().push_back(&run);
    ShowWindow(window);
    // The loop handles what arrives until the window's quit.
    NSModalSession* session = NSApp->beginModalSessionForWindow(window->standIn);
    while (!run.quit) {
        NSApp->runModalSession(session);
        // Tested again after the session has run, so that a quit ends the loop without another
        // wait. Otherwise the run loop gets up to 0.01 seconds, which keeps the wait from using
        // the processor all the time.
        if (!run.quit)
            NSRunLoop::currentRunLoop()->runModeBeforeDate(
                NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0.01));
    }
    NSApp->endModalSession(session);
    // The entry is a local variable, so its pointer has to leave the list before the function
    // returns.
    modalRuns().erase(std::find(modalRuns().begin(), modalRuns().end(), &run));
    return noErr;
}

// Raises the flag and returns; the loop stops at its next test. When another loop runs inside the
// one meant, that one has to finish first.
OSStatus QuitAppModalLoopForWindow(WindowRef window) {
    for (ModalRun* run : modalRuns())
        if (run->window == window) {
            run->quit = true;
            return noErr;
        }
    return errWindowNotFound;
}

OSStatus BeginAppModalStateForWindow(WindowRef window) {
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    modalStateWindow() = window;
    return noErr;
}

OSStatus EndAppModalStateForWindow(WindowRef window) {
    // The end has to name the window that began the state, or nothing changes.
    if (modalStateWindow() != window)
        return errWindowNotFound;
    modalStateWindow() = nullptr;
    return noErr;
}

// A running loop takes precedence over a modal state begun without one.
WindowRef GetAppModalWindow() {
    if (!modalRuns().empty())
        return modalRuns().back()->window;
    return modalStateWindow();
}

// --- HIObjects and HIViews ---------------------------------------------------------------

CFStringRef HIViewClassID() {
    // Created on the first call and kept for the rest of the run. Callers get it without a
    // reference of their own.
    static CFStringRef id =
        CFStringCreateWithCString(nullptr, "com.apple.hiview", kCFStringEncodingUTF8);
    return id;
}

// HIView is the one base class accepted. A missing handler, an empty id or a count without a list
// is a parameter error, and an id may be registered once until it is unregistered.
OSStatus HIObjectRegisterSubclass(CFStringRef classID, CFStringRef baseClassID, OptionBits,
                                  EventHandlerUPP handler, UInt32 numEvents,
                                  const EventTypeSpec* list, void* constructData,
                                  HIObjectClassRef* outClass) {
    std::string key = classKey(classID);
    if (key.empty() || !handler || classKey(baseClassID) != classKey(HIViewClassID()) ||
        (numEvents && !list))
        return paramErr;
    auto& classes = objectClasses();
    if (classes.count(key))
        return errHIObjectClassExists;
    auto made = std::make_unique<OpaqueHIObjectClassRef>();
    made->id = key;
    made->handler = handler;
    // The event list is copied, so the caller's array may go after the call.
    made->types.assign(list, list + numEvents);
    made->constructData = constructData;
    if (outClass)
        *outClass = made.get();
    classes[key] = std::move(made);
    return noErr;
}

// Deletes the record. Views of the class keep a plain pointer to it, so they should be gone before
// the class is.
OSStatus HIObjectUnregisterClass(HIObjectClassRef objectClass) {
    auto& classes = objectClasses();
    for (auto it = classes.begin(); it != classes.end(); ++it)
        if (it->second.get() == objectClass) {
            classes.erase(it);
            return noErr;
        }
    return errHIObjectClassNotFound;
}

// Builds a view in three steps: the construct event lets the class make its own data, its handler
// is then installed with that data, and the optional initialise event follows. A failure at any of
// them releases the view and leaves the output null.
OSStatus HIObjectCreate(CFStringRef classID, EventRef initializeEvent, HIObjectRef* outObject) {
    if (!outObject)
        return paramErr;
    *outObject = nullptr;
    auto found = objectClasses().find(classKey(classID));
    if (found == objectClasses().end())
        return errHIObjectClassNotFound;
    OpaqueHIObjectClassRef* objectClass = found->second.get();
    HIViewRef view = newView(nullptr, 0);
    view->objectClass = objectClass;
    static const EventTypeSpec initialize{kEventClassHIObject, kEventHIObjectInitialize};
    InstallEventHandler(view->target, viewBaseHandler, 1, &initialize, nullptr, nullptr);
    EventRef construct = nullptr;
    CreateEvent(nullptr, kEventClassHIObject, kEventHIObjectConstruct, 0, 0, &construct);
    // The same parameter works in both directions: it brings the new view to the class and, read
    // back below as a void pointer, carries the class's data out.
    SetEventParameter(construct, kEventParamHIObjectInstance, typeHIObjectRef, sizeof view, &view);
    static const EventTypeSpec constructType{kEventClassHIObject, kEventHIObjectConstruct};
    EventHandlerRef once = nullptr;
    // Installed for the construct event alone and without user data, since the data does not exist
    // yet. It is removed right after the send.
    InstallEventHandler(view->target, objectClass->handler, 1, &constructType, nullptr, &once);
    OSStatus status = SendEventToEventTarget(construct, view->target);
    RemoveEventHandler(once);
    void* data = nullptr;
    if (status == noErr)
        GetEventParameter(construct, kEventParamHIObjectInstance, typeVoidPtr, nullptr, sizeof data,
                          nullptr, &data);
    ReleaseEvent(construct);
    if (status != noErr) {
        // No data was made, so the class must not be asked to destroy it. Without a class, the
        // release below sends no destruct event.
        view->objectClass = nullptr;
        HIObjectRelease(view);
        return status;
    }
    std::vector<EventTypeSpec> types = objectClass->types;
    // The data from construction becomes the handler's user data. The reference kept in
    // classHandler lets HIObjectDynamicCast find it again.
    InstallEventHandler(view->target, objectClass->handler, UInt32(types.size()), types.data(),
                        data, &view->classHandler);
    // Sent just when the caller brings an event. If it fails, the class handler is already in
    // place, so the release sends the destruct event and the class can free its data.
    if (initializeEvent) {
        status = SendEventToEventTarget(initializeEvent, view->target);
        if (status != noErr) {
            HIObjectRelease(view);
            return status;
        }
    }
    *outObject = view;
    return noErr;
}

// Returns the data that the class made at construction. The id has to match exactly; asking for
// the base class gives null, as does an object without a class.
void* HIObjectDynamicCast(HIObjectRef object, CFStringRef classID) {
    if (!object || !object->objectClass || !object->classHandler ||
        object->objectClass->id != classKey(classID))
        return nullptr;
    return object->classHandler->userData;
}

void HIObjectRetain(HIObjectRef object) {
    if (object)
        object->references++;
}

// Objects that are not marked as owned are left alone. With the last reference the subviews are
// let go, the focus is cleared, the class is told, and then the target and the object are freed.
void HIObjectRelease(HIObjectRef object) {
    if (!object || !object->owned || --object->references > 0)
        return;
    // The list is taken out first, and the parent pointer of each child is cleared before its
    // release, because a child that others still hold must not point back to a freed parent.
    auto children = object->children;
    object->children.clear();
    for (HIViewRef child : children) {
        child->parent = nullptr;
        HIObjectRelease(child);
    }
    // The window keeps the focus as a plain pointer that would otherwise outlive the view.
    if (object->window && object->window->focus == object)
        object->window->focus = nullptr;
    // Sent while the target and the object still exist, since the class handler needs both to free
    // its data.
    if (object->objectClass && object->classHandler)
        sendSimple(object->target, kEventClassHIObject, kEventHIObjectDestruct);
    DisposeEventTarget(object->target);
    delete object;
}

UInt32 HIObjectGetRetainCount(HIObjectRef object) {
    return object ? object->references : 0;
}

HIViewRef HIViewGetRoot(WindowRef window) {
    return IsValidWindowPtr(window) ? window->root : nullptr;
}

// Searches depth first, a view before its subviews, and returns the first match. Without one the
// output is null and the status is errUnknownControl.
OSStatus HIViewFindByID(HIViewRef start, OSType id, HIViewRef* outView) {
    if (!start || !outView)
        return paramErr;
    if (start->id == id) {
        *outView = start;
        return noErr;
    }
    for (HIViewRef child : start->children)
        if (HIViewFindByID(child, id, outView) == noErr)
            return noErr;
    *outView = nullptr;
    return errUnknownControl;
}

OSStatus GetRootControl(WindowRef window, ControlRef* outControl) {
    if (!IsValidWindowPtr(window) || !outControl)
        return errInvalidWindowRef;
    HIViewRef content = nullptr;
    // Without compositing the content view serves as the root control once
    // made.
    if (window->root && HIViewFindByID(window->root, kHIViewWindowContentID, &content) == noErr &&
        content->kind.kind == CarbonFourCC("root")) {
        *outControl = content;
        return noErr;
    }
    *outControl = nullptr;
    return errUnknownControl;
}

// Makes no new view: the content view is marked as the root control, and GetRootControl looks for
// that mark. A second call marks and returns the same view.
OSStatus CreateRootControl(WindowRef window, ControlRef* outControl) {
    if (!IsValidWindowPtr(window) || !outControl || !window->root)
        return errInvalidWindowRef;
    HIViewRef content = nullptr;
    if (HIViewFindByID(window->root, kHIViewWindowContentID, &content) != noErr)
        return errUnknownControl;
    content->kind = {kControlKindSignatureApple, CarbonFourCC("root")};
    *outControl = content;
    return noErr;
}

WindowRef HIViewGetWindow(HIViewRef view) {
    return view ? view->window : nullptr;
}

// Puts the view at the end of the list, which makes it the last drawn and the first hit among its
// siblings. The parent holds a reference of its own.
OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef subview) {
    if (!parent || !subview || subview == parent)
        return paramErr;
    // Retained before it leaves its old parent, since that gives up a reference which may be the
    // last one.
    HIObjectRetain(subview);
    if (subview->parent)
        HIViewRemoveFromSuperview(subview);
    subview->parent = parent;
    parent->children.push_back(subview);
    setWindowOfTree(subview, parent->window);
    HIRect frame = subview->frame;
    HIViewSetNeedsDisplayInRect(subview, &frame, true);
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassControl, kEventControlAddedSubControl,
                    GetCurrentEventTime(), 0, &event) == noErr) {
        SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof parent, &parent);
        SetEventParameter(event, kEventParamControlSubview, typeControlRef, sizeof subview,
                          &subview);
        // Sent once the view is linked in and knows its window, so the handler finds the finished
        // tree.
        SendEventToEventTargetWithOptions(event, parent->target, kEventTargetDontPropagate);
        ReleaseEvent(event);
    }
    return noErr;
}

OSStatus HIViewMoveBy(HIViewRef view, float dx, float dy) {
    if (!view)
        return paramErr;
    HIRect frame = view->frame;
    frame.origin.x += dx;
    frame.origin.y += dy;
    // Goes through HIViewSetFrame, so a move brings the same event and redraw as a new frame.
    return HIViewSetFrame(view, &frame);
}

// Gives up the parent's reference at the end, which may free the view. A caller that wants to go
// on using it has to hold its own reference first.
OSStatus HIViewRemoveFromSuperview(HIViewRef view) {
    if (!view || !view->parent)
        return paramErr;
    auto& siblings = view->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
    view->parent = nullptr;
    // Has to come before the tree is detached, because the window is reached through the view.
    if (view->window && view->window->focus == view)
        view->window->focus = nullptr;
    setWindowOfTree(view, nullptr);
    HIObjectRelease(view);
    return noErr;
}

HIViewRef HIViewGetSuperview(HIViewRef view) {
    return view ? view->parent : nullptr;
}

UInt32 HIViewCountSubviews(HIViewRef view) {
    return view ? UInt32(view->children.size()) : 0;
}

HIViewRef HIViewGetSubview(HIViewRef view, UInt32 index) {
    // Index 0 is the subview at the back. An index past the end gives null.
    return view && index < view->children.size() ? view->children[index] : nullptr;
}

OSStatus HIViewGetFrame(HIViewRef view, HIRect* outFrame) {
    if (!view || !outFrame)
        return paramErr;
    *outFrame = view->frame;
    return noErr;
}

namespace {

// Applies the layout bindings after a parent changed size. When its width goes from 400 to 500, a
// child bound left and right grows by 100, one bound right alone moves by 100, and one bound left
// or not at all stays. Height works the same way.
void layoutSubviews(HIViewRef parent, const HIRect& oldFrame) {
    double dw = parent->frame.size.width - oldFrame.size.width;
    double dh = parent->frame.size.height - oldFrame.size.height;
    // Child frames are relative to the parent, so a mere move of the parent needs no layout.
    if (!dw && !dh)
        return;
    for (HIViewRef child : parent->children) {
        const HIBinding& b = child->layout.binding;
        HIRect f = child->frame;
        bool left = b.left.kind == kHILayoutBindLeft, right = b.right.kind == kHILayoutBindRight;
        bool top = b.top.kind == kHILayoutBindTop, bottom = b.bottom.kind == kHILayoutBindBottom;
        if (right && left)
            f.size.width += dw;
        else if (right)
            f.origin.x += dw;
        if (bottom && top)
            f.size.height += dh;
        else if (bottom)
            f.origin.y += dh;
        // Setting the frame lays out the child's own subviews in turn, which carries a resize down
        // the tree. Children that did not change are skipped and get no event.
        if (!rectEqual(f, child->frame))
            HIViewSetFrame(child, &f);
    }
}

}  // namespace

// A repeated frame is no change and has no effect. That also ends the recursion through
// layoutSubviews where nothing moves.
OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame) {
    if (!view || !frame)
        return paramErr;
    if (rectEqual(view->frame, *frame))
        return noErr;
    HIRect old = view->frame;
    view->frame = *frame;
    // The subviews are laid out before the bounds event, so a handler of the parent's event sees
    // them in their new places.
    layoutSubviews(view, old);
    sendSimple(view->target, kEventClassControl, kEventControlBoundsChanged);
    HIRect all = CGRectMake(0, 0, frame->size.width, frame->size.height);
    HIViewSetNeedsDisplayInRect(view, &all, true);
    return noErr;
}

OSStatus HIViewSetVisible(HIViewRef view, bool visible) {
    if (!view)
        return paramErr;
    view->visible = visible;
    return noErr;
}

bool HIViewIsVisible(HIViewRef view) {
    return view && view->visible;
}

// The rectangle is in the view's coordinates. For a view of 100 by 50 at (10, 20), the rectangle
// (90, 40, 30, 30) is clipped to (90, 40, 10, 10) and passed to the window as (100, 60, 10, 10).
OSStatus HIViewSetNeedsDisplayInRect(HIViewRef view, const HIRect* rect, bool needsDisplay) {
    if (!view || !rect)
        return paramErr;
    // Clears the whole invalid area of the view, whatever rectangle is given.
    if (!needsDisplay) {
        view->invalid = CGRectMake(0, 0, 0, 0);
        return noErr;
    }
    HIRect bounds = CGRectMake(0, 0, view->frame.size.width, view->frame.size.height);
    HIRect area = rectIntersect(*rect, bounds);
    if (rectEmpty(area))
        return noErr;
    view->invalid = unionRect(view->invalid, area);
    if (view->window && view->window->standIn) {
        CGPoint origin = viewOrigin(view);
        view->window->standIn->invalidate(CGRectMake(
            origin.x + area.origin.x, origin.y + area.origin.y, area.size.width, area.size.height));
    }
    return noErr;
}

// A view also needs display if one of its descendants does, so the search goes down the tree until
// it finds an invalid area.
bool HIViewGetNeedsDisplay(HIViewRef view) {
    if (!view)
        return false;
    if (view->invalid.size.width > 0 && view->invalid.size.height > 0)
        return true;
    for (HIViewRef child : view->children)
        if (HIViewGetNeedsDisplay(child))
            return true;
    return false;
}

HIRect HIViewGetInvalidRect(HIViewRef view) {
    return view ? view->invalid : CGRectMake(0, 0, 0, 0);
}

OSStatus HIViewRender(HIViewRef view) {
    if (!view || !view->window || !view->window->standIn)
        return paramErr;
    // Draws what is pending in the whole window, not just in this view.
    view->window->standIn->displayIfNeeded();
    return noErr;
}

OSStatus HIViewScrollRect(HIViewRef view, const HIRect* rect, float dx, float dy) {
    if (!view)
        return paramErr;
    // A null rectangle means the whole view.
    HIRect area = rect ? *rect : CGRectMake(0, 0, view->frame.size.width, view->frame.size.height);
    // The stand-in redraws the whole rectangle instead of moving its pixels.
    (void)dx, (void)dy;
    return HIViewSetNeedsDisplayInRect(view, &area, true);
}

OSStatus HIViewChangeFeatures(HIViewRef view, HIViewFeatures set, HIViewFeatures clear) {
    if (!view)
        return paramErr;
    view->features = (view->features | set) & ~clear;
    return noErr;
}

HIViewFeatures HIViewGetFeatures(HIViewRef view) {
    return view ? view->features : 0;
}

// Tracking areas are merely counted. The view itself serves as the reference handed out, so
// several areas of one view share it.
OSStatus HIViewNewTrackingArea(HIViewRef view, const void*, uint64_t, void** outArea) {
    if (!view)
        return paramErr;
    view->trackingAreas++;
    if (outArea)
        *outArea = view;
    return noErr;
}

UInt32 HIViewCountTrackingAreas(HIViewRef view) {
    return view ? view->trackingAreas : 0;
}

OSStatus SetControlDragTrackingEnabled(HIViewRef view, bool enabled) {
    if (!view)
        return paramErr;
    // Works together with the window's automatic tracking: during a drag the nearest view with
    // this flag, from the mouse position upwards, gets the events.
    view->dragTracking = enabled;
    return noErr;
}

bool IsControlDragTrackingEnabled(HIViewRef view) {
    return view && view->dragTracking;
}

OSStatus HIGrowBoxViewSetTransparent(HIViewRef growBox, bool transparent) {
    // The grow box is known by its id; any other view is refused.
    if (!growBox || growBox->id != kHIViewWindowGrowBoxID)
        return paramErr;
    growBox->transparent = transparent;
    return noErr;
}

namespace {

// The point is in the coordinates of the view. Since a miss on the view ends the search, a subview
// cannot be hit where it sticks out of its parent, nor inside an invisible one.
HIViewRef deepestAt(HIViewRef view, CGPoint p) {
    if (!view->visible || p.x < 0 || p.y < 0 || p.x >= view->frame.size.width ||
        p.y >= view->frame.size.height)
        return nullptr;
    // Goes from the last subview to the first, the reverse of the drawing order, so the one on top
    // is found first. A point (30, 40) and a subview at (20, 20) give (10, 20) for the next level.
    for (auto it = view->children.rbegin(); it != view->children.rend(); ++it) {
        CGPoint q{p.x - (*it)->frame.origin.x, p.y - (*it)->frame.origin.y};
        if (HIViewRef hit = deepestAt(*it, q))
            return hit;
    }
    return view;
}

}  // namespace

// Finds the view under the event's global mouse position. A position outside the root still
// returns noErr, with a null view.
OSStatus HIViewGetViewForMouseEvent(HIViewRef root, EventRef event, HIViewRef* outView) {
    if (!root || !outView || !root->window || !root->window->standIn)
        return paramErr;
    HIPoint global;
    if (GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof global,
                          nullptr, &global) != noErr)
        return eventParameterNotFoundErr;
    HIPoint p = global;
    HIPointConvert(&p, kHICoordSpace72DPIGlobal, nullptr, kHICoordSpaceWindow, root->window);
    *outView = deepestAt(root, CGPoint{p.x - root->frame.origin.x, p.y - root->frame.origin.y});
    return noErr;
}

OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl) {
    return HIViewGetFocus(window, outControl);
}

OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, int16_t part) {
    // The part kControlFocusNoPart (0) takes the focus from the control.
    if (part == 0) {
        // Takes the focus away only if this control has it; a focus held by another control stays,
        // and the call still succeeds.
        if (!window)
            return paramErr;
        if (window->focus == control)
            window->focus = nullptr;
        return noErr;
    }
    return HIViewSetFocus(window, control);
}

// Converts in two steps, from the source to global and from there to the destination, so each
// space needs just its own way to and from global. The object must be a window or a view to match
// the space. The point is changed in place, and if the second step fails it is left in global
// coordinates.
OSStatus HIPointConvert(HIPoint* point, UInt32 sourceSpace, void* sourceObject, UInt32 destSpace,
                        void* destObject) {
    if (!point)
        return paramErr;
    // To global first.
    auto windowOrigin = [](WindowRef window, CGPoint* out) {
        if (!GetStandInWindow(window))
            return false;
        QDRect r = fromStandIn(window->standIn->frame());
        *out = CGPoint{double(r.left), double(r.top)};
        return true;
    };
    CGPoint origin;
    switch (sourceSpace) {
        case kHICoordSpace72DPIGlobal:
        case kHICoordSpaceScreenPixel:
            break;
        case kHICoordSpaceWindow:
            if (!windowOrigin(static_cast<WindowRef>(sourceObject), &origin))
                return paramErr;
            point->x += origin.x, point->y += origin.y;
            break;
        case kHICoordSpaceView: {
            auto view = static_cast<HIViewRef>(sourceObject);
            if (!view || !windowOrigin(view->window, &origin))
                return paramErr;
            CGPoint o = viewOrigin(view);
            // Adds the window's place on screen and the view's place in the window: with a window
            // at (50, 100) and a view at (10, 20), the point (5, 5) becomes (65, 125).
            point->x += origin.x + o.x, point->y += origin.y + o.y;
            break;
        }
        default:
            return paramErr;
    }
    // Global and pixel space count as the same, without scaling, so the point is finished after
    // the first step.
    switch (destSpace) {
        case kHICoordSpace72DPIGlobal:
        case kHICoordSpaceScreenPixel:
            return noErr;
        case kHICoordSpaceWindow:
            if (!windowOrigin(static_cast<WindowRef>(destObject), &origin))
                return paramErr;
            point->x -= origin.x, point->y -= origin.y;
            return noErr;
        case kHICoordSpaceView: {
            auto view = static_cast<HIViewRef>(destObject);
            if (!view || !windowOrigin(view->window, &origin))
                return paramErr;
            CGPoint o = viewOrigin(view);
            point->x -= origin.x + o.x, point->y -= origin.y + o.y;
            return noErr;
        }
        default:
            return paramErr;
    }
}

OSStatus HIRectConvert(HIRect* rect, UInt32 sourceSpace, void* sourceObject, UInt32 destSpace,
                       void* destObject) {
    if (!rect)
        return paramErr;
    // Moving the origin is enough: none of the conversions scales, so the size stays the same.
    return HIPointConvert(&rect->origin, sourceSpace, sourceObject, destSpace, destObject);
}

OSStatus HIViewGetLayoutInfo(HIViewRef view, HILayoutInfo* outInfo) {
    // The caller has to set the version to 0 before the call, as the field is read before it is
    // filled.
    if (!view || !outInfo || outInfo->version != 0)
        return paramErr;
    *outInfo = view->layout;
    return noErr;
}

OSStatus HIViewSetLayoutInfo(HIViewRef view, const HILayoutInfo* info) {
    if (!view || !info || info->version != 0)
        return paramErr;
    // Does not move the view. The new bindings take effect the next time the parent changes size.
    view->layout = *info;
    return noErr;
}

// --- Regions ----------------------------------------------------------------------------

RgnHandle NewRgn() {
    // Starts with an empty rectangle; the caller frees it with DisposeRgn.
    return new OpaqueRgnHandle;
}

void DisposeRgn(RgnHandle region) {
    delete region;
}

// Replaces what the region held before, it does not add to it.
void RectRgn(RgnHandle region, const QDRect* rect) {
    if (region && rect)
        region->bounds = *rect;
}

QDRect* GetRegionBounds(RgnHandle region, QDRect* outBounds) {
    // A null region gives a zero rectangle, so a caller with an output of its own can read it
    // without a further test.
    if (outBounds)
        *outBounds = region ? region->bounds : QDRect{};
    return outBounds;
}
