// The list an option menu pops up in list mode: a string list (a matrix
// view of one column of texts, one row selected) behind a small face, made
// through the maker slot. This library registers the maker that makes a
// UStringList; tests may put another in the slot for their scope.
#pragma once

#include "base/fslotregistry.h"
#include "base/ftypes.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class UMatrixView;

class UPopupStringList {
public:
    virtual ~UPopupStringList() = default;
    // The list view the popup shows (the string list itself).
    virtual UMatrixView* getListView() = 0;
    virtual void removeAll() = 0;
    // Appends a row with the text.
    virtual void addString(const char16* text) = 0;
    // Makes the row the list's only selected row, marks it (drawn bold)
    // as the current entry and scrolls it into view.
    virtual void selectRow(int32 row) = 0;

    // A new list of the frame and list style, the caller's to delete (it
    // drops the list view's reference), or null without a maker.
    typedef UPopupStringList* (*Maker)(const URect& frame, int32 listStyle);
    static inline Maker maker = nullptr;
    static inline const FSlot makerSlot{&maker, "UPopupStringList::maker", "kestrovan_gui_popups",
                                        FSlot::filledBy("kestrovan_gui_popups")};
};

}  // namespace Kestrovan
