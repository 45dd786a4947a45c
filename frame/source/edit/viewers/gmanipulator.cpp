/*
 * Runs a mouse gesture in a viewer and turns its result into moves, a changed selection or an
 * action message. The tracking loops share one shape: a WindowRule takes the mouse, setState
 * reports the start, passes of tracking() read the mouse and report moves, and a last setState
 * reports the end. setState is also where the hooks follow the gesture, so a loop has to reach its
 * final call for them to finish. interpret works on what manipulate left behind, such as the
 * band's rectangle or the line's end, and so comes after it.
 */
#include "edit/viewers/gmanipulator.h"

#include <cstdlib>

#include "components/fmessage.h"
#include "containers/cmlinkedlist.h"
#include "edit/commands/gaction.h"
#include "edit/modifiers/geditmodifiers.h"
#include "edit/viewers/gmanipulationhook.h"
#include "edit/viewers/gviewer.h"
#include "gui/core/ucontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/urubberband.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr int32 kCommandKey = 4;

int32 heldModifiers() {
    return int32(UController::getKeyModifiers());
}

}  // namespace

// --- GManipulator ------------------------------------------------------------------------

GManipulator::GManipulator() = default;

GManipulator::GManipulator(GViewer* viewer) : viewer(viewer) {}

GManipulator::GManipulator(GViewer* viewer, const UPoint& press, CmObject* context)
    : viewer(viewer), context(context), start(press), state(kStarted), flags(kTellsEditController) {
    hooks.setOwnership(CmContainer::kOwns);
}

GManipulator::GManipulator(const GManipulator& other)
    : CmObject(),
      FSortedAttributeList(other),
      viewer(other.viewer),
      interpreter(other.interpreter),
      context(other.context),
      start(other.start),
      state(other.state),
      flags(other.flags) {
    // A container copy: an owning list holds clones of its own.
    bool owns = other.hooks.getOwnership() == CmContainer::kOwns;
    // The ownership mode and the choice between clones and shared pointers go together: two owning
    // lists with the same hooks would both dispose of them.
    hooks.setOwnership(other.hooks.getOwnership());
    for (int32 i = 0; i < other.hooks.getCount(); i++) {
        CmObject* hook = other.hooks.at(i);
        CmObject* copy = owns ? hook->clone() : hook;
        // A hook that clones to null is left out, because setState calls through each entry
        // without a null check.
        if (copy)
            hooks.add(copy);
    }
    overlay.setMode(other.overlay.getMode());
}

GManipulator::~GManipulator() {
    hooks.removeAll();
}

CmObject* GManipulator::clone() const {
    return new GManipulator(*this);
}

bool GManipulator::interpret() {
    return interpreter ? interpreter->interpret(this) : false;
}

void GManipulator::setState(const UPoint& position, int32 newState, bool notifyViewer) {
    // Stored before anyone is told, since the viewer and the hooks get the manipulator itself and
    // can read the new state from it. The viewer hears first, then the hooks in list order.
    state = newState;
    if (notifyViewer && viewer)
        viewer->manipulatorStateChanged(this, position);
    for (int32 i = 0; i < hooks.getCount(); i++)
        static_cast<GManipulationHook*>(hooks.at(i))->onManipulation(this, position);
}

void GManipulator::redrawDrawFeedback(bool update, const UPoint& position) {
    // onManipulation has no state parameter, so the drawn-feedback hook is steered by a borrowed
    // state: kFinished makes it wipe only, kMoving wipe and paint. The viewer and the other hooks
    // hear nothing, and the real state returns afterwards.
    int32 kept = state;
    state = update ? kMoving : kFinished;
    for (int32 i = 0; i < hooks.getCount(); i++) {
        CmObject* hook = hooks.at(i);
        if (hook->isOfClass(GDrawFeedbackManipHook::kClassName, true))
            static_cast<GManipulationHook*>(hook)->onManipulation(this, position);
    }
    state = kept;
}

void GManipulator::addHook(GManipulationHook* hook) {
    if (hook)
        hooks.add(hook);
}

bool GManipulator::hasHookOfKind(int32 kind) const {
    for (int32 i = 0; i < hooks.getCount(); i++)
        if (static_cast<GManipulationHook*>(hooks.at(i))->getKind() == kind)
            return true;
    return false;
}

