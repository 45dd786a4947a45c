// USelectAllNoneView: a transparent view laid over a matrix view that adds
// "Select All" and "Select None" to the matrix view's context menu. It acts
// on the matrix view's own selection, or on a bit set its owner keeps for a
// list whose selection lives elsewhere; each command is enabled only when it
// would change something, and the matrix view is redrawn after acting.
#pragma once

#include "gui/views/uview.h"

namespace Kestrovan {

class BitSet;
class UMatrixView;

class USelectAllNoneView : public UView {
    FCLASS(USelectAllNoneView, UView)

public:
    // The frame covers the matrix view's size and follows it on all sides.
    // Neither the view nor the set is held or owned.
    USelectAllNoneView(UMatrixView* view, BitSet* selection);
    ~USelectAllNoneView() override = default;

    // "ContextMenu" adds the two items (-1 without "Menu" or "Where", else
    // 2); "MenuSelect" with "Tag" 0 selects all, 1 none (1).
    int32 handleMessage(FMessage& message) override;
    // A view over the same matrix view and set.
    CmObject* clone() const override;

    UMatrixView* getMatrixView() const { return matrixView; }
    BitSet* getSelection() const { return selection; }

private:
    UMatrixView* matrixView;
    BitSet* selection;
};

}  // namespace Kestrovan
