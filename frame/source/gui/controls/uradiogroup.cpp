/*
 * Makes on/off controls exclusive and ties them to one value that holds the index of the selected
 * one. URadioGroup watches the controls added to it, while URadioGroupControl makes its own
 * buttons from the entries of a string list. Both listen to the group's value and to the members'
 * values, and objectUpdated carries a change from either side to the other. Such a change comes
 * back as further notifications, which end because a value already in place is not set again and a
 * member at its minimum is ignored.
 */
#include "gui/controls/uradiogroup.h"

#include "gui/controls/uswitch.h"
#include "gui/core/uelementmakers.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubitmapcollection.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr int32 kChanged = 1;
constexpr int32 kDestroyed = 2;
// The scheme's control kind of a radio button.
constexpr int32 kRadioButtonKind = 3;
// The style word of a bitmap button.
constexpr int32 kSwitchStyle = 1;

// Gives null for a null view or one that is not a control, so callers can pass any child. No
// reference is added.
UValue* valueOfControl(UView* view) {
    if (!view || !view->isOfClass("UControl", true))
        return nullptr;
    return static_cast<UControl*>(view)->getValue();
}

// Switches the value on (to its maximum) as one edit that its target hears.
void switchOn(UValue* value) {
    value->beginEdit();
    value->setValueAndPerform(value->getMax());
    value->endEdit(true);
}

// Moves the value to the index as one edit that its target hears.
void performIndex(UValue* value, int32 index) {
    value->beginEdit();
    value->setValueAndPerform(index);
    value->endEdit(true);
}

// Runs while the program's static objects are set up and fills the hooks; the returned true merely
// gives the constant something to hold.
const bool makersRegistered = [] {
    UElementMakers::radioGroup = [](const URect& rect, const char16* title, UValue* value,
                                    int32 style) -> UView* {
        return new URadioGroup(rect, title, value, style);
    };
    UElementMakers::radioGroupAdd = [](UView* group, UView* control) {
        if (group && group->isOfClass("URadioGroup", true))
            static_cast<URadioGroup*>(group)->addControl(control);
    };
    UElementMakers::radioGroupControl = [](const URect& rect, int32 flags, UValue* value,
                                           CmObject* collection) -> UView* {
        // A value of another class is passed on as null, and the constructor then binds an empty
        // list of its own.
        UStringListValue* list = value && value->isOfClass("UStringListValue", true)
                                     ? static_cast<UStringListValue*>(value)
                                     : nullptr;
        return new URadioGroupControl(rect, flags, list, collection);
    };
    return true;
}();

}  // namespace

// --- URadioGroup ----------------------------------------------------------------------------

URadioGroup::URadioGroup(const URect& frame, const char16* title, UValue* value, int32 style)
    : UControl(frame, title, value, style) {
    // Set before the first append, so that the list shares ownership of every member it takes.
    members.setOwnership(CmContainer::kShares);
    // A value with no target starts with a maximum of 0, which addControl raises as members
    // arrive. With kRespectValue the range stays untouched until attached.
    if (!getValue()->getTarget() && !(style & kRespectValue))
        getValue()->setMax(0);
}

URadioGroup::URadioGroup(const URadioGroup& source, ControlCopyTag tag) : UControl(source, tag) {
    members.setOwnership(CmContainer::kShares);
    for (int32 i = 0; i < source.members.getCount(); i++) {
        // The copy watches the same member values as the source, so it must register itself with
        // each of them.
        CmObject* member = source.members.at(i);
        members.append(member);
        member->attachDependent(this);
    }
}

URadioGroup::~URadioGroup() {
    // Members can outlive the group, so it stops listening before the list lets go of them.
    for (int32 i = 0; i < members.getCount(); i++) members.at(i)->detachDependent(this);
    members.removeAll();
}

CmObject* URadioGroup::clone() const {
    return new URadioGroup(*this, ControlCopyTag());
}

// An index outside the list gives null; groupValueChanged relies on this when the group's value
// names no member.
UValue* URadioGroup::getMember(int32 index) const {
    return index >= 0 && index < members.getCount() ? static_cast<UValue*>(members.at(index))
                                                    : nullptr;
}

bool URadioGroup::addView(UView* child) {
    addControl(child);
    return UControl::addView(child);
}

void URadioGroup::attached(UView* parent) {
    // The members are known by now, so the range can be fitted to them: three members give a
    // maximum of 2.
    if (style & kRespectValue)
        getValue()->setMax(members.getCount() - 1);
    UControl::attached(parent);
}

// The order of adding fixes a member's index. A value already in the list is skipped, so two
// controls that share one value count as one member.
void URadioGroup::addControl(UView* view) {
    UValue* member = valueOfControl(view);
    if (!member || members.containsIdentical(member))
        return;
    member->attachDependent(this);
    members.append(member);
    const int32 index = members.getCount() - 1;
    UValue* group = getValue();
    // The range grows before the index may be set below: the third member has index 2 and raises a
    // maximum of 1 to 2.
    if (!(style & kRespectValue) && index > group->getMax())
        group->setMax(index);
    // With a target the group's value decides: if it is 1, the member with index 1 goes to its
    // maximum and another to its minimum. Without a target it is the reverse, and a member that is
    // already on selects itself.
    if (group->getTarget())
        member->setValue(group->getValue() == index ? member->getMax() : member->getMin());
    else if (member->getValue() != member->getMin())
        group->setValue(index);
    if (!group->isEnabled())
        member->setEnabled(false);
}

