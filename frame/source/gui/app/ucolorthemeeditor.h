// The colour theme editor: the panel "Color Theme" with the list of the
// current theme's items (a swatch and the id per row, and a last row that
// adds an item), the theme's presets and a "Close" button.
//
// UThemeMatrixDef draws the rows and acts on clicks: a swatch opens the
// colour selector, and every colour the selector takes ("Apply", "OK") is
// applied to the interface at once; an id is renamed, or deleted with an
// empty name; the last row adds an item, offering the scheme colours' ids.
// UColorThemeView holds the list and the preset view and follows the theme
// manager's changes. UColorThemePanel closes itself when "Close" is pressed
// or the skin changes; the theme manager finds it by its class name.
#pragma once

#include "gui/core/icolorthemedependent.h"
#include "gui/core/iskindependent.h"
#include "gui/lists/umatrixdef.h"
#include "gui/popups/upanel.h"

namespace Kestrovan {

class UColorTheme;
class UColorThemeItem;

class UThemeMatrixDef : public UMatrixDef {
    FCLASS(UThemeMatrixDef, UMatrixDef)

public:
    static constexpr int32 kSwatchColumn = 0;
    static constexpr int32 kIdColumn = 1;

    // The theme is not owned.
    explicit UThemeMatrixDef(UColorTheme* theme);

    // Colours the selector takes are applied while it runs.
    void objectUpdated(CmObject* changed, int32 message) override;
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // A click (or Return) on a cell; true in every case.
    bool editCell(const URect& cell, int32 column, int32 row, bool byKeyboard) override;

    UColorTheme* getTheme() const { return theme; }
    // The item whose colour the selector edits, null otherwise.
    UColorThemeItem* getEditItem() const { return editItem; }
    // The theme's item count plus the add row.
    int32 getRowCount() const;

private:
    void editColour(UColorThemeItem* item);
    void renameItem(UColorThemeItem* item, int32 row);
    void addItem();
    void showRowCount();

    UColorTheme* theme;
    UColorThemeItem* editItem = nullptr;
};

class UColorThemeView : public UView, public IColorThemeDependent {
    FCLASS(UColorThemeView, UView)

public:
    // The list over the theme and the preset view under it; registers with
    // the theme manager (order 0) until it is destroyed.
    UColorThemeView(const URect& frame, UColorTheme* theme);
    ~UColorThemeView() override;

    // The row count follows the theme; unless the change is the editor's
    // own (the item being edited), the list redraws at once.
    void colorThemeChanged(UColorTheme* theme, UColorThemeItem* item) override;

    UThemeMatrixDef* getDefinition() const { return definition; }

private:
    UThemeMatrixDef* definition = nullptr;  // held by the list
};

class UColorThemePanel : public UPanel, public ISkinDependent {
    CMCLASS(UColorThemePanel, UPanel)

public:
    // The close button's value tag.
    static constexpr int32 kCloseTag = 0;

    // The panel over the current theme, 400 x 300 at least.
    UColorThemePanel();
    static FObject* create();

    // The "Close" button pressed: the panel closes after the current event.
    void objectUpdated(CmObject* changed, int32 message) override;
    // A copy of the panel window.
    CmObject* clone() const override;
    // The skin changed: the panel closes after the current event.
    void skinChanged() override;

    UColorThemeView* getThemeView() const { return themeView; }

private:
    UColorThemeView* themeView = nullptr;
};

}  // namespace Kestrovan
