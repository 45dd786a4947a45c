// URackView: a column of views that keeps the expand state of its
// UExpandView children: it opens them one at a time (next, previous,
// exclusively, by name), answers "UExpandViewAware" so that a click on one
// header closes the others, and saves and restores their states with the
// window's view states (one integer per expand view, under its name).
#pragma once

#include <vector>

#include "gui/views/urowcolumn.h"

namespace Kestrovan {

class BitSet;
class UExpandView;
class UValue;

class URackView : public URowColumn {
    FCLASS(URackView, URowColumn)

public:
    // Layout flags 2 (a column); the state is saved with the window. The
    // value (may be null) gets a reference.
    URackView(const URect& frame, UValue* value);
    ~URackView() override;

    // The row/column add; a child whose class is exactly UExpandView joins
    // the expand views.
    bool addView(UView* child) override;
    // The row/column remove; a removed expand view leaves the expand views.
    bool removeView(UView* child) override;
    // "UExpandViewAware": 1. "expandStateChanged": the bound value (when
    // there is one) is set to 0 as a user edit; 1.
    int32 handleMessage(FMessage& message) override;
    // One integer per expand view under its name: 1 expanded, 0 collapsed.
    bool saveAttributes(FAttributes& attributes) override;
    // Expands the views whose attribute is present and at least 1, collapses
    // the others.
    bool loadAttributes(FAttributes& attributes) override;
    // A rack of the same frame, layout and value, without children.
    CmObject* clone() const override;

    bool expandExclusively(UExpandView* view, bool on);
    void setAllExpanded(bool on);
    void expandNext();
    void expandPrevious();
    // The position of the first expanded view, -1 when none is.
    int32 getExpandedIndex() const;
    bool isAllCollapsed() const { return getExpandedIndex() < 0; }
    // The first expand view of the name (case-sensitive), or null.
    UExpandView* findExpandView(const char* name) const;
    int32 isExpanded(const char* name) const;
    bool setExpandedByName(const char* name, bool on, bool exclusive);
    // The i-th expand view is expanded exactly when bit i is set.
    void setExpandedStates(const BitSet& states);

    int32 countExpandViews() const { return int32(expandViews.size()); }
    UExpandView* getExpandView(int32 index) const;
    UValue* getValue() const { return value; }

private:
    URackView(const URackView& source, CopyTag);

    // Not counted: the children whose class is exactly UExpandView, in the
    // order they were added.
    std::vector<UExpandView*> expandViews;
    UValue* value = nullptr;
};

}  // namespace Kestrovan