void URadioGroup::removeControl(UView* view) {
    UValue* member = valueOfControl(view);
    if (!member || !members.containsIdentical(member))
        return;
    // Stops listening first, as the removal may release the value. Later members move down by one
    // index.
    member->detachDependent(this);
    members.remove(member);
    // Two members left give a maximum of 1. With none left the range is kept, since the count
    // would give -1.
    if (!(style & kRespectValue) && members.getCount() > 0)
        getValue()->setMax(members.getCount() - 1);
}

void URadioGroup::groupValueChanged() {
    UValue* group = getValue();
    const int32 index = group->getValue();
    UValue* on = getMember(index);
    // The test for the maximum ends the round trip: when a member's own change set the group, that
    // member is already on and nothing is sent back. A disabled member is not switched on.
    if (on && on->getValue() != on->getMax() && on->isEnabled()) {
        switchOn(on);
        for (int32 i = 0; i < members.getCount(); i++)
            if (i != index)
                getMember(i)->setValue(getMember(i)->getMin());
    }
    const bool enabled = group->isEnabled();
    // Compares the value's state with the view's flag, so view and members are updated only when
    // the two differ.
    if (enabled != ((flags & kDisabled) == 0)) {
        setViewEnabled(enabled);
        for (int32 i = 0; i < members.getCount(); i++) getMember(i)->setEnabled(enabled);
    }
    // A disabled group gives up the keyboard focus, and the desktop is asked to settle the focus
    // anew.
    if (!enabled) {
        UWindow* window = getWindow();
        if (window && window->isFocusView(this)) {
            window->setFocusView(nullptr);
            UDesktop::instance()->updateFocus(window);
        }
    }
    invalidate();
}

void URadioGroup::memberChanged(UValue* member) {
    // Switching a member off does not change the selection. The resets below come back here too
    // and end at this test.
    if (member->getValue() == member->getMin())
        return;
    UValue* group = getValue();
    // With A on and the group at 0, switching B on resets A, moves the group to 1 as an edit, and
    // resets C. The group's change then finds B already at its maximum.
    for (int32 i = 0; i < members.getCount(); i++) {
        UValue* other = getMember(i);
        if (other == member) {
            if (group->getValue() != i)
                performIndex(group, i);
        } else {
            other->setValue(other->getMin());
        }
    }
}

void URadioGroup::objectUpdated(CmObject* changed, int32 message) {
    // For the group's own value, messages other than these two are dropped here and do not reach
    // the base class.
    if (changed == getValue()) {
        if (message == kChanged)
            groupValueChanged();
        else if (message == kDestroyed)
            UControl::objectUpdated(changed, message);
        return;
    }
    if (changed && members.containsIdentical(changed)) {
        memberChanged(static_cast<UValue*>(changed));
        return;
    }
    UControl::objectUpdated(changed, message);
}

// --- URadioGroupControl -----------------------------------------------------------------------

URadioGroupControl::URadioGroupControl(const URect& frame, int32 style, UStringListValue* list,
                                       CmObject* bitmaps)
    : UControl(frame, nullptr, list, style) {
    // Without a list the control binds a new one and makes no buttons. setValue takes its own
    // reference, so the one from the creation is dropped.
    if (!list) {
        auto* own = new UStringListValue;
        UControl::setValue(own);
        own->dropReference();
        return;
    }
    buildButtons(bitmaps);
}

URadioGroupControl::URadioGroupControl(UValue* value) : UControl(URect(), nullptr, value, 0) {
    // This form makes no buttons; a missing value is replaced by one with the range 0 to 1.
    if (!value) {
        auto* own = new UIntValue(0, 1);
        UControl::setValue(own);
        own->dropReference();
    }
}

URadioGroupControl::URadioGroupControl(const URadioGroupControl& source, ControlCopyTag tag)
    : UControl(source, tag) {}

URadioGroupControl::~URadioGroupControl() {
    // The buttons' values may live on elsewhere, so each is told to forget this control.
    for (int32 i = 0; i < getChildCount(); i++)
        if (UValue* member = valueOfControl(static_cast<UView*>(getChildList().at(i))))
            member->detachDependent(this);
}

CmObject* URadioGroupControl::clone() const {
    return new URadioGroupControl(*this, ControlCopyTag());
}

