#include "gui/app/uimagepreview.h"

#include "components/fmessage.h"
#include "containers/cmarray.h"
#include "containers/translatedstring.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ugraphicfilehandler.h"
#include "gui/values/uvalue.h"
#include "gui/views/uimage.h"
#include "gui/views/uscheme.h"
#include "storage/fnpath.h"
#include "storage/ufileselector.h"

namespace Kestrovan {

namespace {

TranslatedString imageOptionsTitle{u"Image Options", {}};

// The type index of the last save; starts at 0.
int16 rememberedSaveType = 0;

struct InstallOptionsDialog {
    InstallOptionsDialog() { UDIBitmap::optionsDialog = &UGraphicSettingsDialog::run; }
} installOptionsDialog;

}  // namespace

// --- The preview ------------------------------------------------------------------------

UImagePreview::UImagePreview(const URect& frame) : UView(frame, nullptr) {
    UScheme* scheme = getScheme();
    const int32 metric = scheme ? scheme->getMetric(0) : 0;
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
    if (!type->isOfClass(CmString::kClassName, true) ||
        static_cast<CmString*>(type)->compareFrom(0, ConstString("NewSelectedPath")) != 0)
        return 1;
    CmObject* selected = message.getObject("SelectedPath");
    if (!selected || !selected->isOfClass(FNPath::kClassName, true))
        return 1;
    auto* bitmap = new UDIBitmap(static_cast<FNPath*>(selected), 24);
    if (bitmap->getRow(0)) {
        bitmap->setOpacity(255);
        image->setBitmap(bitmap);
        image->invalidRect(image->getLocalRect());
    }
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
        moved.offset(margin, margin);
        optionsView->setFrame(moved, true);
        addView(optionsView);
    }
    sizeToFit(margin, spacing + 2 * margin);
    addStandardButtons(1, -1);
}

void UGraphicSettingsDialog::objectUpdated(CmObject* changed, int32 message) {
    if (!changed || !changed->isOfClass(UValue::kClassName, true)) {
        UModalDialog::objectUpdated(changed, message);
        return;
    }
    auto* value = static_cast<UValue*>(changed);
    if (value->getValue() <= 0)
        return;
    switch (value->getTag()) {
        case -1:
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
    const bool confirmed = dialog->result == 1;
    if (runHolds)
        dialog->dropReference();
    dialog->dropReference();
    return confirmed;
}

// --- The selectors ----------------------------------------------------------------------

bool UDIBitmap::selectImageFile(FNPath& path, bool withPreview) {
    CmArray types;
    types.setOwnership(CmContainer::kOwns);
    UGraphicFileHandler::collectFileTypes(types, false);
    UImagePreview* preview = withPreview ? new UImagePreview(URect(0, 0, 200, 150)) : nullptr;
    bool chosen = false;
    {
        UFileSelector selector(UFileSelector::kOpenFile, nullptr, &types, 0, &path);
        selector.customView = preview;
        selector.target = preview;
        if (selector.run() > 0) {
            path = *selector.getPath(0);
            chosen = true;
        }
    }
    if (preview)
        preview->dropReference();
    return chosen;
}

bool UDIBitmap::selectSaveFile(FNPath& path, CmObject* suggestion, CmObject*) {
    CmArray types;
    types.setOwnership(CmContainer::kOwns);
    UGraphicFileHandler::collectFileTypes(types, true);
    FNPath* start = suggestion && suggestion->isOfClass(FNPath::kClassName, true)
                        ? static_cast<FNPath*>(suggestion)
                        : nullptr;
    UFileSelector selector(UFileSelector::kSave, nullptr, &types, rememberedSaveType, start);
    if (selector.run() <= 0)
        return false;
    path = *selector.getPath(0);
    const FFileType& chosenType = path.getFileType();
    for (int32 i = 0; i < types.getCount(); i++)
        if (types.at(i)->isEqual(&chosenType)) {
            rememberedSaveType = int16(i);
            break;
        }
    return true;
}

int16 UDIBitmap::getRememberedSaveType() {
    return rememberedSaveType;
}

}  // namespace Kestrovan
