// UStandardDialog: a modal dialog around a content view, or around the view
// built from a named GUI template, with the standard OK and Cancel buttons
// and an optional help button. Its result is 0 when the user confirmed (OK,
// or "modal ok") and 1 otherwise; while it runs its controller hears
// "modal apply" when OK is pressed and may keep the dialog open by
// answering -1.
#pragma once

#include "gui/app/umodaldialog.h"

namespace Kestrovan {

class IController;
class UIWizard;

class UStandardDialog : public UModalDialog {
    FCLASS(UStandardDialog, UModalDialog)

public:
    enum Result : int32 { kOk = 0, kCancel = 1 };
    // The tags of the standard buttons' values.
    enum ButtonTag : int32 { kOkTag = 1, kCancelTag = -1, kNoCancel = -2 };

    // Takes over the caller's reference to the content. A null title takes
    // the content's; the controller (optional) becomes the window's.
    UStandardDialog(UView* content, uint32 style, bool withCancel, const char16* title,
                    const char* helpId, IController* controller);
    // A copy with the default button (a reference of its own) and the result.
    CmObject* clone() const override;

    // OK (tag 1) asks the controller with "modal apply" and closes unless
    // it answers -1; Cancel (tag -1) asks the window to close.
    void objectUpdated(CmObject* changed, int32 message) override;
    // "modal ok" sets the result to 0, "modal cancel" to 1; both answer 1.
    int32 handleMessage(FMessage& message) override;
    // The default button goes to the head of the row that holds it.
    void attached(UView* parent) override;

    int32 getResult() const { return result; }
    void setResult(int32 value) { result = value; }

    // Runs the content (the caller's reference passes to the dialog) in a
    // standard dialog; true when confirmed, always true without Cancel.
    static bool runWithView(UView* content, uint32 style, bool withCancel, const char16* title,
                            IController* controller);
    // Builds the template with the builder (null: the current one) and runs
    // it in a standard dialog under the scheme (null: the dialog scheme),
    // which is the scheme override for the run. The template's "buttons",
    // "help", title, style, "sizelimit" and "background" apply. False when
    // the view cannot be built; else as runWithView.
    static bool runTemplate(const char* name, IController* controller, uint32 style,
                            const char16* title, UIWizard* wizard, const char* windowId,
                            UScheme* scheme);

private:
    // The copy of clone: the window part alone.
    UStandardDialog(const URect& frame, uint32 style, const char16* title, CopyTag);
    // Opens, runs modally and closes the dialog; its result. The dialog is
    // gone afterwards.
    static int32 runAndRelease(UStandardDialog* dialog);

    int32 result = kCancel;
};

}  // namespace Kestrovan
