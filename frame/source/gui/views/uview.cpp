/*
 * Implements the basic view: a node in a tree whose frame lies in its parent's coordinates and
 * whose content has coordinates of its own. Drawing and mouse events travel down to the children,
 * while invalidation, window lookup and coordinate conversion climb the parent links to the root.
 * The child list runs from back to front, so drawing goes forwards and hit testing backwards. A
 * view holds one reference to each child and drops it when destroyed, whereas removeView leaves
 * that reference to the caller. A changed frame updates the bounds first, then lays out the
 * attached children and then reports the move.
 */
#include "gui/views/uview.h"

#include <algorithm>

#include "gui/core/ucontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/uieventcollection.h"
#include "gui/views/uscheme.h"
#include "gui/views/uscreen.h"
#include "gui/views/utooltip.h"
#include "gui/views/uviewfilter.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

UView* asView(CmObject* object) {
    return static_cast<UView*>(object);
}

}  // namespace

UView::UView() : title(u""), tooltip(u"") {
    children.setOwnership(0);
}

UView::UView(const URect& frame, const char* text)
    : bounds(0, 0, frame.getWidth(), frame.getHeight()),
      frame(frame),
      title(text ? text : ""),
      tooltip(u"") {
    children.setOwnership(0);
}

UView::~UView() {
    // A child can outlive this view through other references, so its parent link is cleared before
    // the reference is dropped.
    while (CmObject* child = children.removeFirst()) {
        asView(child)->parent = nullptr;
        child->dropReference();
    }
    if (screen)
        screen->dropReference();
    // peekInstance is used so that destroying a view does not depend on a desktop being there. The
    // desktop, the tooltips and the event collection must all let go of the pointer before it
    // becomes invalid.
    if (UDesktop* desktop = UDesktop::peekInstance())
        desktop->forgetView(this);
    UToolTipCollection::forgetView(this);
    UIEventCollection::forgetView(this);
    // Dependents take 2 as the end of this view; the tooltip display, for one, stops tracking on
    // it.
    signalChange(2);
}

// The background gets the region as it came, while the content gets it clipped to the bounds and
// moved so that their top left corner is 0, 0. The focus is drawn last, on top of the content.
void UView::drawRect(const URect& region) {
    drawBackground(region);
    URect content(region);
    if (!content.intersect(bounds))
        content = URect();
    content.offset(-bounds.left, -bounds.top);
    drawContent(content);
    if (wantsFocus())
        drawFocus(UDesktop::instance()->getFocusView() == this);
}

void UView::drawContent(const URect& region) {
    UDrawPort port(this);
    for (int32 i = 0; i < children.getCount(); i++) {
        UView* child = asView(children.at(i));
        if (!(child->flags & kOpen))
            continue;
        // The region is cut to the child's frame and moved to its corner. With a region of 0, 0,
        // 100, 100 and a child at 20, 30, 60, 80 the child draws 0, 0, 40, 50. Children that the
        // region misses are not called.
        URect inChild(region);
        if (!inChild.intersect(child->frame))
            continue;
        inChild.offset(-child->frame.left, -child->frame.top);
        child->drawRect(inChild);
    }
}

bool UView::drawFocus(bool hasFocus) {
    // A plain view draws no focus itself but leaves it to the nearest enclosing scroll view.
    UView* scroll = parent;
    while (scroll && !scroll->isOfClass("UScrollView", true)) scroll = scroll->parent;
    return scroll ? scroll->drawFocus(hasFocus) : false;
}

bool UView::onActivate(bool active) {
    if (flags & kDisabled)
        return false;
    for (int32 i = children.getCount() - 1; i >= 0; i--) {
        // A child's onActivate may remove views, so the index is checked again before each access.
        if (i >= children.getCount())
            continue;
        asView(children.at(i))->onActivate(active);
    }
    return true;
}

void UView::setPressed(bool pressed) {
    bool was = (flags & kPressed) != 0;
    setFlag(kPressed, pressed);
    if (was != pressed)
        invalidRect(getLocalRect());
}

void UView::setMouseOver(bool over) {
    bool was = (flags & kMouseOver) != 0;
    setFlag(kMouseOver, over);
    // The parent is asked with the frame, so the whole frame is repainted, including parts outside
    // the content.
    if (was != over && parent)
        parent->invalidRect(frame);
}

