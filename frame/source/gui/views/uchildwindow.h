// UChildWindow: a framework window that lives inside a native parent that
// belongs to somebody else (a host view or window, or the window a foreign
// host hands a plug-in view). To the framework it is an ordinary window of
// type 7 (child); its platform window is the platform layer's child window,
// made with the native parent handle when the window first opens. The
// desktop puts it at the head of its window order as it is made.
#pragma once

#include "gui/views/uwindow.h"

namespace Kestrovan {

class UChildWindow : public UWindow {
    FCLASS(UChildWindow, UWindow)

public:
    // The parent is the host's native handle (not owned); the content size
    // is the frame's.
    UChildWindow(void* parent, const URect& frame, uint32 style = 0, const char* title = "");
    // No parent, a content size of 800 x 600.
    UChildWindow();
    // Leaves the open state, tells the close listeners and leaves the
    // desktop's window order before the window goes.
    ~UChildWindow() override;

    // A copy of the window part with the same content size and parent.
    CmObject* clone() const override;
    int32 getWindowType() const override { return kChildWindow; }
    // Makes the platform window for the parent handle once, then opens.
    bool open() override;

    // The frame keeps its top-left and takes the size (redrawn), unless the
    // size is the content size already. Answers 1.
    int32 setContentSize(int32 width, int32 height);
    const UPoint& getContentSize() const { return contentSize; }
    void* getParentHandle() const { return parent; }

private:
    struct CopyTag {};
    UChildWindow(const UChildWindow& source, CopyTag);

    UPoint contentSize{800, 600};
    void* parent = nullptr;
};

}  // namespace Kestrovan
