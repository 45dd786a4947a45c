// URadioValueGroup: a radio group of values without any view. It holds
// member values of which one at a time is on (above its minimum) and an
// index value, a string list with one entry per member, whose integer value
// is the position of the member that is on. Handed out by name: "index", or
// a name whose first number is a member's position.
#pragma once

#include "containers/cmlinkedlist.h"
#include "gui/values/fcontroller.h"

namespace Kestrovan {

class UStringListValue;
class UValue;

class URadioValueGroup : public FController {
    FCLASS(URadioValueGroup, FController)

public:
    // The index value's tag (its target is the group).
    static constexpr int32 kIndexTag = 100;

    URadioValueGroup();
    ~URadioValueGroup() override;

    URadioValueGroup(const URadioValueGroup&) = delete;
    URadioValueGroup& operator=(const URadioValueGroup&) = delete;

    // Appends the member (a reference added) with an index entry titled
    // with the title, or with the member's position when it has none.
    // Answers the member.
    UValue* addValue(UValue* value, const char* title);

    // "index", or the member at the first number in the name; null
    // otherwise.
    UValue* getValue(const char* name) override;
    // The index moves the members; a member switched on moves the index.
    void objectUpdated(CmObject* changed, int32 message) override;
    // A copy of the member list sharing the index value.
    URadioValueGroup* clone() const override;

    UStringListValue* getIndex() const { return index; }
    int32 getMemberCount() const { return members.getCount(); }
    UValue* getMember(int32 position) const;

private:
    CmLinkedList members;
    UStringListValue* index;
};

}  // namespace Kestrovan
