// The native control contract: the object through which a platform control
// (UPlatformControl) reaches the native control that draws and operates it.
// The platform layer makes it when the control is attached to an open
// window and the control forwards its title, enabled state, value changes,
// frame, invalidation, focus and default-button state to it; the native
// control reports user actions back by setting the control's value.
// Rectangles are in window coordinates (the content's top-left at 0, 0, v
// growing downwards).
//
// The platform layer registers its makers in UPlatformControlMakers; without
// a maker no native control is made and platform controls stay unattached.
#pragma once

#include "base/fslotregistry.h"
#include "base/funknown.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class UPlatformControl;
class UValue;

class IPlatformControl : public FUnknown {
public:
    static constexpr FUID iid{0x3E9A41C7, 0x5D2B4F80, 0x9C61A2E4, 0x7B0D38F5};

    // Null text: nothing.
    virtual void setTitle(const char16* title) = 0;
    virtual void setEnabled(bool enabled) = 0;
    // The control's value changed (the native control reads it anew).
    virtual void valueChanged(UValue* value) = 0;
    virtual void setFrame(const URect& rect) = 0;
    virtual void invalidRect(const URect& rect) = 0;
    virtual void takeFocus() = 0;
    virtual void releaseFocus() = 0;
    // The control became or stopped being its dialog's default button.
    virtual void defaultChanged() = 0;

protected:
    ~IPlatformControl() = default;
};

struct UPlatformControlMakers {
    // The native control for the control (chosen by its class name) over
    // the rectangle in window coordinates, with one reference for the
    // caller; null when none can be made.
    typedef IPlatformControl* (*Maker)(UPlatformControl* control, const URect& rect);
    // Sets right and bottom of the rectangle (left and top given) to the
    // natural size of the control's native kind; false when it has none.
    typedef bool (*NaturalSize)(UPlatformControl* control, URect& rect);

    static inline Maker maker = nullptr;
    static inline const FSlot makerSlot{&maker, "UPlatformControlMakers::maker",
                                        "kestrovan_gui_controls", FSlot::filledBy("kestrovan_mac")};
    static inline NaturalSize naturalSize = nullptr;
    static inline const FSlot naturalSizeSlot{&naturalSize, "UPlatformControlMakers::naturalSize",
                                              "kestrovan_gui_controls",
                                              FSlot::filledBy("kestrovan_mac")};
};

// The entry points of the platform layer, through the registered makers.
inline IPlatformControl* createNativeControl(UPlatformControl* control, const URect& rect) {
    return UPlatformControlMakers::maker ? UPlatformControlMakers::maker(control, rect) : nullptr;
}
inline bool getNaturalControlSize(UPlatformControl* control, URect& rect) {
    return UPlatformControlMakers::naturalSize &&
           UPlatformControlMakers::naturalSize(control, rect);
}

}  // namespace Kestrovan