// Gets each title by selecting the entry in the list and reading its text, so the list's value is
// borrowed during the loop and put back afterwards.
void URadioGroupControl::buildButtons(CmObject* bitmaps) {
    UValue* list = getValue();
    const int32 saved = list->getValue();
    const int32 count = list->getMax() + 1;
    // Entries count from 0, so a maximum of -1 means an empty list. Leaving here also avoids the
    // division by zero below.
    if (count <= 0)
        return;
    const bool row = (style & kRow) != 0;
    const int32 extent = row ? getWidth() : getHeight();
    // Whole pixels only: an extent of 100 with 3 entries gives 33 each, starting at 0, 33 and 66,
    // and the last pixel stays free.
    const int32 step = extent / count;
    UBitmapCollection* collection = bitmaps && bitmaps->isOfClass("UBitmapCollection", true)
                                        ? static_cast<UBitmapCollection*>(bitmaps)
                                        : nullptr;
    UScheme* scheme = schemeOf(this);
    for (int32 i = 0; i <= list->getMax(); i++) {
        URect rect = row ? URect(i * step, 0, i * step + step, getHeight())
                         : URect(0, i * step, getWidth(), i * step + step);
        // If this change is heard at once, objectUpdated finds no button i, because that button is
        // made only further down.
        list->setValue(i);
        String title;
        list->toString(title);
        auto* own = new UIntValue(0, 1);
        UView* button = nullptr;
        UBitmap* bitmap = collection && i < collection->getCount() ? collection->at(i) : nullptr;
        if (bitmap) {
            // A bitmap button takes the size of its bitmap and shares only the upper left corner
            // with its cell.
            button = new USwitch(URect(rect.left, rect.top, rect.left + bitmap->getWidth(),
                                       rect.top + bitmap->getHeight()),
                                 own, bitmap, kSwitchStyle);
        } else if (scheme) {
            // Past the collection's bitmaps the buttons are the scheme's.
            button = scheme->createControl(kRadioButtonKind, rect, 0, own, title.chars16());
        }
        // From here the button alone keeps the value alive. If none was made the value is gone, so
        // the member is read through the button and not through this pointer.
        own->dropReference();
        UValue* member = valueOfControl(button);
        if (!member) {
            if (button)
                button->dropReference();
            continue;
        }
        member->attachDependent(this);
        addView(button);
    }
    // The saved entry is restored before its button is looked up; a number without a button
    // changes nothing.
    list->setValue(saved);
    // The selected entry's button shows it from the start.
    if (UControl* selected = getButton(saved))
        selected->getValue()->setValue(selected->getValue()->getMax());
}

// Counts control children only: with a control, a plain view and a control, index 1 is the third
// child. objectUpdated counts the same way, so an index means the same button in both.
UControl* URadioGroupControl::getButton(int32 index) {
    int32 seen = 0;
    for (int32 i = 0; i < getChildCount(); i++) {
        auto* child = static_cast<UView*>(getChildList().at(i));
        if (!child->isOfClass("UControl", true))
            continue;
        if (seen++ == index)
            return static_cast<UControl*>(child);
    }
    return nullptr;
}

// The tag is that of the button's value, not of the view; the first match in child order wins.
UControl* URadioGroupControl::findButtonByTag(int32 tag) {
    for (int32 i = 0; i < getChildCount(); i++) {
        auto* child = static_cast<UView*>(getChildList().at(i));
        if (child->isOfClass("UControl", true) &&
            static_cast<UControl*>(child)->getValue()->getTag() == tag)
            return static_cast<UControl*>(child);
    }
    return nullptr;
}

UControl* URadioGroupControl::buttonOf(CmObject* value) {
    for (int32 i = 0; i < getChildCount(); i++) {
        auto* child = static_cast<UView*>(getChildList().at(i));
        if (valueOfControl(child) == value)
            return static_cast<UControl*>(child);
    }
    return nullptr;
}

void URadioGroupControl::objectUpdated(CmObject* changed, int32 message) {
    if (changed == getValue()) {
        if (message == kDestroyed) {
            UControl::objectUpdated(changed, message);
            return;
        }
        // Only the chosen button is switched on here. Its change then arrives as a member's
        // change, which resets the others; a button already on is left alone, which ends the
        // exchange.
        UControl* button = getButton(getValue()->getValue());
        if (button && button->getValue()->getValue() == button->getValue()->getMin())
            switchOn(button->getValue());
        return;
    }
    UControl* button = buttonOf(changed);
    if (!button)
        return;
    UValue* member = button->getValue();
    if (message == kDestroyed) {
        // Stops listening, takes the button out of the view, then drops the reference that is left
        // after the removal. Later buttons move down by one index.
        member->detachDependent(this);
        removeView(button);
        button->dropReference();
        return;
    }
    // Buttons reset by the loop below report their change here as well and stop at this test.
    if (member->getValue() <= member->getMin())
        return;
    // Finds the button's index while resetting the others. If the third button goes on while the
    // list is at 0, position becomes 2 and the first two are set to their minimum.
    int32 position = -1, seen = 0;
    for (int32 i = 0; i < getChildCount(); i++) {
        auto* child = static_cast<UView*>(getChildList().at(i));
        if (!child->isOfClass("UControl", true))
            continue;
        if (child == button)
            position = seen;
        else
            static_cast<UControl*>(child)->setIntValue(static_cast<UControl*>(child)->getMin());
        seen++;
    }
    // Written as an edit, and only when it differs. The list's change then finds this button on
    // and sends nothing further.
    if (position >= 0 && getValue()->getValue() != position)
        performIndex(getValue(), position);
}

}  // namespace Kestrovan
