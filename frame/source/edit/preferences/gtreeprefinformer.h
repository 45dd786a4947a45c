// GTreePrefInformer: the informer of the preference editor's tree. It
// titles the entries of preferences with their titles and draws and takes
// clicks in the "Store" column (column 1), where a check mark shows which
// pages a "marked only" preset stores.
#pragma once

#include "edit/trees/gtreeinformer.h"

namespace Kestrovan {

class GTreePrefInformer : public GTreeInformer {
    FCLASS(GTreePrefInformer, GTreeInformer)

public:
    GTreePrefInformer(GTree* tree, uint32 flags) : GTreeInformer(tree, flags) {}

    // The preference's title; null for other objects.
    String getTitle(CmObject* object) override;
    // Column 1: the mark as a check mark; other columns are left to the
    // viewer.
    bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column,
                  int32 row) override;
    // Column 1: toggles the entry's mark and gives it to the pages below the
    // entry, or to every page of the tree while a modifier key is held.
    bool onEntryClick(GTreeEntry* entry, const URect& cell, int32 column, ITreeViewer* viewer,
                      int32 flags) override;

    // The click's work without a viewer: true when the column takes it.
    static bool toggleMark(GTreeEntry* entry, int32 column, bool everyPage);
};

}  // namespace Kestrovan
