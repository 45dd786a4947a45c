// The services of UView that work on a whole tree: searches with filters,
// insertion and removal that shift the neighbours, the saved states of the
// views of a window, snapshots and copies.
#include <vector>

#include "containers/fattributes.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"
#include "gui/views/uscreen.h"
#include "gui/views/uview.h"
#include "gui/views/uviewfilter.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The cast is unchecked, so the lists passed through here must hold views and nothing else. A null
// object stays null.
UView* asView(CmObject* object) {
    return static_cast<UView*>(object);
}

// Post-order walk: each child's descendants, then the child. With start, the
// views up to and including start (and start's descendants) are skipped.
struct MatchWalk {
    CmObjectFilter& filter;
    // Null means no starting point, and the whole tree below the walked view is open to the
    // filter.
    UView* start = nullptr;
    // Belongs to the whole walk, not to one level: once start is met deep in the tree, the levels
    // above it see the flag as well.
    bool passedStart = false;
    // Reverses the order of siblings only. A parent still comes after its descendants.
    bool backward = false;

    // Returns the first accepted view and leaves the filter untouched afterwards. The view passed
    // in is not tested itself. With children A (holding A1 and A2) and B, the forward order is A1,
    // A2, A, B and the backward order is B, A2, A1, A. If start is not below the view, passedStart
    // stays false and the result is null.
    UView* walk(UView* view) {
        const CmDLinkedList& list = view->getChildList();
        int32 n = list.getCount();
        for (int32 k = 0; k < n; k++) {
            UView* child = asView(list.at(backward ? n - 1 - k : k));
            if (start && child == start) {
                passedStart = true;  // start and what it holds are never results
                continue;
            }
            // Descending before the test makes a match inside the child win over the child itself.
            // It also lets passedStart change first, so the parent of start is a candidate once
            // start has been met.
            if (UView* found = walk(child))
                return found;
            if ((!start || passedStart) && filter.accept(child))
                return child;
        }
        return nullptr;
    }
};

// Adds a view only if nothing below it was accepted: a matching group with two matching buttons
// contributes the two buttons, not itself. The result tells the level above whether this subtree
// contributed, which rules out the ancestors.
bool collectInnermost(UView* view, CmObjectFilter& filter, CmDLinkedList& container) {
    bool any = false;
    const CmDLinkedList& list = view->getChildList();
    for (int32 i = 0; i < list.getCount(); i++) {
        UView* child = asView(list.at(i));
        bool below = collectInnermost(child, filter, container);
        if (!below && filter.accept(child)) {
            container.add(child);
            // From here on the flag means that the child or something below it was taken.
            below = true;
        }
        any = any || below;
    }
    return any;
}

// The views with flag 0x1000 below view, breadth first.
std::vector<UView*> savedViews(UView* view) {
    std::vector<UView*> taken;
    std::vector<const CmDLinkedList*> queue{&view->getChildList()};
    // Runs by index because the push_back below may reallocate the queue, which would invalidate
    // iterators.
    for (size_t q = 0; q < queue.size(); q++) {
        // Refers to the child list itself and not to the queue's element, so it stays valid while
        // the queue grows.
        const CmDLinkedList& list = *queue[q];
        for (int32 i = 0; i < list.getCount(); i++) {
            UView* child = asView(list.at(i));
            if (child->getFlags() & UView::kStateSaved)
                taken.push_back(child);
            // Queued whether or not the child has the flag, so a saved view below an unsaved one
            // is found too.
            queue.push_back(&child->getChildList());
        }
    }
    return taken;
}

bool stretches(const UView* view, bool vertical) {
    uint32 both = vertical ? (UView::kAttachTop | UView::kAttachBottom)
                           : (UView::kAttachLeft | UView::kAttachRight);
    // Both attachments of the axis are required. With a single one the view is moved, not resized.
    return (view->getFlags() & both) == both;
}

// Near (start side) and far edges of a frame along the axis.
int32 nearEdge(const Rect& r, bool vertical) {
    return vertical ? r.top : r.left;
}
int32 farEdge(const Rect& r, bool vertical) {
    return vertical ? r.bottom : r.right;
}

