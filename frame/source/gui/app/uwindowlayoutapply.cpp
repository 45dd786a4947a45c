// Capturing the open windows into a layout and applying a layout to them.
#include <algorithm>
#include <cmath>

#include "containers/fattributes.h"
#include "gui/app/uwindowfactory.h"
#include "gui/app/uwindowlayout.h"
#include "gui/app/uwindowmanager.h"
#include "gui/views/udesktop.h"

namespace Kestrovan {

namespace {

// Keeps a window together with the factory that recognised it, so that capture can reorder the
// windows without asking the manager again.
struct Candidate {
    UWindow* window;
    UWindowFactory* factory;
};

// The open panels, then the open document windows, each in the desktop's
// order (front first).
std::vector<UWindow*> windowsByKind(UDesktop* desktop) {
    std::vector<UWindow*> found;
    for (int32 type : {int32(UWindow::kPanel), int32(UWindow::kDocumentWindow)})
        for (UWindow* window : desktop->getWindows())
            if (window && window->getWindowType() == type)
                found.push_back(window);
    return found;
}

bool isPanel(UWindow* window) {
    return window->isOfClass("UPanel", true);
}

// The answer -1 for an absent window matters to capture: it is below every position, so a parent
// that no factory recognised does not make its child move.
int32 indexOf(const std::vector<Candidate>& pairs, UWindow* window) {
    for (size_t i = 0; i < pairs.size(); i++)
        if (pairs[i].window == window)
            return static_cast<int32>(i);
    return -1;
}

}  // namespace

bool UWindowLayout::capture(CmObject* context) {
    UWindowManager* manager = UWindowManager::instance();
    UDesktop* desktop = UDesktop::instance();
    // The screen size is recorded only while the manager is capturing; at other times the layout
    // keeps the size it had.
    if (manager->isCapturing()) {
        const Rect& frame = desktop->getDesktopFrame();
        setScreenSize(frame.getWidth(), frame.getHeight());
    }
    // The marked state is about to be destroyed with the list, and a mark left on it would dangle.
    if (markedState && states.containsIdentical(markedState))
        clearMarks();
    states.removeAll();
    flags |= kCaptured;

    // candidates keeps the desktop's front-first order for the z-order below, while pairs is
    // rearranged to put parents first.
    std::vector<UWindow*> candidates;
    std::vector<Candidate> pairs;
    for (UWindow* window : windowsByKind(desktop))
        if (UWindowFactory* factory = manager->findFactoryForWindow(window)) {
            candidates.push_back(window);
            pairs.push_back({window, factory});
        }

    // Parents before their children: a window whose parent stands later is
    // moved to the end, and the scan starts again. Each window moves at most
    // once per parent behind it, so a cycle of parents cannot loop forever.
    size_t moves = 0;
    // With a child at 0 and its parent at 1, the child moves to the end, the next scan finds
    // nothing to move and the loop stops. Two windows that name each other as parent would swap
    // forever; there the limit is 4, and the loop ends after the fifth move.
    const size_t maxMoves = pairs.size() * pairs.size();
    for (bool moved = true; moved && moves <= maxMoves;) {
        moved = false;
        for (size_t i = 0; i < pairs.size(); i++) {
            UWindow* parent = pairs[i].window->getParentWindow();
            // Equality with the window's own position also stops the move, so a window that names
            // itself as parent stays where it is.
            if (!parent || parent == desktop || indexOf(pairs, parent) <= static_cast<int32>(i))
                continue;
            Candidate child = pairs[i];
            pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
            pairs.push_back(child);
            moved = true;
            moves++;
            break;
        }
    }

    std::vector<UWindow*> captured;
    for (const Candidate& pair : pairs) {
        const char* id = pair.factory->getFactoryID();
        // A state without a factory ID could not be matched to a factory when the layout is
        // applied, so the window is left out.
        if (!id)
            continue;
        auto* state = new UWindowState(id);
        if (state->capture(pair.factory, pair.window, context)) {
            states.append(state);
            // captured grows in step with states, so a position in one is the same position in the
            // other.
            captured.push_back(pair.window);
        } else {
            state->dropReference();
        }
    }

    // If the child was in front of its parent, candidates holds child, parent and captured holds
    // parent, child. The z-order then becomes 1, 0: the front window is state 1. Windows whose
    // capture failed have no entry.
    zOrder.clear();
    for (UWindow* window : candidates) {
        auto at = std::find(captured.begin(), captured.end(), window);
        if (at != captured.end())
            zOrder.push_back(static_cast<int32>(at - captured.begin()));
    }
    return true;
}

bool UWindowLayout::apply(CmObject* context) {
    UDesktop* desktop = UDesktop::instance();
    // A layout that is being restored can lead back here through window or factory code; the
    // desktop's flag turns such a nested call away.
    if (!isCaptured() || (desktop->getWindowState() & UDesktop::kRestoringLayout))
        return false;
    UWindowManager* manager = UWindowManager::instance();
    const bool applying = (desktop->getWindowState() & UDesktop::kApplyingLayout) != 0;

    bool scaling = false;
    double fx = 1.0;
    double fy = 1.0;
    // A size of at least 1 is required because both numbers are divisors below. A layout captured
    // at 2000 by 1000 and applied to a desktop of 1000 by 500 gets factors of 0.5 and 0.5.
    if (screenWidth >= 1 && screenHeight >= 1) {
        const Rect& frame = desktop->getDesktopFrame();
        const int32 width = frame.getWidth();
        const int32 height = frame.getHeight();
        if (width < screenWidth || height < screenHeight) {
            scaling = true;
            fx = double(width) / double(screenWidth);
            fy = double(height) / double(screenHeight);
        }
    }

    // The windows held here stay alive while the layout is applied, even
    // when a close or a factory lets one go.
    std::vector<UWindow*> toClose;
    for (UWindow* window : windowsByKind(desktop)) {
        // The marked window will be used for its state below, so it must not be put up for
        // closing.
        if (window == markedWindow)
            continue;
        // Under kApplyingLayout windows leave the maximised state first, and the document that
        // asks for it is maximised again at the very end.
        if (applying && window->isMaximized())
            window->setMaximized(false);
        UWindowFactory* factory = manager->findFactoryForWindow(window);
        if (factory && factory->mayCloseWindow(window, context)) {
            window->addReference();
            toClose.push_back(window);
        }
    }

    // From here until the flag is cleared, apply and restoreWindow return false at once, for this
    // layout and for others.
    desktop->setWindowState(UDesktop::kRestoringLayout, true);

    // A window a factory makes comes with its own reference, which its
    // closing drops; the marked window is held for the time of the apply.
    std::vector<UWindow*> opened;
    UWindow* heldMarked = nullptr;
    for (int32 i = 0; i < countStates(); i++) {
        UWindowState* state = getState(i);
        UWindow* window = nullptr;
        if (state == markedState && markedWindow) {
            window = markedWindow;
            // The reference stands in for the mark, which is cleared at its first use so that it
            // serves a single apply.
            window->addReference();
            heldMarked = window;
            clearMarks();
        } else {
            UWindowFactory* factory = manager->findFactory(state->getFactoryID().chars8());
            if (factory && state->getTree()) {
                state->getTree()->rewindLists();
                window = factory->restoreWindow(state->getTree(), context);
            }
        }
        if (!window) {
            // A missing window still takes its place, because the z-order's numbers are positions
            // in the states and opened has to line up with them.
            opened.push_back(nullptr);
            continue;
        }
        if (scaling)
            placeWindow(fx, fy, window, state);
        opened.push_back(window);
        // A factory may hand back a window that was already open. Such a window is taken off the
        // closing list, and the reference held for that list is dropped.
        auto at = std::find(toClose.begin(), toClose.end(), window);
        if (at != toClose.end()) {
            (*at)->dropReference();
            toClose.erase(at);
        }
    }

    for (UWindow* window : toClose) {
        // Closing one window may take another along. The held reference keeps the object valid for
        // this test, and a window that has already left the desktop is not asked to close again.
        if (desktop->isWindowInFrontList(window))
            window->requestClose();
        window->dropReference();
    }
    toClose.clear();

    // Front to back: the z-order's positions, else the opened windows in
    // order; missing and minimised windows are left out.
    std::vector<UWindow*> ordered;
    if (zOrder.empty()) {
        ordered = opened;
    } else {
        // Positions loaded from a file have not been compared with the number of states, so one
        // out of range becomes null here and is skipped below.
        for (int32 position : zOrder)
            ordered.push_back(position >= 0 && position < static_cast<int32>(opened.size())
                                  ? opened[static_cast<size_t>(position)]
                                  : nullptr);
    }
    std::vector<UWindow*> documents;
    std::vector<UWindow*> panels;
    for (UWindow* window : ordered) {
        if (!window || window->isMinimized())
            continue;
        (isPanel(window) ? panels : documents).push_back(window);
    }
    UWindow* toMaximize = nullptr;
    // Each toFront puts its window above those raised before, so the lists are walked from the
    // back: for A, B, C the calls go C, B, A and A ends in front. Panels follow the documents and
    // so end up above them.
    for (auto at = documents.rbegin(); at != documents.rend(); ++at) {
        UWindow* window = *at;
        if (window->getWindowState() & UWindow::kMaximizeAfterLayout) {
            window->setWindowState(UWindow::kMaximizeAfterLayout, false);
            // The walk ends at the frontmost document, so when several carry the flag the one
            // nearest the front wins. The flag is cleared on each of them.
            toMaximize = window;
        }
        if (desktop->isWindowInFrontList(window) && !window->isMinimized())
            window->toFront();
    }
    for (auto at = panels.rbegin(); at != panels.rend(); ++at)
        if (desktop->isWindowInFrontList(*at) && !(*at)->isMinimized())
            (*at)->toFront();

    // The flag is cleared before the maximising, which therefore runs as an ordinary change and
    // not as part of the restore.
    desktop->setWindowState(UDesktop::kRestoringLayout, false);
    if (applying && toMaximize)
        toMaximize->setMaximized(true);
    if (heldMarked)
        heldMarked->dropReference();
    return true;
}

void UWindowLayout::placeWindow(double fx, double fy, UWindow* window, UWindowState* state) {
    if (!window || !state)
        return;
    URect frame;
    String id;
    // Fractions are cut off towards zero: a left edge of 301 at a factor of 0.5 gives 150, and
    // -301 gives -150. Without a stored frame, as for a minimised window, the position is left
    // alone.
    if (state->getFrame(frame, id))
        window->setPosition(UPoint(static_cast<int32>(std::trunc(frame.left * fx)),
                                   static_cast<int32>(std::trunc(frame.top * fy))));
    if (window->getStyle() & UWindow::kSizable) {
        UPoint size;
        // The present size is scaled, not the stored one, so the state must already have been
        // applied to the window; a second call would shrink it again.
        window->getSize(size);
        window->setSize(UPoint(static_cast<int32>(std::trunc(size.h * fx)),
                               static_cast<int32>(std::trunc(size.v * fy))));
    }
}

bool UWindowLayout::restoreWindow(CmObject* /*context*/, UWindow* window) {
    UDesktop* desktop = UDesktop::instance();
    if (!window || (desktop->getWindowState() & UDesktop::kRestoringLayout))
        return false;
    UWindowManager* manager = UWindowManager::instance();
    UWindowFactory* factory = manager->findFactoryForWindow(window);
    const char* id = factory ? factory->getFactoryID() : nullptr;
    if (!id)
        return false;
    UWindowState* chosen = nullptr;
    // The first state with the window's factory ID is taken, so when several windows share a
    // factory it need not be the one captured from this window.
    for (int32 i = 0; i < countStates() && !chosen; i++)
        if (getState(i)->getFactoryID().compareFrom(0, ConstString(id)) == 0)
            chosen = getState(i);
    if (!chosen)
        return false;
    // The marks stay set after this method returns: the next apply of this layout gives the chosen
    // state this window instead of asking the factory for one.
    markedState = chosen;
    markedWindow = window;
    // While the factory loads the state, the flag keeps window code from starting an apply or
    // another restore in the middle of it.
    desktop->setWindowState(UDesktop::kRestoringLayout, true);
    bool restored = false;
    UWindowFactory* owner = manager->findFactory(chosen->getFactoryID().chars8());
    if (owner && chosen->getTree()) {
        chosen->getTree()->rewindLists();
        restored = owner->applyState(window, chosen->getTree());
        if (restored && !window->isMinimized())
            window->toFront();
    }
    desktop->setWindowState(UDesktop::kRestoringLayout, false);
    return restored;
}

}  // namespace Kestrovan
