#include "frame/mac/cocoawindowflush.h"

namespace Kestrovan {

CocoaWindow::~CocoaWindow() {
    getWindowFlushList().remove(this);
}

CmLinkedList& getWindowFlushList() {
    // Kept to the very end: a window may leave it while the process exits.
    static CmLinkedList* list = new CmLinkedList;
    return *list;
}

void addToWindowFlushList(CocoaWindow* window) {
    CmLinkedList& list = getWindowFlushList();
    if (window && !list.containsIdentical(window))
        list.add(window);
}

void flushWindow(CocoaWindow* window) {
    if (window && window->flushGraphics())
        getWindowFlushList().remove(window);
}

}  // namespace Kestrovan
