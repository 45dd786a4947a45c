// UValueContainer: the standard controller that owns a set of values and
// hands them out by name and by tag, with convenience operations on one
// value and the storing of all values in the defaults and attribute trees.
// UValueEnabler switches a set of values on or off and restores exactly
// those it changed.
//
// The container has no lock: its owner fills it while constructing it, and
// afterwards the set of values does not change, so lookups may come from
// several threads at once.
#pragma once

#include "base/bitset.h"
#include "containers/cmarray.h"
#include "containers/cmlinkedlist.h"
#include "gui/values/fcontroller.h"

namespace Kestrovan {

class FDefaults;
class FAttributes;

class UValueContainer : public FController {
    FCLASS(UValueContainer, FController)

public:
    UValueContainer();
    ~UValueContainer() override;
    // Clones of every value and every name.
    UValueContainer* clone() const override;

    // Takes over the caller's reference; a null name is the empty name.
    UValue* addValue(UValue* value, const char* name);
    // With a target: setTarget (target, tag, not owned); else setTag.
    UValue* addValue(UValue* value, FObject* target, int32 tag, const char* name);
    UValue* addBoolValue(FObject* target, int32 tag, const char* name);
    UValue* addIntValue(int32 min, int32 max, FObject* target, int32 tag, const char* name);
    UValue* addIntDefValue(int32 min, int32 max, int32 defaultValue, FObject* target, int32 tag,
                           const char* name);
    UValue* addFloatValue(float min, float max, FObject* target, int32 tag, const char* name);
    UValue* addFloatDefValue(float min, float max, float defaultValue, FObject* target, int32 tag,
                             const char* name);
    UValue* addStringValue(FObject* target, int32 tag, const char* name);
    UValue* addStringListValue(FObject* target, int32 tag, const char* name);
    UValue* addBitmapValue(FObject* target, int32 tag, const char* name);
    UValue* addAliasValue(FObject* target, int32 tag, const char* name);
    UValue* addProxyValue(FObject* target, int32 tag, const char* name);
    // A plain on/off value whose edits go to the command of the category
    // and name (tag 0); without such a command the value has no target.
    UValue* addCommandValue(const char* category, const char* command, const char* name);

    // The first value of a non-empty equal name; no reference added.
    UValue* getValue(const char* name) override;
    virtual UValue* getValueByTag(int32 tag);
    const char* getNameOf(UValue* value);
    const char* getNameOfTag(int32 tag);
    int32 indexOfValue(UValue* value);
    int32 getValueCount() const { return values.getCount(); }
    UValue* getValueAt(int32 index) const { return static_cast<UValue*>(values.at(index)); }
    void removeAllValues();
    void setAllEnabled(bool enabled);

    // One value by tag or by name; nothing done (and the stated answer) when
    // there is none.
    int32 getIntOf(int32 tag);
    int32 getIntByName(const char* name);
    void setIntOf(int32 tag, int32 value);
    void setIntByName(const char* name, int32 value);
    void setValueAndPerformOf(int32 tag, int32 value);
    void setValueAndPerformByName(const char* name, int32 value);
    float getNormalizedOf(int32 tag);
    void setNormalizedOf(int32 tag, float value);
    void setEnabledOf(int32 tag, bool enabled);
    void setEnabledByName(const char* name, bool enabled);
    bool isEnabledOf(int32 tag);
    bool isEnabledByName(const char* name);
    bool toStringOf(int32 tag, String& text);
    bool toStringByName(const char* name, String& text);
    bool fromStringOf(int32 tag, const char16* text);
    bool fromStringByName(const char* name, const char16* text);
    bool setTextOf(int32 tag, const char16* text, bool perform);
    void toggleOf(int32 tag);
    void toggleByName(const char* name);
    // Only on string values.
    void setStringOf(int32 tag, const char16* text);
    void setStringByName(const char* name, const char16* text);
    // Only on float values: -1.0 (by tag) or 0.0 (by name) otherwise.
    float getFloatOf(int32 tag);
    float getFloatByName(const char* name);
    void setFloatOf(int32 tag, float value);
    void setFloatByName(const char* name, float value);
    // The value when it is a proxy, else null.
    UValue* getProxyOf(int32 tag);

    // Texts as texts, floats as doubles, every other value as its integer;
    // restoring is a user edit. The key may be empty (a value without a name).
    static bool storeValueToDefaults(UValue* value, FDefaults* group, const char* key);
    static bool loadValueFromDefaults(UValue* value, FDefaults* group, const char* key);
    // Every value under its name.
    bool storeValuesToDefaults(FDefaults* group);
    // Stops at the first named value whose key is missing; a value without
    // a name is loaded when its key is there and never stops the others.
    bool loadValuesFromDefaults(FDefaults* group);
    bool storeNamedValue(const char* name, FDefaults* group, const char* key);
    bool loadNamedValue(const char* name, FDefaults* group, const char* key);
    bool storeToDefaultPool(const char* groupName);
    bool loadFromDefaultPool(const char* groupName);
    bool saveValuesToAttributes(FAttributes& attributes);
    // Skips missing names and goes on.
    bool loadValuesFromAttributes(FAttributes& attributes);

protected:
    // Appends clones of the other's values with copies of their names.
    void addCopiesOf(const UValueContainer& other);

private:
    UValue* addMade(UValue* value, FObject* target, int32 tag, const char* name);

    CmArray values;
    CmArray names;
};

class UValueEnabler {
public:
    UValueEnabler() : changed(0) {}

    void addValue(UValue* value);
    void addValues(UValueContainer& container);
    // Changes only the values whose state differs, remembering which.
    void setEnabled(bool enabled);
    // Puts back exactly the values that setEnabled changed.
    void restore();

private:
    CmLinkedList values;
    BitSet changed;
    bool applied = false;
};

}  // namespace Kestrovan
