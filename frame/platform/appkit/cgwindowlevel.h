// Window levels by key, as the window system orders its windows: normal
// windows, floating panels, the status level, modal panels and pop-up menus,
// each above the one before.
#pragma once

#include "appkit/nsobject.h"

typedef int CGWindowLevelKey;
typedef int CGWindowLevel;

enum : CGWindowLevelKey {
    kCGBaseWindowLevelKey = 0,
    kCGNormalWindowLevelKey = 4,
    kCGFloatingWindowLevelKey = 5,
    kCGStatusWindowLevelKey = 9,
    kCGModalPanelWindowLevelKey = 10,
    kCGPopUpMenuWindowLevelKey = 11,
};

inline CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key) {
    switch (key) {
        case kCGNormalWindowLevelKey:
            return 0;
        case kCGFloatingWindowLevelKey:
            return 3;
        case kCGStatusWindowLevelKey:
            return 25;
        case kCGModalPanelWindowLevelKey:
            return 8;
        case kCGPopUpMenuWindowLevelKey:
            return 101;
        default:
            return 0;
    }
}
