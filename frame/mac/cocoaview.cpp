/*
 * Stands between Cocoa and a framework view: Cocoa's drawing, mouse, key, wheel, drag and menu
 * calls come in here and go out to the served view, its window, the controller or the current drag
 * pack. Button and move events pass through route, which picks the receiver; a press, release or
 * drag it reports as unhandled goes on to NSView. Drawing creates the tracking areas on demand,
 * and these drive the flag inside, without which mouseMoved drops moves unless a window has the
 * capture. A drag is set up in draggingEntered, and the later drag calls fetch the pack again
 * through UDragPack::getCurrent, so they must cope with there being none.
 */
#include "frame/mac/cocoaview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <queue>
#include <utility>
#include <vector>

#include "appkit/nsscreen.h"
#include "appkit/nsstringobject.h"
#include "appkit/nstrackingarea.h"
#include "appkit/nswindow.h"
#include "appkit/objcclass.h"
#include "components/fmessage.h"
#include "containers/cmdlinkedlist.h"
#include "frame/mac/cocoacommands.h"
#include "frame/mac/cocoaconversions.h"
#include "frame/mac/cocoaplatformmenu.h"
#include "frame/mac/macpasteboard.h"
#include "gui/core/ucontroller.h"
#include "gui/menus/umenuitem.h"
#include "gui/values/udataconverter.h"
#include "gui/views/udesktop.h"
#include "gui/views/udragpack.h"
#include "gui/views/uscreen.h"
#include "gui/views/uwindow.h"

using Kestrovan::Point;
using Kestrovan::UController;
using Kestrovan::UDesktop;
using Kestrovan::UKeyCode;
using Kestrovan::UView;
using Kestrovan::UWindow;

namespace {

// Ties a Cocoa selector to the category and name under which the framework knows the same command.
struct StandardAction {
    SEL action;
    const char* category;
    const char* name;
};
// respondsToSelector, tryToPerform and validateMenuItem all look here through findAction, so a new
// row makes an action known to all three at once.
const StandardAction kStandardActions[] = {
    {"undo:", "Edit", "Undo"},
    {"redo:", "Edit", "Redo"},
    {"cut:", "Edit", "Cut"},
    {"copy:", "Edit", "Copy"},
    {"paste:", "Edit", "Paste"},
    {"delete:", "Edit", "Delete"},
    {"selectAll:", "Edit", "Select All"},
    {"performClose:", "File", "Close"},
    {"saveDocument:", "File", "Save"},
    {"saveDocumentAs:", "File", "Save As"},
    {"revertDocumentToSaved:", "File", "Revert"},
};

// The result points into the static table, so it stays valid and is not owned by the caller; null
// means the action is not one of ours.
const StandardAction* findAction(SEL action) {
    for (const StandardAction& entry : kStandardActions)
        if (NSEqualSelectors(entry.action, action))
            return &entry;
    return nullptr;
}

// The other buttons: the middle bit for button number 3 only.
int16_t otherButtons(NSEvent* event) {
    return event->buttonNumber() == 3 ? 2 : 0;
}

// Without a controller the key counts as not handled, so keyDown goes on to its own focus
// handling.
bool dispatchKey(const UKeyCode& key, bool down) {
    UController* controller = UController::peekInstance();
    if (!controller)
        return false;
    return down ? controller->dispatchKeyDown(key.toInt()) : controller->dispatchKeyUp(key.toInt());
}

}  // namespace

