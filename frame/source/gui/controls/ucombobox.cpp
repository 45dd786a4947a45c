/*
 * Couples an edit and an arrow button so that picking from a drop-down fills in the text. The edit
 * works directly on the control's own text value, while the arrow has a separate value whose
 * changes arrive in objectUpdated and open the choices. Opening tries the installed menu popup
 * first and falls back to the list popup. Either way the choice value changes first, and its text
 * is then copied into the text value.
 */
#include "gui/controls/ucombobox.h"

#include <algorithm>

#include "gui/controls/utextedit.h"
#include "gui/controls/uupdownbox.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalue.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"

namespace Kestrovan {

namespace {

constexpr uint8 kDownArrowKey = 14;

}  // namespace

UComboBox::UComboBox(const URect& frame, int32 style, UValue* value, UValue* choiceValue,
                     const char16* title, int32 displayWidth)
    : UControl(frame, nullptr, value, 0), choices(choiceValue) {
    // This must come before the edit is built, because the edit is given this->value and not the
    // parameter, which may be null.
    if (!value) {
        auto* made = new UStringValue();
        setValue(made);
        made->dropReference();
    }
    if (choices)
        choices->addReference();
    const int32 w = frame.getWidth(), h = frame.getHeight();
    arrow =
        new UUpDownBox(URect(w - kArrowWidth, 0, w, h - 1), UUpDownBox::kDown, nullptr, nullptr);
    // The target is set as not owned, so the box and its arrow's value do not keep each other
    // alive.
    arrow->getValue()->setTarget(this, kArrowTag, false);
    arrow->setAttachFlags(kAttachRight);
    addView(arrow);
    edit = new UTextEdit(URect(0, 0, w - kArrowWidth, h), style, this->value, title, displayWidth);
    edit->setFrame(URect(0, 0, w - kArrowWidth, h), false);
    edit->setAttachFlags(kAttachLeft | kAttachRight);
    addView(edit);
}

UComboBox::UComboBox(const UComboBox& source, ControlCopyTag tag)
    : UControl(source, tag),
      choices(source.choices),
      edit(source.edit),
      arrow(source.arrow),
      listHeight(source.listHeight),
      options(source.options) {
    if (choices)
        choices->addReference();
}

UComboBox::~UComboBox() {
    if (choices)
        choices->dropReference();
}

CmObject* UComboBox::clone() const {
    return new UComboBox(*this, ControlCopyTag());
}

void UComboBox::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed != value && changed->isOfClass(UValue::kClassName, true)) {
        auto* pressed = static_cast<UValue*>(changed);
        // The tag tells the arrow from other values that report here; the arrow's return to 0 is
        // ignored, so one press opens the choices once.
        if (pressed->getTag() == kArrowTag && pressed->getValue() != 0)
            openChoices();
        return;
    }
    // The edit follows the text value, the combo box does not (a disabled
    // text leaves the arrow working); a text value that goes is let go.
    if (changed && changed == value && message == UValue::kDestroyed)
        UControl::objectUpdated(changed, message);
}

bool UComboBox::onKeyDown(const UKeyCode& key) {
    if (key.virtualKey == kDownArrowKey) {
        // The key counts as handled even when nothing could be opened. Other keys go straight to
        // UView, past UControl's handling.
        openChoices();
        return true;
    }
    return UView::onKeyDown(key);
}

void UComboBox::onFocus() {
    if (edit)
        edit->takeFocus();
}

void UComboBox::setFont(const UFont& font) {
    if (edit && edit->isOfClass(UTextDisplay::kClassName, true))
        edit->setFont(font);
}

void UComboBox::setJustification(int32 flags) {
    if (edit && edit->isOfClass(UTextEdit::kClassName, true))
        edit->setJustification(uint8(flags));
}

void UComboBox::setTextDisplayFlags(int32 flags) {
    if (!edit)
        return;
    // Bits are only added; a style bit already set in the edit cannot be cleared this way.
    edit->setStyle(edit->getStyle() | flags);
    edit->updateBounds();
}

