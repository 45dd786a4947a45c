// The window of an open menu as the X server has it: the first mapped
// override-redirect window wider than 20 pixels and at least `minHeight`
// high (the menus the tests open are such windows; tooltips and the like are
// smaller). Include after the stand-in's headers: Xlib's macros would break
// them.
#pragma once

#include <X11/Xlib.h>

namespace Kestrovan {

// Its place and size on the screen; false without one.
inline bool findMenuWindow(Display* display, int minHeight, int& x, int& y, int& width,
                           int& height) {
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    bool found = false;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count && !found; i++) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
            a.override_redirect && a.width > 20 && a.height >= minHeight) {
            x = a.x, y = a.y, width = a.width, height = a.height;
            found = true;
        }
    }
    if (children)
        XFree(children);
    return found;
}

}  // namespace Kestrovan
