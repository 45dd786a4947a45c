// UDeferredUpdates: holds a view's window's updates back for a scope, while
// the view changes. Afterwards the window's previous state returns; with
// updateAfter, a window that was not deferred before is then updated at
// once. Nothing happens for a view without a window. Main thread only.
#pragma once

namespace Kestrovan {

class UView;
class UWindow;

class UDeferredUpdates {
public:
    UDeferredUpdates(UView* view, bool updateAfter);
    ~UDeferredUpdates();
    UDeferredUpdates(const UDeferredUpdates&) = delete;
    UDeferredUpdates& operator=(const UDeferredUpdates&) = delete;

private:
    UWindow* window;
    bool wasDeferred = false;
    bool updateAfter;
};

}  // namespace Kestrovan