// A null served view is allowed and gives an empty frame at the origin; the later handlers test
// view before using it. The second argument is not used.
DWQLCocoa1250611512_CocoaView::DWQLCocoa1250611512_CocoaView(UView* served, NSObject*)
    : NSView(CGRectMake(served ? served->getFrame().left : 0, served ? served->getFrame().top : 0,
                        served ? served->getFrame().getWidth() : 0,
                        served ? served->getFrame().getHeight() : 0)),
      view(served) {
    // Cocoa sends the dragging calls below only for pasteboards that hold one of these registered
    // types.
    std::vector<std::string> types = {NSFilenamesPboardType, NSStringPboardType, NSRTFPboardType,
                                      NSTIFFPboardType, Kestrovan::getPasteboardTypeName()};
    registerForDraggedTypes(types);
    setPostsFrameChangedNotifications(true);
    // The sender is compared with this view, so a frame change reported for another view leaves
    // the served view's frame alone.
    frameObservers.push_back([this](const char*, NSView* changed) {
        if (changed == this)
            frameDidChanged();
    });
    // A view that names a class of the window system (one that adds content
    // of its own, say) has it told of its new content view.
    Kestrovan::FStringIDAttribute* named =
        served ? served->find(kCoreAnimationClassAttribute) : nullptr;
    // Each condition must hold in turn: a text attribute, a class known by that name, and a class
    // that answers the selector. If one fails, nothing is told and construction carries on.
    if (named && named->getKind() == Kestrovan::FAttributeValue::kText)
        if (Class told = objc_lookUpClass(named->getString8()))
            if (told->respondsToSelector("createInstanceWithView:"))
                told->tryToPerform("createInstanceWithView:", this);
}

// The tracking areas name this view as their owner, so they have to be gone before it is, or
// events would be sent to a destroyed object.
DWQLCocoa1250611512_CocoaView::~DWQLCocoa1250611512_CocoaView() {
    dropTrackingAreas();
}

// Can be called repeatedly: the pointers are cleared, so a second call does nothing, and
// buildTrackingAreas sees that it may make new areas.
void DWQLCocoa1250611512_CocoaView::dropTrackingAreas() {
    for (NSTrackingArea** area : {&trackingArea1, &trackingArea2})
        if (*area) {
            // The view lets go of the area first, while our own reference still keeps the pointer
            // valid; then that reference is released.
            removeTrackingArea(*area);
            (*area)->release();
            *area = nullptr;
        }
}

// Switching off takes effect at once. Switching on only records the wish, and the areas appear
// with the next drawRect that gets as far as buildTrackingAreas.
void DWQLCocoa1250611512_CocoaView::setNeedsTrackingArea(bool needed) {
    if (!needed)
        dropTrackingAreas();
    needTrackingArea = needed;
}

// Runs at each drawing, so it returns early when there is nothing to do. Both areas are made and
// dropped together, which is why testing the first is enough.
void DWQLCocoa1250611512_CocoaView::buildTrackingAreas() {
    if (trackingArea1 || !needTrackingArea)
        return;
    NSWindow* shown = window();
    if (shown) {
        // The pointer may already rest over the view, in which case no entry would be reported.
        // The flag is set here instead, and the window is sent an event at the pointer's place.
        NSPoint mouse = convertPointFromBase(shown->mouseLocationOutsideOfEventStream());
        if (NSPointInRect(mouse, bounds())) {
            inside = true;
            if (UWindow* served = view ? view->getWindow() : nullptr)
                served->handleMouseEvent(0, Point(int32_t(mouse.x), int32_t(mouse.y)), 0, 0);
        }
    }
    // With NSTrackingInVisibleRect Cocoa keeps the area at the visible part of the view, so
    // resizing needs no rebuild. NSTrackingAssumeInside makes the first report an exit, which
    // matches an inside flag that is already true.
    NSUInteger common = NSTrackingActiveAlways | NSTrackingInVisibleRect |
                        (inside ? NSUInteger(NSTrackingAssumeInside) : NSUInteger(0));
    // One area reports entry and exit, the other movement. Each starts with a reference of ours
    // that dropTrackingAreas gives back.
    trackingArea1 = new NSTrackingArea(bounds(), common | NSTrackingMouseEnteredAndExited, this);
    trackingArea2 = new NSTrackingArea(bounds(), common | NSTrackingMouseMoved, this);
    addTrackingArea(trackingArea1);
    addTrackingArea(trackingArea2);
}

