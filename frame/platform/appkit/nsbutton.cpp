/*
 * Measures, draws and operates push buttons, check boxes, radio buttons and help buttons. The cell
 * works out the size a button needs from its title, font and control size, and drawRect picks one
 * of three drawing methods by the button's kind. The mouse handlers share two flags: pressed marks
 * a press that began here, highlighted shows whether the pointer is inside during it. Mouse, space
 * key and performClick all end in click, which changes the state and then sends the action.
 */
#include "appkit/nsbutton.h"

#include <algorithm>
#include <cmath>

#include "appkit/nsfont.h"

namespace {

// These tables are indexed by control size, from the largest to the smallest.
const CGFloat kBezelHeights[] = {21, 18, 15};
const CGFloat kBezelPaddings[] = {28, 20, 16};
const CGFloat kBoxSizes[] = {14, 12, 10};

// A size beyond the last one counts as mini, so the tables are not read past their end.
NSUInteger clampSize(NSUInteger size) {
    return std::min<NSUInteger>(size, NSMiniControlSize);
}

}  // namespace

NSButtonCell::NSButtonCell(NSButton* owner) : NSCell(owner) {}

CGFloat NSButtonCell::bezelHeight(NSUInteger controlSize) {
    return kBezelHeights[clampSize(controlSize)];
}

CGFloat NSButtonCell::bezelPadding(NSUInteger controlSize) {
    return kBezelPaddings[clampSize(controlSize)];
}

CGFloat NSButtonCell::boxSize(NSUInteger controlSize) {
    return kBoxSizes[clampSize(controlSize)];
}

// A help button is a square of the bezel height. A check box or radio button needs its box, plus
// the gap and the title when there is one. A push button adds padding to its title: at size 0,
// text 40 wide and 16 high gives 68 by 21.
NSSize NSButtonCell::cellSize() const {
    auto* button = static_cast<NSButton*>(owner);
    NSUInteger size = controlSize();
    if (button->isHelpButton())
        return {bezelHeight(size), bezelHeight(size)};
    NSSize text = NSTextLineSize(button->title(), font());
    if (button->isCheckBox() || button->isRadioButton()) {
        CGFloat box = boxSize(size);
        CGFloat width = box + (text.width > 0 ? kBoxGap + text.width : 0);
        return {width, std::max(box, text.height)};
    }
    return {text.width + bezelPadding(size), std::max(bezelHeight(size), text.height)};
}

// The button owns the reference that new gives it and releases it in the destructor. The cell
// points back to the button through its owner.
NSButton::NSButton(NSRect frame) : NSControl(frame), ownCell(new NSButtonCell(this)) {}

NSButton::~NSButton() {
    ownCell->release();
}

void NSButton::setTitle(const std::u16string& value) {
    titleText = value;
    setNeedsDisplay(true);
}

void NSButton::setButtonType(NSUInteger value) {
    type = value;
    setNeedsDisplay(true);
}

void NSButton::setBezelStyle(NSUInteger value) {
    bezel = value;
    setNeedsDisplay(true);
}

void NSButton::setBordered(bool on) {
    bordered = on;
    setNeedsDisplay(true);
}

void NSButton::setState(NSInteger value) {
    // The state is only off or on: a value such as -1 becomes 1. This comes before the comparison,
    // so setting 5 on a button that is on does not redraw it.
    value = value ? 1 : 0;
    if (buttonState == value)
        return;
    buttonState = value;
    setNeedsDisplay(true);
}

void NSButton::setKeyEquivalent(const std::u16string& value) {
    if (keyText == value)
        return;
    keyText = value;
    setNeedsDisplay(true);
}

void NSButton::highlight(bool on) {
    if (highlighted == on)
        return;
    highlighted = on;
    setNeedsDisplay(true);
}

// The event holds window coordinates, and a null view makes the conversion start from the window.
bool NSButton::inside(NSEvent* event) const {
    return NSPointInRect(convertPointFromView(event->locationInWindow(), nullptr), bounds());
}

