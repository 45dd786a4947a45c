// UKeyCodeEdit: the field of the Key Commands dialog that takes one key
// press. While it has the keyboard focus it keeps the next key as a
// UKeyCode, shows the key's display text and tells its dependents (change
// 1). The keys the dialog needs for itself pass through: Tab and Shift-Tab,
// Page Up, Page Down and F1 without modifiers, and a bare Shift, Command or
// Option key. The field is drawn with text and background colours
// exchanged while it has the focus.
#pragma once

#include "gui/controls/utextdisplay.h"
#include "gui/core/ukeycode.h"

namespace Kestrovan {

class UKeyCodeEdit : public UTextDisplay {
    FCLASS(UKeyCodeEdit, UTextDisplay)

public:
    // The virtual keys the field looks at.
    enum VirtualKey : uint8 {
        kTabKey = 2,
        kPageUpKey = 15,
        kPageDownKey = 16,
        kF1Key = 40,
        kShiftKey = 54,
        kCommandKey = 55,
        kOptionKey = 56
    };

    // A text display of the style with a text value of its own and no
    // title; the key is empty and the view wants the focus.
    UKeyCodeEdit(const URect& frame, int32 style);

    CmObject* clone() const override;

    // Takes the key (false for the keys that pass).
    bool onKeyDown(const UKeyCode& key) override;
    void onFocus() override;
    void onLooseFocus() override;

    const UKeyCode& getKey() const { return key; }
    // No key and an empty text; nothing is announced.
    void clearKey();
    // Whether the key is one the field lets pass.
    static bool passesKey(const UKeyCode& key);

private:
    UKeyCodeEdit(const UKeyCodeEdit& source, ControlCopyTag tag);
    // Text colour and background colour change places.
    void exchangeColors();

    UKeyCode key;
};

}  // namespace Kestrovan
