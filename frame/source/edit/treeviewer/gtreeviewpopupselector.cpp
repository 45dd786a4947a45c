// The popup selector over a tree view.
#include "edit/treeviewer/gtreeviewpopupselector.h"

#include "edit/treeviewer/gtreeview.h"
#include "edit/treeviewer/gtreeviewerbase.h"

namespace Kestrovan {

GTreeViewPopupSelector::GTreeViewPopupSelector(GTreeViewBase* treeView, UView* owner)
    : UPopupSelector(treeView, owner, nullptr), treeView(treeView) {}

// On a miss both outputs keep the caller's values; the column is left alone on a hit too, since a
// tree has rows alone to choose from.
bool GTreeViewPopupSelector::findCell(const Point& where, int32* row, int32*) {
    int32 found = -1;
    if (!treeView || !treeView->hitTestRow(UPoint(where.h, where.v), nullptr, &found))
        return false;
    if (row)
        *row = found;
    return true;
}

// The answer is false without a viewer, otherwise it is whatever setRowSelected returns.
bool GTreeViewPopupSelector::highlightCell(int32 row, int32, bool on) {
    GTreeViewerBase* viewer = treeView ? treeView->getViewer() : nullptr;
    return viewer && viewer->setRowSelected(row, on);
}

// Unlike findCell, this writes the row on failure as well: without a viewer the caller gets -1 and
// false.
bool GTreeViewPopupSelector::getSelectedCell(int32* row, int32*) {
    GTreeViewerBase* viewer = treeView ? treeView->getViewer() : nullptr;
    const int32 found = viewer ? viewer->rowOfEntry(viewer->getFocusEntry()) : -1;
    if (row)
        *row = found;
    return found >= 0;
}

bool GTreeViewPopupSelector::handleClick(const Point& where) {
    return treeView && treeView->clickExpandBoxAt(UPoint(where.h, where.v));
}

}  // namespace Kestrovan
