// The displays as CoreGraphics names them, served by the window system's
// back end: the active displays (the primary first), their bounds in global
// display coordinates (origin at the primary display's top-left corner, y
// downwards), their depth, and moving the pointer.
#pragma once

#include <cstdint>

#include "coregraphics/cggeometry.h"

typedef uint32_t CGDirectDisplayID;
typedef int32_t CGError;
enum : CGError { kCGErrorSuccess = 0, kCGErrorFailure = 1000, kCGErrorIllegalArgument = 1001 };

// With a null list: the number of active displays in count. Otherwise fills
// at most maxDisplays IDs and sets count to their number.
CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID* activeDisplays,
                               uint32_t* displayCount);
CGDirectDisplayID CGMainDisplayID();
// Empty for an unknown display.
CGRect CGDisplayBounds(CGDirectDisplayID display);
// 0 for an unknown display.
size_t CGDisplayBitsPerPixel(CGDirectDisplayID display);
// Moves the pointer to the point of the display (its top-left corner is 0, 0).
CGError CGDisplayMoveCursorToPoint(CGDirectDisplayID display, CGPoint point);
// Hides the pointer (counted: each hide needs its show) and shows it again;
// on X11 through XFixes on the root window, offscreen only counted.
CGError CGDisplayHideCursor(CGDirectDisplayID display);
CGError CGDisplayShowCursor(CGDirectDisplayID display);

// The event status of the window system: the double-click time in seconds.
typedef struct NXEventStatusObject* NXEventHandle;
NXEventHandle NXOpenEventStatus();
double NXClickTime(NXEventHandle handle);
void NXCloseEventStatus(NXEventHandle handle);
