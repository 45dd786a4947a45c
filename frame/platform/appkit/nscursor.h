// Cursors of the window-system stand-in: the system's shapes (arrow, I-beam,
// crosshair, pointing and open hand, the resize arrows) and cursors made
// from an image with a hot spot. set makes a cursor the current one on the
// back end's windows; hide and unhide are counted (as many unhides as hides
// show the pointer again). Also the deferred performs of an object (run on
// a later turn of the run loop, cancelled by target).
#pragma once

#include <functional>
#include <vector>

#include "appkit/nsevent.h"
#include "appkit/nsimage.h"

class NSCursor : public NSObject {
public:
    enum class Shape {
        Arrow,
        IBeam,
        Crosshair,
        PointingHand,
        OpenHand,
        ResizeLeftRight,
        ResizeUpDown,
        Image
    };

    // An image cursor: the picture (retained) with its hot spot (points from
    // the top-left corner).
    NSCursor(NSImage* image, NSPoint hotSpot);
    ~NSCursor() override;
    const char* className() const override { return "NSCursor"; }

    // The shared system cursors (kept for the life of the process).
    static NSCursor* arrowCursor();
    static NSCursor* IBeamCursor();
    static NSCursor* crosshairCursor();
    static NSCursor* pointingHandCursor();
    static NSCursor* openHandCursor();
    static NSCursor* resizeLeftRightCursor();
    static NSCursor* resizeUpDownCursor();

    // Becomes the current cursor (retained while it is).
    void set();
    static NSCursor* currentCursor();
    static void hide();
    static void unhide();
    // Hides not yet undone.
    static int hiddenCount();

    Shape shape() const { return cursorShape; }
    NSImage* image() const { return picture; }
    NSPoint hotSpot() const { return spot; }
    // The image's pixels as 32-bit values 0xAARRGGBB (alpha premultiplied),
    // row by row from the top; empty for a system cursor.
    std::vector<uint32_t> imagePixels(int& width, int& height) const;

private:
    explicit NSCursor(Shape shape) : cursorShape(shape) {}
    static NSCursor* shared(Shape shape);

    Shape cursorShape = Shape::Image;
    NSImage* picture = nullptr;
    NSPoint spot{0, 0};
};

// Runs action on a later turn of the main run loop after delay seconds, for
// the target (retained until then).
void NSPerformAfterDelay(NSObject* target, std::function<void()> action, NSTimeInterval delay);
// Drops every deferred perform of the target that has not run yet.
void NSCancelPreviousPerformRequests(NSObject* target);
