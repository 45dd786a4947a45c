/*
 * Shows a scaled picture of the file selected in a file selector, and runs the modal dialog around
 * a file format's options view. Static initialisers hook both into UDIBitmap, which reaches them
 * through its function pointers. In the dialog, button values arrive at objectUpdated, which
 * stores the result and requests the close; run then reads that result while it still holds a
 * reference.
 */
#include "gui/app/uimagepreview.h"

#include "components/fmessage.h"
#include "containers/translatedstring.h"
#include "gui/graphics/udibitmap.h"
#include "gui/values/uvalue.h"
#include "gui/views/uimage.h"
#include "gui/views/uscheme.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

TranslatedString imageOptionsTitle{u"Image Options", {}};

struct InstallOptionsDialog {
    InstallOptionsDialog() { UDIBitmap::optionsDialog = &UGraphicSettingsDialog::run; }
} installOptionsDialog;

// The open selector of pictures shows the preview beside its list.
CmObject* makeSelectorPreview() {
    return new UImagePreview(URect(0, 0, 200, 150));
}

// The constant exists for its initialiser, which registers the preview maker when the library is
// loaded.
const bool previewMakerRegistered = [] {
    UDIBitmap::previewMaker = &makeSelectorPreview;
    return true;
}();

}  // namespace

// --- The preview ------------------------------------------------------------------------

UImagePreview::UImagePreview(const URect& frame) : UView(frame, nullptr) {
    UScheme* scheme = getScheme();
    const int32 metric = scheme ? scheme->getMetric(0) : 0;
    // Child coordinates start at the view's own corner, so the frame's position is left out. With
    // a metric of 8 the image is inset by 16; without a scheme it fills the view.
    URect inner(0, 0, frame.getWidth(), frame.getHeight());
    inner.inset(2 * metric);
    image = new UScaledImage(inner, nullptr, UImage::kKeepAspect);
    image->setAttachFlags(kAttachAll);
    addView(image);
    setAttachFlags(kAttachAll);
}

int32 UImagePreview::handleMessage(FMessage& message) {
    if (!message.isMessage("FileSelector"))
        return 0;
    CmObject* type = message.getObject("Type");
    if (!type)
        return -1;
    // The class is checked before the cast, as the message may carry another kind of object.
    if (!type->isOfClass(CmString::kClassName, true) ||
        static_cast<CmString*>(type)->compareFrom(0, ConstString("NewSelectedPath")) != 0)
        return 1;
    CmObject* selected = message.getObject("SelectedPath");
    if (!selected || !selected->isOfClass(FNPath::kClassName, true))
        return 1;
    auto* bitmap = new UDIBitmap(static_cast<FNPath*>(selected), 24);
    // Without a first row there are no pixels to show, and the previous picture stays.
    if (bitmap->getRow(0)) {
        bitmap->setOpacity(255);
        image->setBitmap(bitmap);
        image->invalidRect(image->getLocalRect());
    }
    // Drops the creator's reference whether or not the bitmap was shown.
    bitmap->dropReference();
    return 1;
}

// --- The options dialog -----------------------------------------------------------------

UGraphicSettingsDialog::UGraphicSettingsDialog(UView* optionsView)
    : UModalDialog(optionsView ? URect(optionsView->getFrame()) : URect(0, 0, 100, 40), 0,
                   TranslatedString::get(imageOptionsTitle)) {
    UScheme* scheme = getScheme();
    const int32 margin = scheme ? scheme->getMetric(0) : 8;
    const int32 spacing = scheme ? scheme->getMetric(1) : 8;
    if (optionsView) {
        URect moved(optionsView->getFrame());
        // Shifts the view by the margin to leave a border at its left and top.
        moved.offset(margin, margin);
        optionsView->setFrame(moved, true);
        addView(optionsView);
    }
    // Sized before the buttons are added, so the fit is to the options view alone. With the
    // fallbacks of 8 the extra is 8 across and 8 + 2 * 8 = 24 down.
    sizeToFit(margin, spacing + 2 * margin);
    addStandardButtons(1, -1);
}

void UGraphicSettingsDialog::objectUpdated(CmObject* changed, int32 message) {
    if (!changed || !changed->isOfClass(UValue::kClassName, true)) {
        UModalDialog::objectUpdated(changed, message);
        return;
    }
    auto* value = static_cast<UValue*>(changed);
    // Only a positive value counts as a press; a button going back to 0 does not close the dialog.
    if (value->getValue() <= 0)
        return;
    switch (value->getTag()) {
        case -1:
            // The result is set before the close is requested, so it is ready when the modal run
            // ends. A dialog closed by other means keeps the initial 0 and counts as cancelled.
            result = 0;
            requestClose();
            break;
        case 1:
            result = 1;
            requestClose();
            break;
        default:
            break;
    }
}

bool UGraphicSettingsDialog::run(CmObject* optionsView) {
    // An object that is not a view is treated like null: the dialog opens with its buttons only.
    UView* view = optionsView && optionsView->isOfClass(UView::kClassName, true)
                      ? static_cast<UView*>(optionsView)
                      : nullptr;
    auto* dialog = new UGraphicSettingsDialog(view);
    // A modal run holds a reference of its own, dropped when the dialog
    // closes, only when there is a platform window to run; closing drops the
    // creator's otherwise. This one keeps the dialog until its result is
    // read.
    const bool runHolds = dialog->getPlatformWindow() != nullptr;
    dialog->addReference();
    dialog->runModal();
    if (!(dialog->getWindowState() & kClosed))
        dialog->closeWindow();
    // Must be read before the references are dropped, since the last drop may destroy the dialog.
    const bool confirmed = dialog->result == 1;
    if (runHolds)
        dialog->dropReference();
    dialog->dropReference();
    return confirmed;
}

}  // namespace Kestrovan
