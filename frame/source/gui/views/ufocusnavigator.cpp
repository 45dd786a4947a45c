/*
 * Turns a traversal key into a new focus view in two steps: findCandidate picks the view,
 * giveFocus hands it to the desktop. Ancestors that answer IFocusNavigator are asked first; only
 * when none has an answer does the view tree or the screen geometry decide. No state is kept here,
 * since the current focus lives in UDesktop. noFocus() is a marker and not a view, so it has to be
 * compared before a candidate is dereferenced.
 */
#include "gui/views/ufocusnavigator.h"

#include <cmath>
#include <limits>

#include "containers/cmdlinkedlist.h"
#include "gui/views/udesktop.h"
#include "gui/views/uviewfilter.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The view's visible rectangle with both corners on the screen.
URect screenRect(UView* view) {
    // Candidates sit in different containers with local coordinates of their own, so distances and
    // sides can be compared only on the screen.
    URect visible;
    view->getVisibleRect(visible);
    Point topLeft(visible.left, visible.top);
    Point bottomRight(visible.right, visible.bottom);
    view->localToScreenPoint(topLeft);
    view->localToScreenPoint(bottomRight);
    return URect(topLeft.h, topLeft.v, bottomRight.h, bottomRight.v);
}

bool onRequestedSide(const URect& focus, const URect& candidate, bool forward, int32 mode) {
    // Touching edges count, overlapping ones do not: with focus.right at 100, a candidate starting
    // at 100 lies to the right, one starting at 99 does not. Only one axis is tested, so a view
    // placed diagonally qualifies too.
    switch (mode) {
        case UFocusTraversal::kHorizontal:
            return forward ? focus.right <= candidate.left : focus.left >= candidate.right;
        case UFocusTraversal::kVertical:
            return forward ? focus.bottom <= candidate.top : focus.top >= candidate.bottom;
        default:
            return false;
    }
}

UView* geometricCandidate(UView* focus, bool forward, int32 mode) {
    UView* root = focus->getParent();
    if (!root)
        return nullptr;
    while (root->getParent()) root = root->getParent();
    UFindFocusFilter filter;
    CmDLinkedList candidates;
    // The views belong to the tree; the list must not take them over.
    candidates.setOwnership(0);
    root->collectInnermostMatches(filter, candidates);
    URect from = screenRect(focus);
    double best = std::numeric_limits<double>::max();
    UView* found = nullptr;
    for (int32 i = 0; i < candidates.getCount(); i++) {
        auto* candidate = static_cast<UView*>(candidates.at(i));
        if (candidate == focus)
            continue;
        URect to = screenRect(candidate);
        // Measured between the top left corners. From a focus at (10, 10), a view at (40, 50) is
        // 50 away and beats one at (70, 10), which is 60 away. On a tie the view collected first
        // stays, because the comparison is strict.
        double distance = std::hypot(double(to.left) - from.left, double(to.top) - from.top);
        if (distance < best && onRequestedSide(from, to, forward, mode)) {
            best = distance;
            found = candidate;
        }
    }
    return found;
}

UView* treeCandidate(UView* focus, bool forward, bool controlsOnly, UWindow* window) {
    UFindFocusFilter filter;
    UView* current = focus;
    UView* container = focus->getParent();
    UView* wrap = window;
    // Each round searches one container beyond current. The container then becomes current itself,
    // so the next level continues behind the subtree just left instead of entering it again.
    while (container) {
        UView* found = forward ? container->findNextMatch(filter, current)
                               : container->findPreviousMatch(filter, current);
        if (found)
            return found;
        // Arrow traversal stays in the group: it ends at the direct parent and wraps around there,
        // not in the window.
        if (controlsOnly) {
            wrap = container;
            break;
        }
        current = container;
        container = container->getParent();
    }
    // The wrap can arrive back at focus itself when nothing else matches; advanceFocus takes that
    // as no move.
    return forward ? wrap->findFirstMatch(filter) : wrap->findLastMatch(filter);
}

}  // namespace