// Draws only for an open view and on the main thread. The tracking areas come before the check of
// window and graphics context, so they are made even when this pass ends up drawing nothing.
void DWQLCocoa1250611512_CocoaView::drawRect(NSRect dirty) {
    if (!view || !view->isOpen() || !UController::isMainThread())
        return;
    buildTrackingAreas();
    UWindow* served = view->getWindow();
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    if (!served || !current || !current->graphicsPort())
        return;
    // This reference is dropped at the end, after the outer restoreState has balanced the
    // saveState that follows.
    auto* screen = new Kestrovan::UScreen(served, current->graphicsPort());
    screen->saveState();
    served->setUpdateDeferred(false);
    // When Cocoa lists no rectangles, the one passed in is drawn instead, so the request is not
    // lost.
    std::vector<NSRect> rects = getRectsBeingDrawn();
    if (rects.empty())
        rects.push_back(dirty);
    // The context itself is clipped to each rectangle in turn: a view that
    // draws past the clip its port was given (a focus ring, a frame) must
    // not lay its translucent strokes again where another rectangle drew.
    CGContextRef context = current->graphicsPort();
    for (const Kestrovan::Rect& rect : mergeDirtyRects(rects)) {
        // Clipping can only shrink a context's clip. Without a save and restore around each
        // rectangle, the second would be cut by the first, and as the two are disjoint nothing of
        // it would be drawn.
        CGContextSaveGState(context);
        CGContextClipToRect(context, CGRectMake(rect.left, rect.top, rect.right - rect.left,
                                                rect.bottom - rect.top));
        // The port draws into the same context, so its save lies inside the context's save and is
        // undone before it.
        screen->saveState();
        drawURect(rect, screen);
        screen->restoreState();
        CGContextRestoreGState(context);
    }
    screen->restoreState();
    screen->dropReference();
}

// Does not test view; drawRect has done so before the loop. The clip must be set before the view
// draws.
void DWQLCocoa1250611512_CocoaView::drawURect(const Kestrovan::Rect& rect,
                                              Kestrovan::UPhysicalDrawDevice* port) {
    Kestrovan::URect region(rect);
    port->setClipRect(region);
    view->drawRect(region);
}

namespace {

// Whether two of the rectangles (none empty) share a pixel: a sweep from
// left to right over their left edges. The rectangles open at the sweep
// line lie apart from each other (or the sweep has ended), so they are kept
// by their tops, and a new one need only be compared with its neighbours
// above and below.
bool anyTwoOverlap(const std::vector<Kestrovan::Rect>& rects) {
    // Indices are sorted rather than the rectangles, so the maps below can refer to entries of the
    // caller's unchanged list.
    std::vector<size_t> byLeft(rects.size());
    for (size_t i = 0; i < rects.size(); i++) byLeft[i] = i;
    std::sort(byLeft.begin(), byLeft.end(),
              [&](size_t a, size_t b) { return rects[a].left < rects[b].left; });
    // Tops are unique keys here: two open rectangles with the same top would overlap, and the
    // checks below return before the second is entered.
    std::map<int32_t, size_t> openByTop;
    using Closing = std::pair<int32_t, size_t>;  // right edge, index
    std::priority_queue<Closing, std::vector<Closing>, std::greater<Closing>> closing;
    for (size_t i : byLeft) {
        const Kestrovan::Rect& r = rects[i];
        // Right and bottom edges are exclusive, hence the <=. A rectangle from 0 to 10 is closed
        // before one starting at 10 is looked at, so rectangles that merely touch do not count as
        // overlapping.
        while (!closing.empty() && closing.top().first <= r.left) {
            openByTop.erase(rects[closing.top().second].top);
            closing.pop();
        }
        // This finds the first open rectangle whose top is at or below the new top; it overlaps if
        // it starts before the new bottom.
        auto below = openByTop.lower_bound(r.top);
        if (below != openByTop.end() && below->first < r.bottom)
            return true;
        // The neighbour above overlaps if it reaches past the new top. With 0 to 10 open and a new
        // one from 5 to 15, its bottom 10 is greater than 5.
        if (below != openByTop.begin() && rects[std::prev(below)->second].bottom > r.top)
            return true;
        openByTop.emplace(r.top, i);
        closing.emplace(r.right, i);
    }
    return false;
}

// The union of the rectangles as disjoint rectangles, by the display pass's
// sweep over the edges: rows from the top down, or, with inColumns,
// columns from the left.
std::vector<Kestrovan::Rect> sweptUnion(const std::vector<Kestrovan::Rect>& rects, bool inColumns) {
    std::vector<NSRect> swept;
    swept.reserve(rects.size());
    // For columns the two axes are swapped on the way in and swapped back on the way out, so the
    // same row-making sweep serves both directions.
    for (const Kestrovan::Rect& r : rects)
        swept.push_back(inColumns ? CGRectMake(r.top, r.left, r.bottom - r.top, r.right - r.left)
                                  : CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top));
    std::vector<Kestrovan::Rect> pieces;
    for (const NSRect& piece : NSDisjointPixelRects(swept)) {
        int32_t x = int32_t(piece.origin.x), y = int32_t(piece.origin.y);
        int32_t width = int32_t(piece.size.width), height = int32_t(piece.size.height);
        pieces.push_back(inColumns ? Kestrovan::Rect(y, x, y + height, x + width)
                                   : Kestrovan::Rect(x, y, x + width, y + height));
    }
    // The sweep goes from the larger coordinates down.
    std::reverse(pieces.begin(), pieces.end());
    return pieces;
}

}  // namespace

