// UColumnView: the column header of a list view, over the list's column
// list and the content view it heads. It draws each visible column's title
// side by side, lets the user resize columns by dragging their right edges
// (a double click on an edge fits the column to its content), reorder them
// by dragging their titles and sort by clicking a title, and offers a menu
// to show and hide columns that also opens the column chooser. It keeps its
// width equal to the content's and stores the column setup in the defaults
// under its setup name when it goes.
#pragma once

#include "base/fslotregistry.h"
#include "gui/graphics/ufont.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class UColumn;
class UColumnList;
class UDrawPort;
class UMenu;

class UColumnView : public UView {
    FCLASS(UColumnView, UView)

public:
    // The column chooser dialog, which lives above the lists: it edits the
    // list (in place: changes show at once and Cancel restores) and returns
    // when the dialog closes. Registered by the library that holds it; the
    // header's "More..." does nothing without one.
    typedef void (*ColumnChooser)(UColumnList* list, bool inPlace);
    static inline ColumnChooser columnChooser = nullptr;
    static inline const FSlot columnChooserSlot{&columnChooser, "UColumnView::columnChooser",
                                                "kestrovan_gui_lists",
                                                FSlot::filledBy("kestrovan_gui_app")};

    // Menu tags of the column menu.
    enum MenuTag : int32 {
        kShowAllTag = 100,
        kHideAllTag = 101,
        kMoreTag = 102,
        kFirstColumnTag = 103
    };
    // The resize zone reaches this far on each side of a column's right edge.
    static constexpr int32 kResizeZone = 3;

    // Holds and watches the list and the content view; the scheme's
    // "column" font.
    UColumnView(const URect& frame, UColumnList* columns, UView* content);
    UColumnView();
    // Stores the setup when it has a name, then lets the list and the
    // content go.
    ~UColumnView() override;

    void drawContent(const URect& update) override;
    // A change of the list refreshes; the content's size change (11) sets
    // the header's width.
    void objectUpdated(CmObject* changed, int32 message) override;
    // "ContextMenu" and "MenuSelect" of the column menu (list flag 0x200).
    int32 handleMessage(FMessage& message) override;
    bool onMouseDown(const Point& where) override;
    bool onMouseMove(const Point& where) override;
    bool onMouseEnter(const Point& where) override;
    bool onMouseExit(const Point& where) override;
    // A header over the same list and content, font, setup name and targets.
    CmObject* clone() const override;

    UColumnList* getColumnList() const { return columnList; }
    // Holds and watches the new list, lets the old one go and refreshes.
    void setColumnList(UColumnList* columns);
    UView* getContentView() const { return content; }
    // Sets the setup name; a non-empty one applies the stored setup.
    void restoreSetup(const char* name);
    const String& getSetupName() const { return setupName; }
    // Invalidates the header and updates its window at once (unless
    // deferred).
    void refresh();
    // One item per hideable column, then Show All, Hide All and More...
    // when there is more than one; the number of items added.
    int32 buildColumnsMenu(UMenu& menu);

    UColumn* getResizeTarget() const { return resizeTarget; }
    UColumn* getClickTarget() const { return clickTarget; }
    const UFont& getFont() const { return font; }

private:
    void setContent(UView* view);
    void drawCell(UDrawPort& port, UColumn* column, const URect& cell);
    void correctTextLightness();
    bool scrollViewCopiesScreen() const;
    URect cellOf(UColumn* column);
    void trackEdge(UColumn* column);
    void trackTitle(UColumn* column, bool movable, const Point& where);
    void fitColumn(UColumn* column);
    void applyWidth(UColumn* column, int32 width);
    static void drawDragged(UDrawPort* port, class USprite* sprite);

    UView* content = nullptr;
    UColumn* resizeTarget = nullptr;
    UColumn* clickTarget = nullptr;
    UColumnList* columnList = nullptr;
    UFont font;
    String setupName;
    int32 tracking = 0;
};

}  // namespace Kestrovan