// Takes content coordinates, clips them to the visible part and moves them into the window's
// coordinates. Without a window, or when this view or one of its ancestors is closed, nothing is
// marked and the answer is false.
bool UView::invalidRect(const URect& rect) {
    UWindow* window = getWindow();
    if (!window || !isOpen())
        return false;
    URect visible;
    getVisibleRect(visible);
    // If nothing is visible, an empty rectangle goes to the window instead of the unclipped one,
    // and the window's answer is still returned.
    URect area(rect);
    if (!area.intersect(visible))
        area = URect(area.left, area.top, area.left, area.top);
    Point origin;
    localToWindow(origin);
    area.offsetBy(origin);
    return window->invalidRect(area);
}

// Marks the area and, unless an ancestor defers updates, has the window paint at once. A closed
// view has nothing to paint and answers true.
bool UView::redrawRect(const URect& rect) {
    if (!isOpen())
        return true;
    bool passed = invalidRect(rect);
    if (!isUpdateDeferred())
        if (UWindow* window = getWindow())
            window->updateNow();
    return passed;
}

bool UView::redraw() {
    URect visible;
    if (!getVisibleRect(visible))
        return false;
    return redrawRect(visible);
}

// A view without a parent counts as deferred, so a detached tree forces no update.
bool UView::isUpdateDeferred() {
    return parent ? parent->isUpdateDeferred() : true;
}

// True only when this view and all its ancestors are open. The climb ends in false at a view
// without a parent, so the root of a visible tree must answer for itself.
bool UView::isOpen() {
    return (flags & kOpen) && parent && parent->isOpen();
}

bool UView::open() {
    if (flags & kOpen)
        return true;
    // The flag has to be set before attached runs: the children are attached only if isOpen holds
    // for them, and that check climbs through this flag.
    flags |= kOpen;
    if (isWindowOpen())
        attached(parent);
    if (parent)
        parent->invalidRect(frame);
    return true;
}

// The tooltip is dropped even if the view was closed already. removed runs while the flag is still
// set, and the repaint goes through the parent because a closed view's own invalidRect refuses.
bool UView::close() {
    UToolTipCollection::forgetView(this);
    if (!(flags & kOpen))
        return true;
    if (isWindowOpen())
        removed(parent);
    flags &= ~uint32(kOpen);
    if (parent)
        parent->invalidRect(frame);
    return true;
}

UScheme* UView::getScheme() {
    return parent ? parent->getScheme() : UScheme::getCurrent(UScheme::mainScheme);
}

// A view without a colour of its own shows its parent's, so an override in an ancestor reaches
// everything below it. The root falls back to the scheme, and the result is null without one.
const UBrush* UView::getBackgroundColor() {
    if (parent)
        return parent->getBackgroundColor();
    UScheme* scheme = getScheme();
    return scheme ? &scheme->getBrush(17) : nullptr;
}

void UView::setEnabled(bool enable) {
    bool wasEnabled = !(flags & kDisabled);
    if (wasEnabled == enable)
        return;
    if (parent)
        parent->invalidRect(frame);
    setFlag(kDisabled, !enable);
}

bool UView::addView(UView* child) {
    return insertView(children.getCount(), child);
}

// The index is clamped: with three children, -1 inserts at the back and 10 at the front. On
// success the view takes over the caller's reference to the child; on false the child is
// unchanged.
bool UView::insertView(int32 index, UView* child) {
    if (!child)
        return false;
    index = std::clamp(index, 0, children.getCount());
    if (!children.insertAt(index, child))
        return false;
    // The parent link must be in place before attached, since the child finds its window and its
    // open state through it.
    child->parent = this;
    child->updateBounds();
    if (isOpen() && isWindowOpen()) {
        child->attached(this);
        invalidRect(child->frame);
    }
    return true;
}

// The child is told while it is still linked, because removed looks up the window through the
// parent. The list's reference is not dropped: it passes to the caller, who releases the child or
// inserts it elsewhere.
bool UView::removeView(UView* child) {
    if (!child || indexOfChild(child) < 0)
        return false;
    UWindow* window = getWindow();
    if (window && (window->getWindowState() & UWindow::kOpened))
        child->removed(this);
    if (isOpen())
        invalidRect(child->frame);
    children.removeElement(child);
    child->parent = nullptr;
    return true;
}

bool UView::removeAllViews() {
    // Each pass takes the first child out of the list, so the loop ends, and releases the
    // reference that removeView left over.
    while (UView* child = getFirstChild()) {
        removeView(child);
        child->dropReference();
    }
    return true;
}

