// UPlatformCheckBox and UPlatformRadioButton: the check box and the radio
// button drawn and tracked by the platform's own controls. Drawing, the mouse
// and keeping the native control in step with the value are the platform
// control's; these add a keyboard rule and sizing to the native control's
// natural size. The value's minimum means off, its maximum on. The system
// scheme makes them for its check-box and radio-button kinds.
#pragma once

#include "gui/controls/uplatformcontrol.h"
#include "gui/values/idatasource.h"

namespace Kestrovan {

class UPlatformCheckBox : public UPlatformControl {
    FCLASS(UPlatformCheckBox, UPlatformControl)

public:
    // Without a value the control makes a plain on/off value. Wants the
    // focus and fits its width to the native control.
    UPlatformCheckBox(const URect& frame, UValue* value, const char16* title);
    UPlatformCheckBox();

    CmObject* clone() const override;
    // Space toggles the value, only in a modal dialog.
    bool onKeyDown(const UKeyCode& key) override;
    // The natural width, keeping left, top and bottom; never the height.
    void sizeToFit(int32 hMargin = 0, int32 vMargin = 0) override;

    // Registers the system scheme's check box (kind 2) and radio button
    // (kind 3); the start-up procedure "UPlatformCheckBox" calls it.
    static bool registerSystemSchemeControls();

protected:
    UPlatformCheckBox(const UPlatformCheckBox& source, ControlCopyTag)
        : UPlatformControl(source, ControlCopyTag()) {}
};

class UPlatformRadioButton : public UPlatformControl {
    FCLASS(UPlatformRadioButton, UPlatformControl)

public:
    UPlatformRadioButton(const URect& frame, UValue* value, const char16* title);
    UPlatformRadioButton();

    CmObject* clone() const override;
    // Space sets the maximum (again), in any window.
    bool onKeyDown(const UKeyCode& key) override;
    // The natural size, growing by the attach sides.
    void sizeToFit(int32 hMargin = 0, int32 vMargin = 0) override;

protected:
    UPlatformRadioButton(const UPlatformRadioButton& source, ControlCopyTag)
        : UPlatformControl(source, ControlCopyTag()) {}
};

// The natural size of the native control for the view's class and title:
// right and bottom of out set from its left and top. False when none can be
// given (no title, not a platform control, or the platform cannot measure).
bool getPlatformControlBestSize(UView* view, URect& out);

// The clipboard functions: the process's platform clipboard, data as
// data packages. Without a platform clipboard they do nothing and answer
// null or false.
class IDataPackage;
class IDataSource;
// A new standard data package (one reference).
IDataPackage* newDataPackage();
// The clipboard's current data (owned by the clipboard), or null.
IDataSource* getClipboardData();
// Takes over the caller's reference to the data; null clears the clipboard.
bool setClipboardData(IDataPackage* data);
bool setClipboardObject(FUnknown* object);
// The first object of the clipboard's data, of the class (or derived from
// it) when a class name is given; no reference added.
FUnknown* getClipboardObject(const char* className);

}  // namespace Kestrovan
