// UTextButton: the push button, a platform control whose native control is
// the platform's push button showing the view's title. Pressing it (a click
// on the native button, or Return or Enter while it has the focus) sets the
// value to its maximum and tells the value's target, so a controller hears
// of a press as of any other edit. It can be its dialog's default button
// and carry a keyboard shortcut. The scheme makes it for control kind 0.
#pragma once

#include "gui/controls/uplatformcontrol.h"

namespace Kestrovan {

class UTextButton : public UPlatformControl {
    FCLASS(UTextButton, UPlatformControl)

public:
    // Note the order: value before title. Wants the focus; an empty frame
    // sizes the button at once.
    UTextButton(const URect& frame, UValue* value, const char16* title, int32 style);
    UTextButton();

    // "Wheel" is refused: the wheel never changes a button.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    // Return (4) and Enter (19) press the button.
    bool onKeyDown(const UKeyCode& key) override;
    // At least the scheme's "buttonwidth" and "buttonheight", else the
    // natural size of the native button; grows by its attach sides.
    void sizeToFit(int32 hMargin, int32 vMargin) override;
    void setDefault(bool on) override;
    bool isDefault() override { return defaultFlag != 0; }
    bool isDefaultControlCandidate() override { return true; }
    bool getShortcut(UKeyCode& out) override;
    bool setShortcut(const UKeyCode& key) override;

    // The scheme's factory of control kind 0.
    static UView* createSchemeControl(const URect& frame, int32 style, UValue* value,
                                      const char16* title);

protected:
    UTextButton(const UTextButton& source, ControlCopyTag tag);

    int32 defaultFlag = 0;
    UKeyCode shortcut;
};

}  // namespace Kestrovan