// Searches the whole subtree below this view; the view does not contain itself.
bool UView::containsView(const UView* view) {
    for (int32 i = 0; i < children.getCount(); i++) {
        UView* child = asView(children.at(i));
        if (child == view || child->containsView(view))
            return true;
    }
    return false;
}

// The front is the end of the list: drawn last and asked first for the mouse. Only the order
// changes; nothing is invalidated here, so the caller has to repaint.
bool UView::bringViewToFront(UView* child) {
    if (indexOfChild(child) < 0)
        return false;
    children.removeElement(child);
    children.append(child);
    return true;
}

bool UView::sendViewToBack(UView* child) {
    if (indexOfChild(child) < 0)
        return false;
    children.removeElement(child);
    children.prepend(child);
    return true;
}

void UView::setTitle(const char16* text) {
    title = String(text ? text : u"");
}

// Answers an empty string instead of null, so callers can use the result directly.
const char16* UView::getTitle() const {
    const char16* text = title.chars16();
    return text ? text : u"";
}

void UView::setTooltip(const char16* text) {
    tooltip = String(text ? text : u"");
}

// The frame is in the parent's coordinates. An equal frame returns early without layout or
// messages; with redraw false the parent is not asked to repaint, but layout still happens.
bool UView::setFrame(const URect& newFrame, bool redraw) {
    if (frame.isEqual(newFrame))
        return true;
    URect oldBounds(bounds);
    URect oldFrame(frame);
    bool moved = newFrame.left != frame.left || newFrame.top != frame.top;
    if (parent && redraw) {
        // A moved view uncovers its old place and covers a new one, so both are repainted. If only
        // the size changes, the strips between the old and the new edges are enough.
        if (moved) {
            parent->invalidRect(oldFrame);
            parent->invalidRect(newFrame);
        } else {
            bool newWider = newFrame.getWidth() > oldFrame.getWidth();
            // The right strip takes the corner when both sizes grow, and the bottom strip then
            // ends at the smaller right edge.
            URect right(std::min(oldFrame.right, newFrame.right), oldFrame.top,
                        std::max(oldFrame.right, newFrame.right),
                        newWider ? newFrame.bottom : oldFrame.bottom);
            // The strip starts one unit earlier, plus the gap between the old frame's width and
            // the bounds, so an old border is repainted too. Growing from width 100 to 150 at left
            // 0 gives 99 to 150; with bounds ending at 96 it would start at 95.
            right.left =
                saturatedSum(right.left, -1 - (int64(oldFrame.getWidth()) - oldBounds.right));
            if (!right.isEmpty() && oldFrame.right != newFrame.right)
                parent->invalidRect(right);
            URect bottom(oldFrame.left, std::min(oldFrame.bottom, newFrame.bottom),
                         std::min(oldFrame.right, newFrame.right),
                         std::max(oldFrame.bottom, newFrame.bottom));
            bottom.top =
                saturatedSum(bottom.top, -1 - (int64(oldFrame.getHeight()) - oldBounds.bottom));
            if (!bottom.isEmpty() && oldFrame.bottom != newFrame.bottom)
                parent->invalidRect(bottom);
        }
    }
    frame = static_cast<const Rect&>(newFrame);
    // Layout compares the old bounds with the new ones, so the bounds must be renewed before
    // onSizeChanged.
    updateBounds();
    onSizeChanged(oldBounds);
    if (moved)
        onMoved();
    return true;
}

void UView::onMoved() {
    // A move shifts the whole subtree within the window, so each descendant reports too. The
    // window does not report itself.
    if (UWindow* window = getWindow())
        if (window != this)
            window->viewMoved(this);
    for (int32 i = 0; i < children.getCount(); i++) asView(children.at(i))->onMoved();
}

void UView::onSizeChanged(const URect& oldBounds) {
    layoutChildrenByAttach(oldBounds);
    // Sent after the children have their new frames, so dependents find the finished layout.
    signalChange(11);
}