UDrawPort* GManipulator::getFeedbackPort(UView* view) {
    return overlay.createPort(view ? view : viewer);
}

void GManipulator::invalidateFeedbackRect(const URect& rect, UView* view) {
    overlay.draw(rect, view ? view : viewer, false);
}

bool GManipulator::isCommonPositionHeld() {
    GEditModifiers* set = GEditModifierPool::global().findModifiers("Size Objects");
    if (!set)
        return false;
    int32 word = set->getModifiers("Common Position");
    // A word of 0 means no keys are assigned. Without that test, 0 would equal the modifiers of an
    // idle keyboard and the position would count as held.
    return word != 0 && word == heldModifiers();
}

GManipulator::WindowRule::WindowRule(GViewer* viewer) {
    UWindow* window = viewer ? viewer->getWindow() : nullptr;
    UDesktop* desktop = UDesktop::peekInstance();
    if (!window || !desktop)
        return;
    // The viewer's window takes the mouse for the manipulation.
    applies = true;
    previous = desktop->getCaptureWindow();
    desktop->setCaptureWindow(window);
}

GManipulator::WindowRule::~WindowRule() {
    UDesktop* desktop = UDesktop::peekInstance();
    // applies tells a rule that took the mouse from one that changed nothing. previous alone
    // cannot, because null is also a valid earlier capture window.
    if (applies && desktop)
        desktop->setCaptureWindow(previous);
}

bool GManipulator::tracking() {
    UController* controller = UController::peekInstance();
    if (!controller || controller->getCurrentMouseButtons() == 0)
        return false;
    // Events are processed only while a button is down, and a result of 0 ends the gesture just as
    // a release does.
    return controller->processPendingEvents() != 0;
}

bool GManipulator::cancelPending() {
    UController* controller = UController::peekInstance();
    return controller && controller->isUserCancelPending();
}

bool GManipulator::readMouse(UPoint& out) {
    return viewer && viewer->getMousePosition(out);
}

bool GManipulator::readVisible(URect& out) {
    return viewer && viewer->getVisibleRect(out);
}

// --- GNullManipulator --------------------------------------------------------------------

GNullManipulator::GNullManipulator(bool done) {
    // The state carries the answer: interpret and isDone test state > 0, so kStarted yields true
    // and kNothingDone false.
    state = done ? kStarted : kNothingDone;
    flags = done ? kTellsEditController : 0;
    interpreter = this;
}

GNullManipulator::GNullManipulator(const GNullManipulator& other)
    : GManipulator(other), GInterpreter() {
    // The base copy took over the other object's interpreter, which normally is that object
    // itself. The copy has to point to itself, or it would call into an original that may be gone.
    interpreter = this;
}

// --- GSelectManipulator ------------------------------------------------------------------

GSelectManipulator::GSelectManipulator(GViewer* viewer, const UPoint& press, CmObject* selection)
    : GManipulator(viewer, press, selection) {
    // Without a window there is no band. manipulate then returns false at once, and
    // getSelectionRect gives an empty rectangle at the press point.
    if (viewer && viewer->getWindow())
        band =
            new URubberBand(viewer, URect(press.h, press.v, press.h, press.v), press, kBandStyle);
}

// band stays null here; sharing the pointer would make both destructors drop the single reference.
GSelectManipulator::GSelectManipulator(const GSelectManipulator& other) : GManipulator(other) {}

GSelectManipulator::~GSelectManipulator() {
    if (band)
        band->dropReference();
}

void GSelectManipulator::getSelectionRect(URect& out) {
    if (band)
        band->getRect(out);
    else
        out = URect(start.h, start.v, start.h, start.v);
}

bool GSelectManipulator::manipulate() {
    if (!band)
        return false;
    WindowRule rule(viewer);
    URect visible;
    readVisible(visible);
    band->show();
    setState(start, kStarted, true);
    UPoint last = start;
    bool cancelled = false;
    while (tracking()) {
        if (cancelPending()) {
            cancelled = true;
            break;
        }
        UPoint position;
        if (!readMouse(position))
            continue;
        // The visible rectangle is read again only after a successful scroll, as scrolling changes
        // which part of the viewer it describes.
        if (!visible.containsPoint(position) && viewer->scrollPointIntoView(position))
            readVisible(visible);
        band->track(position);
        setState(position, kMoving, true);
        last = position;
    }
    // A cancelled gesture passes here too, so the band disappears and the hooks get their
    // kFinished; only the return value differs.
    band->hide();
    setState(last, kFinished, true);
    return !cancelled;
}

