// The flush list of the Cocoa windows: windows drawn into outside the display
// cycle wait on it until an idle pass (or a tracking pass) brings their
// drawing to the screen. The list holds no references; a window is on it at
// most once.
//
// CocoaWindow is the face the window code completes: here only what the
// flush list needs.
#pragma once

#include "containers/cmlinkedlist.h"

namespace Kestrovan {

class CocoaWindow : public CmObject {
    FCLASS(CocoaWindow, CmObject)

public:
    ~CocoaWindow() override;
    // Brings the drawing of the window to the screen; false when it is too
    // soon after the last flush and the window waits for a later pass.
    virtual bool flushGraphics() = 0;
};

// The process's flush list (ownership mode 0), made on first use.
CmLinkedList& getWindowFlushList();
// Appends the window unless it is listed already.
void addToWindowFlushList(CocoaWindow* window);
// Flushes the window; a flushed window leaves the list.
void flushWindow(CocoaWindow* window);

}  // namespace Kestrovan
