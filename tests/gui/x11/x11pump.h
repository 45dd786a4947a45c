// One pass of the X11 tests' event pumping: the windows' pending drawing
// goes to the server, then every event that arrives within the time is
// handled, and the drawing it caused is flushed too.
#pragma once

#include "appkit/nsapplication.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoaeventhandler.h"

namespace Kestrovan {

inline void pumpX11Events(NSApplication* app, NSX11Backend* backend, double seconds) {
    CocoaEventHandler::flushPendingWindows();
    backend->sync();
    while (NSEvent* event = app->nextEventMatchingMask(
               NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds), NSDefaultRunLoopMode,
               true))
        app->sendEvent(event);
    CocoaEventHandler::flushPendingWindows();
    backend->sync();
}

}  // namespace Kestrovan