void UView::layoutChildrenByAttach(const URect& oldBounds) {
    if (flags & kLayoutLocked)
        return;
    // A frame that reaches the end of the coordinates can change its size by
    // more than an int32 holds: the change is worked out in 64 bits and the
    // moved edges stop at the ends instead of wrapping round.
    int64 dx = int64(bounds.getWidth()) - oldBounds.getWidth();
    // Height changes are handled separately from width changes, so a child may stretch in one
    // direction and merely move in the other.
    int64 dy = int64(bounds.getHeight()) - oldBounds.getHeight();
    for (int32 i = 0; i < children.getCount(); i++) {
        UView* child = asView(children.at(i));
        if ((flags & kLayoutOpenChildrenOnly) && !(child->flags & kOpen))
            continue;
        if (!(child->flags & (kAttachAll | kRelayoutOnParentResize)))
            continue;
        URect changed(child->frame);
        // Attached right only, a child moves; attached left as well, it stretches. If the parent
        // grows from 100 to 130, a child at 60 to 90 goes to 90 to 120, or to 60 to 120 with both.
        if (child->flags & kAttachRight) {
            changed.right = saturatedSum(changed.right, dx);
            if (!(child->flags & kAttachLeft))
                changed.left = saturatedSum(changed.left, dx);
        }
        if (child->flags & kAttachBottom) {
            changed.bottom = saturatedSum(changed.bottom, dy);
            if (!(child->flags & kAttachTop))
                changed.top = saturatedSum(changed.top, dy);
        }
        // A child whose frame stays the same can still ask to be laid out; it gets its current
        // bounds as the old ones, so its own attached children see no change in size.
        if (changed.isNotEqual(child->frame))
            child->setFrame(changed, (child->flags & kOpen) != 0);
        else if (child->flags & kRelayoutOnParentResize)
            child->onSizeChanged(child->bounds);
    }
}

// A plain parent grants every request unchanged. Views ask through here rather than setting their
// frame directly, so that a parent can override this and decide otherwise.
bool UView::onChildSizeRequest(UView* child, const URect& newFrame, bool redraw) {
    if (child)
        child->setFrame(newFrame, redraw);
    return true;
}

// Asks the attached children, and through them their own, whether they accept the change. On
// false, size has been corrected by what the first refusing child allowed, and later children were
// not asked.
bool UView::canResize(URect& size) {
    int64 dw = int64(size.getWidth()) - bounds.getWidth();
    int64 dh = int64(size.getHeight()) - bounds.getHeight();
    for (int32 i = 0; i < children.getCount(); i++) {
        UView* child = asView(children.at(i));
        if (!(child->flags & kAttachAll))
            continue;
        URect asked(child->frame);
        if (child->flags & (kAttachLeft | kAttachRight))
            asked.right = saturatedSum(asked.right, dw);
        if (child->flags & (kAttachTop | kAttachBottom))
            asked.bottom = saturatedSum(asked.bottom, dh);
        if (asked.isEqual(child->frame))
            continue;
        URect accepted(asked);
        if (!child->canResize(accepted)) {
            // If 100 is to become 80, a stretching child of 50 is asked for 30. If it accepts no
            // less than 40, the difference of 10 is added and size comes back as 90.
            size.right = saturatedSum(size.right, int64(accepted.getWidth()) - asked.getWidth());
            size.bottom =
                saturatedSum(size.bottom, int64(accepted.getHeight()) - asked.getHeight());
            return false;
        }
    }
    return true;
}

// Fits the right and bottom edges to the open children; left and top stay. A negative margin
// leaves that direction alone, and without open children nothing changes.
void UView::sizeToFit(int32 hMargin, int32 vMargin) {
    // Starts inside out, so the first join takes over the child's frame instead of enlarging an
    // area around zero.
    URect united(30000, 30000, -30000, -30000);
    bool any = false;
    for (int32 i = 0; i < children.getCount(); i++) {
        UView* child = asView(children.at(i));
        if (child->flags & kOpen) {
            united.join(child->frame);
            any = true;
        }
    }
    if (!any)
        return;
    URect fitted(frame);
    // Frames of "*" size reach the end of the coordinates: the sums stop there.
    if (vMargin >= 0)
        fitted.bottom =
            saturatedSum(int64(frame.bottom) + united.bottom - bounds.getHeight(), vMargin);
    if (hMargin >= 0)
        fitted.right = saturatedSum(int64(frame.right) + united.right - bounds.getWidth(), hMargin);
    if (fitted.isEqual(frame))
        return;
    // The layout is locked during the resize, or attached children would move with the edge that
    // was just fitted to them. A lock set earlier is kept afterwards.
    uint32 locked = flags & kLayoutLocked;
    flags |= kLayoutLocked;
    if (parent)
        parent->onChildSizeRequest(this, fitted, isOpen());
    else
        setFrame(fitted, false);
    flags = (flags & ~uint32(kLayoutLocked)) | locked;
}