bool UFocusTraversal::handleFocusKey(const UKeyCode& key) {
    // Shift is left out of the test because it gives Tab its direction.
    if (key.modifiers & (UKeyCode::kOption | UKeyCode::kCommand | UKeyCode::kControl))
        return false;
    UDesktop* desktop = UDesktop::instance();
    UView* focus = desktop->getFocusView();
    // The parent of a temporary focus view sees these keys before any traversal. If it declines,
    // Tab still moves the focus, while the vertical arrows and page keys end unhandled in the
    // switch below. Left and Right are not offered to it.
    if (focus && focus == desktop->getTemporaryFocusView() && focus->getParent()) {
        switch (key.virtualKey) {
            case kTab:
            case kUpArrow:
            case kDownArrow:
            case kPageUp:
            case kPageDown:
                if (focus->getParent()->onKeyDown(key))
                    return true;
                break;
            default:
                break;
        }
    }
    switch (key.virtualKey) {
        case kLeftArrow:
            return advanceFocus(false, true, kTreeOrder);
        case kRightArrow:
            return advanceFocus(true, true, kTreeOrder);
        case kTab:
            return advanceFocus(!(key.modifiers & UKeyCode::kShift), false, kTreeOrder);
        default:
            return false;
    }
}

bool UFocusTraversal::advanceFocus(bool forward, bool controlsOnly, int32 mode) {
    UDesktop* desktop = UDesktop::instance();
    UView* focus = desktop->getFocusView();
    // With no focus there is no group to move in, so only Tab order can start here, in a modal
    // dialog before a document window.
    if (!focus) {
        UWindow* window = desktop->findWindowByType(UWindow::kModalDialog);
        if (!window)
            window = desktop->findWindowByType(UWindow::kDocumentWindow);
        if (!window || controlsOnly)
            return false;
        if (UView* first = window->findFirstFocusView())
            giveFocus(first);
        return true;
    }
    bool navigated = false;
    UView* candidate = findCandidate(focus, forward, controlsOnly, mode, &navigated);
    // Getting the same view back from the tree search means nothing moved. From a navigator it is
    // a deliberate answer and counts as handled.
    if (!candidate || (candidate == focus && !navigated))
        return false;
    giveFocus(candidate);
    return true;
}

UView* UFocusTraversal::findCandidate(UView* focus, bool forward, bool controlsOnly, int32 mode,
                                      bool* navigated) {
    if (navigated)
        *navigated = false;
    if (!focus)
        return nullptr;
    if (controlsOnly && !focus->isOfClass("UControl", true) &&
        !focus->isOfClass("UMatrixClient", true))
        return nullptr;
    // The innermost navigator with an answer wins; a null answer passes the question on to the
    // next ancestor.
    for (UView* ancestor = focus->getParent(); ancestor; ancestor = ancestor->getParent()) {
        IFocusNavigator* navigator = nullptr;
        if (ancestor->getInterface(IFocusNavigator::iid, reinterpret_cast<void**>(&navigator)) !=
                kResultOk ||
            !navigator)
            continue;
        UView* answer = navigator->navigate(focus, forward, controlsOnly, mode);
        // getInterface handed out a reference, which is given back before the answer is looked at,
        // so no path below can leak it.
        navigator->dropReference();
        if (!answer)
            continue;
        // The marker has no object behind it and must not be scrolled to.
        if (answer != noFocus())
            answer->scrollRectIntoView(answer->getLocalRect(), false);
        if (navigated)
            *navigated = true;
        return answer;
    }
    UWindow* window = focus->getWindow();
    if (!window)
        return nullptr;
    if (mode == kTreeOrder)
        return treeCandidate(focus, forward, controlsOnly, window);
    return geometricCandidate(focus, forward, mode);
}

void UFocusTraversal::giveFocus(UView* view) {
    UDesktop* desktop = UDesktop::instance();
    // Compared before getWindow is called on it; the desktop is given its own marker for an empty
    // focus.
    if (view == noFocus()) {
        desktop->setFocusView(UDesktop::noFocus());
        return;
    }
    if (view && view->getWindow())
        desktop->setFocusView(view);
}

}  // namespace Kestrovan
