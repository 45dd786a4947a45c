// UImagePreview: the view a file selector shows beside its list: on every
// new selection it reads the selected file as a bitmap and shows it scaled
// into its frame, keeping the aspect ratio.
//
// UGraphicSettingsDialog: the modal "Image Options" dialog that saving a
// bitmap shows around a file format's options view, with OK and Cancel.
//
// The open selector of pictures (UDIBitmap::selectImageFile) shows the
// preview: this library registers it as the bitmap's preview maker.
#pragma once

#include "gui/app/umodaldialog.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class FNPath;
class UScaledImage;

class UImagePreview : public UView {
    FCLASS(UImagePreview, UView)

public:
    explicit UImagePreview(const URect& frame);
    // "FileSelector" messages: -1 without a "Type"; 1 for every type, a
    // "NewSelectedPath" with a readable "SelectedPath" showing that picture;
    // other messages 0.
    int32 handleMessage(FMessage& message) override;
    UScaledImage* getImageView() const { return image; }

private:
    UScaledImage* image = nullptr;
};

class UGraphicSettingsDialog : public UModalDialog {
    FCLASS(UGraphicSettingsDialog, UModalDialog)

public:
    // The dialog around the options view (which it takes over), sized to it
    // with the scheme's margin, with OK (tag 1) and Cancel (tag -1).
    explicit UGraphicSettingsDialog(UView* optionsView);
    // OK sets the result 1, Cancel 0; both ask the dialog to close.
    void objectUpdated(CmObject* changed, int32 message) override;
    int32 getResult() const { return result; }

    // Shows the options view modally; true when the user confirmed. What
    // saving a bitmap calls.
    static bool run(CmObject* optionsView);

private:
    int32 result = 0;
};

}  // namespace Kestrovan
