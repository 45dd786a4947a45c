/*
 * Fills the function table that UCursor::platform() returns by reference with the window system's
 * cursor functions, so calls made through it reach them.
 */
#include "frame/mac/cursorservices.h"

#include "frame/mac/cocoaplatformcursor.h"
#include "gui/views/ucursor.h"

namespace Kestrovan {

void installCursorServices() {
    UCursorPlatform& services = UCursor::platform();
    services.createSystemCursor = createSystemCursor;
    services.createCursorFromBitmap = createCursorFromBitmap;
    services.createCursorFromMasks = createCursorFromMasks;
    services.setCursorVisible = setCursorVisible;
}

}  // namespace Kestrovan
