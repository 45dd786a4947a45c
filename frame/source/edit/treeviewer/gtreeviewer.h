// GTreeViewer: the outline. Its rows are the entries of a walk over the
// expanded part of the tree (leaves shown or not, the root hidden or not);
// it keeps at most one entry opened (the one the application shows
// elsewhere), selects only siblings together unless the informer allows
// free selections, and takes clicks, keys, expand boxes and drags as its
// base describes.
#pragma once

#include "edit/treeviewer/gtreeviewerbase.h"

namespace Kestrovan {

class GTreeViewer : public GTreeViewerBase {
    FCLASS(GTreeViewer, GTreeViewerBase)

public:
    // The style word: bit 0x1 hides the leaves (the viewer's bit 0x1 shows
    // them); the other bits as the viewer's style; 0x800 turns type-ahead
    // on.
    GTreeViewer(const URect& frame, GTreeInformer* informer, uint32 styleWord);

    // Expands a collapsed or collapses an expanded focus entry (not the
    // root, not when always expanded); true whenever it tried.
    bool toggleFocusEntry();

    void setFocusEntry(GTreeEntry* entry, bool collapseOthers, bool reveal, bool select) override;
    GTreeEntry* getDropTargetEntry() override;
    void selectAll(bool select) override;
    bool openFocusEntry() override;
    bool selectParentEntry() override;
    GTreeIterator* newRowIterator() override;
    void stepIntoOrOut(bool left) override;
    void expandOrCollapseFocus(bool expand) override;
    void redrawRow(const GTreeRowInfo& info) override;
    void selectRow(const GTreeRowInfo& info, const URect& rect, bool exclusive) override;
    void deselectRow(const GTreeRowInfo& info, const URect& rect) override;

    void objectUpdated(CmObject* changed, int32 message) override;
    void drawContent(const URect& region) override;
    bool onMouseDown(const Point& where) override;

    // The walk flags of the rows.
    uint32 rowWalkFlags() const;

protected:
    void selectClickAt(const UPoint& point) override;
    // The refresh of an entry by the informer.
    void entryRefreshed(GTreeEntry* entry, int32 message);
    // The cell click of a mouse press.
    bool cellClick(const GTreeRowInfo& info, const URect& rowRect, int32 column, bool recheck,
                   bool multiple);
};

}  // namespace Kestrovan
