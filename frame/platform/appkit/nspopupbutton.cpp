/*
 * A button that keeps the selected index itself and leaves the menu and its tracking to a cell. A
 * click or a space opens the menu through the cell, and the entry chosen there goes through
 * chooseItemAtIndex, which selects, sends the action and then notifies. Changes made by code use
 * selectItemAtIndex, which only updates the marks and the display.
 */
#include "appkit/nspopupbutton.h"

#include "appkit/nsfont.h"
#include "appkit/nsnotificationcenter.h"
#include "appkit/nsstringobject.h"

NSPopUpButton::NSPopUpButton(NSRect frame, bool pullsDown)
    : NSControl(frame), popup(new NSPopUpButtonCell(std::string(), pullsDown)) {
    auto* items = new NSMenu;
    popup->setMenu(items);
    // Gives up the creating reference; from here on menu() relies on the cell to keep the menu.
    items->release();
}

NSPopUpButton::~NSPopUpButton() {
    popup->release();
}

void NSPopUpButton::addItemWithTitle(const std::string& title) {
    menu()->addItemWithTitle(title, nullptr, u"");
    // The first entry added becomes the selection, so a button with entries shows a title.
    if (selected < 0)
        selectItemAtIndex(0);
    setNeedsDisplay(true);
}

void NSPopUpButton::removeAllItems() {
    menu()->removeAllItems();
    selected = -1;
    setNeedsDisplay(true);
}

NSInteger NSPopUpButton::numberOfItems() const {
    return menu()->numberOfItems();
}

std::string NSPopUpButton::titleOfSelectedItem() const {
    NSMenuItem* item = selectedItem();
    return item ? item->title() : std::string();
}

void NSPopUpButton::selectItemAtIndex(NSInteger index) {
    if (index < 0 || index >= numberOfItems())
        return;
    selected = index;
    // Rewrites the state of every entry, so exactly one carries the check mark.
    for (NSInteger i = 0; i < numberOfItems(); i++)
        itemAtIndex(i)->setState(i == index ? NSOnState : NSOffState);
    setNeedsDisplay(true);
}

void NSPopUpButton::chooseItemAtIndex(NSInteger index) {
    if (index < 0 || index >= numberOfItems())
        return;
    // The action or an observer may drop the last outside reference to the button; this one keeps
    // it alive until both have run.
    retain();
    selectItemAtIndex(index);
    sendAction(action(), target());
    NSNotificationCenter::defaultCenter()->postNotificationName(
        "NSMenuDidChangeItemNotification", menu(), {{"NSMenuItemIndex", index}});
    release();
}

void NSPopUpButton::showMenu() {
    if (!isEnabled() || numberOfItems() == 0)
        return;
    // Held for the same reason while the menu is open, since events run during tracking.
    retain();
    popup->performClickWithFrame(bounds(), this);
    if (NSMenuItem* chosen = popup->selectedItem())
        chooseItemAtIndex(menu()->indexOfItem(chosen));
    release();
}

void NSPopUpButton::mouseDown(NSEvent*) {
    showMenu();
}

void NSPopUpButton::keyDown(NSEvent* event) {
    if (event->characters() == u" ")
        showMenu();
    else
        NSControl::keyDown(event);
}

void NSPopUpButton::drawRect(NSRect) {
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    CGContextRef context = current ? current->graphicsPort() : nullptr;
    if (!context)
        return;
    // The inset of 1.5 puts the one-pixel stroke between 1 and 2 pixels from the edge, on whole
    // pixels.
    NSRect box = NSInsetRect(bounds(), 1.5, 1.5);
    CGContextSaveGState(context);
    NSAddRoundedRect(context, box, 4);
    CGContextSetRGBFillColor(context, 0.97, 0.97, 0.97, 1);
    CGContextFillPath(context);
    // Filling used up the path, so the outline needs it added again.
    NSAddRoundedRect(context, box, 4);
    CGContextSetRGBStrokeColor(context, 0.58, 0.58, 0.58, 1);
    CGContextSetLineWidth(context, 1);
    CGContextStrokePath(context);
    // The arrows at the right.
    CGFloat x = box.origin.x + box.size.width - 12, mid = box.origin.y + box.size.height / 2;
    CGContextSetRGBFillColor(context, 0.25, 0.25, 0.25, 1);
    CGContextMoveToPoint(context, x - 4, mid - 2);
    CGContextAddLineToPoint(context, x + 4, mid - 2);
    CGContextAddLineToPoint(context, x, mid - 6);
    CGContextClosePath(context);
    CGContextMoveToPoint(context, x - 4, mid + 2);
    CGContextAddLineToPoint(context, x + 4, mid + 2);
    CGContextAddLineToPoint(context, x, mid + 6);
    CGContextClosePath(context);
    CGContextFillPath(context);
    // Leaves room for the arrows: in a button 100 wide the text runs from 9.5 to 78.5, and the
    // arrows begin at 82.5.
    NSRect text = {{box.origin.x + 8, box.origin.y}, {box.size.width - 28, box.size.height}};
    CGFloat ink = isEnabled() ? 0.0 : 0.6;
    NSDrawControlText(NSUTF16FromUTF8(titleOfSelectedItem()), NSFont::controlContentFontOfSize(0),
                      text, false, ink, ink, ink);
    CGContextRestoreGState(context);
}