// Works in two stages: rectangles in line with each other and close together are joined, then
// whatever still overlaps is cut apart. The result holds no empty rectangle and no pixel twice,
// but may cover small gaps that were not dirty.
std::vector<Kestrovan::Rect> DWQLCocoa1250611512_CocoaView::mergeDirtyRects(
    const std::vector<NSRect>& rects) {
    using Kestrovan::Rect;
    std::vector<Rect> list;
    list.reserve(30);
    for (const NSRect& cocoa : rects) {
        int32_t left = int32_t(cocoa.origin.x), top = int32_t(cocoa.origin.y);
        Rect r(left, top, left + int32_t(cocoa.size.width), top + int32_t(cocoa.size.height));
        bool joined = false;
        for (Rect& e : list) {
            // Two rectangles join when they have the same left and right, or the same top and
            // bottom, and the facing edges are at most 9 apart. With equal sides, rows 0 to 20 and
            // 25 to 40 differ by 5 and become 0 to 40, gap included.
            bool column = e.left == r.left && e.right == r.right &&
                          (std::abs(r.bottom - e.top) <= 9 || std::abs(e.bottom - r.top) <= 9);
            bool row = e.top == r.top && e.bottom == r.bottom &&
                       (std::abs(r.right - e.left) <= 9 || std::abs(e.right - r.left) <= 9);
            if (column || row) {
                // The first match takes the rectangle, and the grown entry is not compared with
                // the others again. The list can therefore hold overlaps even now, which the
                // second stage resolves.
                e.join(r);
                joined = true;
                break;
            }
        }
        if (!joined)
            list.push_back(r);
    }
    // Each pixel is drawn once: the views' translucent fills would darken
    // where two rectangles overlap. Rectangles that lie apart (as the display
    // pass hands them over) are drawn as they are. Where some overlap, one
    // sweep over the edges cuts their union into disjoint rectangles, in
    // side-by-side columns or in rows, whichever gives fewer (each costs a
    // walk of the view tree); an overlapping pair becomes three columns.
    std::vector<Rect> drawn;
    // Empty rectangles are removed first because anyTwoOverlap and the sweep count on real areas.
    drawn.reserve(list.size());
    for (const Rect& each : list)
        if (each.left < each.right && each.top < each.bottom)
            drawn.push_back(each);
    if (!anyTwoOverlap(drawn))
        return drawn;
    std::vector<Rect> columns = sweptUnion(drawn, true);
    std::vector<Rect> rows = sweptUnion(drawn, false);
    // A tie goes to the columns.
    return rows.size() < columns.size() ? rows : columns;
}

// Carries a frame set on the Cocoa side over to the served view. A served window is left out, so
// only plain views follow the Cocoa frame this way.
void DWQLCocoa1250611512_CocoaView::frameDidChanged() {
    if (!view || dynamic_cast<UWindow*>(view))
        return;
    NSRect f = frame();
    int32_t x = int32_t(f.origin.x), y = int32_t(f.origin.y);
    view->setFrame(Kestrovan::URect(x, y, x + int32_t(f.size.width), y + int32_t(f.size.height)),
                   true);
}

