// UDesktop and the tooltip collection: of them, this header holds what the
// view base and the devices rely on: the keyboard focus view, the list of
// views that want idle calls, the current cursor and the wait cursor, and
// the tooltip collection's forgetting of a view. One of each per process.
//
// Kept in this header so that the view library reaches them without linking
// the application core, which completes the classes in place.
#pragma once

#include <algorithm>
#include <vector>

namespace Kestrovan {

class UView;
class UCursor;

class UDesktop {
public:
    static UDesktop* instance() {
        static UDesktop desktop;
        return &desktop;
    }
    UView* getFocusView() const { return focusView; }
    void setFocusView(UView* view) { focusView = view; }
    void setWantsIdle(UView* view, bool wants) {
        auto found = std::find(idleViews.begin(), idleViews.end(), view);
        if (wants && found == idleViews.end())
            idleViews.push_back(view);
        else if (!wants && found != idleViews.end())
            idleViews.erase(found);
    }
    bool wantsIdle(const UView* view) const {
        return std::find(idleViews.begin(), idleViews.end(), view) != idleViews.end();
    }
    UCursor* getCursor() const { return cursor; }
    void setCursor(UCursor* newCursor, UView* view) {
        cursor = newCursor;
        cursorView = view;
    }
    // The wait cursor: shown while a long operation of the main thread runs.
    bool isWaitCursor() const { return waitCursor; }
    void setWaitCursor(bool on) { waitCursor = on; }
    // Forgets a view that goes away (focus and idle list).
    void forgetView(UView* view) {
        setWantsIdle(view, false);
        if (focusView == view)
            focusView = nullptr;
        if (cursorView == view)
            cursorView = nullptr;
    }

private:
    UView* focusView = nullptr;
    UView* cursorView = nullptr;
    UCursor* cursor = nullptr;
    bool waitCursor = false;
    std::vector<UView*> idleViews;
};

class UToolTipCollection {
public:
    // Nothing is shown before the collection exists: nothing to forget.
    static void forgetView(UView*) {}
};

}  // namespace Kestrovan
