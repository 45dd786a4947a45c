// Two small controls that tie the visibility of views to a value.
//
// UAlternateView: its children are alternatives; it shows the one its
// integer value selects (the child at position value - minimum) and closes
// all others, on every change of the value, after every added child and
// once when it is first attached to an open window.
//
// UVisibiltySwitchControl: an invisible control that reports its own
// visibility into its value: when it is opened or closed it drives the
// value to its maximum or minimum, as its style says, as a user edit.
#pragma once

#include "gui/controls/ucontrol.h"

namespace Kestrovan {

class UAlternateView : public UControl {
    FCLASS(UAlternateView, UControl)

public:
    // The style bits, with the words of the element "alternative".
    enum Style : int32 {
        kResizeToChild = 0x1,  // "resizeToChild"
        kResizeParents = 0x2,  // "resizeParents" (with kResizeToChild only)
        kAlwaysActive = 0x4,   // "alwaysActive"
        kLimitLast = 0x8,      // "limitLast"
    };

    UAlternateView(const URect& frame, UValue* value, int32 style);

    void objectUpdated(CmObject* changed, int32 message) override;
    // "Wheel" is refused; other messages go to the child at the position of
    // the value itself (not less the minimum), else to the control.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    bool addView(UView* child) override;
    void attached(UView* parent) override;
    bool isUserEditable() override { return false; }

    // The bits of the style words (separated by blanks or commas).
    static int32 parseStyle(const char* words);
    // The child shown now, or null.
    UView* getShownChild() const;

protected:
    UAlternateView(const UAlternateView& source, ControlCopyTag tag);
    void applyValue();

    uint32 appliedMarks = 0;
};

class UVisibiltySwitchControl : public UControl {
    FCLASS(UVisibiltySwitchControl, UControl)

public:
    // The style bits, with the words of the element "visible-switch".
    enum Style : int32 {
        kShowOn = 0x1,   // "show-on": opening sets the maximum
        kShowOff = 0x2,  // "show-off": opening sets the minimum (without show-on)
        kHideOn = 0x4,   // "hide-on": closing sets the maximum
        kHideOff = 0x8,  // "hide-off": closing sets the minimum (without hide-on)
    };

    UVisibiltySwitchControl(const URect& frame, UValue* value, int32 style);

    CmObject* clone() const override;
    bool open() override;
    bool close() override;
    bool isUserEditable() override { return false; }

    static int32 parseStyle(const char* words);

protected:
    UVisibiltySwitchControl(const UVisibiltySwitchControl& source, ControlCopyTag tag);
};

}  // namespace Kestrovan
