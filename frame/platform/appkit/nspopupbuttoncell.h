// The cell of a pop-up or pull-down button: it shows its menu when clicked
// (performClickWithFrame:inView:), tracks it until the user chose or
// dismissed it, and sends the chosen entry's action. Without a screen to
// track on (offscreen), a scripted choice answers in place of the user.
#pragma once

#include <functional>
#include <string>

#include "appkit/nsmenu.h"
#include "appkit/nsview.h"

class NSPopUpButtonCell : public NSObject {
public:
    NSPopUpButtonCell(const std::string& title, bool pullsDown);
    ~NSPopUpButtonCell() override;
    const char* className() const override { return "NSPopUpButtonCell"; }

    bool pullsDown() const { return pulls; }
    void setPullsDown(bool on) { pulls = on; }
    // Retained.
    NSMenu* menu() const { return items; }
    void setMenu(NSMenu* menu);
    bool altersStateOfSelectedItem() const { return altersState; }
    void setAltersStateOfSelectedItem(bool on) { altersState = on; }
    bool autoenablesItems() const { return autoenables; }
    void setAutoenablesItems(bool on);
    bool usesItemFromMenu() const { return usesItem; }
    void setUsesItemFromMenu(bool on) { usesItem = on; }
    const std::string& title() const { return text; }
    NSMenuItem* itemAtIndex(NSInteger index) const {
        return NSSend(items, &NSMenu::itemAtIndex, index);
    }
    // The entry chosen by the last click (null: none).
    NSMenuItem* selectedItem() const { return selected; }

    // Shows the menu for the frame of the view (view coordinates): a
    // pull-down below the frame, a pop-up at the frame's top-left corner;
    // returns when the menu closed. The chosen entry's action is sent (the
    // entry the sender); with altersStateOfSelectedItem it is checked and
    // the others cleared.
    void performClickWithFrame(NSRect frame, NSView* view);

    // The scripted choice: while set, it answers clicks in place of the
    // menu window (the menu and the menu's top-left on the screen).
    static std::function<NSMenuItem*(NSMenu*, NSPoint)>& scriptedChoice();

private:
    std::string text;
    bool pulls;
    NSMenu* items = nullptr;
    bool altersState = true;
    bool autoenables = true;
    bool usesItem = false;
    NSMenuItem* selected = nullptr;
};