// Gives the drag position in screen coordinates that count downwards from the top. Cocoa counts
// upwards from the bottom of the first screen, so with a height of 900 a y of 700 becomes 200.
Point DWQLCocoa1250611512_CocoaView::globalDragLocation(NSDraggingInfo* info) {
    NSPoint where = info->draggingLocation();
    if (NSWindow* destination = info->draggingDestinationWindow())
        where = destination->convertBaseToScreen(where);
    std::vector<NSScreen*> screens = NSScreen::screens();
    double height = screens.empty() ? 0 : screens.front()->frame().size.height;
    return Point(int32_t(where.x), int32_t(height - where.y));
}

// Tells the served window where the drag is: the callers pass kind 4 on entry, 6 on movement and 5
// on exit. The modifiers are read from the present keyboard state, as there is no event to take
// them from.
void DWQLCocoa1250611512_CocoaView::tellDragPoint(NSDraggingInfo* info, int32_t kind) {
    UWindow* served = view ? view->getWindow() : nullptr;
    if (!served)
        return;
    NSPoint local = convertPointFromBase(info->draggingLocation());
    served->handleMouseEvent(
        kind, Point(int32_t(local.x), int32_t(local.y)), 0,
        Kestrovan::convertModifierFlags(uint32_t(NSEvent::modifierFlagsNow())));
}

NSUInteger DWQLCocoa1250611512_CocoaView::draggingEntered(NSDraggingInfo* info) {
    tellDragPoint(info, 4);
    Point global = globalDragLocation(info);
    (void)global;
    auto* package = new Kestrovan::PasteboardDataPackage(info->draggingPasteboard());
    // After the package's first reference is dropped, it is the converter that keeps the package
    // alive.
    auto* converter = new Kestrovan::UDataConverter(package, false);
    package->dropReference();
    UWindow* served = view ? view->getWindow() : nullptr;
    // The converter is dropped here only if no drag was started; after a successful startDrag this
    // function must not touch its reference again.
    if (!served || !Kestrovan::UDragPack::startDrag(converter, served))
        converter->dropReference();
    // This first answer is the same whether or not a pack was started; draggingUpdated gives the
    // more exact one.
    return NSDragOperationGeneric;
}

NSUInteger DWQLCocoa1250611512_CocoaView::draggingUpdated(NSDraggingInfo* info) {
    tellDragPoint(info, 6);
    Kestrovan::UDragPack* pack = Kestrovan::UDragPack::getCurrent();
    if (!pack)
        return NSDragOperationNone;
    // The pack is moved before it is questioned, so its answers below belong to the current
    // position.
    pack->dragMove(globalDragLocation(info),
                   Kestrovan::convertModifierFlags(uint32_t(NSEvent::modifierFlagsNow())), false);
    // NSDragOperationNone would make Cocoa refuse the release, whereas this value still lets
    // performDragOperation be called when the pack does not allow a drop.
    if (!pack->isDropAllowed())
        return NSDragOperationGeneric;
    return pack->isCopyDrop() ? NSDragOperationCopy : NSDragOperationMove;
}

void DWQLCocoa1250611512_CocoaView::draggingExited(NSDraggingInfo* info) {
    tellDragPoint(info, 5);
    if (Kestrovan::UDragPack* pack = Kestrovan::UDragPack::getCurrent())
        pack->leaveWindow(globalDragLocation(info));
}

bool DWQLCocoa1250611512_CocoaView::performDragOperation(NSDraggingInfo* info) {
    Kestrovan::UDragPack* pack = Kestrovan::UDragPack::getCurrent();
    if (!pack)
        return false;
    // The window comes to the front only for a drop that is allowed, and before the drop is
    // carried out. trackDrop is called in either case, and a result of zero tells Cocoa that the
    // drop failed.
    if (pack->isDropAllowed())
        if (NSWindow* shown = window())
            shown->makeKeyAndOrderFront();
    return pack->trackDrop(
               globalDragLocation(info),
               Kestrovan::convertModifierFlags(uint32_t(NSEvent::modifierFlagsNow()))) != 0;
}

