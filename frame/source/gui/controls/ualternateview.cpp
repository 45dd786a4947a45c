/*
 * Links a value to the visibility of views, in both directions. In the first control the value
 * leads: a change, an added child or the first attachment runs applyValue, which opens the
 * selected child, closes the others and may then refit the sizes. In the second control visibility
 * leads: open and close push the value to one end of its range before the base class changes the
 * state. Both read their style bits from words through the same parser.
 */
#include "gui/controls/ualternateview.h"

#include <cstring>
#include <string>

#include "components/fmessage.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

struct StyleWord {
    const char* word;
    int32 bit;
};

// Words must match exactly, including case, and unknown words are ignored. "resizeToChild,
// limitLast" gives 0x1 | 0x8 = 0x9; the empty word between the comma and the blank matches
// nothing.
int32 parseWords(const char* words, const StyleWord* table, size_t count) {
    int32 bits = 0;
    if (!words)
        return 0;
    std::string text(words);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(" ,\t", start);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(start, end - start);
        for (size_t i = 0; i < count; i++)
            if (word == table[i].word)
                bits |= table[i].bit;
        start = end + 1;
    }
    return bits;
}

// The view's own enabled flag: a control's view part, not its value.
void enableView(UView* view, bool enable) {
    if (view->isOfClass(UControl::kClassName, true))
        static_cast<UControl*>(view)->setViewEnabled(enable);
    else
        view->setEnabled(enable);
}

}  // namespace

UAlternateView::UAlternateView(const URect& frame, UValue* value, int32 style)
    : UControl(frame, nullptr, value, style) {
    // Set once here, because applyValue leaves the flag alone in this style and otherwise copies
    // it from the value.
    if (style & kAlwaysActive)
        setViewEnabled(true);
    if (style & kResizeToChild)
        setLayoutOpenChildrenOnly(true);
}

// The mark is copied too, so attached does not apply the value again in a copy whose source
// already had it set.
UAlternateView::UAlternateView(const UAlternateView& source, ControlCopyTag tag)
    : UControl(source, tag), appliedMarks(source.appliedMarks) {}

CmObject* UAlternateView::clone() const {
    return new UAlternateView(*this, ControlCopyTag());
}

int32 UAlternateView::parseStyle(const char* words) {
    static const StyleWord table[] = {{"resizeToChild", kResizeToChild},
                                      {"resizeParents", kResizeParents},
                                      {"alwaysActive", kAlwaysActive},
                                      {"limitLast", kLimitLast}};
    return parseWords(words, table, sizeof table / sizeof *table);
}

// Goes by the open flag and not by the value, so it also finds the child that kLimitLast opened.
UView* UAlternateView::getShownChild() const {
    for (UView* child = getFirstChild(); child; child = getChildAfter(child))
        if (child->getFlags() & kOpen)
            return child;
    return nullptr;
}

void UAlternateView::objectUpdated(CmObject* changed, int32 message) {
    if (!changed || changed != value)
        return;
    // A change of the value is handled entirely by applyValue and does not reach the base class;
    // the value's other messages do.
    if (message != UValue::kChanged) {
        UControl::objectUpdated(changed, message);
        return;
    }
    applyValue();
}

void UAlternateView::applyValue() {
    if (!(style & kAlwaysActive))
        setViewEnabled(value->isEnabled());
    int32 selected = value->getValue();
    // The counter starts at the minimum and runs along with the children: with minimum 2 and value
    // 4 the children count 2, 3, 4, and the third one opens.
    int32 counter = value->getMin();
    UView* shown = nullptr;
    for (UView* child = getFirstChild(); child; child = getChildAfter(child), counter++) {
        if (counter == selected) {
            child->open();
            enableView(child, true);
            shown = child;
            continue;
        }
        // The focus is taken away before the child closes. The desktop and the window each hold a
        // focus view, so both are cleared before the old view is told.
        UView* focus = UDesktop::instance()->getFocusView();
        if (focus && focus->isDescendantOf(this)) {
            UDesktop::instance()->setFocusView(UDesktop::noFocus());
            if (UWindow* window = focus->getWindow())
                window->setFocusView(nullptr);
            focus->onLooseFocus();
        }
        child->close();
        enableView(child, false);
    }
    // Reached when the value selects no child, whether it lies above or below the range. With
    // three children, minimum 0 and value 5, the loop has closed all three and the third is opened
    // again here.
    if ((style & kLimitLast) && !shown)
        if (UView* last = getLastChild()) {
            last->open();
            enableView(last, true);
        }
    if (style & kResizeToChild) {
        sizeToFit(0, 0);
        // Runs from the inside out, so each ancestor is fitted after the view it contains.
        if (style & kResizeParents)
            for (UView* ancestor = getParent(); ancestor; ancestor = ancestor->getParent())
                ancestor->sizeToFit(0, 0);
    }
}

bool UAlternateView::addView(UView* child) {
    bool added = UControl::addView(child);
    // Needed after each child because the new one may be the selected one, or must be closed if it
    // is not.
    applyValue();
    return added;
}

void UAlternateView::attached(UView* parent) {
    UControl::attached(parent);
    // Only the first attachment applies the value; later changes arrive through objectUpdated.
    if (!(appliedMarks & 1)) {
        applyValue();
        appliedMarks |= 1;
    }
}

int32 UAlternateView::handleMessage(FMessage& message) {
    if (message.isMessage("Wheel"))
        return 0;
    int32 position = value->getValue();
    // Stays null for a position outside the children, and the message then goes to the control
    // itself.
    UView* child = position >= 0 && position < getChildCount() ? getFirstChild() : nullptr;
    for (int32 i = 0; child && i < position; i++) child = getChildAfter(child);
    if (child)
        return child->handleMessage(message);
    return UControl::handleMessage(message);
}

UVisibiltySwitchControl::UVisibiltySwitchControl(const URect& frame, UValue* value, int32 style)
    : UControl(frame, nullptr, value, style) {}

UVisibiltySwitchControl::UVisibiltySwitchControl(const UVisibiltySwitchControl& source,
                                                 ControlCopyTag tag)
    : UControl(source, tag) {}

CmObject* UVisibiltySwitchControl::clone() const {
    return new UVisibiltySwitchControl(*this, ControlCopyTag());
}

int32 UVisibiltySwitchControl::parseStyle(const char* words) {
    static const StyleWord table[] = {
        {"show-on", kShowOn}, {"show-off", kShowOff}, {"hide-on", kHideOn}, {"hide-off", kHideOff}};
    return parseWords(words, table, sizeof table / sizeof *table);
}

bool UVisibiltySwitchControl::open() {
    // The flag is tested before the base class sets it, so opening a view that is already open
    // leaves the value alone.
    if (!(flags & kOpen)) {
        if (style & kShowOn) {
            // A value already at its maximum is not set again, so no edit is performed for it.
            if (value->getValue() < value->getMax())
                value->setValueAndPerform(value->getMax());
        } else if (style & kShowOff) {
            if (value->getValue() > value->getMin())
                value->setValueAndPerform(value->getMin());
        }
    }
    return UControl::open();
}

bool UVisibiltySwitchControl::close() {
    // Mirrors open: the value moves while the view still counts as open. With "show-on hide-off"
    // the value is at its maximum after opening and at its minimum after closing.
    if (flags & kOpen) {
        if (style & kHideOn) {
            if (value->getValue() < value->getMax())
                value->setValueAndPerform(value->getMax());
        } else if (style & kHideOff) {
            if (value->getValue() > value->getMin())
                value->setValueAndPerform(value->getMin());
        }
    }
    return UControl::close();
}

}  // namespace Kestrovan
