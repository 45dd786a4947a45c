// UScrollBar: the control that shows a scroll value with the platform's
// native scroll bar, which draws and tracks itself. Its style word is its
// orientation: 0 horizontal, 1 vertical. The scheme makes it for control
// kind 4.
#pragma once

#include "gui/controls/uplatformcontrol.h"

namespace Kestrovan {

class UScrollValue;

class UScrollBar : public UPlatformControl {
    FCLASS(UScrollBar, UPlatformControl)

public:
    enum Orientation : int32 { kHorizontal = 0, kVertical = 1 };

    // Without a value the bar makes its own scroll value. The thickness
    // becomes the scheme's "scrollbarwidth".
    UScrollBar(const URect& frame, int32 orientation, UValue* value);

    // Message 2 goes to the control; otherwise, with a native control, it
    // is kept in step and the bar invalidated.
    void objectUpdated(CmObject* changed, int32 message) override;
    // "Wheel" along the bar moves the value; every "Wheel" is consumed.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    // The native control draws, tracks and takes the keys.
    bool drawBackground(const URect&) override { return true; }
    bool onActivate(bool) override { return true; }
    bool onMouseDown(const Point&) override { return true; }
    bool onKeyDown(const UKeyCode&) override { return true; }
    bool onKeyUp(const UKeyCode&) override { return true; }
    void onSizeChanged(const URect& oldBounds) override;
    // The new native control shows the current state at once.
    void attached(UView* parent) override;

    bool isVertical() { return (style & kVertical) != 0; }
    // The bound scroll value's steps and visible size; 1, 5 and 1 when the
    // value is not a scroll value.
    int32 getLineStep();
    int32 getPageStep();
    int32 getVisibleSize();
    int32 getPageSize() { return getVisibleSize(); }

    // The scheme's factory of control kind 4 (the style is the orientation).
    static UView* createSchemeControl(const URect& frame, int32 style, UValue* value,
                                      const char16* title);

protected:
    UScrollBar(const UScrollBar& source, ControlCopyTag tag);
    UScrollValue* getScrollValue();
};

}  // namespace Kestrovan
