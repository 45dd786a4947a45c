// DWQLCocoa1250611512_CocoaView: the content view of every native window of
// a framework window, flipped so that its coordinates are the window's. It is
// the door through which the window system's mouse, key, modifier and wheel
// events enter the framework: mouse events become UWindow::handleMouseEvent
// calls (sent to the desktop's capture window while one holds the mouse),
// keys become UKeyCodes for the controller's key dispatch, modifier changes
// become key events of Shift, Option and Command, wheel turns become "Wheel"
// messages for the views under the mouse. It maps the standard Edit and
// File actions to the framework's commands, and draws the window's view
// tree in the display cycle.
#pragma once

#include <vector>

#include "appkit/nsaction.h"
#include "appkit/nsdragginginfo.h"
#include "appkit/nsview.h"
#include "base/rect.h"

class NSTrackingArea;

namespace Kestrovan {
class UPhysicalDrawDevice;
class UView;
}

class DWQLCocoa1250611512_CocoaView : public NSView,
                                      public NSActionTarget,
                                      public NSMenuItemValidation {
public:
    // The view's attribute that names a class of the window system to be
    // told of the new content view (createInstanceWithView:).
    static constexpr const char* kCoreAnimationClassAttribute = "CoreAnimationClass";

    // initWithView:andParent: (the parent is not used).
    DWQLCocoa1250611512_CocoaView(Kestrovan::UView* view, NSObject* parent);
    ~DWQLCocoa1250611512_CocoaView() override;
    const char* className() const override { return "DWQLCocoa1250611512_CocoaView"; }

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() override { return true; }
    bool becomeFirstResponder() override { return true; }
    bool canBecomeKeyView() override { return true; }
    bool acceptsFirstMouse(NSEvent*) override { return true; }
    bool preservesContentDuringLiveResize() const { return true; }
    // No focus ring.
    static NSInteger defaultFocusRingType() { return 1; }

    // With NO the tracking areas go and are not built again.
    void setNeedsTrackingArea(bool needed);
    bool needsTrackingArea() const { return needTrackingArea; }
    bool isInside() const { return inside; }
    NSTrackingArea* trackingArea() const { return trackingArea1; }
    NSTrackingArea* movesTrackingArea() const { return trackingArea2; }
    Kestrovan::UView* frameworkView() const { return view; }
    // The window layer forgets the framework view before it goes.
    void setFrameworkView(Kestrovan::UView* served) { view = served; }

    void drawRect(NSRect dirty) override;
    // Sets the device's clip to the rectangle and draws the served view there.
    void drawURect(const Kestrovan::Rect& rect, Kestrovan::UPhysicalDrawDevice* port);
    // Cocoa's dirty rectangles as a short list of framework rectangles:
    // strips of one extent within 9 of each other join; where rectangles
    // overlap, their union is cut into disjoint columns or rows, whichever
    // are fewer (an overlapping pair becomes three pieces side by side).
    static std::vector<Kestrovan::Rect> mergeDirtyRects(const std::vector<NSRect>& rects);

    // Drag destination.
    NSUInteger draggingEntered(NSDraggingInfo* info) override;
    NSUInteger draggingUpdated(NSDraggingInfo* info) override;
    void draggingExited(NSDraggingInfo* info) override;
    bool performDragOperation(NSDraggingInfo* info) override;
    bool wantsPeriodicDraggingUpdates() const override { return true; }
    // The drag's place in framework screen coordinates.
    static Kestrovan::Point globalDragLocation(NSDraggingInfo* info);

    // The view's own frame changed: a served view that is no window follows.
    void frameDidChanged();

    void mouseDown(NSEvent* event) override;
    void rightMouseDown(NSEvent* event) override;
    void otherMouseDown(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;
    void rightMouseUp(NSEvent* event) override;
    void otherMouseUp(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void rightMouseDragged(NSEvent* event) override;
    void otherMouseDragged(NSEvent* event) override;
    void mouseMoved(NSEvent* event) override;
    void mouseEntered(NSEvent* event) override;
    void mouseExited(NSEvent* event) override;
    void keyDown(NSEvent* event) override;
    void keyUp(NSEvent* event) override;
    void flagsChanged(NSEvent* event) override;
    void scrollWheel(NSEvent* event) override;

    // The framework entry points: whether the framework handled the event.
    bool onMouseDown(NSEvent* event, int16_t buttons);
    bool onMouseUp(NSEvent* event, int16_t buttons);
    bool onMouseMoved(NSEvent* event, int16_t buttons);

    // The eleven standard actions and their menu items.
    bool respondsToSelector(SEL action) const override;
    bool tryToPerform(SEL action, NSObject* sender) override;
    bool validateMenuItem(NSMenuItem* item) override;

    // The event's point in view coordinates, truncated.
    Kestrovan::Point pointOf(NSEvent* event) const;
    // A wheel delta as whole steps: between 0 and 1 gives 1, between -1 and
    // 0 gives -1, anything else is truncated.
    static int64_t wheelSteps(double delta);

private:
    bool route(NSEvent* event, int32_t kind, int16_t buttons);
    // What each drag destination method does first: the drag's point, in
    // this view's coordinates, goes to the window as a mouse event of the
    // kind (4 entered, 6 moved, 5 exited) with the modifier keys held now.
    void tellDragPoint(NSDraggingInfo* info, int32_t kind);
    void buildTrackingAreas();
    void dropTrackingAreas();

    Kestrovan::UView* view;
    NSTrackingArea* trackingArea1 = nullptr;
    NSTrackingArea* trackingArea2 = nullptr;
    bool inside = false;
    bool needTrackingArea = true;
};