bool GSelectManipulator::interpret() {
    if (interpreter && interpreter->interpret(this))
        return true;
    if (!viewer)
        return false;
    GSelection* selection = viewer->getSelection();
    URect rect;
    getSelectionRect(rect);
    CmLinkedList found;
    // The list is a temporary on the stack and must leave the found objects alone when it goes.
    found.setOwnership(CmContainer::kPointsOnly);
    if (!viewer->collectObjectsInRect(rect, found) || !selection)
        return false;
    if (heldModifiers() & kCommandKey) {
        UWindow* window = viewer->getWindow();
        // The earlier setting is kept so that a caller's own deferral survives: the window is
        // updated here only if it was not deferred before.
        bool deferred = window && window->isUpdateDeferred();
        if (window)
            window->setUpdateDeferred(true);
        // With notification off, the single adds and removes go unreported; switching it on again
        // reports one change for them all.
        selection->setNotify(false);
        viewer->selectionWillChange(selection);
        for (int32 i = 0; i < found.getCount(); i++) {
            CmObject* object = found.at(i);
            // Toggles each found object. With A and B selected and A and C under the band, A
            // leaves and C joins, so B and C remain. The loop runs over found, so removing from
            // the selection does not shift its index.
            if (selection->containsEqual(object))
                selection->remove(object);
            else
                selection->add(object);
        }
        selection->setNotify(true);
        viewer->selectionChanged(selection);
        if (window) {
            window->setUpdateDeferred(deferred);
            if (!deferred)
                window->updateNow();
        }
    } else {
        selection->setNotify(false);
        selection->addAll(found);
        selection->setNotify(true);
        viewer->selectionChanged(selection);
    }
    if (found.getCount() == 1)
        viewer->objectSelected(found.at(0), 0);
    return true;
}

// --- GDirectManipulator ------------------------------------------------------------------

GDirectManipulator::GDirectManipulator(GViewer* viewer, const UPoint& press, int32 directFlags,
                                       CmObject* object)
    : GManipulator(viewer, press, nullptr), object(object), directFlags(directFlags) {}

void GDirectManipulator::moveTo(const UPoint& point) {
    if (viewer)
        viewer->moveManipulated(this, point);
}

bool GDirectManipulator::manipulate() {
    WindowRule rule(viewer);
    bool notify = (directFlags & kNotifiesViewer) != 0;
    // Sampled once, at the start. Command already down then makes the axis be chosen anew at each
    // move; Command pressed later picks an axis once and keeps it until the key is released.
    bool lockEachMove = (directFlags & kAxisLock) && (heldModifiers() & kCommandKey);
    enum Lock { kNone, kHorizontal, kVertical } lock = kNone;
    UPoint last(start.h + offset.h, start.v + offset.v);
    URect visible;
    readVisible(visible);
    if ((directFlags & kSnaps) && viewer)
        viewer->snapPoint(last, this);
    moveTo(last);
    setState(last, kStarted, notify);
    // Set directly, without a report, so that snapPoint already sees kMoving before the first
    // reported move.
    state = kMoving;
    bool autoScroll = true;
    while (tracking()) {
        if (!(directFlags & kIgnoresCancel) && cancelPending()) {
            cancelled = 1;
            break;
        }
        UPoint current;
        if (!readMouse(current))
            continue;
        current.h += offset.h;
        current.v += offset.v;
        if ((directFlags & kSnaps) && viewer)
            viewer->snapPoint(current, this);
        if (directFlags & kAxisLock) {
            bool command = (heldModifiers() & kCommandKey) != 0;
            if (lockEachMove || (lock == kNone && command)) {
                // The longer distance from the start wins. From (100, 100) to (130, 110) it is 30
                // across against 10 down, so the vertical coordinate goes back to 100. Equal
                // distances choose the vertical lock.
                bool across = std::abs(start.v - current.v) < std::abs(start.h - current.h);
                lock = across ? kHorizontal : kVertical;
            } else if (lock != kNone && !command) {
                lock = kNone;
            }
            if (lock == kHorizontal)
                current.v = start.v;
            else if (lock == kVertical)
                current.h = start.h;
        }
        if ((directFlags & kAutoScroll) && autoScroll && !visible.containsPoint(current)) {
            // The feedback is wiped before the scroll and painted again after it, since it was
            // drawn for the old scroll position. A failed scroll clears autoScroll, so a mouse
            // resting outside does not retry at each pass; the next real move sets it again.
            redrawDrawFeedback(false, current);
            if (!viewer->scrollPointIntoView(current))
                autoScroll = false;
            else
                readVisible(visible);
            redrawDrawFeedback(true, current);
        }
        // Clamping comes after snapping and the axis lock and so has the last word. With a right
        // edge of 200, a point at 230 ends at 200 unless kHorizontalFree is set.
        if (!(directFlags & kHorizontalFree)) {
            if (current.h < visible.left)
                current.h = visible.left;
            if (current.h > visible.right)
                current.h = visible.right;
        }
        if (!(directFlags & kVerticalFree)) {
            if (current.v < visible.top)
                current.v = visible.top;
            if (current.v > visible.bottom)
                current.v = visible.bottom;
        }
        // Compared after all adjustments, so mouse movement that snaps, locks or clamps to the
        // same point causes no move and no report.
        if (current.h != last.h || current.v != last.v) {
            moveTo(current);
            setState(current, kMoving, notify);
            autoScroll = true;
            last = current;
        }
    }
    // Set before the last moveTo, so the viewer can recognise the closing move by the state. A
    // cancel also comes through here with the last point reached and returns true; isCancelled
    // tells the two apart.
    state = kFinished;
    moveTo(last);
    setState(last, kFinished, notify);
    return true;
}