// Gives the event's place in this view's own coordinates, with fractions cut off: 10.9 becomes 10.
Point DWQLCocoa1250611512_CocoaView::pointOf(NSEvent* event) const {
    NSPoint base = event->locationInWindow();
    // A click in another window, which a capturing window sees first, is
    // carried over through the screen.
    NSWindow* from = event->window();
    if (from && window() && from != window())
        base = window()->convertScreenToBase(from->convertBaseToScreen(base));
    NSPoint local = convertPointFromBase(base);
    return Point(int32(local.x), int32(local.y));
}

// Returns whether the receiver handled the event. The order of the tests matters: a capture held
// by another window wins over the view's own window, and only then does a plain view get its turn.
bool DWQLCocoa1250611512_CocoaView::route(NSEvent* event, int32_t kind, int16_t buttons) {
    if (!view)
        return false;
    Point where = pointOf(event);
    UWindow* capture = UDesktop::instance()->getCaptureWindow();
    UWindow* own = view->getWindow();
    int32 modifiers = Kestrovan::convertModifierFlags(uint32(event->modifierFlags()));
    if (capture && capture != own) {
        // The two windows share no coordinates but the screen's, so the point goes out to the
        // screen and back into the capturing window.
        view->localToScreenPoint(where);
        capture->screenToLocalPoint(where);
        return capture->handleMouseEvent(kind, where, int16(buttons & 0xFFFF), modifiers);
    }
    // Here the served view is itself the window and takes the event with its buttons and
    // modifiers.
    if (own == view)
        return own->handleMouseEvent(kind, where, buttons, modifiers);
    // A plain view is given the point alone; buttons and modifiers do not reach it.
    switch (kind) {
        case UWindow::kMouseDown:
            return view->onMouseDown(where);
        case UWindow::kMouseUp:
            return view->onMouseUp(where);
        default:
            return view->onMouseMove(where);
    }
}

bool DWQLCocoa1250611512_CocoaView::onMouseDown(NSEvent* event, int16_t buttons) {
    return route(event, UWindow::kMouseDown, buttons);
}

bool DWQLCocoa1250611512_CocoaView::onMouseUp(NSEvent* event, int16_t buttons) {
    return route(event, UWindow::kMouseUp, buttons);
}

bool DWQLCocoa1250611512_CocoaView::onMouseMoved(NSEvent* event, int16_t buttons) {
    return route(event, UWindow::kMouseMove, buttons);
}

void DWQLCocoa1250611512_CocoaView::mouseDown(NSEvent* event) {
    // A Control-click is a right click.
    int16_t buttons = (event->modifierFlags() & NSControlKeyMask) ? 4 : 1;
    // False covers both a view that declined and a missing view; NSView then passes the event
    // along Cocoa's responder chain.
    if (!onMouseDown(event, buttons))
        NSView::mouseDown(event);
}

void DWQLCocoa1250611512_CocoaView::rightMouseDown(NSEvent* event) {
    if (!onMouseDown(event, 4))
        NSView::rightMouseDown(event);
}

void DWQLCocoa1250611512_CocoaView::otherMouseDown(NSEvent* event) {
    if (!onMouseDown(event, otherButtons(event)))
        NSView::otherMouseDown(event);
}

void DWQLCocoa1250611512_CocoaView::mouseUp(NSEvent* event) {
    if (!onMouseUp(event, 1))
        NSView::mouseUp(event);
}

void DWQLCocoa1250611512_CocoaView::rightMouseUp(NSEvent* event) {
    if (!onMouseUp(event, 4))
        NSView::rightMouseUp(event);
}

void DWQLCocoa1250611512_CocoaView::otherMouseUp(NSEvent* event) {
    if (!onMouseUp(event, otherButtons(event)))
        NSView::otherMouseUp(event);
}

void DWQLCocoa1250611512_CocoaView::mouseDragged(NSEvent* event) {
    if (!onMouseMoved(event, 1))
        NSView::mouseDragged(event);
}

void DWQLCocoa1250611512_CocoaView::rightMouseDragged(NSEvent* event) {
    if (!onMouseMoved(event, 4))
        NSView::rightMouseDragged(event);
}

void DWQLCocoa1250611512_CocoaView::otherMouseDragged(NSEvent* event) {
    if (!onMouseMoved(event, otherButtons(event)))
        NSView::otherMouseDragged(event);
}

