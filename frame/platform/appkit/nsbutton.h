// Buttons of the window-system stand-in: push buttons (rounded or textured
// rounded bezel), the round help button, check boxes and radio buttons,
// drawn with Cairo in one light theme. A button tracks its own press: it
// lights while the mouse is held inside it (push buttons only while
// pressed), and a release inside switches a check box, turns a radio
// button on and sends the action. Space clicks a focused button.
#pragma once

#include <string>

#include "appkit/nscontrol.h"

enum NSButtonType : NSUInteger {
    NSMomentaryLightButton = 0,
    NSSwitchButton = 3,
    NSRadioButton = 4,
    NSMomentaryPushInButton = 7
};

enum NSBezelStyle : NSUInteger {
    NSRoundedBezelStyle = 1,
    NSHelpButtonBezelStyle = 9,
    NSSmallSquareBezelStyle = 10,
    NSTexturedRoundedBezelStyle = 11
};

class NSButton;

// The button's cell: control size, font, and the size the button needs.
// Push buttons: 21, 18 or 15 pixels high, the title plus 28, 20 or 16;
// help buttons square of that height; check boxes and radio buttons: a box
// of 14, 12 or 10 pixels, 4 pixels, the title.
class NSButtonCell : public NSCell {
public:
    explicit NSButtonCell(NSButton* owner);
    const char* className() const override { return "NSButtonCell"; }
    NSSize cellSize() const override;

    static CGFloat bezelHeight(NSUInteger controlSize);
    static CGFloat bezelPadding(NSUInteger controlSize);
    static CGFloat boxSize(NSUInteger controlSize);
    static constexpr CGFloat kBoxGap = 4;
};

class NSButton : public NSControl {
public:
    explicit NSButton(NSRect frame);
    ~NSButton() override;
    const char* className() const override { return "NSButton"; }
    bool acceptsFirstResponder() override { return isEnabled(); }
    NSCell* cell() override { return ownCell; }

    void setTitle(const std::u16string& value);
    const std::u16string& title() const { return titleText; }
    void setButtonType(NSUInteger value);
    NSUInteger buttonType() const { return type; }
    void setBezelStyle(NSUInteger value);
    NSUInteger bezelStyle() const { return bezel; }
    void setBordered(bool on);
    bool isBordered() const { return bordered; }
    // 0 off, 1 on.
    void setState(NSInteger value);
    NSInteger state() const { return buttonState; }
    NSInteger integerValue() const { return buttonState; }
    // "\r" marks the window's default button (drawn filled in blue).
    void setKeyEquivalent(const std::u16string& value);
    const std::u16string& keyEquivalent() const { return keyText; }
    bool isHighlighted() const { return highlighted; }
    void highlight(bool on);
    // Clicks the button as a press and release inside would.
    void performClick(NSObject* sender);

    bool isCheckBox() const { return type == NSSwitchButton; }
    bool isRadioButton() const { return type == NSRadioButton; }
    bool isHelpButton() const { return bezel == NSHelpButtonBezelStyle; }

    void drawRect(NSRect dirty) override;
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;
    void keyDown(NSEvent* event) override;

private:
    bool inside(NSEvent* event) const;
    void click();
    void drawPush(CGContextRef context, NSRect box);
    void drawHelp(CGContextRef context, NSRect box);
    void drawBox(CGContextRef context, NSRect box);

    NSButtonCell* ownCell;
    std::u16string titleText;
    std::u16string keyText;
    NSUInteger type = NSMomentaryLightButton;
    NSUInteger bezel = NSRoundedBezelStyle;
    bool bordered = true;
    NSInteger buttonState = 0;
    bool highlighted = false;
    bool pressed = false;
};
