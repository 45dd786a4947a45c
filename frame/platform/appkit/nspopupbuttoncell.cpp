/*
 * Runs one click on a menu button: the frame is turned into a screen point, the menu is tracked
 * there, and the choice is recorded, check-marked and sent as an action. The menu is retained by
 * setMenu() and released when replaced or at destruction.
 */
#include "appkit/nspopupbuttoncell.h"

#include "appkit/nsmenuwindow.h"
#include "appkit/nswindow.h"

NSPopUpButtonCell::NSPopUpButtonCell(const std::string& title, bool pullsDown)
    : text(title), pulls(pullsDown) {}

NSPopUpButtonCell::~NSPopUpButtonCell() {
    if (items)
        items->release();
}

void NSPopUpButtonCell::setMenu(NSMenu* menu) {
    // Retained before the old menu is released, so setting the same menu again cannot destroy it.
    if (menu)
        menu->retain();
    if (items)
        items->release();
    items = menu;
    if (items)
        items->setAutoenablesItems(autoenables);
}

void NSPopUpButtonCell::setAutoenablesItems(bool on) {
    autoenables = on;
    if (items)
        items->setAutoenablesItems(on);
}

std::function<NSMenuItem*(NSMenu*, NSPoint)>& NSPopUpButtonCell::scriptedChoice() {
    static std::function<NSMenuItem*(NSMenu*, NSPoint)> choice;
    return choice;
}

void NSPopUpButtonCell::performClickWithFrame(NSRect frame, NSView* view) {
    selected = nullptr;
    if (!items)
        return;
    // The frame on the screen (y up).
    NSRect onScreen = frame;
    if (view) {
        onScreen = view->convertRectToBase(frame);
        if (NSWindow* window = view->window()) {
            NSPoint origin = window->convertBaseToScreen(onScreen.origin);
            onScreen.origin = origin;
        }
    }
    // y grows upward: for a frame at y 200 with height 22 a pull-down starts at 200, a pop-up at
    // 222.
    NSPoint topLeft = pulls ? NSPoint{onScreen.origin.x, onScreen.origin.y}
                            : NSPoint{onScreen.origin.x, onScreen.origin.y + onScreen.size.height};
    // Cell and menu are held to the end, since delegate or action code may drop them.
    retain();
    NSMenu* menu = items;
    menu->retain();
    if (menu->delegate())
        menu->delegate()->menuWillOpen(menu);
    if (autoenables)
        menu->update();
    NSMenuItem* chosen =
        scriptedChoice() ? scriptedChoice()(menu, topLeft) : NSMenuTracking::track(menu, topLeft);
    if (menu->delegate())
        menu->delegate()->menuDidClose(menu);
    if (chosen) {
        chosen->retain();
        selected = chosen;
        if (altersState && chosen->menu()) {
            // A choice from a submenu clears just that submenu's entries.
            for (NSMenuItem* other : chosen->menu()->itemArray()) other->setState(NSOffState);
            chosen->setState(NSOnState);
        }
        NSSendAction(chosen->action(), chosen->target(), chosen);
        chosen->autorelease();
    }
    menu->release();
    release();
}
