// Walks of a view tree for the tests: every view below one, and where a
// view lies in its window and in its parent.
#pragma once

#include <string>
#include <vector>

#include "gui/views/uview.h"
#include "support/recttext.h"

namespace KestrovanTest {

// The view and all views below it, depth first.
inline void collect(Kestrovan::UView* view, std::vector<Kestrovan::UView*>& all) {
    all.push_back(view);
    for (int32 i = 0; i < view->getChildCount(); i++)
        collect(static_cast<Kestrovan::UView*>(view->getChildList().at(i)), all);
}

// The view's bounds in its window's coordinates.
inline Kestrovan::Rect inWindow(Kestrovan::UView* view) {
    Kestrovan::Point p;
    view->viewToWindowPoint(p);
    return Kestrovan::Rect(p.h, p.v, p.h + view->getWidth(), p.v + view->getHeight());
}

// The view's frame as "left,top,right,bottom".
inline std::string frameText(const Kestrovan::UView* view) {
    return rectFigures(view->getFrame());
}

}  // namespace KestrovanTest
