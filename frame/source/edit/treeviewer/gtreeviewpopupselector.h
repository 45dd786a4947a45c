// GTreeViewPopupSelector: a popup selector over a tree view. The tree is
// shown in a popup window under its owner and an entry is chosen the way a
// menu item is; clicks on expand boxes open and close branches and keep
// the popup open.
#pragma once

#include "gui/popups/upopupselector.h"

namespace Kestrovan {

class GTreeViewBase;

class GTreeViewPopupSelector : public UPopupSelector {
public:
    // No listener; the tree view is not referenced.
    GTreeViewPopupSelector(GTreeViewBase* treeView, UView* owner);

    // The row under the point when it shows an entry; the column stays.
    bool findCell(const Point& where, int32* row, int32* column) override;
    bool highlightCell(int32 row, int32 column, bool on) override;
    // The focus entry's row.
    bool getSelectedCell(int32* row, int32* column) override;
    // A click on an expand box expands or collapses its entry.
    bool handleClick(const Point& where) override;

private:
    GTreeViewBase* treeView;
};

}  // namespace Kestrovan