// The state changes before the action is sent, so the target reads the new value. A click on a
// radio button that is on leaves it on, and this method does not turn off any other button.
void NSButton::click() {
    if (isCheckBox())
        setState(buttonState ? 0 : 1);
    else if (isRadioButton())
        setState(1);
    sendAction(action(), target());
}

void NSButton::performClick(NSObject*) {
    if (!isEnabled())
        return;
    click();
}

void NSButton::mouseDown(NSEvent* event) {
    if (!isEnabled())
        return;
    // Remembers that the press began on this enabled button. Drags and releases without it are
    // ignored.
    pressed = true;
    highlight(inside(event));
}

void NSButton::mouseDragged(NSEvent* event) {
    if (pressed)
        highlight(inside(event));
}

void NSButton::mouseUp(NSEvent* event) {
    if (!pressed)
        return;
    // The press is ended and the highlight removed before click, so the action runs with the
    // button back at rest. A release outside, or on a button disabled since the press, sends
    // nothing.
    pressed = false;
    highlight(false);
    if (isEnabled() && inside(event))
        click();
}

void NSButton::keyDown(NSEvent* event) {
    if (event->characters() == u" " && isEnabled())
        click();
    else
        NSControl::keyDown(event);
}

void NSButton::drawRect(NSRect) {
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    CGContextRef context = current ? current->graphicsPort() : nullptr;
    if (!context)
        return;
    NSRect box = bounds();
    // Colours, line widths and other state set by the drawing methods are undone by the restore
    // below, so they do not leak into later drawing.
    CGContextSaveGState(context);
    if (isCheckBox() || isRadioButton())
        drawBox(context, box);
    else if (isHelpButton())
        drawHelp(context, box);
    else
        drawPush(context, box);
    CGContextRestoreGState(context);
}

void NSButton::drawPush(CGContextRef context, NSRect box) {
    bool lit = highlighted;
    // The default button is filled with the accent colour, not ringed: a
    // ring would read as the keyboard focus, which another view may have.
    bool isDefault = keyText == u"\r" && isEnabled();
    // The inset puts the edge on half coordinates, so the 1-wide outline fills whole units: a box
    // from 0 to 100 has its left edge at 1.5 and the line covers 1 to 2.
    NSRect face = NSInsetRect(box, 1.5, 1.5);
    CGFloat radius = bezel == NSTexturedRoundedBezelStyle ? 3 : 5;
    if (bordered) {
        NSAddRoundedRect(context, face, radius);
        if (lit)
            CGContextSetRGBFillColor(context, 0.27, 0.51, 0.92, 1);
        else if (isDefault)
            CGContextSetRGBFillColor(context, 0.16, 0.38, 0.85, 1);
        else
            CGContextSetRGBFillColor(context, 0.96, 0.96, 0.96, 1);
        CGContextFillPath(context);
        // Filling uses up the path, so it is added again for the outline.
        NSAddRoundedRect(context, face, radius);
        if (isDefault)
            CGContextSetRGBStrokeColor(context, 0.10, 0.27, 0.66, 1);
        else
            CGContextSetRGBStrokeColor(context, 0.58, 0.58, 0.58, 1);
        CGContextSetLineWidth(context, 1);
        CGContextStrokePath(context);
    }
    CGFloat grey = isEnabled() ? 0.0 : 0.6;
    // The title is white on the coloured face of a pressed or default button. A default button
    // without a border has no such face and keeps the normal ink.
    CGFloat ink = lit || (isDefault && bordered) ? 1.0 : grey;
    NSDrawControlText(titleText, cell()->font(), box, true, ink, ink, ink);
}

