// UColumnView: the column header of a list view, over the list's column
// list and the content view it heads. It draws each visible column's title
// in a header frame, follows the content's horizontal position and the
// list's changes, and keeps the view's column setup in the defaults under
// its setup name.
//
// This is the header as the matrix view needs it today (drawing, the column
// list, the stored setup); sorting clicks, resizing, moving and the column
// menu are completed in place by the header's own work.
#pragma once

#include "gui/views/uview.h"

namespace Kestrovan {

class UColumnList;

class UColumnView : public UView {
    FCLASS(UColumnView, UView)

public:
    // Adds a reference of its own to the list; the content is not held.
    UColumnView(const URect& frame, UColumnList* columns, UView* content);
    // Stores the setup when it has a name, then lets the list go.
    ~UColumnView() override;

    void drawContent(const URect& update) override;
    // A change of the list redraws the header.
    void objectUpdated(CmObject* changed, int32 message) override;

    UColumnList* getColumnList() const { return columnList; }
    // Adds a reference to the new list, releases the old one.
    void setColumnList(UColumnList* columns);
    UView* getContentView() const { return content; }
    // Sets the setup name; a non-empty one applies the stored setup.
    void restoreSetup(const char* name);
    const String& getSetupName() const { return setupName; }

private:
    UColumnList* columnList = nullptr;
    UView* content = nullptr;
    String setupName;
};

}  // namespace Kestrovan
