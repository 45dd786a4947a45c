// CarbonPlugViewWrapper: the plug-view wrapper of a Carbon window. The
// plug-in gets the window's WindowRef and adds its HIView to the window's
// content view; the wrapper watches the content view for that subview,
// places it at the UPlugView's rectangle (again when the window is about
// to be shown), and, while any wrapper has seen its subview, one shared
// handler on the event dispatcher passes mouse moves over plug-in views to
// the framework window and gives the UPlugView the focus on a press.
#pragma once

#include <atomic>
#include <vector>

#include "carbon/carbonevents.h"
#include "carbon/carbonwindows.h"
#include "frame/mac/plugin/iplugviewwrapper.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class CarbonPlugViewWrapper final : public IPlugViewWrapperView {
public:
    // Keeps the view and its window's WindowRef and watches the window's
    // content view for the plug-in's subview.
    explicit CarbonPlugViewWrapper(UPlugView* view);
    CarbonPlugViewWrapper(const CarbonPlugViewWrapper&) = delete;
    CarbonPlugViewWrapper& operator=(const CarbonPlugViewWrapper&) = delete;

    // FUnknown: only its own ID.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override;
    int32 dropReference() override;

    // The WindowRef.
    void* getPlatformView() override { return window; }
    // Stored, and applied to the plug-in's view when it is known.
    int32 setViewRect(const Rect* rect) override;
    const char* getPlatformType() override { return "HIView"; }
    int32 getEmbedState() override { return kEmbedReady; }

    HIViewRef getPlugHIView() const { return plugHIView; }
    bool isWaiting() const { return controlHandler != nullptr; }
    // The wrappers that have seen their subview, and whether the shared
    // mouse handler is installed.
    static const std::vector<CarbonPlugViewWrapper*>& getInstances();
    static bool hasMouseHandler();

private:
    // Stops watching and leaves the instances; the last one removes the
    // shared mouse handler.
    ~CarbonPlugViewWrapper();

    static OSStatus handleEvent(EventHandlerCallRef next, EventRef event, void* data);
    static OSStatus handleMouse(EventHandlerCallRef next, EventRef event, void* data);
    void applyRect();

    std::atomic<int32> references{1};
    WindowRef window = nullptr;
    HIViewRef plugHIView = nullptr;
    UPlugView* hostView;
    EventHandlerRef controlHandler = nullptr;
    // The window-showing handler, removed with the wrapper.
    EventHandlerRef showingHandler = nullptr;
    URect rect;
};

}  // namespace Kestrovan
