// UNewLayoutDialog: the small modal dialog that asks for the name of a new
// (or recaptured) layout or workspace: a text field with the entry's name,
// labelled "Workspace Name" for a workspace and "Layout Name" for a layout,
// with OK and Cancel. OK copies the typed name into the entry and, when a
// "Locked" value was given, its lock; the value's last state is kept in the
// defaults ("UNewLayoutDialog" / "Locked") when the dialog goes.
#pragma once

#include "gui/app/umodaldialog.h"

namespace Kestrovan {

class UTextEdit;
class UValue;
class UWindowLayout;

class UNewLayoutDialog : public UModalDialog {
    FCLASS(UNewLayoutDialog, UModalDialog)

public:
    // The tags of OK and Cancel.
    enum Tag : int32 { kOkTag = 1, kCancelTag = -1 };
    // The defaults group and key of the "Locked" value.
    static constexpr const char* kDefaultsGroup = "UNewLayoutDialog";
    static constexpr const char* kLockedKey = "Locked";

    // The layout is held without a reference; it must outlive the dialog.
    UNewLayoutDialog(UWindowLayout* layout, const char16* title);
    ~UNewLayoutDialog() override;
    UNewLayoutDialog(const UNewLayoutDialog&) = delete;
    UNewLayoutDialog& operator=(const UNewLayoutDialog&) = delete;
    // A dialog for the same layout with the same title and lock value.
    CmObject* clone() const override;

    // OK (tag 1) and Cancel (tag -1).
    void objectUpdated(CmObject* changed, int32 message) override;

    // Runs the dialog modally for the layout (with the "Locked" value when
    // given); 1 after OK, else 0.
    static int32 run(UWindowLayout* layout, const char16* title, UValue* lockValue = nullptr);

    int32 getResult() const { return accepted; }
    UWindowLayout* getLayout() const { return layout; }
    UTextEdit* getNameField() const { return nameField; }
    UValue* getLockValue() const { return lockValue; }
    // The value whose state becomes the layout's lock on OK (a reference
    // held).
    void setLockValue(UValue* value);

private:
    int32 accepted = 0;
    UWindowLayout* layout;
    UTextEdit* nameField = nullptr;
    UValue* lockValue = nullptr;
};

}  // namespace Kestrovan
