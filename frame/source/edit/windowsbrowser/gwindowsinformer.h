// GWindowsInformer: the tree informer over the desktop's windows. The root
// stands for the desktop, below it each top-level window, below those their
// child windows. The informer follows the desktop: every change of the
// window list rebuilds the tree and clears the viewers' selections, so a
// selection never names a window that is gone.
#pragma once

#include <vector>

#include "edit/trees/gtreeinformer.h"

namespace Kestrovan {

class UWindow;

class GWindowsInformer : public GTreeInformer {
    CMCLASS(GWindowsInformer, GTreeInformer)

public:
    // Builds the tree over the desktop (no renaming, moving or dragging),
    // expands it and becomes the desktop's dependent.
    GWindowsInformer();
    ~GWindowsInformer() override;
    static FObject* create();

    // The desktop's changes rebuild the tree; others are ignored.
    void objectUpdated(CmObject* changed, int32 message) override;
    // An informer of the desktop is not copied.
    GWindowsInformer* clone() const override { return nullptr; }

    String getTitle(CmObject* object) override;
    int32 getIcon(CmObject* object, bool opened, UBitmap*& icon) override;
    // A double click on a window's row brings it to the front and gives the
    // focus to the first viewer.
    bool onEntryClick(GTreeEntry* entry, const URect& cell, int32 column, ITreeViewer* viewer,
                      int32 flags) override;
    bool mayHaveChildren(CmObject* object, GTreeEntry* parent) override;
    // The desktop's children are its top-level windows, front first (no
    // overlays); a window's are its child windows.
    bool getChildren(CmObject* object, CmContainer& list, int32& options) override;

    // The desktop's top-level windows, front first.
    static std::vector<UWindow*> topLevelWindows();
};

}  // namespace Kestrovan
