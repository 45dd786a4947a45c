// UChildWindow: a framework window that lives inside a native parent that
// belongs to somebody else (a host view or window). Its platform window is
// the platform layer's child window, made with the native parent handle.
#pragma once

#include "gui/views/uwindow.h"

namespace Kestrovan {

class UChildWindow : public UWindow {
    FCLASS(UChildWindow, UWindow)

public:
    // The parent is the host's native handle (not owned).
    UChildWindow(void* parent, const URect& frame, uint32 style = 0, const char* title = "");

    int32 getWindowType() const override { return kChildWindow; }
    // Makes the platform window for the parent handle once, then opens.
    bool open() override;

    void* getParentHandle() const { return parent; }

private:
    void* parent;
};

}  // namespace Kestrovan
