/*
 * Runs a sizing gesture from the press to the release and turns its result into an action for the
 * viewer. manipulate must run before interpret: it seeds newRect from the first rubber band and
 * moves its edges through follow while the mouse is tracked. interpret then compares newRect with
 * oldRect and sends both. Each of them picks commonLimit or limit by the "Common Position"
 * modifiers.
 */
#include "edit/viewers/gsizemanipulator.h"

#include <memory>
#include <vector>

#include "components/fmessage.h"
#include "edit/commands/gaction.h"
#include "edit/modifiers/geditmodifiers.h"
#include "edit/viewers/gmanipulationhook.h"
#include "edit/viewers/gviewer.h"
#include "gui/core/ucontroller.h"
#include "gui/views/urubberband.h"

namespace Kestrovan {

namespace {

// The rubber bands of one gesture, with each one's horizontal distance to
// the first.
struct Bands {
    // The two vectors run in parallel: add appends to both, and manipulate reads them with the
    // same index.
    std::vector<URubberBand*> bands;
    std::vector<int32> distances;
    // Gives back the reference each band got from new. The struct must not be copied, since a copy
    // would drop the same references again.
    ~Bands() {
        for (URubberBand* band : bands) band->dropReference();
    }
    void add(GViewer* viewer, const URect& rect, const UPoint& anchor, uint16 style,
             int32 distance) {
        bands.push_back(new URubberBand(viewer, rect, anchor, style));
        distances.push_back(distance);
    }
    void show() {
        for (URubberBand* band : bands) band->show();
    }
    void hide() {
        for (URubberBand* band : bands) band->hide();
    }
};

}  // namespace

GSizeManipulator::GSizeManipulator(GViewer* viewer, const UPoint& press, int32 edges,
                                   const URect& objectRect, const URect& limitRect,
                                   CmObject* object)
    : GManipulator(viewer, press, nullptr),
      edges(edges),
      current(press),
      oldRect(objectRect),
      newRect(0, 0, 0, 0),
      limit(limitRect),
      commonLimit(limitRect),
      object(object) {
    // Both limits start as limitRect; commonLimit differs only after setCommonPositionLimit. The
    // object is kept as a plain pointer, with no reference taken here.
    if (viewer && viewer->isCrossHairEnabled())
        addHook(new GCrossHairCursorManipHook(1, 1));
}

GSizeManipulator::GSizeManipulator(const GSizeManipulator& other)
    : GManipulator(other),
      edges(other.edges),
      offset(other.offset),
      current(other.current),
      oldRect(other.oldRect),
      newRect(other.newRect),
      limit(other.limit),
      commonLimit(other.commonLimit),
      object(other.object) {
    // The array is filled element by element, as it is not in the initializer list above.
    additionalObjects.addAll(other.additionalObjects);
}

// A word of 0 means no key is assigned, so snapping stays on. Otherwise the held keys must equal
// the word exactly; an additional key leaves snapping on.
bool GSizeManipulator::isSnapping() {
    if (edges & kNoSnapping)
        return false;
    GEditModifiers* set = GEditModifierPool::global().findModifiers("Size Objects");
    int32 word = set ? set->getModifiers("Disable Snapping") : 0;
    return word == 0 || int32(UController::getKeyModifiers()) != word;
}

// Left goes before right, as in follow. With the right edge moved from 200 to 230 the result is
// 30; without a horizontal edge it is 0.
int32 GSizeManipulator::getDeltaX() const {
    if (edges & kLeft)
        return newRect.left - oldRect.left;
    if (edges & kRight)
        return newRect.right - oldRect.right;
    return 0;
}

int32 GSizeManipulator::getDeltaY() const {
    if (edges & kTop)
        return newRect.top - oldRect.top;
    if (edges & kBottom)
        return newRect.bottom - oldRect.bottom;
    return 0;
}

// At most one edge per direction moves; with both bits set, left wins over right and top over
// bottom.
void GSizeManipulator::follow(const UPoint& p) {
    if (edges & kLeft)
        newRect.left = p.h;
    else if (edges & kRight)
        newRect.right = p.h;
    if (edges & kTop)
        newRect.top = p.v;
    else if (edges & kBottom)
        newRect.bottom = p.v;
}

bool GSizeManipulator::manipulate() {
    // The band style uses the same precedence as follow, so the bands show the edges that really
    // move in newRect.
    uint16 horizontal = (edges & kLeft)    ? URubberBand::kLeftEdge
                        : (edges & kRight) ? URubberBand::kRightEdge
                                           : 0;
    uint16 vertical = (edges & kTop)      ? URubberBand::kTopEdge
                      : (edges & kBottom) ? URubberBand::kBottomEdge
                                          : 0;
    uint16 style = horizontal | vertical;
    bool corner = horizontal && vertical;
    // The offset is added to the anchor here and to every mouse position below, so bands and
    // tracking stay in the same coordinates.
    current = UPoint(current.h + offset.h, current.v + offset.v);

    Bands bands;
    // Without a viewer in a window no bands are made, but the tracking loop still runs.
    if (viewer && viewer->getWindow()) {
        if (!(edges & kSizeSelection)) {
            bands.add(viewer, oldRect, current, style, 0);
        } else if (GSelection* selection = viewer->getSelection()) {
            // The pressed object's band goes in first with distance 0, because index 0 seeds
            // newRect and follows the mouse directly.
            if (object)
                bands.add(viewer, oldRect, current, style, 0);
            std::unique_ptr<CmIterator> walk(selection->newIterator());
            for (walk->first(); !walk->done(); walk->next()) {
                CmObject* element = walk->current();
                URect rect;
                // The pressed object already has its band, and elements without a rectangle in
                // this viewer get none.
                if (element == object || !viewer->getObjectRect(element, rect))
                    continue;
                // With the pressed left edge at 100 and another at 140 the distance is 40: when
                // the mouse is at 90, the other band goes to 130, or to 90 in common position.
                // Without a horizontal edge the distance is 0.
                int32 distance = horizontal == URubberBand::kLeftEdge ? rect.left - oldRect.left
                                 : horizontal == URubberBand::kRightEdge
                                     ? rect.right - oldRect.right
                                     : 0;
                bands.add(viewer, rect, current, style, distance);
            }
        }
    }
    // The edges that do not follow the mouse keep the values taken from the first band here.
    if (!bands.bands.empty())
        bands.bands[0]->getRect(newRect);

    UPoint p(start);
    URect visible;
    readVisible(visible);
    bands.show();
    p = UPoint(p.h + offset.h, p.v + offset.v);
    UPoint last(p);
    setState(p, kStarted, true);
    bool autoScroll = true, common = false, cancelled = false;
    UPoint snapped;
    while (tracking()) {
        UPoint mouse;
        if (readMouse(mouse))
            p = UPoint(mouse.h + offset.h, mouse.v + offset.v);
        bool held = isCommonPositionHeld();
        // Pressing or releasing the common position keys must lay out the bands anew even when the
        // mouse stands still.
        bool changed = held != common;
        common = held;
        if ((edges & kCancellable) && cancelPending()) {
            cancelled = true;
            break;
        }
        // With a single edge the other coordinate is pinned to the press, so sideways mouse
        // movement causes no redraw. A corner is free in both directions.
        if (!corner) {
            if (edges & (kLeft | kRight))
                p.v = start.v;
            else if (edges & (kTop | kBottom))
                p.h = start.h;
        }
        if (autoScroll) {
            // A square of 20 by 20 pixels around the position must fit into the visible area: at
            // 95, with the visible edge at 100, it reaches to 105 and the viewer scrolls.
            URect near(p.h - kScrollMargin, p.v - kScrollMargin, p.h + kScrollMargin,
                       p.v + kScrollMargin);
            if (!visible.contains(near)) {
                // Feedback and bands come off the screen before the scroll and return after it, so
                // that they are not moved along with the content.
                redrawDrawFeedback(false, p);
                bands.hide();
                if (viewer && viewer->scrollRectIntoView(near, false))
                    readVisible(visible);
                else
                    autoScroll = false;
                bands.show();
                redrawDrawFeedback(true, p);
            }
        }
        // Without kAfterSnapping newRect takes the mouse position as it is, before snapping and
        // limit, while the bands show the adjusted one.
        if (!(edges & kAfterSnapping))
            follow(p);
        snapped.h = p.h;
        if (edges & (kTop | kBottom))
            snapped.v = p.v;
        if (isSnapping() && viewer)
            viewer->snapPoint(snapped, this);
        // The vertical result is taken over only when a top or bottom edge moves; otherwise p.v
        // stays pinned.
        p.h = snapped.h;
        if (edges & (kTop | kBottom))
            p.v = snapped.v;
        // An empty limit limits nothing.
        const URect& range = common ? commonLimit : limit;
        // Only the horizontal position is limited: with a range from 0 to 300, a mouse at 320
        // gives 300.
        if (!range.isEmpty()) {
            if (p.h > range.right)
                p.h = range.right;
            if (p.h < range.left)
                p.h = range.left;
        }
        if (edges & kAfterSnapping)
            follow(p);
        if (p.h != last.h || p.v != last.v || changed) {
            bands.hide();
            setState(p, kMoving, true);
            for (size_t i = 0; i < bands.bands.size(); i++)
                bands.bands[i]->track(i == 0 || common ? p : UPoint(p.h + bands.distances[i], p.v));
            autoScroll = true;
            last = p;
        }
    }
    // A cancelled gesture also reaches kFinished; only the return value tells the two apart.
    bands.hide();
    setState(p, kFinished, true);
    return !cancelled;
}

// An interpreter that accepts the gesture replaces the action below. An unchanged rectangle sends
// nothing but still counts as done.
bool GSizeManipulator::interpret() {
    if (interpreter && interpreter->interpret(this))
        return true;
    if (newRect == oldRect)
        return true;
    auto* action = new GAction("Edit", "Size");
    // Both rectangles are copies made for the action, so it does not depend on this manipulator's
    // fields.
    action->setObject("NewSize", static_cast<FObject*>(new URect(newRect)), true);
    action->setObject("OldSize", static_cast<FObject*>(new URect(oldRect)), true);
    // Marks are present (1) or absent.
    if (edges & kAlternative)
        action->setInt("Alternative", 1);
    if (!isSnapping())
        action->setInt("No Snapping", 1);
    // The keys are read afresh, so those held at this moment decide both the mark and which limit
    // goes along.
    bool common = isCommonPositionHeld();
    if (common)
        action->setInt("Common Position", 1);
    if (object)
        action->setObject("Object", static_cast<FObject*>(object), false);
    if (additionalObjects.getCount() > 0)
        action->setObject("Additional Objects", &additionalObjects, false);
    if (edges & kSizeSelection)
        action->setInt("SizeSelection", 1);
    const URect& range = common ? commonLimit : limit;
    // An empty range means no limit, and "MaxSize" is then left out.
    if (!range.isEmpty())
        action->setObject("MaxSize", static_cast<FObject*>(new URect(range)), true);
    FMessage message("Interpret");
    message.setObject("Action", action, FMessage::kBorrow);
    if (viewer)
        viewer->handleMessage(message);
    // This attribute points at a member array of the manipulator, so it is taken off before the
    // action could be kept longer than the manipulator lives.
    action->removeAttribute("Additional Objects");
    action->dropReference();
    return true;
}

}  // namespace Kestrovan
