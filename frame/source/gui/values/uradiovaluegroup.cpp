/*
 * Keeps a list of values and a string-list index in step, so that switching either one moves the
 * other. Changes arrive in objectUpdated: a moved index sets its member to the maximum, and a
 * member above its minimum lowers the others and sets the index. List positions and index entries
 * must therefore match, which addValue ensures by appending to both.
 */
#include "gui/values/uradiovaluegroup.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "gui/values/ustringvalue.h"
#include "gui/values/uvalue.h"

namespace Kestrovan {

namespace {

constexpr int32 kChanged = 1;

// The first signed decimal number in the text, tried from each position in
// turn; false when there is none.
bool firstNumber(const char* text, int32& number) {
    for (const char* at = text; at && *at; at++) {
        char* end = nullptr;
        long read = std::strtol(at, &end, 10);
        if (end != at && (*at == '-' || *at == '+' || (*at >= '0' && *at <= '9'))) {
            number = int32(read);
            return true;
        }
    }
    return false;
}

}  // namespace

URadioValueGroup::URadioValueGroup() : index(new UStringListValue) {
    members.setOwnership(CmContainer::kShares);
    index->setTarget(this, kIndexTag, false);
}

URadioValueGroup::~URadioValueGroup() {
    for (int32 i = 0; i < members.getCount(); i++) members.at(i)->detachDependent(this);
    members.removeAll();
    // A clone shares the index without being its target, so destroying the clone leaves the
    // original group's link alone.
    if (index->getTarget() == this)
        index->setTarget(nullptr, kIndexTag, false);
    index->dropReference();
}

URadioValueGroup* URadioValueGroup::clone() const {
    auto* copy = new URadioValueGroup;
    // The constructor gave the copy an index of its own; it is released here, and the shared one
    // gets a reference for the copy's destructor to drop.
    copy->index->dropReference();
    copy->index = index;
    index->addReference();
    for (int32 i = 0; i < members.getCount(); i++) {
        copy->members.append(members.at(i));
        members.at(i)->attachDependent(copy);
    }
    return copy;
}

UValue* URadioValueGroup::getMember(int32 position) const {
    return position >= 0 && position < members.getCount()
               ? static_cast<UValue*>(members.at(position))
               : nullptr;
}

UValue* URadioValueGroup::addValue(UValue* value, const char* title) {
    if (!value)
        return nullptr;
    members.append(value);
    value->attachDependent(this);
    if (title && *title) {
        index->addString(String(title).chars16());
    } else {
        char number[16];
        std::snprintf(number, sizeof(number), "%d", int(members.getCount() - 1));
        index->addString(String(number).chars16());
    }
    return value;
}

UValue* URadioValueGroup::getValue(const char* name) {
    if (!name)
        return nullptr;
    if (std::string_view(name) == "index")
        return index;
    int32 position = 0;
    // "item12b" asks for member 12; a negative or too large number ends as null in getMember.
    return firstNumber(name, position) ? getMember(position) : nullptr;
}

void URadioValueGroup::objectUpdated(CmObject* changed, int32 message) {
    if (!changed || message != kChanged || !changed->isOfClass("UValue", true))
        return;
    if (changed == index) {
        if (UValue* on = getMember(index->getValue())) {
            on->beginEdit();
            on->setValueAndPerform(on->getMax());
            on->endEdit(true);
        }
        return;
    }
    auto* member = static_cast<UValue*>(changed);
    const int32 position = members.indexOf(member);
    // A change message from a member lowered by the loop below ends here, which keeps the
    // switching from going round. With three 0..1 members, switching on the last sets the first
    // two to 0 and the index to 2.
    if (position < 0 || member->getValue() == member->getMin())
        return;
    for (int32 i = 0; i < members.getCount(); i++)
        if (i != position)
            getMember(i)->setValue(getMember(i)->getMin());
    index->setValue(position);
}

}  // namespace Kestrovan
