// CocoaPlugViewWrapper: the plug-view wrapper of a Cocoa window. Its parent
// for the plug-in is a container NSView of its own in the window's content
// view, placed at the UPlugView's rectangle (the content view is flipped:
// top-left coordinates).
#pragma once

#include <atomic>

#include "frame/mac/plugin/iplugviewwrapper.h"

class NSView;

namespace Kestrovan {

class CocoaPlugViewWrapper final : public IPlugViewWrapperView {
public:
    // The container (an empty frame) goes into the content view of the
    // view's Cocoa window; it is made but added nowhere when the window's
    // platform window is not a "CocoaWindow".
    explicit CocoaPlugViewWrapper(UPlugView* view);
    CocoaPlugViewWrapper(const CocoaPlugViewWrapper&) = delete;
    CocoaPlugViewWrapper& operator=(const CocoaPlugViewWrapper&) = delete;

    // FUnknown: only its own ID.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override;
    int32 dropReference() override;

    void* getPlatformView() override;
    int32 setViewRect(const Rect* rect) override;
    const char* getPlatformType() override { return "NSView"; }
    int32 getEmbedState() override { return kEmbedReady; }

    NSView* getContainer() const { return container; }

private:
    // Takes the container out of the content view.
    ~CocoaPlugViewWrapper();

    std::atomic<int32> references{1};
    NSView* container;
};

}  // namespace Kestrovan