// --- GLineManipulator --------------------------------------------------------------------

GLineManipulator::GLineManipulator(GViewer* viewer, const UPoint& press)
    : GManipulator(viewer, press, nullptr), end(press), limit(0, 0, 0, 0) {}

bool GLineManipulator::manipulate() {
    if (!viewer)
        return false;
    WindowRule rule(viewer);
    URect visible;
    readVisible(visible);
    setState(start, kStarted, true);
    URubberBand* band = nullptr;
    if (viewer->getWindow()) {
        band = new URubberBand(viewer, URect(end.h, end.v, end.h + 2, end.v + 2), UPoint(0, 0),
                               URubberBand::kLine);
        band->show();
    }
    // The body runs before the first button check, so even a quick click gets its end point and
    // one kMoving report.
    do {
        UPoint mouse;
        if (readMouse(mouse)) {
            end = UPoint(mouse.h + offset.h, mouse.v + offset.v);
            if (keepVertical())
                end.h = start.h;
            if (!visible.containsPoint(end)) {
                if (band)
                    band->hide();
                if (viewer->scrollPointIntoView(end))
                    readVisible(visible);
                if (band)
                    band->track(end);
            }
            end.clampInto(visible);
            // An all-zero limit, as the constructor sets it, means none; one with only a width or
            // only a height still counts. It is applied last: a point at 350 with a visible right
            // edge of 300 and a limit of 200 ends at 200.
            if (limit.getWidth() > 0 || limit.getHeight() > 0)
                end.clampInto(limit);
            if (band)
                band->track(end);
        }
        setState(end, kMoving, true);
    } while (tracking());
    if (band) {
        band->hide();
        band->dropReference();
    }
    setState(end, kFinished, true);
    return true;
}

bool GLineManipulator::interpret() {
    if (interpreter && interpreter->interpret(this))
        return true;
    // The ends are ordered by horizontal position, not by time: a drag from (50, 10) to (20, 40)
    // sends (20, 40) as "Start". A line without length sends nothing but still counts as
    // interpreted.
    UPoint left = getLeftPoint(), right = getRightPoint();
    if (left.h == right.h && left.v == right.v)
        return true;
    auto* action = new GAction("Edit", "LineManipulation");
    action->setObject("Start", &left, false);
    action->setObject("End", &right, false);
    FMessage message("Interpret");
    message.setObject("Action", action, FMessage::kBorrow);
    if (viewer)
        viewer->handleMessage(message);
    // left and right are locals, so their attributes come off before they go out of scope, in case
    // a handler still holds the action. The message only borrowed the action, so the creating
    // reference is dropped here.
    action->removeAttribute("End");
    action->removeAttribute("Start");
    action->dropReference();
    return true;
}

}  // namespace Kestrovan