// Drops from the list every neighbour beyond the stretching one.
void dropBeyond(CmDLinkedList& list, const Rect& stretched, bool vertical, bool towardsEnd) {
    // Goes backwards so that a removal does not shift the indices still to be visited.
    for (int32 i = list.getCount() - 1; i >= 0; i--) {
        const Rect& f = asView(list.at(i))->getFrame();
        // A shared edge counts as beyond: towards the end, with the stretching view at 100 to 200,
        // a neighbour starting at 200 is dropped and one starting at 150 stays.
        bool beyond = towardsEnd ? nearEdge(f, vertical) >= farEdge(stretched, vertical)
                                 : farEdge(f, vertical) <= nearEdge(stretched, vertical);
        if (beyond)
            list.removeAt(i);
    }
}

}  // namespace

// --- Searches -----------------------------------------------------------------

UView* UView::findMatchingView(UView* view, CmObjectFilter& filter, CmDLinkedList* container,
                               bool deep) {
    // Tests the view before its children. Without a container the first match is returned and ends
    // the search. With one, the search goes on below matches too, and the result is null even when
    // views were added, so callers must look into the container.
    if (!view)
        return nullptr;
    if (filter.accept(view)) {
        if (!container)
            return view;
        container->add(view);
    }
    if (!deep)
        return nullptr;
    const CmDLinkedList& list = view->getChildList();
    for (int32 i = 0; i < list.getCount(); i++) {
        UView* found = findMatchingView(asView(list.at(i)), filter, container, true);
        if (found && !container)
            return found;
    }
    return nullptr;
}

// The view itself is not tested. A deep search finishes one child's subtree before the next child,
// and an outer match comes before an inner one, the reverse of findFirstMatch.
UView* UView::findChild(CmObjectFilter& filter, bool deep) {
    for (int32 i = 0; i < children.getCount(); i++)
        if (UView* found = findMatchingView(asView(children.at(i)), filter, nullptr, deep))
            return found;
    return nullptr;
}

bool UView::collectChildren(CmObjectFilter& filter, CmDLinkedList& container, bool deep) {
    for (int32 i = 0; i < children.getCount(); i++)
        findMatchingView(asView(children.at(i)), filter, &container, deep);
    // Reports whether the container holds anything, so entries from before the call count as well.
    return container.getCount() > 0;
}

bool UView::collectChildrenOfClass(const char* className, CmDLinkedList& container, bool deep) {
    CmTypeFilter filter(className);
    return collectChildren(filter, container, deep);
}

UView* UView::findFirstMatch(CmObjectFilter& filter) {
    MatchWalk walk{filter};
    return walk.walk(this);
}

UView* UView::findLastMatch(CmObjectFilter& filter) {
    MatchWalk walk{filter};
    walk.backward = true;
    return walk.walk(this);
}

UView* UView::findNextMatch(CmObjectFilter& filter, UView* start) {
    MatchWalk walk{filter};
    walk.start = start;
    // A null start must be caught here, since the walk would take it as no starting point and
    // return the first match.
    return start ? walk.walk(this) : nullptr;
}

UView* UView::findPreviousMatch(CmObjectFilter& filter, UView* start) {
    MatchWalk walk{filter};
    walk.start = start;
    walk.backward = true;
    return start ? walk.walk(this) : nullptr;
}

UView* UView::findFirstChildMatch(CmObjectFilter& filter) {
    for (int32 i = 0; i < children.getCount(); i++)
        if (filter.accept(children.at(i)))
            return asView(children.at(i));
    return nullptr;
}

UView* UView::findLastChildMatch(CmObjectFilter& filter) {
    for (int32 i = children.getCount() - 1; i >= 0; i--)
        if (filter.accept(children.at(i)))
            return asView(children.at(i));
    return nullptr;
}

// Looks at direct children only, so start must be one of them.
UView* UView::findNextChildMatch(CmObjectFilter& filter, UView* start) {
    int32 at = indexOfChild(start);
    // Without this check an index of -1 would start the loop at the first child.
    if (at < 0)
        return nullptr;
    for (int32 i = at + 1; i < children.getCount(); i++)
        if (filter.accept(children.at(i)))
            return asView(children.at(i));
    return nullptr;
}

