// The organizer's built-in template "WindowLayoutManager", compiled in from
// resources/windowlayoutmanager.xml.
#pragma once

namespace Kestrovan {

extern const char* const kWindowLayoutManagerText;

}  // namespace Kestrovan
