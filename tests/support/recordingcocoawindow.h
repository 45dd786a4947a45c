// RecordingCocoaWindow: a window on the flush list that counts its flushes,
// answers whether it flushed (flushes by default) and runs a hook at each
// flush, so that a test sees what an idle pass does while it runs.
#pragma once

#include <functional>

#include "frame/mac/cocoawindowflush.h"

namespace KestrovanTest {

class RecordingCocoaWindow : public Kestrovan::CocoaWindow {
public:
    RecordingCocoaWindow() : Kestrovan::CocoaWindow(nullptr, nullptr) {}
    bool flushGraphics() override {
        flushes++;
        if (onFlush)
            onFlush();
        return flushes > postponed;
    }

    int flushes = 0;
    // The first flushes that are refused ("too soon").
    int postponed = 0;
    std::function<void()> onFlush;
};

}  // namespace KestrovanTest