int32 UComboBox::firstListedState(int32 min, int32 max, int32 current) {
    // The difference is taken in 64 bits, since a range such as INT32_MIN to INT32_MAX would
    // overflow int32.
    if (int64(max) - int64(min) < kMaxRows)
        return min;
    // The window of kMaxRows states that holds the current one near its
    // middle, inside the range.
    int64 first = int64(current) - kMaxRows / 2;
    // For 0 to 20000, a current state of 15000 gives 10000, 19000 gives 14000 cut to 10001 so that
    // the last row is 20000, and 100 gives -4900 raised to 0.
    first = std::min<int64>(first, int64(max) - kMaxRows + 1);
    first = std::max<int64>(first, min);
    return int32(first);
}

int32 UComboBox::openChoices() {
    if (!choices)
        return -1;
    if (choices->isOfClass("UMenuValue", true)) {
        int32 chosen = -1;
        // A false answer means that no menu was shown, so the list takes over; a menu closed
        // without a choice returns here with its own answer and opens no list.
        if (openMenu(chosen))
            return chosen;
    }
    return openList();
}

int32 UComboBox::openMenu(int32& answer) {
    if (!Popups::menu)
        return 0;
    Point corner(0, getHeight());
    localToScreenPoint(corner);
    return Popups::menu(*this, choices, UPoint(corner), answer) ? 1 : 0;
}

void UComboBox::takeMenuChoice() {
    String text;
    choices->toString(text);
    value->fromString(text.chars16());
    // Told last, so that the menu value's target already finds the new text. This path does not
    // use storeText, so kTellTextTarget has no effect on it.
    choices->performed();
}

void UComboBox::storeText(const String& text) {
    if (options & kTellTextTarget) {
        value->fromString(text.chars16());
        return;
    }
    // The target is taken away while the text is stored, so that it hears
    // nothing; an owned target keeps its reference meanwhile.
    CmObject* target = value->getTarget();
    const bool owned = value->ownsTarget();
    const int32 tag = value->getTag();
    if (target && owned)
        target->addReference();
    value->setTarget(nullptr, tag, false);
    value->fromString(text.chars16());
    value->setTarget(target, tag, owned);
}

int32 UComboBox::openList() {
    if (!Popups::list)
        return -1;
    const int32 min = choices->getMin(), max = choices->getMax(), current = choices->getValue();
    const int32 first = firstListedState(min, max, current);
    const int32 last = int32(std::min<int64>(int64(first) + kMaxRows - 1, max));
    std::vector<String> rows;
    rows.reserve(size_t(std::max(0, last - first + 1)));
    // Texts can only be read for the current state, so the loop steps the real choice value
    // through the window. Notification stays off until the old state is back, or observers would
    // hear of every step.
    choices->enableNotification(false);
    for (int32 state = first; state <= last; state++) {
        choices->setValue(state);
        String text;
        choices->toString(text);
        rows.push_back(text);
        // At INT32_MAX the increment would overflow and the loop condition could never turn false.
        if (state == INT32_MAX)
            break;
    }
    choices->setValue(current);
    choices->enableNotification(true);
    UScheme* scheme = schemeOf(this);
    const int32 scrollBar = scheme ? scheme->getMetric(UScheme::findMetric("scrollbarwidth")) : 0;
    Point corner(0, getHeight());
    localToScreenPoint(corner);
    const int32 row = Popups::list(this, URect(0, 0, getWidth() + scrollBar, listHeight),
                                   kListStyle, rows, current - first, UPoint(corner));
    // Rows count from the window's start, so with first at 10001 row 3 is state 10004. The state
    // must be set before toString, which reads the text of the current one.
    if (row >= 0 && row < int32(rows.size())) {
        choices->setValueAndPerform(first + row);
        String text;
        choices->toString(text);
        storeText(text);
    }
    // The edit takes the focus back whether or not a row was chosen.
    if (edit)
        edit->takeFocus();
    return row >= 0 ? row : -1;
}

}  // namespace Kestrovan