void UView::updateBounds() {
    bounds = URect(0, 0, frame.getWidth(), frame.getHeight());
}

// Expects content coordinates. A view of another shape can override it; onMouseDown then reports
// clicks inside the frame but off the shape separately.
bool UView::hitTest(const Point& p) {
    return getLocalRect().containsPoint(p);
}

namespace {

// A point of this view's content in a child's content coordinates.
Point intoChild(const Point& p, const UView* child) {
    return Point(p.h - child->getFrame().left - child->getBounds().left,
                 p.v - child->getFrame().top - child->getBounds().top);
}

int16 currentMouseButtons() {
    UController* controller = UController::peekInstance();
    return controller ? controller->getMouseButtons() : 0;
}

}  // namespace

// Only the front open child under the point is followed; siblings behind it are not tried, even if
// the filter rejects everything in that branch. In that case the nearest accepted ancestor is the
// answer, or null.
UView* UView::findViewAt(const Point& where, bool deep, CmObjectFilter* filter) {
    UView* result = (filter && !filter->accept(this)) ? nullptr : this;
    UView* taken = nullptr;
    for (int32 i = children.getCount() - 1; i >= 0; i--) {
        UView* child = asView(children.at(i));
        if (child->isOpen() && child->frame.containsPoint(where)) {
            taken = child;
            break;
        }
    }
    if (!taken)
        return result;
    if (!deep)
        return (!filter || filter->accept(taken)) ? taken : result;
    UView* found = taken->findViewAt(intoChild(where, taken), true, filter);
    return found ? found : result;
}

// Follows all open children under the point, not just the front one. A view is added before its
// children, and these from back to front, so the last entry is the innermost one in front; the
// tooltip search relies on this order.
bool UView::collectViewsAt(const Point& where, CmDLinkedList& container, bool deep,
                           CmObjectFilter* filter) {
    bool added = false;
    if (!filter || filter->accept(this)) {
        container.add(this);
        added = true;
    }
    for (int32 i = 0; i < children.getCount(); i++) {
        UView* child = asView(children.at(i));
        if (!child->isOpen() || !child->frame.containsPoint(where))
            continue;
        if (!deep) {
            if (!filter || filter->accept(child)) {
                container.add(child);
                added = true;
            }
        } else if (child->collectViewsAt(intoChild(where, child), container, true, filter)) {
            added = true;
        }
    }
    return added;
}

// Offers the click to the open, enabled children from front to back until one handles it.
bool UView::onMouseDown(const Point& where) {
    if (flags & kDisabled)
        return false;
    bool right = currentMouseButtons() == 4;
    UDesktop* desktop = UDesktop::instance();
    for (int32 i = children.getCount() - 1; i >= 0; i--) {
        // A handler may remove siblings, so the index is checked again before each access.
        if (i >= children.getCount())
            continue;
        UView* child = asView(children.at(i));
        if (!child->isOpen() || (child->flags & kDisabled) || !child->frame.containsPoint(where))
            continue;
        Point p = intoChild(where, child);
        UView* focus = desktop->getFocusView();
        if (child->wantsFocus() && currentMouseButtons() == 1 && focus != child) {
            bool keep = false;
            // If the focus is already inside this child and the click lands on the focused view,
            // it keeps the focus; otherwise the child takes it before it receives the click.
            if (focus && child->containsView(focus) && focus->getWindow() == getWindow()) {
                // The click in window coordinates, against the focus view's
                // frame there.
                Point clicked(p);
                child->localToWindowPoint(clicked);
                Point focusOrigin;
                focus->viewToWindowPoint(focusOrigin);
                URect focusArea(focusOrigin.h, focusOrigin.v,
                                focusOrigin.h + focus->frame.getWidth(),
                                focusOrigin.v + focus->frame.getHeight());
                keep = focusArea.containsPoint(clicked);
            }
            if (!keep)
                desktop->setFocusView(child);
        }
        // A child that does not want right clicks gets the base version instead of its own. Its
        // own click handling is skipped, but its children still have a chance to take the click.
        bool bypass = right && !(child->flags & kWantsRightClicks);
        if (child->hitTest(p)) {
            bool handled = bypass ? child->UView::onMouseDown(p) : child->onMouseDown(p);
            if (handled)
                return true;
        } else if (!bypass) {
            // Here the point is measured from the corner of the child's frame, without the shift
            // of its bounds.
            if (child->onMouseDownOutsideShape(
                    Point(where.h - child->frame.left, where.v - child->frame.top)))
                return true;
        }
    }
    return false;
}

