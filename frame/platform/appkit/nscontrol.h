// Controls of the window-system stand-in: views that send an action to a
// target when the user operates them, can be disabled and come in three
// control sizes (regular, small, mini). A control with a cell keeps its
// title font, control size and focus ring there; the cell tells the size
// the control needs. Controls are flipped, like the system's.
#pragma once

#include <string>

#include "appkit/nsaction.h"
#include "appkit/nsview.h"

class NSFont;

enum NSControlSize : NSUInteger {
    NSRegularControlSize = 0,
    NSSmallControlSize = 1,
    NSMiniControlSize = 2
};

class NSControl;

class NSCell : public NSObject {
public:
    explicit NSCell(NSControl* owner) : owner(owner) {}
    ~NSCell() override;
    const char* className() const override { return "NSCell"; }

    NSUInteger controlSize() const { return size; }
    void setControlSize(NSUInteger value);
    // Retained; null: the control content font of the control size.
    void setFont(NSFont* value);
    NSFont* font() const;
    void setShowsFirstResponder(bool on) { showsFocus = on; }
    bool showsFirstResponder() const { return showsFocus; }
    // The size the control needs to show its content at the control size.
    virtual NSSize cellSize() const { return {0, 0}; }

protected:
    NSControl* owner;  // not retained: the control owns the cell

private:
    NSUInteger size = NSRegularControlSize;
    NSFont* titleFont = nullptr;
    bool showsFocus = false;
};

class NSControl : public NSView {
public:
    explicit NSControl(NSRect frame) : NSView(frame) {}
    const char* className() const override { return "NSControl"; }
    bool isFlipped() const override { return true; }

    // The object the action goes to (not retained); null: along the
    // responder chain.
    void setTarget(NSObject* value) { actionTarget = value; }
    NSObject* target() const { return actionTarget; }
    void setAction(SEL value) { actionName = value; }
    SEL action() const { return actionName; }
    // Sends the action to the target; false when nothing answered it.
    bool sendAction(SEL action, NSObject* target);

    void setEnabled(bool on);
    bool isEnabled() const { return enabled; }
    // Null for controls without a cell.
    virtual NSCell* cell() { return nullptr; }
    // Controls without a cell keep the size here.
    virtual void setControlSize(NSUInteger value);
    virtual NSUInteger controlSize() const { return size; }
    // Takes the cell's size.
    virtual void sizeToFit();

private:
    NSObject* actionTarget = nullptr;
    SEL actionName = nullptr;
    bool enabled = true;
    NSUInteger size = NSRegularControlSize;
};

// The size of one line of text in the font (Pango pixels).
NSSize NSTextLineSize(const std::u16string& text, NSFont* font);
// Rounded rectangle path in the context.
void NSAddRoundedRect(CGContextRef context, NSRect rect, CGFloat radius);
// Draws one line of text in the font and colour into the rectangle of the
// current graphics context (flipped view coordinates), vertically centred,
// centred or from the left edge.
void NSDrawControlText(const std::u16string& text, NSFont* font, NSRect rect, bool centred,
                       CGFloat r, CGFloat g, CGFloat b);
