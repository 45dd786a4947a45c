/*
 * Captures one key press and shows it as text. onKeyDown first asks passesKey: a passing key
 * returns false and leaves the field as it was, while another replaces the stored key, then the
 * text, and is announced last, so dependents find the new key in place. Gaining and losing focus
 * run the same colour swap, which undoes itself only if the two calls alternate.
 */
#include "gui/controls/ukeycodeedit.h"

#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"

namespace Kestrovan {

namespace {

struct PassingKey {
    uint8 virtualKey;
    uint8 modifiers;
};

// Focus navigation, paging and help stay with the dialog.
constexpr PassingKey kPassingKeys[] = {
    {UKeyCodeEdit::kTabKey, 0},     {UKeyCodeEdit::kTabKey, UKeyCode::kShift},
    {UKeyCodeEdit::kPageUpKey, 0},  {UKeyCodeEdit::kPageDownKey, 0},
    {UKeyCodeEdit::kF1Key, 0},      {UKeyCodeEdit::kShiftKey, 0},
    {UKeyCodeEdit::kCommandKey, 0}, {UKeyCodeEdit::kOptionKey, 0},
};

}  // namespace

UKeyCodeEdit::UKeyCodeEdit(const URect& frame, int32 style)
    : UTextDisplay(frame, style, nullptr, nullptr, 0) {
    setWantsFocus(true);
}

UKeyCodeEdit::UKeyCodeEdit(const UKeyCodeEdit& source, ControlCopyTag tag)
    : UTextDisplay(source, tag), key(source.key) {}

CmObject* UKeyCodeEdit::clone() const {
    return new UKeyCodeEdit(*this, ControlCopyTag());
}

bool UKeyCodeEdit::passesKey(const UKeyCode& key) {
    // The modifier bits are not looked at here. The table below compares them exactly, so Page Up
    // alone passes but Page Up with Shift is captured.
    if (key.character == 0 && (key.virtualKey == kShiftKey || key.virtualKey == kCommandKey ||
                               key.virtualKey == kOptionKey))
        return true;
    if (key.virtualKey == 0)
        return false;
    for (const PassingKey& passing : kPassingKeys)
        if (passing.virtualKey == key.virtualKey && passing.modifiers == key.modifiers)
            return true;
    return false;
}

bool UKeyCodeEdit::onKeyDown(const UKeyCode& typed) {
    if (passesKey(typed))
        return false;
    key = typed;
    key.character = toUpperChar16(key.character);
    String text;
    key.toString(text, true, false);
    text.widen(0);
    setText(text.chars16());
    redraw();
    signalChange(1);
    return true;
}

void UKeyCodeEdit::clearKey() {
    key = UKeyCode();
    setText(u"");
    redraw();
}

void UKeyCodeEdit::exchangeColors() {
    UBrush brush(getFieldBrush());
    UFont textFont(getTextFont());
    // Saved first because the next line overwrites it in place. Brush and font are local copies
    // until setFont and setBackground store them.
    UColor oldBrushColor = brush.getColor();
    brush.getColor() = textFont.getColor();
    textFont.setColor(oldBrushColor);
    setFont(textFont);
    setBackground(brush);
    redraw();
}

void UKeyCodeEdit::onFocus() {
    exchangeColors();
}

void UKeyCodeEdit::onLooseFocus() {
    exchangeColors();
}

}  // namespace Kestrovan