bool UView::onMouseUp(const Point& where) {
    if (flags & kDisabled)
        return false;
    for (int32 i = children.getCount() - 1; i >= 0; i--) {
        if (i >= children.getCount())
            continue;
        UView* child = asView(children.at(i));
        Point p = intoChild(where, child);
        // There is no separate frame test as for the press: hitTest alone decides whether the
        // release is offered.
        if (child->isOpen() && !(child->flags & kDisabled) && child->hitTest(p) &&
            child->onMouseUp(p))
            return true;
    }
    return false;
}

// With a modifier held, or for keys other than 15 and 16, the key is left to others. The nearest
// enclosing scroll view scrolls, 16 passing 2 and 15 passing -2.
bool UView::onKeyDown(const UKeyCode& key) {
    if (key.modifiers)
        return false;
    if (key.virtualKey != 15 && key.virtualKey != 16)
        return false;
    for (UView* p = parent; p; p = p->parent)
        if (p->isOfClass("UScrollView", true))
            return p->scrollPage(key.virtualKey == 16 ? 2 : -2);
    return false;
}

// The point is written only on success; without a window or a mouse position it keeps its old
// value.
bool UView::getMousePosition(UPoint& point) {
    UWindow* window = getWindow();
    if (!window)
        return false;
    UPoint inWindow;
    if (!window->getWindowMousePosition(inWindow))
        return false;
    Point local(inWindow);
    windowToLocalPoint(local);
    point = UPoint(local.h, local.v);
    return true;
}

bool UView::scrollRectIntoView(const URect& rect, bool toTop) {
    int32 levels = 0;
    UView* scroll = parent;
    while (scroll && !scroll->isOfClass("UScrollView", true)) {
        scroll = scroll->parent;
        levels++;
    }
    if (!scroll)
        return false;
    // The scroll view is asked only by a view with at most one other between them. Deeper views
    // hand the rectangle, moved into the parent's coordinates, up one step at a time: with three
    // views between, it is passed up twice.
    if (levels > 1) {
        URect moved(rect);
        moved.offsetBy(contentOffset());
        return parent->scrollRectIntoView(moved, false);
    }
    URect visible;
    getVisibleRect(visible);
    return scroll->revealRect(this, visible, rect, toTop);
}

bool UView::scrollPointIntoView(const Point& where) {
    return scrollRectIntoView(URect(where.h, where.v, where.h, where.v), false);
}

bool UView::scrollOriginToWindowPoint(const UPoint& target) {
    UView* scroll = parent;
    for (int32 level = 0; scroll && level < 3; level++, scroll = scroll->parent)
        if (scroll->isOfClass("UScrollView", true))
            break;
    // The loop can also end at its level limit or past the root, so the class has to be checked
    // again.
    if (!scroll || !scroll->isOfClass("UScrollView", true))
        return false;
    Point origin;
    localToWindow(origin);
    return scroll->scrollOriginTo(origin, target);
}

UWindow* UView::getWindow() {
    return parent ? parent->getWindow() : nullptr;
}

bool UView::isWindowOpen() {
    return parent ? parent->isWindowOpen() : false;
}

// The walk stops at each control, whose own setEnabled decides about its inside; other views are
// only passed through and keep their state.
void UView::setControlsEnabled(bool enable) {
    for (int32 i = 0; i < children.getCount(); i++) {
        UView* child = asView(children.at(i));
        if (child->isOfClass("UControl", true))
            child->setEnabled(enable);
        else
            child->setControlsEnabled(enable);
    }
}

void UView::setScreen(UScreen* newScreen) {
    // The new reference is taken before the old one is dropped, so setting the same screen again
    // cannot destroy it in between.
    if (newScreen)
        newScreen->addReference();
    if (screen)
        screen->dropReference();
    screen = newScreen;
}

// The caller receives a reference and must drop it. The offset is added to, not set: it grows by
// the content offset of each view passed on the way up, but not by that of the view that has the
// screen.
UScreen* UView::getScreen(Point& offset) {
    if (screen) {
        screen->addReference();
        return screen;
    }
    if (!parent)
        return nullptr;
    Point o = contentOffset();
    offset.h += o.h;
    offset.v += o.v;
    return parent->getScreen(offset);
}

