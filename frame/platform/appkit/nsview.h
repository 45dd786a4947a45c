// Responders and views: view trees with flipped or unflipped coordinates,
// autoresizing, needs-display areas, focus for drawing into the window's
// buffer, hit testing and conversions.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "appkit/nsevent.h"
#include "coregraphics/cgcontext.h"

class NSResponder : public NSObject {
public:
    const char* className() const override { return "NSResponder"; }
    // Each passes the event on to the next responder.
    virtual void mouseDown(NSEvent* e) { NSSend(next, &NSResponder::mouseDown, e); }
    virtual void mouseUp(NSEvent* e) { NSSend(next, &NSResponder::mouseUp, e); }
    virtual void mouseDragged(NSEvent* e) { NSSend(next, &NSResponder::mouseDragged, e); }
    virtual void mouseMoved(NSEvent* e) { NSSend(next, &NSResponder::mouseMoved, e); }
    virtual void rightMouseDown(NSEvent* e) { NSSend(next, &NSResponder::rightMouseDown, e); }
    virtual void rightMouseUp(NSEvent* e) { NSSend(next, &NSResponder::rightMouseUp, e); }
    virtual void rightMouseDragged(NSEvent* e) { NSSend(next, &NSResponder::rightMouseDragged, e); }
    virtual void otherMouseDown(NSEvent* e) { NSSend(next, &NSResponder::otherMouseDown, e); }
    virtual void otherMouseUp(NSEvent* e) { NSSend(next, &NSResponder::otherMouseUp, e); }
    virtual void otherMouseDragged(NSEvent* e) { NSSend(next, &NSResponder::otherMouseDragged, e); }
    // The mouse came into or left the window's content (the stand-in's
    // tracking area is the whole content view).
    virtual void mouseEntered(NSEvent* e) { NSSend(next, &NSResponder::mouseEntered, e); }
    virtual void mouseExited(NSEvent* e) { NSSend(next, &NSResponder::mouseExited, e); }
    virtual void scrollWheel(NSEvent* e) { NSSend(next, &NSResponder::scrollWheel, e); }
    virtual void keyDown(NSEvent* e) { NSSend(next, &NSResponder::keyDown, e); }
    virtual void keyUp(NSEvent* e) { NSSend(next, &NSResponder::keyUp, e); }
    virtual void flagsChanged(NSEvent* e) { NSSend(next, &NSResponder::flagsChanged, e); }
    virtual bool acceptsFirstResponder() { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }
    // The responder that becomes the window's first responder in this one's
    // place once this one accepted (a text field's field editor); null: this.
    virtual NSResponder* responderTakingOver() { return nullptr; }
    NSResponder* nextResponder() const { return next; }
    void setNextResponder(NSResponder* responder) { next = responder; }

private:
    NSResponder* next = nullptr;
};

class NSWindow;
class NSTrackingArea;

enum : NSUInteger {
    NSViewNotSizable = 0,
    NSViewMinXMargin = 1,
    NSViewWidthSizable = 2,
    NSViewMaxXMargin = 4,
    NSViewMinYMargin = 8,
    NSViewHeightSizable = 16,
    NSViewMaxYMargin = 32,
};

class NSDraggingInfo;

class NSView : public NSResponder {
public:
    explicit NSView(NSRect frame);
    ~NSView() override;
    const char* className() const override { return "NSView"; }

    virtual bool isFlipped() const { return false; }
    virtual bool isOpaque() const { return false; }
    // Draws the part dirty (own coordinates) with the window's context
    // focused on the view.
    virtual void drawRect(NSRect) {}
    virtual NSView* hitTest(NSPoint pointInSuperview);
    virtual void viewDidMoveToWindow() {}
    virtual void resizeSubviewsWithOldSize(NSSize oldSize);
    virtual void resizeWithOldSuperviewSize(NSSize oldSize);
    // A click that activates the window is also delivered to the view.
    virtual bool acceptsFirstMouse(NSEvent*) { return true; }
    // The press the view took (the window's tracked view from its mouse down
    // on) is over: after its release reached the view, or without one, as
    // another button was pressed or released, the window lost the pointer to
    // another's grab, the window was ordered out (or closed) or the
    // view left it. A view that acts on its own while a press is held (a
    // repeat) stops here.
    virtual void mouseTrackingEnded() {}
    virtual bool canBecomeKeyView() { return acceptsFirstResponder(); }

    // Drag destination: the types the view takes, and what it is told while
    // a drag of such data is over it.
    void registerForDraggedTypes(const std::vector<std::string>& types) { draggedTypes = types; }
    const std::vector<std::string>& registeredDraggedTypes() const { return draggedTypes; }
    virtual NSUInteger draggingEntered(NSDraggingInfo*) { return 0; }
    virtual NSUInteger draggingUpdated(NSDraggingInfo*) { return 0; }
    virtual void draggingExited(NSDraggingInfo*) {}
    virtual bool performDragOperation(NSDraggingInfo*) { return false; }
    virtual bool wantsPeriodicDraggingUpdates() const { return true; }

