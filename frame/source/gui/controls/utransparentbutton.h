// A flat button: an optional icon and title, with the button face drawn
// only when needed (always, or with "rollover" only while highlighted or
// on). Keeps the wheel handling of the control base.
#pragma once

#include "gui/controls/uswitch.h"

namespace Kestrovan {

class UTransparentButton : public USwitchBase {
    FCLASS(UTransparentButton, USwitchBase)

public:
    UTransparentButton(const URect& frame, UValue* value, UBitmap* bitmap, int32 style,
                       const char16* title);
    UTransparentButton(const URect& frame, UBitmap* bitmap, int32 style);
    UTransparentButton(const URect& frame, const char16* title, int32 style);
    UTransparentButton();

    CmObject* clone() const override;
    void drawContent(const URect& region) override;

    // Where the icon and the title go (for drawing and tests): the icon's
    // rect and the left edge of the text.
    void getLayout(URect& iconRect, int32& textStart, bool on);

protected:
    UTransparentButton(const UTransparentButton& source, ControlCopyTag)
        : USwitchBase(source, ControlCopyTag()) {}
};

}  // namespace Kestrovan
