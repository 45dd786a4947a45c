// What the window manager reads of a window: its name (WM_NAME), its class
// (WM_CLASS) and its picture (_NET_WM_ICON). Include after the stand-in's
// headers: Xlib's macros would break them.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kestrovan {

// WM_NAME; empty without one.
inline std::string x11WindowName(Display* display, ::Window window) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(display, window, &name) && name)
        text = name;
    if (name)
        XFree(name);
    return text;
}

// WM_CLASS: the instance and the class; empty without one.
inline std::pair<std::string, std::string> x11WindowClass(Display* display, ::Window window) {
    XClassHint hint{};
    std::pair<std::string, std::string> names;
    if (XGetClassHint(display, window, &hint)) {
        names = {hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
    }
    return names;
}

// The first picture of _NET_WM_ICON: its width and height, then its pixels
// (0xAARRGGBB); empty without one.
inline std::vector<uint32_t> x11WindowIcon(Display* display, ::Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<uint32_t> icon;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20,
                           False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count >= 2) {
        // Xlib hands 32-bit items out as longs.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        const unsigned long size = items[0] * items[1];
        if (count >= 2 + size)
            for (unsigned long i = 0; i < 2 + size; i++) icon.push_back(uint32_t(items[i]));
    }
    if (data)
        XFree(data);
    return icon;
}

}  // namespace Kestrovan