// Adds the content offsets of this view and its ancestors. They are pure shifts, so the order of
// adding does not matter.
Point& UView::localToWindow(Point& p) {
    if (parent)
        parent->localToWindow(p);
    Point o = contentOffset();
    p.h += o.h;
    p.v += o.v;
    return p;
}

// Must run while the parent link still holds, as the window is found through it. The children are
// told only while the window is open.
void UView::removed(UView*) {
    if (hasTooltip())
        UToolTipCollection::forgetView(this);
    UWindow* window = getWindow();
    if (window)
        window->forgetView(this);
    if (!window || !(window->getWindowState() & UWindow::kOpened))
        return;
    for (int32 i = 0; i < children.getCount(); i++) {
        UView* child = asView(children.at(i));
        if (child->flags & kOpen)
            child->removed(this);
    }
}

void UView::attached(UView*) {
    for (int32 i = 0; i < children.getCount(); i++) {
        UView* child = asView(children.at(i));
        // isOpen climbs to the root, so below a closed view nothing is attached; opening that view
        // later does it.
        if (child->isOpen())
            child->attached(this);
    }
}

void UView::attachScreen(UScreen* newScreen, bool attach) {
    screen = attach ? newScreen : nullptr;
}

int32 UView::indexOfChild(const UView* child) const {
    if (!child)
        return -1;
    for (int32 i = 0; i < children.getCount(); i++)
        if (children.at(i) == child)
            return i;
    return -1;
}

UView* UView::getFirstChild() const {
    return children.getCount() ? asView(children.at(0)) : nullptr;
}

UView* UView::getLastChild() const {
    int32 n = children.getCount();
    return n ? asView(children.at(n - 1)) : nullptr;
}

UView* UView::getChildBefore(const UView* child) const {
    int32 i = indexOfChild(child);
    // Greater than zero covers two cases: the first child has none before it, and -1 means the
    // view is not a child here.
    return i > 0 ? asView(children.at(i - 1)) : nullptr;
}

UView* UView::getChildAfter(const UView* child) const {
    int32 i = indexOfChild(child);
    // The test for -1 is needed, or an unknown view would get the first child as its neighbour.
    return i >= 0 && i + 1 < children.getCount() ? asView(children.at(i + 1)) : nullptr;
}

bool UView::isDescendantOf(const UView* view) const {
    for (UView* p = parent; p; p = p->parent)
        if (p == view)
            return true;
    return false;
}

int32 UView::getDepth() const {
    int32 depth = 0;
    for (UView* p = parent; p; p = p->parent) depth++;
    return depth;
}

UView* UView::findAncestorByClass(const char* name) const {
    // Compares the exact class, so an ancestor of a derived class is passed over, unlike in the
    // scroll view searches.
    for (UView* p = parent; p; p = p->parent)
        if (p->isExactClass(name))
            return p;
    return nullptr;
}

UView* UView::findScrollView() const {
    UView* p = parent;
    // Looks no further than three ancestors up; a scroll view beyond that is not found.
    for (int32 level = 0; p && level < 3; level++, p = p->parent)
        if (p->isOfClass("UScrollView", true))
            return p;
    return nullptr;
}

void UView::setWantsFocus(bool wants) {
    setFlag(kWantsFocus, wants);
}

bool UView::hasFocus() const {
    return UDesktop::instance()->getFocusView() == this;
}

void UView::takeFocus() {
    UDesktop::instance()->setFocusView(this);
}

void UView::setLayoutLocked(bool lock, bool deep) {
    setFlag(kLayoutLocked, lock);
    if (deep)
        for (int32 i = 0; i < children.getCount(); i++)
            asView(children.at(i))->setLayoutLocked(lock, true);
}

// Goes through the parent, so it also works for a view that is itself closed.
void UView::invalidateFrame() {
    if (parent)
        parent->invalidRect(frame);
}

void UView::setCursor(UCursor* cursor) {
    if (cursor != UDesktop::instance()->getCursor())
        UDesktop::instance()->setCursor(cursor, this);
}

void UView::resetCursor() {
    UDesktop::instance()->setCursor(nullptr, this);
}

void UView::setWantsIdle(bool wants) {
    UDesktop::instance()->setWantsIdle(this, wants);
}

// Starts from content coordinates. viewToParentPoint instead starts from the corner of the frame,
// so the two differ when the bounds are shifted.
Point& UView::localToParentPoint(Point& p) const {
    Point o = contentOffset();
    p.h += o.h;
    p.v += o.v;
    return p;
}

