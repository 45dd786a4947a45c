// Radio groups: sets of on/off controls of which one at a time is on, with
// the index of that one in a single value.
//
// URadioGroup groups existing controls: every control added to it (as a
// child view, or with addControl) becomes a member, and the group's own value
// holds the index of the member that is on. URadioGroupControl builds its own
// buttons, one per entry of its string list value, in a column or a row; the
// list value's index is the selected entry.
//
// A member is on when its value differs from its minimum (a button of a
// URadioGroupControl: when it is above it); the group switches a member on by
// setting it to its maximum and off by setting it to its minimum.
#pragma once

#include "containers/cmlinkedlist.h"
#include "gui/controls/ucontrol.h"

namespace Kestrovan {

class UStringListValue;

class URadioGroup : public UControl {
    FCLASS(URadioGroup, UControl)

public:
    // "respectValue": the group value's range is left alone while members
    // are added and set once when the group is attached.
    static constexpr int32 kRespectValue = 0x1;

    // Without a target on the value and without kRespectValue the value's
    // maximum starts at 0.
    URadioGroup(const URect& frame, const char16* title, UValue* value, int32 style);
    ~URadioGroup() override;

    // The group value's changes switch members; a member switched on moves
    // the group value.
    void objectUpdated(CmObject* changed, int32 message) override;
    // The same value, style and members.
    CmObject* clone() const override;
    // The child joins the members, then the child views.
    bool addView(UView* child) override;
    // With kRespectValue the value's maximum becomes the member count - 1.
    void attached(UView* parent) override;

    // A control whose value is not yet a member joins; anything else is
    // ignored.
    virtual void addControl(UView* view);
    // The control's value leaves the members; without kRespectValue the
    // group value's maximum follows the count.
    virtual void removeControl(UView* view);

    int32 getMemberCount() const { return members.getCount(); }
    UValue* getMember(int32 index) const;

protected:
    URadioGroup(const URadioGroup& source, ControlCopyTag tag);

private:
    void groupValueChanged();
    void memberChanged(UValue* member);

    CmLinkedList members;
};

class URadioGroupControl : public UControl {
    FCLASS(URadioGroupControl, UControl)

public:
    // Lays the buttons out in a row; otherwise in a column.
    static constexpr int32 kRow = 0x200;
    static constexpr int32 kColumn = 0x100;

    // One button per entry: a switch showing the collection's bitmap i when
    // a bitmap collection is given (and has one), else the scheme's radio
    // button titled with the entry. Without a value an empty list of its
    // own and no buttons.
    URadioGroupControl(const URect& frame, int32 style, UStringListValue* value, CmObject* bitmaps);
    // No buttons; without a value a new integer value 0..1.
    explicit URadioGroupControl(UValue* value);
    ~URadioGroupControl() override;

    void objectUpdated(CmObject* changed, int32 message) override;
    // The same frame, value and style; the copy has no buttons.
    CmObject* clone() const override;

    // The index-th child control, or null.
    UControl* getButton(int32 index);
    // The first child control whose value has the tag, or null.
    UControl* findButtonByTag(int32 tag);

protected:
    URadioGroupControl(const URadioGroupControl& source, ControlCopyTag tag);

private:
    void buildButtons(CmObject* bitmaps);
    UControl* buttonOf(CmObject* value);
};

}  // namespace Kestrovan
