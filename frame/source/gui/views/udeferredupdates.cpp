/*
 * Saves the window's deferral state on construction and puts it back on destruction, so scopes can
 * nest: an inner one finds updates already deferred and triggers none.
 */
#include "gui/views/udeferredupdates.h"

#include "gui/views/uwindow.h"

namespace Kestrovan {

UDeferredUpdates::UDeferredUpdates(UView* view, bool updateAfter)
    : window(view ? view->getWindow() : nullptr), updateAfter(updateAfter) {
    if (window) {
        wasDeferred = window->isUpdateDeferred();
        window->setUpdateDeferred(true);
    }
}

UDeferredUpdates::~UDeferredUpdates() {
    if (!window)
        return;
    window->setUpdateDeferred(wasDeferred);
    if (updateAfter && !wasDeferred)
        window->updateNow();
}

}  // namespace Kestrovan