    NSRect frame() const { return frameRect; }
    NSRect bounds() const;
    void setFrame(NSRect frame);
    void setFrameOrigin(NSPoint origin);
    void setFrameSize(NSSize size);
    void setBoundsOrigin(NSPoint origin);
    void setAutoresizingMask(NSUInteger mask) { autoresizing = mask; }
    NSUInteger autoresizingMask() const { return autoresizing; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews = on; }
    void setHidden(bool hidden);
    bool isHidden() const { return hidden; }

    // The tree; a superview holds a reference to each subview.
    void addSubview(NSView* view);
    void removeFromSuperview();
    const std::vector<NSView*>& subviews() const { return children; }
    NSView* superview() const { return parent; }
    NSWindow* window() const { return owner; }

    void setNeedsDisplay(bool flag);
    void setNeedsDisplayInRect(NSRect rect);
    bool needsDisplay() const;
    // Draws now what is dirty in the window (this view's part).
    void display();
    void displayIfNeeded();
    void displayIfNeededInRect(NSRect rect);
    // While the view draws: the window's rectangles of this pass that meet
    // the view, in its own coordinates.
    std::vector<NSRect> getRectsBeingDrawn() const;
    // Moves the pixels of rect (own coordinates) by delta in the window's
    // buffer; what they uncover is left for the caller to invalidate.
    void scrollRectBy(NSRect rect, NSSize delta);
    void removeFromSuperviewWithoutNeedingDisplay();

    // Frame changes reach the observers ("NSViewFrameDidChangeNotification")
    // while the view posts them.
    void setPostsFrameChangedNotifications(bool on) { postsFrameChanges = on; }
    std::vector<std::function<void(const char* name, NSView*)>> frameObservers;

    // Tooltips: rectangles (own coordinates) with the text shown for them.
    struct ToolTip {
        NSRect rect;
        std::string text;
    };
    // The rectangle's tag (its place among the view's, from 1).
    NSInteger addToolTipRect(NSRect rect, const std::string& text);
    // The tooltip of one of them goes from the screen too.
    void removeAllToolTips();
    const std::vector<ToolTip>& toolTips() const { return tips; }

    // Tracking areas (retained by the view while added).
    void addTrackingArea(NSTrackingArea* area);
    void removeTrackingArea(NSTrackingArea* area);
    const std::vector<NSTrackingArea*>& trackingAreas() const { return areas; }

    // Focus for drawing outside the display pass: the window's context,
    // moved, flipped and clipped to the view's visible part.
    bool canDraw() const;
    bool lockFocusIfCanDraw();
    void lockFocus() { lockFocusIfCanDraw(); }
    void unlockFocus();
    // The part of the bounds not clipped by the superviews.
    NSRect visibleRect() const;

    // Points and rects between views; a null view is the window.
    NSPoint convertPointFromView(NSPoint p, const NSView* view) const;
    NSPoint convertPointToView(NSPoint p, const NSView* view) const;
    NSRect convertRectToView(NSRect r, const NSView* view) const;
    NSRect convertRectFromView(NSRect r, const NSView* view) const;
    // Between own coordinates and the window's (base) coordinates.
    NSPoint convertPointToBase(NSPoint p) const { return convertPointToView(p, nullptr); }
    NSPoint convertPointFromBase(NSPoint p) const { return convertPointFromView(p, nullptr); }
    NSRect convertRectToBase(NSRect r) const { return convertRectToView(r, nullptr); }

    // For the window.
    void setWindow(NSWindow* window);
    // Draws the tree into the window's context within area (window
    // coordinates).
    void drawTree(CGContextRef context, NSRect area);

private:
    // The affine map from own coordinates to window coordinates:
    // x' = x + dx, y' = sy * y + dy.
    void toWindow(double& dx, double& dy, double& sy) const;

    NSRect frameRect;
    NSPoint boundsOrigin{0, 0};
    NSUInteger autoresizing = NSViewNotSizable;
    bool autoresizesSubviews = true;
    bool hidden = false;
    std::vector<NSView*> children;
    NSView* parent = nullptr;
    NSWindow* owner = nullptr;
    int focusDepth = 0;
    bool postsFrameChanges = true;
    std::vector<ToolTip> tips;
    std::vector<NSTrackingArea*> areas;
    std::vector<std::string> draggedTypes;
};

NSRect NSIntersectionRect(NSRect a, NSRect b);
NSRect NSUnionRect(NSRect a, NSRect b);
bool NSIsEmptyRect(NSRect r);
bool NSPointInRect(NSPoint p, NSRect r);
NSRect NSInsetRect(NSRect r, CGFloat dx, CGFloat dy);
bool NSIntersectsRect(NSRect a, NSRect b);
bool NSEqualRects(NSRect a, NSRect b);
// Fills rect with the fill colour of the current graphics context.
void NSRectFill(NSRect rect);

// The context drawing goes to: while a view has the focus, its window's
// context moved onto the view.
class NSGraphicsContext {
public:
    // Null while no view has the focus.
    static NSGraphicsContext* currentContext();
    CGContextRef graphicsPort() const { return port; }
    // Shows what was drawn: the window flushes its buffer.
    void flushGraphics();
    // For views taking and giving back the focus.
    static void push(CGContextRef port, NSWindow* window);
    static void pop();

private:
    CGContextRef port = nullptr;
    NSWindow* window = nullptr;
};
