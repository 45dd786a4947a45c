// The column chooser: the modal dialog "Choose Columns" ("chooseColumnsDlg",
// compiled in) in which the user shows and hides the columns of a column
// list, moves them up and down and types the selected column's width.
// UColumnsController drives the dialog's buttons and width field; UColumnsDef
// shows one row per column (a check mark and the title) in a matrix view.
// In place, the controller edits the given list and restores a backup on
// Cancel; otherwise it edits a copy and writes it back on OK.
#pragma once

#include "gui/lists/umatrixdef.h"
#include "gui/values/uvaluecontainer.h"

namespace Kestrovan {

class UColumnList;
class UMatrixView;

class UColumnsController : public UValueContainer {
    FCLASS(UColumnsController, UValueContainer)

public:
    enum Tag : int32 {
        kOkTag = 1,
        kCancelTag = -1,
        kUpTag = 100,
        kDownTag = 101,
        kShowTag = 102,
        kHideTag = 103,
        kWidthTag = 104,
    };
    static constexpr int32 kMaxWidth = 10000;

    // Holds the list; in place a copy is the backup, else a copy is edited.
    UColumnsController(UColumnList* list, bool inPlace);
    ~UColumnsController() override;
    UColumnsController(const UColumnsController&) = delete;
    UColumnsController& operator=(const UColumnsController&) = delete;

    // Builds the compiled-in template with this controller and runs it as a
    // modal dialog; returns when the dialog closes.
    void run();
    // The list view for the element "columns" (once); null for others.
    UView* createView(FTagNode* element) override;
    void objectUpdated(CmObject* changed, int32 message) override;
    // Not cloned: a copy would share the dialog's view.
    UValueContainer* clone() const override { return nullptr; }

    // The width, Show/Hide and Move Up/Down states for the column at the row.
    void updateButtons(int32 row);
    // Shows or hides the hideable column at the row.
    void toggleColumn(int32 row);

    UColumnList* getWorkingList() const { return workingList; }
    UMatrixView* getMatrixView() const { return matrixView; }
    // The template's text.
    static const char* getTemplateText();

private:
    int32 selectedRow() const;
    void closeDialog();

    int32 inPlace;
    UColumnList* workingList;
    UColumnList* otherList;
    UMatrixView* matrixView = nullptr;
};

// One row per column of the controller's working list: a check box in
// column 0 and the title in column 1.
class UColumnsDef : public UMatrixDef {
public:
    explicit UColumnsDef(UColumnsController* controller) : controller(controller) {}

    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // Column 0 toggles at once, the title on a double click; false beyond
    // the columns.
    bool editCell(const URect& cell, int32 column, int32 row, bool byKeyboard) override;
    bool selectRow(int32 row) override;

private:
    UColumnsController* controller;
};

}  // namespace Kestrovan