UView* UView::findPreviousChildMatch(CmObjectFilter& filter, UView* start) {
    int32 at = indexOfChild(start);
    // Needs no check for a missing start: a negative index, like index 0, leaves the loop without
    // a pass.
    for (int32 i = at - 1; i >= 0; i--)
        if (filter.accept(children.at(i)))
            return asView(children.at(i));
    return nullptr;
}

// Unlike collectChildren, the result speaks for this call alone and ignores what the container
// held before.
bool UView::collectInnermostMatches(CmObjectFilter& filter, CmDLinkedList& container) {
    if (children.getCount() == 0)
        return false;
    return collectInnermost(this, filter, container);
}

UView* UView::findFirstFocusView() {
    UFindFocusFilter filter;
    return findFirstMatch(filter);
}

UView* UView::findLastFocusView() {
    UFindFocusFilter filter;
    return findLastMatch(filter);
}

// --- Shifting insertion and removal -------------------------------------------

bool UView::collectViewsInDirection(const CmDLinkedList& childList, UView* view,
                                    CmDLinkedList& container, int32 direction) {
    // Fills the container with the siblings that lie in the given direction, nearest first, and
    // returns whether a sibling touches the view's frame. The two answers are independent: the
    // touch test covers siblings outside the band or on the other side too. The view need not be
    // in the child list yet, as when it is being inserted.
    const Rect& r = view->getFrame();
    bool vertical = direction & kShiftVertical;
    bool towardsEnd = direction & kShiftTowardsEnd;
    bool touching = false;
    for (int32 i = 0; i < childList.getCount(); i++) {
        UView* child = asView(childList.at(i));
        if (child == view)
            continue;
        const Rect& f = child->getFrame();
        // Edges are inclusive: frames at 0 to 100 and 100 to 200 touch. Once set, the answer
        // stays.
        if (!touching)
            touching =
                f.left <= r.right && r.left <= f.right && f.top <= r.bottom && r.top <= f.bottom;
        // The band is the overlap across the axis: for a horizontal shift, the siblings that share
        // some height with the view.
        bool inBand = vertical ? (f.left <= r.right && r.left <= f.right)
                               : (f.top <= r.bottom && r.top <= f.bottom);
        if (!inBand)
            continue;
        // Compares the edges on the side facing away from the direction. Towards the end, with the
        // view starting at 100, a sibling starting at 100 is taken and one starting at 99 is not.
        bool taken = towardsEnd ? nearEdge(r, vertical) <= nearEdge(f, vertical)
                                : farEdge(f, vertical) <= farEdge(r, vertical);
        if (!taken)
            continue;
        // Nearest first; equal edges keep child order.
        auto sortsBefore = [&](UView* other) {
            const Rect& o = other->getFrame();
            return towardsEnd ? nearEdge(o, vertical) <= nearEdge(f, vertical)
                              : farEdge(o, vertical) >= farEdge(f, vertical);
        };
        // The place is behind the last entry that sorts before the child, which keeps the
        // container sorted. With near edges 50 and 120 listed, 80 goes to index 1 and another 120
        // to index 2.
        int32 place = 0;
        for (int32 k = 0; k < container.getCount(); k++)
            if (sortsBefore(asView(container.at(k))))
                place = k + 1;
        container.insertAt(place, child);
    }
    return touching;
}

