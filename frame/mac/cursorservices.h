// Hands the framework's named cursors the window system's cursors: the
// system kinds, cursors from bitmaps and bit planes, and the counted hiding
// of the pointer. The event handler does it once when it is made.
#pragma once

namespace Kestrovan {

void installCursorServices();

}  // namespace Kestrovan