void NSButton::drawHelp(CGContextRef context, NSRect box) {
    // The circle takes the shorter side less one unit at either end: a 21 by 21 box gives a circle
    // of 19 from 1 to 20. The question mark is then 19 * 0.6 = 11.4 in size, and never below 9.
    CGFloat side = std::min(box.size.width, box.size.height) - 2;
    NSRect circle = CGRectMake(box.origin.x + 1, box.origin.y + 1, side, side);
    if (highlighted)
        CGContextSetRGBFillColor(context, 0.27, 0.51, 0.92, 1);
    else
        CGContextSetRGBFillColor(context, 0.96, 0.96, 0.96, 1);
    CGContextFillEllipseInRect(context, circle);
    CGContextSetRGBStrokeColor(context, 0.58, 0.58, 0.58, 1);
    CGContextSetLineWidth(context, 1);
    CGContextStrokeEllipseInRect(context, circle);
    CGFloat ink = highlighted ? 1.0 : isEnabled() ? 0.2 : 0.6;
    NSFont* bold = NSFontManager::sharedFontManager()->convertFont(
        NSFont::controlContentFontOfSize(std::max<CGFloat>(9, side * 0.6)), NSBoldFontMask);
    NSDrawControlText(u"?", bold, circle, true, ink, ink, ink);
}

void NSButton::drawBox(CGContextRef context, NSRect box) {
    CGFloat side = NSButtonCell::boxSize(cell()->controlSize());
    // The box shrinks when the bounds are smaller than its usual size.
    side = std::min({side, box.size.width, box.size.height});
    // Centres the box in height, rounded down to a whole unit, with the half added for a sharp
    // outline. In bounds at 0 and 18 high, a 14 box starts at 2.5 and is 13 wide, so its outline
    // spans 2 to 16.
    NSRect mark = CGRectMake(box.origin.x + 0.5,
                             box.origin.y + std::floor((box.size.height - side) / 2) + 0.5,
                             side - 1, side - 1);
    bool on = buttonState != 0;
    // A pressed box that is off gets the accent fill too, but no mark, since the mark below
    // depends on the state alone.
    bool filled = on || highlighted;
    if (filled)
        CGContextSetRGBFillColor(context, 0.27, 0.51, 0.92, 1);
    else
        CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    if (isRadioButton())
        CGContextFillEllipseInRect(context, mark);
    else {
        NSAddRoundedRect(context, mark, 2);
        CGContextFillPath(context);
    }
    CGContextSetRGBStrokeColor(context, filled ? 0.16 : 0.55, filled ? 0.38 : 0.55,
                               filled ? 0.85 : 0.55, 1);
    CGContextSetLineWidth(context, 1);
    if (isRadioButton())
        CGContextStrokeEllipseInRect(context, mark);
    else {
        NSAddRoundedRect(context, mark, 2);
        CGContextStrokePath(context);
    }
    if (on) {
        CGContextSetRGBFillColor(context, 1, 1, 1, 1);
        CGContextSetRGBStrokeColor(context, 1, 1, 1, 1);
        // The dot and the tick are fractions of the box, so they scale with the control size. For
        // a side of 13, the dot is 4.68 across and the tick's line about 1.86 wide. The lower
        // limits keep both visible in small boxes.
        CGFloat x = mark.origin.x, y = mark.origin.y, s = mark.size.width;
        if (isRadioButton()) {
            CGFloat dot = std::max<CGFloat>(2, s * 0.36);
            CGContextFillEllipseInRect(context,
                                       CGRectMake(x + (s - dot) / 2, y + (s - dot) / 2, dot, dot));
        } else {
            CGContextSetLineWidth(context, std::max<CGFloat>(1.5, s / 7));
            CGContextBeginPath(context);
            CGContextMoveToPoint(context, x + s * 0.22, y + s * 0.52);
            CGContextAddLineToPoint(context, x + s * 0.42, y + s * 0.74);
            CGContextAddLineToPoint(context, x + s * 0.78, y + s * 0.26);
            CGContextStrokePath(context);
        }
    }
    CGFloat ink = isEnabled() ? 0.0 : 0.6;
    // Uses the same box and gap as cellSize, so a button of that size has room for its title. In
    // narrower bounds the title's width stops at 0 instead of going negative.
    CGFloat textLeft = box.origin.x + side + NSButtonCell::kBoxGap;
    NSDrawControlText(
        titleText, cell()->font(),
        CGRectMake(textLeft, box.origin.y,
                   std::max<CGFloat>(0, box.origin.x + box.size.width - textLeft), box.size.height),
        false, ink, ink, ink);
}
