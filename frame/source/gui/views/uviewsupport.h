// Small services that views and controls share while they draw and track
// the mouse.
#pragma once

#include "gui/core/iplatformeventhandler.h"
#include "gui/views/uscheme.h"
#include "gui/views/uview.h"

namespace Kestrovan {

// The mouse buttons held now (0 without a platform event handler).
inline int16 heldMouseButtons() {
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler ? int16(handler->getMouseButtons()) : 0;
}

// The view's scheme, else (also without a view) the current main scheme.
inline UScheme* schemeOf(UView* view) {
    UScheme* scheme = view ? view->getScheme() : nullptr;
    return scheme ? scheme : UScheme::getCurrent(UScheme::mainScheme);
}

}  // namespace Kestrovan
