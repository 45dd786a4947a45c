// UColorSetPopup: an option control whose integer value chooses a colour of a
// colour set: an index into the set, or -1 for the default entry. It draws
// the chosen colour as a swatch and, when clicked, pops up a UColorSetView:
// one row of cells (the default entry first, then every colour of the set)
// with the name of the cell under the mouse below the row.
#pragma once

#include "gui/graphics/ucolor.h"
#include "gui/popups/uoptionmenu.h"
#include "gui/popups/upopupselector.h"

namespace Kestrovan {

class UColorSet;
class UDrawPort;
class UWindowShape;

class UColorSetPopup : public UOptionPopup {
    FCLASS(UColorSetPopup, UOptionPopup)

public:
    // Style bits read by the popup (the constructor adds 0x8200).
    enum Style : int32 {
        kBlankDefault = 0x400000,      // nothing drawn for the value -1
        kBlankWhenDisabled = 0x800000,  // nothing drawn while the value is disabled
        kNoPopup = 0x1000000,          // a click pops nothing up
        kArrow = 0x2000000,            // a small arrow on the swatch
        kNoWheel = 0x8000000,          // "Wheel" messages are ignored
    };
    static constexpr int32 kAddedStyle = 0x8200;
    static constexpr int32 kCellWidth = 22;

    // Holds a reference to the set (when given); binds an integer value
    // from -1 (the default entry) to the set's last index, set to -1.
    UColorSetPopup(UColorSet* colorSet, const URect& frame, int32 style, const char16* title);
    ~UColorSetPopup() override;

    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    // The swatch through the port given.
    void draw(UDrawPort& port);
    // Pops up the set's view at the visible rectangle's top-right corner;
    // a choice is set and performed. False with kNoPopup.
    bool openPopup(const Point& where) override;

    // The set index whose colour stands for the default entry (-1: the
    // popup's own default colour, Gray 50).
    void setDefaultIndex(int32 index);
    int32 getDefaultIndex() const { return defaultIndex; }
    const UColor& getDefaultColor() const { return defaultColor; }
    void setDefaultColor(const UColor& colour) { defaultColor = colour; }
    UColorSet* getColorSet() const { return colorSet; }
    // The colour the swatch shows for the value; false when nothing is
    // drawn.
    bool getShownColor(UColor& out);

private:
    UColorSetPopup(const UColorSetPopup& source, ControlCopyTag tag);

    UColorSet* colorSet = nullptr;
    int32 defaultIndex = -1;
    UColor defaultColor;
};

class UColorSetView : public UView, public UPopupSelector {
    FCLASS(UColorSetView, UView)

public:
    // The owner is the control the view pops up for (held by the selector
    // part); the set is not owned.
    UColorSetView(int32 cellWidth, int32 cellHeight, UColorSet* colorSet,
                  const UColor& defaultColor, UView* owner, bool showNames);
    ~UColorSetView() override;

    void drawContent(const URect& region) override;
    void draw(UDrawPort& port);

    // The cell under a point of the view: true with the index set.
    virtual bool hitTest(const Point& where, int32& index);
    using UView::hitTest;
    // Highlights the cell (on) or nothing; redraws at once while open.
    virtual void setHighlight(bool on, int32 index);
    void setHighlight(int32 index) { setHighlight(true, index); }
    int32 getHighlight() const { return highlight; }

    // The popup selector's part: one row, a cell per column.
    bool findCell(const Point& where, int32* row, int32* column) override;
    bool highlightCell(int32 row, int32 column, bool on) override;
    bool getSelectedCell(int32* row, int32* column) override;
    // The row of cells grown by 1 with the names' area; made once.
    UWindowShape* getWindowShape() override;

    // The set's colours plus the default entry.
    int32 getCellCount() const;
    const URect& getCellsRect() const { return cellsRect; }
    const URect& getNameRect() const { return nameRect; }
    // The name shown for the highlighted cell.
    void getHighlightName(String& out) const;

    // Pops a view up at the screen point with the cell highlighted; on a
    // choice the cell becomes the chosen cell minus 1 (a set index, or -1
    // for the default entry) and the answer is true; otherwise false with
    // the cell unchanged.
    static bool popup(UColorSet* colorSet, int32& cell, const UPoint& where,
                      const UColor& defaultColor, UView* owner, int32 cellWidth,
                      int32 cellHeight);
    // The same with the cell given by value: the choice, or the cell given
    // when nothing was chosen.
    static int32 popupIndex(UColorSet* colorSet, int32 cell, const UPoint& where,
                            const UColor& defaultColor, UView* owner, int32 cellWidth,
                            int32 cellHeight);

private:
    void measureNames();
    UColor cellColor(int32 cell) const;

    UColorSet* colorSet;
    UColor defaultColor;
    int32 highlight = -1;
    URect cellsRect;
    URect nameRect;
    UWindowShape* shape = nullptr;
};

}  // namespace Kestrovan