bool UView::insertViewShifting(UView* view, int32 amount, int32 direction) {
    if (!view)
        return false;
    if (children.getCount() == 0)
        return addView(view);
    CmDLinkedList neighbours;
    // The list only refers to children that still belong to this view, so it must not own them.
    neighbours.setOwnership(CmContainer::kPointsOnly);
    // Without a touching sibling there is room already, and the collected neighbours stay where
    // they are.
    if (!collectViewsInDirection(children, view, neighbours, direction))
        return addView(view);
    bool vertical = direction & kShiftVertical;
    bool towardsEnd = direction & kShiftTowardsEnd;
    Rect e = view->getFrame();
    if (towardsEnd)
        (vertical ? e.bottom : e.right) += amount;
    else
        (vertical ? e.top : e.left) -= amount;
    // The shift is the view's extent plus amount, whichever side was widened: a width of 80 and an
    // amount of 10 move the neighbours by 90.
    int32 w = vertical ? e.getHeight() : e.getWidth();
    // Working from the nearest outwards matters, because a stretching neighbour ends the shift for
    // those behind it.
    while (CmObject* object = neighbours.removeFirst()) {
        UView* neighbour = asView(object);
        URect f(neighbour->getFrame());
        // A stretching neighbour absorbs the shift by giving up extent and keeping its far edge:
        // with a shift of 90 towards the end, 100 to 300 becomes 190 to 300.
        if (stretches(neighbour, vertical)) {
            if (towardsEnd)
                (vertical ? f.top : f.left) += w;
            else
                (vertical ? f.bottom : f.right) -= w;
            // Must run before the size request below, since it compares against the neighbour's
            // old frame.
            dropBeyond(neighbours, neighbour->getFrame(), vertical, towardsEnd);
        } else if (vertical) {
            f.offset(0, towardsEnd ? w : -w);
        } else {
            f.offset(towardsEnd ? w : -w, 0);
        }
        if (f.isNotEqual(neighbour->getFrame()))
            onChildSizeRequest(neighbour, f, true);
    }
    addView(view);
    return true;
}

bool UView::removeViewShifting(UView* view, int32 direction) {
    if (!view)
        return false;
    CmDLinkedList neighbours;
    neighbours.setOwnership(CmContainer::kPointsOnly);
    // The touch result is not needed here: neighbours close up from a distance too.
    collectViewsInDirection(children, view, neighbours, direction);
    if (neighbours.getCount() == 0)
        return removeView(view);
    bool vertical = direction & kShiftVertical;
    bool towardsEnd = direction & kShiftTowardsEnd;
    const Rect& r = view->getFrame();
    const Rect& nearest = asView(neighbours.at(0))->getFrame();
    // Measured between the facing-away edges, so the gap closes along with the view: a view at 100
    // to 180 with the nearest neighbour at 190 gives 90, and that neighbour lands at 100. It is
    // taken before the loop because nearest refers to a live frame that the requests may change.
    // The collecting rule keeps it from being negative.
    int32 d = towardsEnd ? nearEdge(nearest, vertical) - nearEdge(r, vertical)
                         : farEdge(r, vertical) - farEdge(nearest, vertical);
    while (CmObject* object = neighbours.removeFirst()) {
        UView* neighbour = asView(object);
        URect f(neighbour->getFrame());
        // Here the stretching neighbour grows into the freed room and keeps its far edge, so those
        // beyond it stay put.
        if (stretches(neighbour, vertical)) {
            if (towardsEnd)
                (vertical ? f.top : f.left) -= d;
            else
                (vertical ? f.bottom : f.right) += d;
            dropBeyond(neighbours, neighbour->getFrame(), vertical, towardsEnd);
        } else if (vertical) {
            f.offset(0, towardsEnd ? -d : d);
        } else {
            f.offset(towardsEnd ? -d : d, 0);
        }
        if (f.isNotEqual(neighbour->getFrame()))
            onChildSizeRequest(neighbour, f, true);
    }
    removeView(view);
    return true;
}

// --- Saved view states --------------------------------------------------------

bool UView::saveViewStates(FAttributes& attrs) {
    URect saved(frame);
    attrs.setObjectAttributes("FrameRect", &saved);
    for (UView* view : savedViews(this)) {
        auto* item = new FAttributes;
        view->saveAttributes(*item);
        // Kept as a check for restoreViewStates, which compares it with the depth of the view at
        // the same position.
        item->setInt64("View Depth", view->getDepth());
        attrs.appendSubAttributes("SubViews", item);
    }
    return true;
}

