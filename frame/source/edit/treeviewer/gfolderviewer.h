// GFolderViewer: the contents of one folder of a tree as a flat list, one
// row per child of the folder (those the informer's filter accepts), from
// y = 0, without indentation or expand boxes, in one or several columns.
// It follows a master viewer and shows the entry the master has opened; a
// double click on a sub-folder makes the master reveal and select it, so
// the folder pane moves into it. Without a master it shows the folder
// given to setFolder.
//
// The sources: gfolderviewer.cpp (rows, selection, taking over a folder,
// the reaction to changes and refreshes) and gfolderviewerinput.cpp
// (drawing, mouse, keys and the cell editor's moves).
#pragma once

#include "edit/treeviewer/gtreeviewerbase.h"

namespace Kestrovan {

class GFolderViewer : public GTreeViewerBase {
    FCLASS(GFolderViewer, GTreeViewerBase)

public:
    // Keeps the master (a reference) and becomes its dependent.
    GFolderViewer(const URect& frame, GTreeViewerBase* master);
    GFolderViewer(const URect& frame, GTreeInformer* informer);
    ~GFolderViewer() override;

    GTreeViewerBase* getMaster() const { return master; }
    // The master's opened entry with a master, else the folder last set.
    GTreeEntry* getFolderEntry() const;
    // Takes over a folder: its children become the rows (opened, sorted
    // for the column list), the focus goes to its first child.
    void setFolder(GTreeEntry* entry);

    // Makes the master show and select the entry (its parent expanded when
    // needed); nothing without a master.
    void revealInMaster(GTreeEntry* entry);
    // Scrolls a visible column into view; true when it fits the visible
    // width.
    bool scrollColumnIntoView(int32 visibleIndex);
    // Moves the cell editor: 0 previous cell, 1 next cell, 2 row up,
    // 3 row down, 4 and 5 no move (the editor only closes).
    void moveEditCell(int32 direction);
    bool scrollRowIntoView(int32 row);
    void drawRow(UDrawPort& port, GTreeEntry* entry, int32 y, int32 rightLimit, bool plain);

    // --- GTreeViewerBase ----------------------------------------------------------------

    GTreeEntry* getDropTargetEntry() override;
    bool openFocusEntry() override;
    bool selectParentEntry() override;
    void redrawEntry(GTreeEntry* entry) override;
    bool computeContentSize(URect& rect) override;
    GTreeIterator* newRowIterator() override;
    bool getRowRect(const GTreeRowInfo& info, URect& rect) override;
    int32 countRows() override;
    int32 getRowTop(int32 row) override { return row * rowHeight; }
    int32 getRowAt(int32 y) override { return y / rowHeight; }
    void stepIntoOrOut(bool left) override;
    void redrawRow(const GTreeRowInfo& info) override;
    void selectRow(const GTreeRowInfo& info, const URect& rect, bool exclusive) override;
    void deselectRow(const GTreeRowInfo& info, const URect& rect) override;

    // --- GViewer and UView ------------------------------------------------------------

    bool getSelectionRect(GSelection* selection, URect& rect) override;
    void objectUpdated(CmObject* changed, int32 message) override;
    int32 handleMessage(FMessage& message) override;
    void drawContent(const URect& region) override;
    bool onMouseDown(const Point& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onSizeChanged(const URect& oldBounds) override;

    // The walk flags of the rows.
    static constexpr uint32 kRowWalkFlags = 0x21;
    // The virtual key of Tab.
    static constexpr uint8 kTabKey = 2;

private:
    void init();
    // Sorts the folder's children for the column list's sort column (the
    // sort key: the column + 1, negated for a downward sort); true when it
    // re-sorted.
    bool applySortKey(GTreeEntry* folder);
    // A reload of an entry, before (entry flag 0x2000) and after.
    void beforeRefresh(GTreeEntry* entry);
    void afterRefresh(int32 message);
    void entryChanged(GTreeEntry* entry, int32 message);
    // The cell of a column within the row's rectangle.
    URect columnCell(int32 column, const URect& rowRect);

    GTreeViewerBase* master = nullptr;
    GTreeEntry* folder = nullptr;
};

}  // namespace Kestrovan
