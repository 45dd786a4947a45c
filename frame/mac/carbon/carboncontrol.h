// The native controls of a Carbon window: push buttons, check boxes, radio
// buttons, scroll bars and progress bars as Carbon controls (HIViews) in
// the window's root view. Buttons take the theme's small size when their
// frame is lower than the normal one, scroll bars when they are thinner
// than the theme's scroll-bar width, progress bars the large size when
// they are at least as thick as the large bar. The native value follows
// the framework value (valueChanged); a click sets the framework value
// (check and radio buttons: the toggled native value; push buttons: the
// value's maximum), a scroll bar sets it while the user holds a part of it
// and forwards wheel turns as "Wheel" messages. A control draws only the
// part of it that its parent shows. The multi-line text editor of a
// Carbon window is CarbonTextEditor (carbontexteditor.h).
#pragma once

#include "carbon/carbonstandardcontrols.h"
#include "containers/cmobject.h"
#include "gui/controls/iplatformcontrol.h"

namespace Kestrovan {

class UPlatformControl;
class UScrollBar;

class CarbonControl : public CmObject, public IPlatformControl {
    FCLASS(CarbonControl, CmObject)

public:
    explicit CarbonControl(UPlatformControl* control) : control(control) {}
    ~CarbonControl() override;
    CarbonControl(const CarbonControl&) = delete;
    CarbonControl& operator=(const CarbonControl&) = delete;
    // Not copied: a copy would share the native control.
    CmObject* clone() const override { return nullptr; }

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // Makes the native control for the frame (window coordinates), stored
    // and answered; null when it cannot be made.
    virtual ControlRef create(const URect& frame) = 0;
    // Right and bottom from left and top: the optimal size plus 4.
    virtual bool getOptimalSize(URect& rect);

    void setTitle(const char16* title) override;
    void setEnabled(bool enabled) override;
    void setFrame(const URect& rect) override;
    void valueChanged(UValue* value) override;
    void invalidRect(const URect& rect) override;
    void takeFocus() override;
    void releaseFocus() override;
    void defaultChanged() override {}

    ControlRef getNativeControl() const { return nativeControl; }
    UPlatformControl* getControl() const { return control; }

protected:
    // The button kinds' creation: the normal size, or the small one (and a
    // creation rectangle of the small height) for a lower frame.
    ControlRef createButton(const URect& frame, ThemeMetric normal, ThemeMetric small,
                            OSStatus (*make)(const QDRect&, ControlRef*));
    // Handles the events of the table with the object as user data.
    void handleEvents(const EventTypeSpec* kinds, UInt32 count);
    static OSStatus controlEvents(EventHandlerCallRef next, EventRef event, void* data);

    UPlatformControl* control;
    ControlRef nativeControl = nullptr;
};

class CarbonScrollBar : public CarbonControl {
    FCLASS(CarbonScrollBar, CmObject)

public:
    explicit CarbonScrollBar(UPlatformControl* control);
    ControlRef create(const URect& frame) override;
    void setFrame(const URect& rect) override;
    void valueChanged(UValue* value) override;

    // The size variant for a frame: small when thinner than the theme's
    // scroll-bar width (its width for a vertical bar, else its height).
    uint16_t sizeFor(const URect& frame) const;
    UScrollBar* getScrollBar() const { return scrollBar; }

    // The creator and tag of the control property holding the UScrollBar.
    static constexpr OSType kPropertyCreator = CarbonFourCC("Kvrn");
    static constexpr OSType kPropertyTag = CarbonFourCC("CtRf");
    // The live-tracking action and the scroll bar's own events.
    static void trackingAction(ControlRef native, ControlPartCode part);
    static OSStatus scrollBarEvents(EventHandlerCallRef next, EventRef event, void* data);

private:
    UScrollBar* scrollBar;
};

class CarbonProgressBar : public CarbonControl {
    FCLASS(CarbonProgressBar, CmObject)

public:
    explicit CarbonProgressBar(UPlatformControl* control);
    ControlRef create(const URect& frame) override;
    void valueChanged(UValue* value) override;
    void defaultChanged() override;

    UPlatformControl* getProgressBar() const { return progressBar; }

private:
    UPlatformControl* progressBar;
};

class CarbonCheckBox : public CarbonControl {
    FCLASS(CarbonCheckBox, CmObject)

public:
    using CarbonControl::CarbonControl;
    ControlRef create(const URect& frame) override;
};

class CarbonTextButton : public CarbonControl {
    FCLASS(CarbonTextButton, CmObject)

public:
    using CarbonControl::CarbonControl;
    ControlRef create(const URect& frame) override;
    // The optimal size plus 10.
    bool getOptimalSize(URect& rect) override;
    void defaultChanged() override;

    // The command ID of a push button: this base plus its value tag.
    static constexpr UInt32 kCommandBase = 0x21000000;
};

class CarbonRadioButton : public CarbonControl {
    FCLASS(CarbonRadioButton, CmObject)

public:
    using CarbonControl::CarbonControl;
    ControlRef create(const URect& frame) override;
};

// The Carbon factory behind createNativeControl: the control of the kind
// by class (scroll bar, progress bar, check box, push button, radio button,
// then the multi-line text editor), put into the window's root view when
// the control's window is a Carbon window; one reference, or null.
IPlatformControl* createCarbonControl(UPlatformControl* control, const URect& frame);
// The Carbon measurement behind getNaturalControlSize (check boxes, push
// buttons, radio buttons); false for other kinds, rect unchanged.
bool getCarbonNaturalControlSize(UPlatformControl* control, URect* rect);

}  // namespace Kestrovan
