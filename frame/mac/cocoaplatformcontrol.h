// CocoaPlatformControl: the native control behind a framework platform
// control (push and help buttons, check boxes, radio buttons, scroll bars,
// progress bars). It puts a container into the window's content view, the
// native control inside it, keeps the native control showing the control's
// value through a control target, and sets the value when the user
// operates the native control. The control size is chosen once per window
// (the window's "CocoaControlSize" attribute) by the first control that has
// to fit its frame.
//
// DWQLCocoa1250611512_ControlTarget: the target of the native control's
// actions and the update methods that show the framework value.
// DWQLCocoa1250611512_ButtonWrapView: the container of a push button, which
// keeps a snapshot of the framework button for drawing off the main thread.
#pragma once

#include <mutex>

#include "appkit/nsaction.h"
#include "appkit/nsview.h"
#include "containers/cmobject.h"
#include "gui/controls/iplatformcontrol.h"

class NSControl;

namespace Kestrovan {

class UBitmap;
class UPlatformControl;

}  // namespace Kestrovan

class DWQLCocoa1250611512_ControlTarget : public NSObject, public NSActionTarget {
public:
    // initWithTarget: (not retained).
    explicit DWQLCocoa1250611512_ControlTarget(Kestrovan::UPlatformControl* target)
        : target(target) {}
    const char* className() const override { return "DWQLCocoa1250611512_ControlTarget"; }

    static constexpr const char* kButtonAction = "buttonAction:";
    static constexpr const char* kCheckboxAction = "checkboxAction:";
    static constexpr const char* kScrollerAction = "scrollerAction:";
    static constexpr const char* kProgressAction = "progressAction:";
    static constexpr const char* kButtonUpdate = "buttonUpdate:";
    static constexpr const char* kScrollerUpdate = "scrollerUpdate:";
    static constexpr const char* kProgressUpdate = "progressUpdate:";

    // Each takes the native control.
    void buttonAction(NSObject* sender);
    void checkboxAction(NSObject* sender);
    void scrollerAction(NSObject* sender);
    void progressAction(NSObject*) {}
    void buttonUpdate(NSObject* sender);
    void scrollerUpdate(NSObject* sender);
    void progressUpdate(NSObject* sender);

    // The actions and update methods by selector.
    bool respondsToSelector(SEL selector) const override;
    bool tryToPerform(SEL selector, NSObject* sender) override;

    Kestrovan::UPlatformControl* getTarget() const { return target; }

private:
    Kestrovan::UPlatformControl* target;
};

class DWQLCocoa1250611512_ButtonWrapView : public NSView {
public:
    // initWithFrame:button: (the button is not counted).
    DWQLCocoa1250611512_ButtonWrapView(NSRect frame, Kestrovan::UPlatformControl* button);
    ~DWQLCocoa1250611512_ButtonWrapView() override;
    const char* className() const override { return "DWQLCocoa1250611512_ButtonWrapView"; }

    // On the main thread the snapshot of the framework button is made anew
    // and nothing is drawn; elsewhere the latest snapshot is drawn.
    void drawRect(NSRect dirty) override;
    // Draws the latest snapshot into the context at the button's size.
    void drawSnapshot(CGContextRef context);
    // Replaces the snapshot with a new one of the framework button.
    void takeSnapshot();
    bool hasSnapshot();
    Kestrovan::UPlatformControl* getButton() const { return button; }

private:
    Kestrovan::UPlatformControl* button;
    // The snapshot is replaced on the main thread while another thread may
    // draw it: both hold the lock.
    std::mutex snapshotLock;
    Kestrovan::UBitmap* background = nullptr;
};

namespace Kestrovan {

class CocoaPlatformControl : public CmObject, public IPlatformControl {
    FCLASS(CocoaPlatformControl, CmObject)

public:
    CocoaPlatformControl(UPlatformControl* control, const URect& rect);
    ~CocoaPlatformControl() override;
    CocoaPlatformControl(const CocoaPlatformControl&) = delete;
    CocoaPlatformControl& operator=(const CocoaPlatformControl&) = delete;
    CmObject* clone() const override { return nullptr; }

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    void setTitle(const char16* title) override;
    void setEnabled(bool enabled) override;
    void valueChanged(UValue* value) override;
    void setFrame(const URect& rect) override;
    void invalidRect(const URect& rect) override;
    void takeFocus() override;
    void releaseFocus() override;
    void defaultChanged() override;

    // The kinds' creation: each does nothing unless the control is of its
    // class.
    void createCheckBox(bool radio);
    void createPushButton();
    void createScrollBar();
    void createProgressBar();
    // Chooses the native control's size (after creation and placement).
    void chooseControlSize();

    NSView* getContainer() const { return container; }
    NSView* getNativeControl() const { return nativeControl; }
    DWQLCocoa1250611512_ControlTarget* getControlTarget() const { return controlTarget; }
    SEL getUpdateSelector() const { return updateSelector; }
    UPlatformControl* getControl() const { return control; }

    // The window attribute holding the chosen control size.
    static constexpr const char* kControlSizeAttribute = "CocoaControlSize";

private:
    void connect(SEL action, SEL update);
    void placeContainer(const Point& p, int32 w, int32 h);
    Point topLeftInWindow() const;
    void applyCellSize(NSUInteger size);

    NSView* container = nullptr;
    NSView* nativeControl = nullptr;
    DWQLCocoa1250611512_ControlTarget* controlTarget = nullptr;
    SEL updateSelector = nullptr;
    UPlatformControl* control;
};

// The Cocoa factory: the native control for the control by its class
// (scroll bar, push or help button, check box, progress bar, radio button),
// with one reference; null without a control or on a window-system error.
IPlatformControl* createPlatformControlByClass(UPlatformControl* control, const URect* rect);
// The factory by the control's window: a control of a Carbon window gets
// the Carbon twin (createCarbonControl), every other the Cocoa one.
IPlatformControl* createNativeControl(UPlatformControl* control, const URect* rect);
// The natural size of push, help, check and radio buttons: right and bottom
// set from left and top; false for other kinds. Controls of a Carbon window
// are measured as Carbon controls.
bool getNaturalControlSize(UPlatformControl* control, URect* rect);

}  // namespace Kestrovan