bool UView::restoreViewStates(FAttributes& attrs) {
    FAttributes* frameTree = attrs.getAttributes("FrameRect");
    // Without a stored frame nothing has been touched yet, and this is the one case that returns
    // false.
    if (!frameTree)
        return false;
    URect stored;
    stored.loadAttributes(*frameTree);
    // The view takes the stored frame while the states are loaded and returns to the present one
    // afterwards, so the loading runs at the size that was saved.
    URect remembered(frame);
    bool changed = stored.isNotEqual(frame);
    if (changed)
        setFrame(stored, false);
    std::vector<UView*> views = savedViews(this);
    // Items carry no name to match by, so a different number of views makes the pairing
    // meaningless and the states are skipped. The result is still true.
    if (attrs.getListCount("SubViews") == int32(views.size())) {
        attrs.resetList("SubViews");
        for (UView* view : views) {
            FAttributes* item = attrs.getNextSubAttributes("SubViews");
            if (!item)
                break;
            int64 depth = 0;
            // An item without a depth entry is accepted. At the first differing depth the loop
            // stops, and views loaded before it keep their loaded state.
            bool mismatch = item->getInt64("View Depth", depth) && depth != view->getDepth();
            if (!mismatch)
                view->loadAttributes(*item);
            // Comes before the break so that the item is released on both paths.
            item->dropReference();
            if (mismatch)
                break;
        }
    }
    if (changed)
        setFrame(remembered, false);
    return true;
}

// --- Snapshots and copies ------------------------------------------------------

UDIBitmap* UView::createSnapshot(bool useFrame, float scaleH, float scaleV) {
    UWindow* window = getWindow();
    URect r = useFrame ? URect(frame) : URect(bounds);
    // A view outside a window, or the window itself, is drawn straight into a new bitmap. Other
    // views are cut out of a snapshot of their window.
    if (!window || window == this) {
        auto* bitmap = new UDIBitmap(Point(r.getWidth(), r.getHeight()), 32);
        // An empty area gives a bitmap for which no pixels were created, not null.
        if (r.isEmpty())
            return bitmap;
        bitmap->createPixels();
        auto* offscreen = new UOffscreen(bitmap, this);
        if (CGContextRef context = offscreen->getContext()) {
            // The views draw through ports that find this screen, lent the
            // offscreen's context, scaled and clipped to the bitmap.
            UScreen* saved = screen;
            CGContextSaveGState(context);
            CGContextScaleCTM(context, scaleH, scaleV);
            CGContextClipToRect(context, CGRectMake(0, 0, r.getWidth(), r.getHeight()));
            screen = nullptr;
            auto* lent = new UScreen(this, context);
            URect region(0, 0, r.getWidth(), r.getHeight());
            if (useFrame) {
                drawBackground(region);
                URect content(region);
                content.offset(-bounds.left, -bounds.top);
                drawContent(content);
            } else {
                drawContent(region);
            }
            lent->dropReference();
            // Put back after the lent screen is released, so that whatever the release does to
            // this member is overwritten.
            screen = saved;
            CGContextRestoreGState(context);
        }
        offscreen->dropReference();
        return bitmap;
    }
    // The test for the window itself above ends this recursion.
    UDIBitmap* whole = window->createSnapshot(true, 1, 1);
    if (!whole)
        return nullptr;
    Point origin;
    if (useFrame)
        viewToWindowPoint(origin);
    else
        localToWindow(origin);
    // The origin is now the area's corner in window coordinates: a corner at 40, 30 and a size of
    // 100 by 50 give 40, 30, 140, 80.
    URect part(origin.h, origin.v, origin.h + r.getWidth(), origin.v + r.getHeight());
    UBitmap* section = whole->createSection(part);
    whole->dropReference();
    // The section may be another kind of bitmap, which has to be converted before the cast below
    // holds. A null section passes through as null.
    if (section && !section->isOfClass(UDIBitmap::kClassName, true)) {
        auto* copy = new UDIBitmap(section);
        section->dropReference();
        return copy;
    }
    return static_cast<UDIBitmap*>(section);
}

CmObject* UView::clone() const {
    auto* copy = new UView(*this, CopyTag());
    // The fields are assigned directly and not through setFrame, so copying triggers no resizing.
    copy->flags = flags;
    copy->bounds = bounds;
    copy->frame = frame;
    copy->title = title;
    copy->tooltip = tooltip;
    return copy;
}

}  // namespace Kestrovan
