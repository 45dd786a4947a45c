// UOrganizePresetsDialog: a modal dialog in which the user renames and
// deletes the presets of one preset list. The edits go to a working copy of
// the list, whose presets are the rows of the dialog's list box; "OK"
// copies the working copy back into the list, "Cancel" drops it. A row
// changes only when the working copy took the change: a preset that may not
// be modified keeps its row and its name.
#pragma once

#include "gui/app/umodaldialog.h"

namespace Kestrovan {

class FPresetList;
class UStringList;

class UOrganizePresetsDialog : public UModalDialog {
    FCLASS(UOrganizePresetsDialog, UModalDialog)

public:
    // The buttons' tags.
    static constexpr int32 kOkTag = 96547, kCancelTag = 96548, kRenameTag = 96549,
                           kDeleteTag = 96550;

    // The list must outlive the dialog. Title null: "Organize Presets". A
    // null list gives an empty dialog frame.
    UOrganizePresetsDialog(FPresetList* list, const char16* title);
    // Releases the working copy; the list is not touched.
    ~UOrganizePresetsDialog() override;

    void objectUpdated(CmObject* changed, int32 message) override;

    FPresetList* getWorkingCopy() const { return workingCopy; }
    UStringList* getListBox() const { return listBox; }

private:
    void copyBack();
    void renameSelected();
    void deleteSelected();

    FPresetList* list;
    FPresetList* workingCopy = nullptr;
    UStringList* listBox = nullptr;
};

}  // namespace Kestrovan
