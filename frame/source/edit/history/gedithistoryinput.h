// The state of the user's input as the Edit History views ask for it: from
// the platform-services controller when there is one, else from the
// platform event handler.
#pragma once

#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"

namespace Kestrovan {
namespace EditHistoryInput {

inline bool isDoubleClick() {
    if (UController* controller = UController::peekInstance())
        return controller->isDoubleClick();
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler && handler->isDoubleClick();
}

// The mouse buttons held now.
inline int32 heldButtons() {
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler ? handler->getMouseButtons() : 0;
}

// Delivers the pending events; false when there is nothing to deliver them
// with.
inline bool flushEvents() {
    if (UController* controller = UController::peekInstance())
        return controller->processPendingEvents() != 0;
    IPlatformEventHandler* handler = getPlatformEventHandler();
    if (!handler)
        return false;
    handler->trackEvents(IPlatformEventHandler::kTrackingWait);
    return true;
}

}  // namespace EditHistoryInput
}  // namespace Kestrovan
