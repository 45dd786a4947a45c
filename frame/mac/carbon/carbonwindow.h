// CarbonWindow: the platform window of a framework window whose style word
// asks for Carbon (0x80000 without compositing, 0x100000 with a root view).
// It makes a Carbon window of the class that fits the window's kind and
// style, places the root view (CarbonWindowNS::UHIView) through which
// drawing, mouse, key and window events reach the framework, keeps window
// groups for overlays and runs the modal modes with the application-modal
// calls. A child window (kind 7) with a host lives in the host's Carbon
// window.
#pragma once

#include "carbon/carbonwindows.h"
#include "containers/cmobject.h"
#include "containers/cmobjectfilter.h"
#include "gui/views/iplatformwindow.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

class FMessage;
class UTimer;
class UWindow;

class CarbonWindow : public CmObject, public IPlatformWindow, public UNativeWindow {
    FCLASS(CarbonWindow, CmObject)

public:
    enum Style : uint32 {
        kSizable = 0x1,
        kMaximize = 0x4,
        kMinimize = 0x8,
        kCloseButton = 0x10,
        kFrame = 0x80,
        kNoErase = 0x200,
        kDialogBackground = 0x40000,
        kCarbonWindow = 0x80000,
        kCarbonCompositing = 0x100000,
        kFade = 0x400000
    };

    CarbonWindow(UWindow* window, WindowRef parentWindow);
    ~CarbonWindow() override;
    CarbonWindow(const CarbonWindow&) = delete;
    CarbonWindow& operator=(const CarbonWindow&) = delete;
    CmObject* clone() const override { return nullptr; }

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    void setVisible(bool visible) override;
    void setTitle(const char16* title) override;
    void moveTo(const Point& topLeft) override;
    void getFrameBorders(int32, Point&) override {}
    void setSize(const Point& size) override;
    void center() override {}
    void activate() override;
    void updateEnabled() override {}
    void invalidateRect(const Rect& r) override;
    void clearRect(const Rect& r) override;
    void setWindowState(int32 state) override;
    void* getNativeWindow() override { return nativeWindow; }
    void localToScreen(Point& p) override;
    void updateStyle() override {}
    void setBackground(const UBrush&) override {}
    void setTransparency(float alpha) override;
    void updateNow() override;
    void scrollRect(const Rect& r, const Point& delta) override;
    void runModal(int32 mode) override;
    int32 getState() override { return modalState; }
    bool setMouseCapture(bool) override { return true; }
    // Carbon windows show no tooltips.
    bool updateToolTips(UView*, const char16*) override { return true; }
    bool removeToolTips() override { return true; }

    // Drawing outside the drawing pass (a screen without context): the
    // window port's context.
    const char* getNativeClassName() const override { return "CarbonWindow"; }
    CGContextRef beginWindowDrawing() override;
    void endWindowDrawing(CGContextRef context) override;

    // Adds a native view under the root view; false without one.
    bool addSubview(HIViewRef view);
    // Hands the native window's frame to the framework window.
    void reportFrame();
    // The root view takes the content view's size less its own origin.
    void fitRootViewToContent();
    bool getMouseLocation(Point& p);
    void updateCompositingFlag();
    WindowGroupRef getChildGroup();

    // Makes and places the root view of a window; null when it cannot.
    static HIViewRef createRootView(UWindow* window, WindowRef nativeWindow);
    // The Carbon window of a framework window, or null.
    static CarbonWindow* ofWindow(UWindow* window);

    UWindow* getWindow() const { return window; }
    HIViewRef getRootView() const { return rootView; }
    bool isHosted() const { return hosted; }
    bool isCompositing() const { return compositing; }
    WindowGroupRef getJoinedGroup() const { return joinedGroup; }
    EventHandlerRef getPopupHandler() const { return popupHandler; }

    // The window this one was made for (a sheet's or a child's parent), or null.
    WindowRef getParentWindow() const { return parentWindow; }

private:
    void attachToNativeWindow();
    uint32 style() const;

    WindowRef parentWindow;
    UWindow* window;
    WindowRef nativeWindow = nullptr;
    HIViewRef rootView = nullptr;
    EventHandlerRef popupHandler = nullptr;
    WindowGroupRef childGroup = nullptr;
    WindowGroupRef previousGroup = nullptr;
    WindowGroupRef joinedGroup = nullptr;
    bool hosted = false;
    bool compositing = true;
    int32 windowType = 0;
    int32 modalState = 2;
    EventHandlerRef ownerHandler = nullptr;
};

// Finds the framework window whose native window is the one given.
class UPlatformWindowFilter : public CmObjectFilter {
public:
    explicit UPlatformWindowFilter(WindowRef nativeWindow) : nativeWindow(nativeWindow) {}
    bool accept(CmObject* object) override;

private:
    WindowRef nativeWindow;
};

namespace CarbonWindowNS {

// The framework side of a root view instance.
class UHIView : public CmObject {
    FCLASS(UHIView, CmObject)

public:
    explicit UHIView(HIViewRef view) : view(view) {}
    ~UHIView() override;
    CmObject* clone() const override { return nullptr; }

    void initialize(EventRef initializeEvent);
    // "Timer": one drag step while a drag is inside.
    int32 handleMessage(FMessage& message) override;

    HIViewRef view;
    WindowRef nativeWindow = nullptr;
    UWindow* window = nullptr;
    UTimer* dragTimer = nullptr;
    EventHandlerRef windowHandler = nullptr;
    bool dragInside = false;
};

// Owns the registered root view class until the process ends.
class HIClassRegisterer : public CmObject {
    FCLASS(HIClassRegisterer, CmObject)

public:
    HIClassRegisterer() = default;
    ~HIClassRegisterer() override;
    CmObject* clone() const override { return nullptr; }

    HIObjectClassRef classRef = nullptr;
    CFStringRef classID = nullptr;
};

HIClassRegisterer& getRegisterer();

}  // namespace CarbonWindowNS

// Registers the root view class when needed and makes one instance.
OSStatus createRootViewObject(HIViewRef* out, UWindow* window, WindowRef nativeWindow);
OSStatus createUHIView(HIObjectRef object, CarbonWindowNS::UHIView** out);
OSStatus rootViewClassHandler(EventHandlerCallRef next, EventRef event, void* data);
OSStatus rootViewEventHandler(CarbonWindowNS::UHIView* view, EventHandlerCallRef next,
                              EventRef event);
// The handlers of windows without root view, of popups (on the dispatcher),
// of overlays (on the owner's window) and of frameless no-erase windows.
OSStatus windowEventHandler(EventHandlerCallRef next, EventRef event, void* data);
OSStatus popupAutoCloseHandler(EventHandlerCallRef next, EventRef event, void* data);
OSStatus overlayFollowerHandler(EventHandlerCallRef next, EventRef event, void* data);
OSStatus transparentWindowHandler(EventHandlerCallRef next, EventRef event, void* data);
// The drag steps of a root view (enter, within, leave, receive).
OSStatus handleDragStep(CarbonWindowNS::UHIView* view, UInt32 kind, EventRef event);
// The raw key dispatch shared by the window handlers.
void handleCarbonKeyEvent(EventRef event, uint32 kind, OSStatus& result);

// The event parameters that carry the window and the WindowRef to a new root
// view: full pointers, within the process.
enum : OSType { kParamUWindow = CarbonFourCC("QXUW"), kParamWindowRef = CarbonFourCC("QXWR") };

}  // namespace Kestrovan
