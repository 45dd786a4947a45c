/*
 * Drives one progress dialog at a time on behalf of a component. start creates the dialog and
 * fixes whether it is a multi-step one; the setters then look up the matching value by tag in the
 * dialog's controller, and show opens the window. finish closes it and makes a new start possible.
 * Without a dialog, the calls that feed, show or finish it answer kNoDialog.
 */
#include "gui/app/uplugprogress.h"

#include "gui/app/uprogressdialog.h"
#include "gui/controls/ucontrol.h"
#include "gui/core/ucontroller.h"
#include "gui/values/uvalue.h"

namespace Kestrovan {

const uint8 UPlugProgress::kClassID[16] = {0x3C, 0x91, 0x5E, 0x0A, 0x7B, 0x24, 0x4D, 0x8F,
                                           0xA6, 0x13, 0xE9, 0x52, 0xC4, 0x0B, 0x77, 0xD8};

MetaClass UPlugProgress::metaClass("UPlugProgress", &UPlugProgress::create, UPlugProgress::kClassID,
                                   &CmObject::metaClass);

FObject* UPlugProgress::create() {
    return static_cast<CmObject*>(new UPlugProgress);
}

UPlugProgress::~UPlugProgress() {
    // Closed rather than only dropped: a shown dialog leaves the desktop's
    // windows before it goes.
    if (dialog)
        finish();
}

int32 UPlugProgress::getInterface(const FUID& iid, void** obj) {
    if (iid == IProgress::iid) {
        // The caller gets a reference of its own and the pointer of the IProgress base, which is
        // not the address of the CmObject base.
        addReference();
        *obj = static_cast<IProgress*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

UValue* UPlugProgress::valueOf(int32 tag) {
    UProcessDialogController* controller = dialog ? dialog->getController() : nullptr;
    return controller ? controller->getValueByTag(tag) : nullptr;
}

// In a multi-step dialog setMin, setMax and setValue therefore move the bar of the step; the
// overall value is reached by setTotalMax and advance.
UValue* UPlugProgress::barValue() {
    return valueOf(multiStep ? UProcessDialogController::kStepProgressTag
                             : UProcessDialogController::kProgressTag);
}

int32 UPlugProgress::start(int32 kind, const char16* title, int32* cancelFlag) {
    UController* controller = UController::peekInstance();
    // A second start is refused until finish, so the held dialog is not overwritten and lost.
    if ((controller && controller->isQuitting()) || dialog)
        return kRefused;
    switch (kind) {
        case kSingle:
            dialog = new UProgressDialog(title, cancelFlag, UProgressDialog::kShowRemainingTime);
            multiStep = 0;
            break;
        case kMultiStep:
            dialog = new UMultiStepProgressDialog(title, cancelFlag, 0);
            multiStep = 1;
            break;
        case kIndeterminate:
            dialog = new UProgressDialog(title, cancelFlag, UProgressDialog::kIndeterminate);
            multiStep = 0;
            break;
        // No dialog is made for an unknown kind, so the calls that follow answer kNoDialog.
        default:
            return kNotSupported;
    }
    return kDone;
}

int32 UPlugProgress::setMin(int32 value) {
    if (!dialog)
        return kNoDialog;
    // A missing value is passed over and the answer is still kDone.
    if (UValue* v = barValue())
        v->setMin(value);
    return kDone;
}

int32 UPlugProgress::setMax(int32 value) {
    if (!dialog)
        return kNoDialog;
    if (UValue* v = barValue())
        v->setMax(value);
    return kDone;
}

int32 UPlugProgress::setValue(int32 value) {
    if (!dialog)
        return kNoDialog;
    if (UValue* v = barValue())
        v->setValue(value);
    dialog->updateProgress();
    return kDone;
}

int32 UPlugProgress::setText(const char16* text) {
    if (!dialog)
        return kNoDialog;
    if (multiStep)
        dialog->setStepText(text);
    else
        dialog->setInfoText(text);
    return kDone;
}

int32 UPlugProgress::setTotalMax(int32 value) {
    if (!dialog)
        return kNoDialog;
    if (!multiStep)
        return kNotSupported;
    if (UValue* v = valueOf(UProcessDialogController::kProgressTag))
        v->setMax(value);
    return kDone;
}

int32 UPlugProgress::advance(int32 delta) {
    if (!dialog)
        return kNoDialog;
    // The new value is counted from the progress bar: at 30 a delta of 5 writes 35, and without a
    // bar the count starts from 0. The sum is not clamped here.
    UControl* bar = dialog->getProgressBar();
    int32 current = bar ? bar->getIntValue() : 0;
    if (UValue* v = valueOf(UProcessDialogController::kProgressTag))
        v->setValue(current + delta);
    dialog->updateProgress();
    return kDone;
}

int32 UPlugProgress::setInfoText(const char16* text) {
    if (!dialog)
        return kNoDialog;
    // In the other kinds setText already writes the info text.
    if (!multiStep)
        return kNotSupported;
    dialog->setInfoText(text);
    return kDone;
}

int32 UPlugProgress::show() {
    if (!dialog)
        return kNoDialog;
    dialog->open();
    return kDone;
}

int32 UPlugProgress::finish() {
    if (!dialog)
        return kNoDialog;
    // The held reference is the dialog's creation reference, which closing
    // the window gives up.
    UProgressDialog* closing = dialog;
    // Cleared before closing, so that a call arriving while the window closes finds no dialog and
    // cannot close it twice.
    dialog = nullptr;
    multiStep = 0;
    closing->closeWindow();
    return kDone;
}

}  // namespace Kestrovan
