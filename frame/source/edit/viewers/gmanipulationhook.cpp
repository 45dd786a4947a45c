/*
 * Adds feedback to a running manipulation: a cross-hair in the viewer, or drawings such as a text
 * box painted through the manipulator's feedback port. The hooks are driven by the manipulator's
 * state and remember between calls what they have put on the screen, in shown or in drawn. A
 * moving or finished call relies on that memory to move, erase or remove the earlier feedback.
 * Positions come in the coordinates of the manipulator's viewer and are converted where another
 * view is drawn on.
 */
#include "edit/viewers/gmanipulationhook.h"

#include "edit/viewers/gmanipulator.h"
#include "edit/viewers/gviewer.h"
#include "gui/views/udrawport.h"
#include "gui/views/uviewsupport.h"

namespace Kestrovan {

namespace {

constexpr int32 kBlack = 0;
constexpr int32 kWhite = 1;
constexpr int32 kSmallDataFont = 5;

}  // namespace

// --- GCrossHairCursorManipHook -------------------------------------------------------------

void GCrossHairCursorManipHook::onManipulation(GManipulator* manipulator, const UPoint& position) {
    GViewer* target = manipulator ? manipulator->getViewer() : nullptr;
    if (!target)
        return;
    UPoint p(position);
    // When there is a parent viewer it carries the cross-hair, so the point goes through window
    // coordinates into the parent's own.
    if (GViewer* outer = target->findParentViewer()) {
        target->localToWindowPoint(p);
        outer->windowToLocalPoint(p);
        target = outer;
    }
    switch (manipulator->getState()) {
        case GManipulator::kStarted:
            // A cross-hair that was there before the manipulation is not this hook's to remove, so
            // shown stays 0 and the finished state leaves it alone.
            shown = target->getCrossHair() ? 0 : 1;
            // Flipping the lowest bit makes a setting of 1 false and 0 true; any other value also
            // gives true, as 2 becomes 3.
            target->showCrossHair(p, manipulator, (markSetting ^ 1) != 0, false,
                                  (lineSetting ^ 1) != 0);
            break;
        case GManipulator::kMoving:
            if (target->getCrossHair()) {
                target->moveCrossHair(p, manipulator, false);
            } else {
                target->showCrossHair(p, manipulator, false, false, false);
                shown = 1;
            }
            break;
        case GManipulator::kFinished:
            if (shown)
                target->removeCrossHair(false);
            break;
        default:
            break;
    }
}

// --- IStringFeedback -----------------------------------------------------------------------

bool IStringFeedback::drawFeedback(UView* view, const UPoint& position, UDrawPort* port,
                                   URect& rect) {
    String text;
    if (!view || !port || !getFeedbackText(view, position, text, rect))
        return false;
    // The box is placed in window coordinates, and rect is returned that way. With the position at
    // 100, 100 in the window, p becomes 115, 102; a text of 40 by 12 gives a box 50 wide, and
    // adding its height puts the top left corner at 115, 114.
    Point p(position);
    view->localToWindowPoint(p);
    p.h += 15;
    p.v += 2;
    UScheme* scheme = schemeOf(view);
    UFont font = scheme ? scheme->getFont(kSmallDataFont) : UFont(0, 10);
    font.setMode(0);
    font.setColor(UColor(kBlack));
    port->setFont(font);
    port->getStringRect(text.chars16(), rect);
    rect.left -= 5;
    rect.right += 5;
    p.v += rect.bottom - rect.top;
    rect.moveTo(p);
    port->resetBrush(kWhite);
    port->resetPen(kBlack);
    port->paintRect(rect);
    port->frameRect(rect);
    port->drawStringInRect(text.chars16(), rect, 0, 0);
    return true;
}

// --- GDrawFeedbackEntry and GDrawFeedbackManipHook -----------------------------------------

GDrawFeedbackEntry::~GDrawFeedbackEntry() {
    // A feedback that is not owned must be kept alive by its owner for as long as the entry may
    // use it.
    if (owned)
        delete feedback;
}

GDrawFeedbackManipHook::GDrawFeedbackManipHook(IDrawManipFeedback* feedback, bool owned) {
    entries.setOwnership(CmContainer::kOwns);
    if (feedback)
        addFeedback(feedback, owned);
}

GDrawFeedbackManipHook::~GDrawFeedbackManipHook() {
    entries.removeAll();
}

CmObject* GDrawFeedbackManipHook::clone() const {
    auto* copy = new GDrawFeedbackManipHook;
    copy->drawn = drawn;
    for (int32 i = 0; i < entries.getCount(); i++) copy->entries.add(entries.at(i)->clone());
    return copy;
}

void GDrawFeedbackManipHook::addFeedback(IDrawManipFeedback* feedback, bool owned) {
    entries.add(new GDrawFeedbackEntry(feedback, owned));
}

void GDrawFeedbackManipHook::onManipulation(GManipulator* manipulator, const UPoint& position) {
    GViewer* viewer = manipulator ? manipulator->getViewer() : nullptr;
    if (!viewer)
        return;
    UView* surface = viewer->getWindow();
    if (!surface)
        surface = viewer;
    int32 state = manipulator->getState();
    // The old drawing is invalidated before the new one is painted, and drawn is emptied so that
    // the union below starts afresh.
    if ((state == GManipulator::kMoving || state == GManipulator::kFinished) && !drawn.isEmpty()) {
        manipulator->invalidateFeedbackRect(drawn, surface);
        drawn = URect(0, 0, 0, 0);
    }
    if (state == GManipulator::kFinished)
        return;
    UDrawPort* port = manipulator->getFeedbackPort(surface);
    if (!port)
        return;
    for (int32 i = 0; i < entries.getCount(); i++) {
        CmObject* object = entries.at(i);
        // The class is checked because the static cast below does not check it.
        if (!object->isOfClass(GDrawFeedbackEntry::kClassName, true))
            continue;
        IDrawManipFeedback* feedback = static_cast<GDrawFeedbackEntry*>(object)->getFeedback();
        URect r(0, 0, 0, 0);
        if (feedback && feedback->drawFeedback(viewer, position, port, r)) {
            // One rectangle covers the drawings of all entries: 0, 0, 50, 12 and 100, 40, 150, 52
            // join to 0, 0, 150, 52, which the next call invalidates as a whole.
            if (drawn.isEmpty())
                drawn = r;
            else
                drawn.join(r);
        }
    }
    port->dropReference();
}

}  // namespace Kestrovan
