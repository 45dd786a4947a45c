/*
 * Queues windows with unflushed drawing and finds the Cocoa window behind a framework window; a
 * window leaves the queue when flushGraphics reports success, otherwise it stays for another try.
 */
#include "frame/mac/cocoawindowflush.h"

#include <cstring>

#include "gui/views/uwindow.h"

namespace Kestrovan {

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

namespace Kestrovan {

CocoaWindow* getCocoaWindow(UWindow* window) {
    UNativeWindow* native = window ? window->getNativeObject() : nullptr;
    // The name is compared before the cast, so a subclass that answers with another name gives
    // null even where the cast would succeed.
    if (!native || std::strcmp(native->getNativeClassName(), "CocoaWindow") != 0)
        return nullptr;
    return dynamic_cast<CocoaWindow*>(native);
}

NSWindow* getCocoaNativeWindow(UWindow* window) {
    CocoaWindow* cocoa = getCocoaWindow(window);
    return cocoa ? cocoa->getNativeNSWindow() : nullptr;
}

}  // namespace Kestrovan