void DWQLCocoa1250611512_CocoaView::mouseMoved(NSEvent* event) {
    // Moves count only between entry and exit, except during a capture, when the capturing window
    // must also hear of moves outside this view.
    if (!inside && !UDesktop::instance()->getCaptureWindow())
        return;
    NSInteger number = event->buttonNumber();
    int16_t buttons = number == 1 ? 1 : number == 2 ? 4 : number == 3 ? 2 : 0;
    if (!onMouseMoved(event, buttons))
        NSView::mouseMoved(event);
}

void DWQLCocoa1250611512_CocoaView::mouseEntered(NSEvent* event) {
    // Lets mouseMoved pass events on from now on. The entry itself is sent as a move without
    // buttons, so the receiver knows the position at once.
    inside = true;
    onMouseMoved(event, 0);
}

void DWQLCocoa1250611512_CocoaView::mouseExited(NSEvent* event) {
    UWindow* capture = UDesktop::instance()->getCaptureWindow();
    // While another window has the capture, the exit is just one more move for it. The served view
    // is still told below that the pointer has gone.
    if (view && capture && capture != view->getWindow())
        onMouseMoved(event, 0);
    if (view) {
        Point where = pointOf(event);
        // A window gets a leave event of its own. A plain view has no such call here and gets a
        // last move with the exit position instead.
        if (view->getWindow() == view)
            static_cast<UWindow*>(view)->handleMouseEvent(
                UWindow::kMouseLeave, where, 0,
                Kestrovan::convertModifierFlags(uint32(event->modifierFlags())));
        else
            view->onMouseMove(where);
    }
    // From here mouseMoved ignores moves again until the next entry, unless there is a capture.
    inside = false;
}

void DWQLCocoa1250611512_CocoaView::keyDown(NSEvent* event) {
    UKeyCode key;
    Kestrovan::makeKeyCode(key, event);
    // The modifiers are stored before the key is dispatched, so a handler that asks the controller
    // sees the state belonging to this key.
    UController::setKeyModifiers(key.modifiers);
    if (dispatchKey(key, true))
        return;
    // Reached only when the framework left the key alone: virtual key 2 then moves the focus along
    // Cocoa's key view loop, backwards with Shift.
    if (key.virtualKey == 2)
        if (NSWindow* shown = window()) {
            if (key.modifiers & UKeyCode::kShift)
                shown->selectKeyViewPrecedingView(this);
            else
                shown->selectKeyViewFollowingView(this);
        }
}

void DWQLCocoa1250611512_CocoaView::keyUp(NSEvent* event) {
    UKeyCode key;
    Kestrovan::makeKeyCode(key, event);
    UController::setKeyModifiers(key.modifiers);
    // The result is ignored: unlike a key press, an unhandled release has no further effect here.
    dispatchKey(key, false);
}

void DWQLCocoa1250611512_CocoaView::flagsChanged(NSEvent* event) {
    // Must be read before the new state is stored, because the comparison below depends on the
    // difference.
    uint32 before = UController::getKeyModifiers();
    uint32 now = uint32(Kestrovan::convertModifierFlags(uint32(event->modifierFlags())));
    UController::setKeyModifiers(now);
    static const struct {
        uint32 bit;
        uint8 virtualKey;
    } keys[] = {{UKeyCode::kShift, 54}, {UKeyCode::kOption, 56}, {UKeyCode::kCommand, 55}};
    // Cocoa reports only the new state, so a changed bit shows which key moved and its present
    // value whether it went down. With Shift held and Option now pressed, only the Option bit
    // differs and key 56 is sent as down. A modifier outside the table updates the state without
    // sending a key.
    for (const auto& entry : keys)
        if ((before ^ now) & entry.bit)
            dispatchKey(UKeyCode(0, entry.virtualKey, uint8(now)), (now & entry.bit) != 0);
}

// Turns a scroll amount into whole steps without losing small movements: 0.3 gives 1, -0.3 gives
// -1, 2.7 gives 2 and 0 stays 0.
int64_t DWQLCocoa1250611512_CocoaView::wheelSteps(double delta) {
    if (delta > 0 && delta < 1)
        return 1;
    if (delta < 0 && delta > -1)
        return -1;
    return int64_t(delta);
}

