// Tracking areas: a view's rectangle (own coordinates) for which the window
// reports the mouse entering and leaving, or moving, to the owner; with
// NSTrackingInVisibleRect the area follows the view's visible rectangle.
#pragma once

#include "appkit/nsevent.h"

enum : NSUInteger {
    NSTrackingMouseEnteredAndExited = 0x1,
    NSTrackingMouseMoved = 0x2,
    NSTrackingCursorUpdate = 0x4,
    NSTrackingActiveWhenFirstResponder = 0x10,
    NSTrackingActiveInKeyWindow = 0x20,
    NSTrackingActiveInActiveApp = 0x40,
    NSTrackingActiveAlways = 0x80,
    NSTrackingAssumeInside = 0x100,
    NSTrackingInVisibleRect = 0x200,
    NSTrackingEnabledDuringMouseDrag = 0x400,
};

class NSTrackingArea : public NSObject {
public:
    NSTrackingArea(NSRect rect, NSUInteger options, NSObject* owner)
        : area(rect), trackingOptions(options), areaOwner(owner) {}
    const char* className() const override { return "NSTrackingArea"; }
    NSRect rect() const { return area; }
    NSUInteger options() const { return trackingOptions; }
    // Not retained.
    NSObject* owner() const { return areaOwner; }

private:
    NSRect area;
    NSUInteger trackingOptions;
    NSObject* areaOwner;
};
