// The flush list of the Cocoa windows: windows drawn into outside the display
// cycle wait on it until an idle pass (or a tracking pass) brings their
// drawing to the screen. The list holds no references; a window is on it at
// most once.
#pragma once

#include "containers/cmlinkedlist.h"
#include "frame/mac/cocoawindow.h"

class NSWindow;

namespace Kestrovan {

class UWindow;

// The Cocoa window behind a framework window: its platform window when that
// is a "CocoaWindow"; null for no window, no platform window or another kind.
CocoaWindow* getCocoaWindow(UWindow* window);
// Its native window (null as above).
NSWindow* getCocoaNativeWindow(UWindow* window);

// The process's flush list (ownership mode 0), made on first use.
CmLinkedList& getWindowFlushList();
// Appends the window unless it is listed already.
void addToWindowFlushList(CocoaWindow* window);
// Flushes the window unless it is too soon; a flushed window leaves the list.
void flushWindow(CocoaWindow* window);

}  // namespace Kestrovan