// Offers the scroll to the temporary focus view first and, if that does not handle it, to the
// views under the pointer. Both messages are created up front, so each way out has to call done
// exactly once.
void DWQLCocoa1250611512_CocoaView::scrollWheel(NSEvent* event) {
    auto* horizontal = new Kestrovan::FMessage("Wheel");
    horizontal->setInt("Distance", wheelSteps(-event->deltaX()));
    horizontal->setInt("Axis", 2);
    auto* vertical = new Kestrovan::FMessage("Wheel");
    vertical->setInt("Distance", wheelSteps(event->deltaY()));
    vertical->setInt("Axis", 1);
    // A direction without movement is not sent, so a purely vertical scroll produces no horizontal
    // message.
    bool hasX = event->deltaX() != 0, hasY = event->deltaY() != 0;
    // A view gets both parts of a diagonal scroll: the vertical one first,
    // then the horizontal one, whatever it made of the first.
    auto offer = [&](UView* to) {
        bool handled = false;
        if (hasY && to->handleMessage(*vertical) != 0)
            handled = true;
        if (hasX && to->handleMessage(*horizontal) != 0)
            handled = true;
        return handled;
    };
    auto done = [&] {
        horizontal->dropReference();
        vertical->dropReference();
    };
    UDesktop* desktop = UDesktop::instance();
    if (UView* temporary = desktop->getTemporaryFocusView()) {
        UWindow* holder = temporary->getWindow();
        // When the temporary view's window is disabled, the framework views get nothing and the
        // event goes to NSView.
        if (holder && (holder->getFlags() & UView::kDisabled)) {
            done();
            NSView::scrollWheel(event);
            return;
        }
        if (offer(temporary)) {
            done();
            return;
        }
    }
    UWindow* capture = desktop->getCaptureWindow();
    // With the capture in another window, the views under the pointer are not asked and the event
    // ends here.
    if (!view || (capture && capture != view->getWindow())) {
        done();
        return;
    }
    Kestrovan::CmDLinkedList views;
    view->collectViewsAt(pointOf(event), views, true, nullptr);
    // The list is walked from its last view to its first and stops at the first one that handles
    // either part.
    for (int32 i = views.getCount() - 1; i >= 0; i--)
        if (offer(static_cast<UView*>(views.at(i))))
            break;
    done();
}

// Answers from the table alone; Cocoa asks this when it looks for a target for a menu action.
bool DWQLCocoa1250611512_CocoaView::respondsToSelector(SEL action) const {
    return findAction(action) != nullptr;
}

bool DWQLCocoa1250611512_CocoaView::tryToPerform(SEL action, NSObject*) {
    const StandardAction* entry = findAction(action);
    if (!entry)
        return false;
    // True means the command was known and fired; whether it achieved anything is not reported
    // back.
    Kestrovan::fireFrameworkCommand(entry->category, entry->name);
    return true;
}

// Only menu items bound to a framework item can be enabled here; a plain Cocoa item, or one with
// an action outside the table, is disabled.
bool DWQLCocoa1250611512_CocoaView::validateMenuItem(NSMenuItem* item) {
    auto* bound = dynamic_cast<Kestrovan::DWQLCocoa1250611512_MenuItem*>(item);
    if (!bound || !bound->uMenuItem())
        return false;
    const StandardAction* entry = findAction(item->action());
    if (!entry)
        return false;
    // Undo and redo take both title and state from the framework's item, so a title that changes
    // there shows up in the Cocoa menu; a null title leaves the present one. The other actions
    // keep their title and ask whether the command can be fired.
    if (NSEqualSelectors(item->action(), "undo:") || NSEqualSelectors(item->action(), "redo:")) {
        Kestrovan::UMenuItem* framework = bound->uMenuItem();
        if (const char16* title = framework->getTitle())
            item->setTitle(NSUTF8FromUTF16(title));
        return framework->isEnabled();
    }
    return Kestrovan::canFireFrameworkCommand(entry->category, entry->name);
}
