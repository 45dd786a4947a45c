// The state of the user's input as the tree viewers ask for it: from the
// platform-services controller when there is one, else from the platform
// event handler.
#pragma once

#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"

namespace Kestrovan {
namespace TreeViewerInput {

// The key modifiers of the current event.
inline uint32 modifiers() {
    return UController::getKeyModifiers();
}

// The buttons of the current mouse event.
inline int32 eventButtons() {
    if (UController* controller = UController::peekInstance())
        return controller->getMouseButtons();
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler ? handler->getMouseButtons() : 1;
}

// The mouse buttons held now.
inline int32 heldButtons() {
    if (UController* controller = UController::peekInstance())
        return controller->getCurrentMouseButtons();
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler ? handler->getMouseButtons() : 0;
}

inline bool isDoubleClick() {
    if (UController* controller = UController::peekInstance())
        return controller->isDoubleClick();
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler && handler->isDoubleClick();
}

inline bool detectDrag() {
    if (UController* controller = UController::peekInstance())
        return controller->detectDrag();
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler && handler->detectDrag();
}

// Pumps the pending events of a tracking loop and reads the modifiers
// again; false when there is nothing to pump them with.
inline bool trackEvents() {
    if (UController* controller = UController::peekInstance())
        return controller->processPendingEvents() != 0;
    IPlatformEventHandler* handler = getPlatformEventHandler();
    if (!handler)
        return false;
    handler->trackEvents(IPlatformEventHandler::kTrackingWait);
    return true;
}

inline void setWaitCursor(bool on) {
    if (UController* controller = UController::peekInstance())
        controller->setWaitCursor(on);
}

}  // namespace TreeViewerInput
}  // namespace Kestrovan
