// The pop-up button of the window-system stand-in: a control that shows the
// title of its selected entry and, when clicked, its menu (through its
// NSPopUpButtonCell, so a scripted choice answers offscreen). A choice
// selects the entry, sends the button's action and posts
// "NSMenuDidChangeItemNotification" of the menu with the entry's index under
// "NSMenuItemIndex" in the user info.
#pragma once

#include <string>

#include "appkit/nscontrol.h"
#include "appkit/nspopupbuttoncell.h"

class NSPopUpButton : public NSControl {
public:
    NSPopUpButton(NSRect frame, bool pullsDown);
    ~NSPopUpButton() override;
    const char* className() const override { return "NSPopUpButton"; }
    bool acceptsFirstResponder() override { return isEnabled(); }

    NSPopUpButtonCell* popUpCell() const { return popup; }
    NSMenu* menu() const { return popup->menu(); }
    void addItemWithTitle(const std::string& title);
    void removeAllItems();
    NSInteger numberOfItems() const;
    NSMenuItem* itemAtIndex(NSInteger index) const { return popup->itemAtIndex(index); }
    // -1 without entries.
    NSInteger indexOfSelectedItem() const { return selected; }
    NSMenuItem* selectedItem() const { return itemAtIndex(selected); }
    std::string titleOfSelectedItem() const;
    // Selects without telling anybody; an index outside the entries is
    // ignored.
    void selectItemAtIndex(NSInteger index);
    // The user's choice of the entry: selected, the action sent, the
    // notification posted. An index outside the entries is ignored.
    void chooseItemAtIndex(NSInteger index);

    void drawRect(NSRect dirty) override;
    // Shows the menu below the button and takes the choice.
    void mouseDown(NSEvent* event) override;
    // Space shows the menu.
    void keyDown(NSEvent* event) override;

private:
    void showMenu();
    NSPopUpButtonCell* popup;
    NSInteger selected = -1;
};
