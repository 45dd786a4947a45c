// IPlugViewWrapperView: the platform half of a UPlugView. It provides the
// native parent a plug-in's view is attached to, names the kind of parent
// ("NSView" or "HIView"), and keeps the plug-in's native view at the
// UPlugView's place in the window. createPlugViewWrapper makes the one that
// fits the view's window: a Cocoa wrapper for a "CocoaWindow", a Carbon one
// for a "CarbonWindow", none for other platform windows.
#pragma once

#include "base/funknown.h"
#include "base/rect.h"

namespace Kestrovan {

class UPlugView;

class IPlugViewWrapperView : public FUnknown {
public:
    static constexpr FUID iid{0x7B2E94D1, 0x06C84A3F, 0xB15D8E27, 0xC3A0F649};

    // The embed state in which the plug-in may be attached.
    static constexpr int32 kEmbedReady = 3;

    // The native parent handed to the plug-in.
    virtual void* getPlatformView() = 0;
    // Places the plug-in's view (window coordinates, top-left origin).
    virtual int32 setViewRect(const Rect* rect) = 0;
    virtual const char* getPlatformType() = 0;
    virtual int32 getEmbedState() = 0;

protected:
    ~IPlugViewWrapperView() = default;
};

// A new wrapper (one reference for the caller) for the view's window, or
// null when the view has no window, the window no platform window, or the
// platform window is neither a Cocoa nor a Carbon window.
IPlugViewWrapperView* createPlugViewWrapper(UPlugView* view);

}  // namespace Kestrovan
