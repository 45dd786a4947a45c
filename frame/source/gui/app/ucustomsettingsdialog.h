// The customisation dialog of a customisable view ("Setup..." of its
// "Customize View" menu): the template "CustomViewSetup" of the active GUI
// description, with two lists (the items shown, "visibleItems", and the
// items hidden, "hiddenItems"), four buttons that show, hide and move the
// selected items ("showItems", "hideItems", "moveUp", "moveDown") and the
// preset controls ("Preset"). Every change takes effect on the view at once.
//
// UCustomSettingsDlgController drives the dialog; UCustomItemsDef is the
// matrix definition behind each list. Main thread only.
#pragma once

#include "gui/app/udialogcontroller.h"
#include "gui/lists/umatrixdef.h"

namespace Kestrovan {

class UCustomSettingsItem;
class UCustomViewSettings;
class UValueContainer;

// The rows of one list: the settings' items in their order that are not
// "fixed", pass their condition and whose hidden flag is the list's.
class UCustomItemsDef : public UMatrixDef {
public:
    // hidden: 0 the shown items, 1 the hidden ones.
    UCustomItemsDef(UCustomViewSettings* settings, int32 hidden);

    // The item of the row; null for none (also for a negative row).
    UCustomSettingsItem* getItem(int32 row);
    int32 countRows();
    // The row count of the view brought up to date; with redraw, an
    // unchanged count redraws every row. Nothing without a view.
    void update(bool redraw);
    // Column 0 of a row with an item: the item's title.
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;

private:
    bool isListed(UCustomSettingsItem* item);

    UCustomViewSettings* settings;
    int32 hidden;
};

class UCustomSettingsDlgController : public UDialogController {
public:
    // The values' tags.
    enum Tag : int32 {
        kOkTag = 1,
        kShowItemsTag = 100,
        kHideItemsTag = 101,
        kMoveUpTag = 102,
        kMoveDownTag = 103,
    };

    // Watches the settings (no reference held) until it goes.
    UCustomSettingsDlgController(const char* templateName, UCustomViewSettings* settings);
    ~UCustomSettingsDlgController() override;

    // Runs the dialog "CustomViewSetup" for the settings ("Setup...").
    static void run(UCustomViewSettings* settings);

    // The four values.
    UValue* getValue(const char* name) override;
    // The preset controls for "Preset", made at the first request over the
    // presets of the settings' name (none without a name: a later request
    // tries again); null for other names.
    IController* getController(const char* name) override;
    // The two lists; null for every other element.
    UView* createView(FTagNode* element) override;
    // Changes of the settings update both lists; the values run their
    // commands.
    void objectUpdated(CmObject* changed, int32 message) override;

    // The commands of the four buttons.
    void showItems(bool show);
    void moveItems(bool up);

    UCustomItemsDef* getShownItems() const { return shownItems; }
    UCustomItemsDef* getHiddenItems() const { return hiddenItems; }
    UValueContainer* getValues() const { return values; }
    // The lists are gone with the dialog's views.
    void forgetLists();

private:
    void updateLists(bool redraw);

    UValueContainer* values;
    IController* presetController = nullptr;
    UCustomItemsDef* shownItems = nullptr;
    UCustomItemsDef* hiddenItems = nullptr;
    UCustomViewSettings* settings;
};

}  // namespace Kestrovan