Point& UView::parentToLocalPoint(Point& p) const {
    Point o = contentOffset();
    p.h -= o.h;
    p.v -= o.v;
    return p;
}

Point& UView::viewToParentPoint(Point& p) const {
    p.h += frame.left;
    p.v += frame.top;
    return p;
}

namespace {

// Clips r (in the content coordinates of the view's parent) by every
// ancestor from the parent up, and answers it back in the parent's content
// coordinates.
void clipByAncestors(const UView* view, Rect& r) {
    // Collects the shifts made on the way up so that they can be undone at the end. If 0 to 300
    // meets a parent 200 wide at 50 inside a root 220 wide, it becomes 0 to 200, then 50 to 250,
    // is cut to 220 and comes back as 0 to 170.
    Point total;
    for (const UView* a = view->getParent(); a; a = a->getParent()) {
        URect area = a->getLocalRect();
        URect clipped(r);
        // With no overlap the rectangle becomes empty, and later shifts keep it empty.
        if (!clipped.intersect(area))
            clipped = URect();
        r = clipped;
        if (!a->getParent())
            break;  // the root's frame places it on the screen, not in a parent
        Point o(a->getFrame().left + a->getBounds().left, a->getFrame().top + a->getBounds().top);
        r.left += o.h, r.right += o.h, r.top += o.v, r.bottom += o.v;
        total.h += o.h, total.v += o.v;
    }
    r.left -= total.h, r.right -= total.h, r.top -= total.v, r.bottom -= total.v;
}

}  // namespace

bool UView::getVisibleRect(URect& out) const {
    if (!parent) {
        out = getLocalRect();
        return !out.isEmpty();
    }
    Rect r = getLocalRect();
    Point o = contentOffset();
    // The clipping works in the parent's coordinates, so the rectangle is moved there first and
    // back afterwards.
    r.left += o.h, r.right += o.h, r.top += o.v, r.bottom += o.v;
    clipByAncestors(this, r);
    r.left -= o.h, r.right -= o.h, r.top -= o.v, r.bottom -= o.v;
    out = r;
    return !out.isEmpty();
}

// Like getVisibleRect, but for the whole frame including any border, and measured from the frame's
// corner.
bool UView::getVisibleFrame(URect& out) const {
    if (!parent) {
        out = getFrameSizeRect();
        return !out.isEmpty();
    }
    Rect r = frame;
    clipByAncestors(this, r);
    r.left -= frame.left, r.right -= frame.left, r.top -= frame.top, r.bottom -= frame.top;
    out = r;
    return !out.isEmpty();
}

Point& UView::localToWindowPoint(Point& p) {
    Point origin;
    localToWindow(origin);
    p.h += origin.h;
    p.v += origin.v;
    return p;
}

// Subtracts the content's origin in the window: with the origin at 30, 40 the window point 50, 45
// becomes 20, 5.
Point& UView::windowToLocalPoint(Point& p) {
    Point origin;
    localToWindow(origin);
    p.h -= origin.h;
    p.v -= origin.v;
    return p;
}

Point& UView::viewToWindowPoint(Point& p) {
    localToWindowPoint(p);
    // Taking the bounds' corner off again leaves a point measured from the frame's corner rather
    // than from the content.
    p.h -= bounds.left;
    p.v -= bounds.top;
    return p;
}

Point& UView::windowToViewPoint(Point& p) {
    windowToLocalPoint(p);
    p.h += bounds.left;
    p.v += bounds.top;
    return p;
}

// Without a window the point stays as localToWindowPoint left it.
Point& UView::localToScreenPoint(Point& p) {
    localToWindowPoint(p);
    if (UWindow* window = getWindow())
        window->windowToScreen(p);
    return p;
}

Point& UView::screenToLocalPoint(Point& p) {
    Point origin;
    // Maps the content's origin to the screen and subtracts it, which avoids a reverse conversion
    // in the window. This holds as long as the way to the screen is a pure shift.
    localToScreenPoint(origin);
    p.h -= origin.h;
    p.v -= origin.v;
    return p;
}

Point& UView::viewToScreenPoint(Point& p) {
    localToScreenPoint(p);
    p.h -= bounds.left;
    p.v -= bounds.top;
    return p;
}

Point& UView::screenToViewPoint(Point& p) {
    screenToLocalPoint(p);
    p.h += bounds.left;
    p.v += bounds.top;
    return p;
}

}  // namespace Kestrovan
