// UComboBox: an editable text field with a drop-down of choices. A text
// edit shows and edits the text value; a small arrow button at its right
// end opens the choices of a second value, the choice value: the entries of
// a menu value's menu, or the texts of every state of any other value in a
// popup list. Choosing an entry sets the choice value and writes the
// entry's text into the text value.
//
// The drop-downs belong to the popup library above this one, which installs
// them (UComboBox::Popups); without them the arrow opens nothing.
#pragma once

#include <vector>

#include "base/fslotregistry.h"
#include "gui/controls/ucontrol.h"

namespace Kestrovan {

class UFont;
class UTextEdit;
class UUpDownBox;

class UComboBox : public UControl {
    FCLASS(UComboBox, UControl)

public:
    // The arrow button's value tag, the arrow's width, the list's height
    // and style.
    static constexpr int32 kArrowTag = 100;
    static constexpr int32 kArrowWidth = 13;
    static constexpr int32 kListHeight = 100;
    static constexpr int32 kListStyle = 0x20e00012;
    // A choice value with more states than this offers only this many rows
    // around its current state.
    static constexpr int32 kMaxRows = 10000;
    // Option bit: the text value's target hears of a chosen entry.
    static constexpr int32 kTellTextTarget = 0x1;

    // What the popup library installs.
    struct Popups {
        // For a menu value with a menu: refreshes the menu, pops it up at the
        // screen point for the owner and, when an entry was chosen, sets the
        // menu value to its tag (tag mode) or position and lets the box
        // take the choice (takeMenuChoice) before the menu value hears that
        // its popup ended. Answers the popup's answer (-1: nothing chosen)
        // in 'answer'; false when the value is no menu value with a menu.
        typedef bool (*MenuPopup)(UComboBox& box, UValue* menuValue, const UPoint& where,
                                  int32& answer);
        // Shows the rows in a popup list of the frame and style at the
        // screen point, with the row selected and scrolled into view; the
        // chosen row, or -1.
        typedef int32 (*ListPopup)(UView* owner, const URect& listFrame, int32 listStyle,
                                   const std::vector<String>& rows, int32 selected,
                                   const UPoint& where);
        static inline MenuPopup menu = nullptr;
        static inline const FSlot menuSlot{&menu, "UComboBox::Popups::menu",
                                           "kestrovan_gui_controls",
                                           FSlot::filledBy("kestrovan_gui_popups")};
        static inline ListPopup list = nullptr;
        static inline const FSlot listSlot{&list, "UComboBox::Popups::list",
                                           "kestrovan_gui_controls",
                                           FSlot::filledBy("kestrovan_gui_popups")};
    };

    // The text value is the control's (a fresh string value without one);
    // the choice value is kept with a reference (may be null). The edit
    // gets style, title and display width.
    UComboBox(const URect& frame, int32 style, UValue* value, UValue* choices, const char16* title,
              int32 displayWidth);
    ~UComboBox() override;

    // The arrow's value (tag 100) going above 0 opens the drop-down.
    void objectUpdated(CmObject* changed, int32 message) override;
    // The same fields and children, a reference of its own to the choice
    // value.
    CmObject* clone() const override;
    // Down Arrow (with any modifiers) opens the drop-down.
    bool onKeyDown(const UKeyCode& key) override;
    // The focus passes on to the edit.
    void onFocus() override;

    virtual void setFont(const UFont& font);
    void setJustification(int32 flags);
    // Adds text display style bits to the edit.
    void setTextDisplayFlags(int32 flags);

    // Opens the drop-down: the chosen index or row; negative when nothing
    // was chosen or there is no choice value.
    int32 openChoices();

    // After a menu entry was chosen: the menu value's text into the text
    // value (its target hears), then the menu value's target is told.
    void takeMenuChoice();

    UValue* getChoices() const { return choices; }
    UTextEdit* getEdit() const { return edit; }
    UUpDownBox* getArrow() const { return arrow; }
    int32 getOptions() const { return options; }
    void setOptions(int32 bits) { options = bits; }
    int32 getListHeight() const { return listHeight; }
    void setListHeight(int32 height) { listHeight = height; }

    // The first state the list shows for a range and a current state: the
    // minimum, unless the range holds more than kMaxRows states.
    static int32 firstListedState(int32 min, int32 max, int32 current);

protected:
    UComboBox(const UComboBox& source, ControlCopyTag tag);
    int32 openMenu(int32& answer);
    int32 openList();
    // The chosen text into the text value, telling its target only with
    // kTellTextTarget.
    void storeText(const String& text);

    UValue* choices = nullptr;
    UTextEdit* edit = nullptr;
    UUpDownBox* arrow = nullptr;
    int32 listHeight = kListHeight;
    int32 options = kTellTextTarget;
};

}  // namespace Kestrovan
