/*
 * Keeps a set of values together with their names, so that code can reach a control's state by tag
 * or by name and store or load the whole set at once. Two owning lists run in parallel: the name
 * at an index belongs to the value at the same index, so both must grow and empty together. The
 * one-value operations look the value up first, and a failed lookup changes nothing. Storing and
 * loading pick text, float or integer form by the value's class, and loading runs the perform
 * path, so targets hear of loaded values as of user edits. UValueEnabler switches a group of
 * values on or off and later undoes just the switches it made.
 */
#include "gui/values/uvaluecontainer.h"

#include <cstdlib>
#include <cstring>

#include "containers/cmstring.h"
#include "containers/fattributes.h"
#include "gui/values/ufurthervalues.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalueproxy.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

namespace {

// Guards the casts to UStringValue below. It dereferences the value, so callers must rule out null
// first.
bool isString(UValue* value) {
    return value->isOfClass(UStringValue::kClassName, true);
}

// Guards the casts to UFloatValue in the same way, and likewise needs a value that is not null.
bool isFloat(UValue* value) {
    return value->isOfClass(UFloatValue::kClassName, true);
}

bool hasName(const char* name) {
    return name && *name;
}

// Runs the operation on the value; false when there is none.
template <class Operation>
bool applyTo(UValue* value, Operation operation) {
    // The result tells only whether a value was found. The operation's own outcome is not
    // reported, so a text that could not be parsed still gives true.
    if (!value)
        return false;
    operation(value);
    return true;
}

}  // namespace

// Both lists own their elements, which is why new values, new names and clones can be handed to
// them without being released here.
UValueContainer::UValueContainer() : values(0, 10), names(0, 10) {
    values.setOwnership(CmContainer::kOwns);
    names.setOwnership(CmContainer::kOwns);
}

UValueContainer::~UValueContainer() {
    values.removeAll();
    names.removeAll();
}

UValueContainer* UValueContainer::clone() const {
    UValueContainer* copy = new UValueContainer;
    copy->addCopiesOf(*this);
    return copy;
}

// Appends to both lists in the same order, which keeps each copy beside its name. The other
// container must be a different one: its count is read again each round and would grow with the
// copies.
void UValueContainer::addCopiesOf(const UValueContainer& other) {
    for (int32 i = 0; i < other.values.getCount(); i++) {
        values.add(static_cast<UValue*>(other.values.at(i))->clone());
        names.add(static_cast<CmString*>(other.names.at(i))->clone());
    }
}

// --- Adding ---------------------------------------------------------------------

UValue* UValueContainer::addValue(UValue* value, const char* name) {
    // A null value must leave both lists untouched, since a name without a value would shift the
    // pairing of everything added later.
    if (!value)
        return nullptr;
    // The caller's reference passes to the list, so the caller must not release the value
    // afterwards or add it a second time on the same reference.
    values.add(value);
    // A null name is stored as an empty string to keep the lists equally long. Names are not
    // checked for duplicates; a lookup finds the one added first.
    names.add(new CmString(name ? name : ""));
    return value;
}

UValue* UValueContainer::addValue(UValue* value, FObject* target, int32 tag, const char* name) {
    if (!value)
        return nullptr;
    addValue(value, name);
    // A value can only tell a CmObject, so a target of another class is treated like no target at
    // all.
    CmObject* told = target && target->isOfClass(CmObject::kClassName, true)
                         ? static_cast<CmObject*>(target)
                         : nullptr;
    // The target is passed as not owned, so it stays the caller's. Without a usable target the tag
    // is still set, and the value can be found by it.
    if (told)
        value->setTarget(told, tag, false);
    else
        value->setTag(tag);
    return value;
}

UValue* UValueContainer::addMade(UValue* value, FObject* target, int32 tag, const char* name) {
    return addValue(value, target, tag, name);
}

UValue* UValueContainer::addBoolValue(FObject* target, int32 tag, const char* name) {
    return addMade(new UValue, target, tag, name);
}

UValue* UValueContainer::addIntValue(int32 min, int32 max, FObject* target, int32 tag,
                                     const char* name) {
    return addMade(new UIntValue(min, max), target, tag, name);
}

UValue* UValueContainer::addIntDefValue(int32 min, int32 max, int32 defaultValue, FObject* target,
                                        int32 tag, const char* name) {
    return addMade(new UIntDefValue(min, max, defaultValue), target, tag, name);
}

UValue* UValueContainer::addFloatValue(float min, float max, FObject* target, int32 tag,
                                       const char* name) {
    return addMade(new UFloatValue(min, max), target, tag, name);
}

UValue* UValueContainer::addFloatDefValue(float min, float max, float defaultValue, FObject* target,
                                          int32 tag, const char* name) {
    return addMade(new UFloatDefValue(min, max, defaultValue), target, tag, name);
}

UValue* UValueContainer::addStringValue(FObject* target, int32 tag, const char* name) {
    return addMade(new UStringValue, target, tag, name);
}

UValue* UValueContainer::addStringListValue(FObject* target, int32 tag, const char* name) {
    return addMade(new UStringListValue, target, tag, name);
}

UValue* UValueContainer::addBitmapValue(FObject* target, int32 tag, const char* name) {
    return addMade(new UBitmapValue, target, tag, name);
}

UValue* UValueContainer::addAliasValue(FObject* target, int32 tag, const char* name) {
    return addMade(new UAliasValue(nullptr), target, tag, name);
}

UValue* UValueContainer::addProxyValue(FObject* target, int32 tag, const char* name) {
    return addMade(new UValueProxy(nullptr), target, tag, name);
}

// The target is whatever findCommand returns for the category and command. Command values made
// here share tag 0, which is also the tag a plain value starts with, so a name is the way to tell
// them apart.
UValue* UValueContainer::addCommandValue(const char* category, const char* command,
                                         const char* name) {
    return addMade(new UValue, GCommandValue::findCommand(category, command), 0, name);
}

// --- Lookup ----------------------------------------------------------------------

UValue* UValueContainer::getValue(const char* name) {
    // An unnamed value cannot be found by asking for an empty name.
    if (!hasName(name))
        return nullptr;
    int32 count = names.getCount();
    for (int32 i = 0; i < count; i++) {
        const char* stored = static_cast<CmString*>(names.at(i))->chars8();
        // The comparison is exact, including case. The check on the stored name also keeps a null
        // pointer away from strcmp.
        if (hasName(stored) && std::strcmp(stored, name) == 0)
            return static_cast<UValue*>(values.at(i));
    }
    return nullptr;
}

// The first value with the tag wins. Values that were never given a tag may hold 0, so looking up
// 0 can return one of those.
UValue* UValueContainer::getValueByTag(int32 tag) {
    int32 count = values.getCount();
    for (int32 i = 0; i < count; i++) {
        UValue* value = static_cast<UValue*>(values.at(i));
        if (value->getTag() == tag)
            return value;
    }
    return nullptr;
}

const char* UValueContainer::getNameOf(UValue* value) {
    int32 index = indexOfValue(value);
    return index < 0 ? nullptr : static_cast<CmString*>(names.at(index))->chars8();
}

const char* UValueContainer::getNameOfTag(int32 tag) {
    // An unknown tag makes getValueByTag return null, which indexOfValue turns into -1 and
    // getNameOf into a null name.
    return getNameOf(getValueByTag(tag));
}

int32 UValueContainer::indexOfValue(UValue* value) {
    if (!value)
        return -1;
    for (int32 i = 0; i < values.getCount(); i++) {
        // Compares pointers, so a clone with equal contents is not found.
        if (values.at(i) == value)
            return i;
    }
    return -1;
}

// Both lists are emptied together to keep the pairing. Pointers handed out by the add and lookup
// methods carry no reference of their own and must not be relied on after this.
void UValueContainer::removeAllValues() {
    values.removeAll();
    names.removeAll();
}

// Keeps no record of the earlier states; use UValueEnabler where they have to come back.
void UValueContainer::setAllEnabled(bool enabled) {
    for (int32 i = 0; i < values.getCount(); i++)
        static_cast<UValue*>(values.at(i))->setEnabled(enabled);
}

// --- One value ---------------------------------------------------------------------

int32 UValueContainer::getIntOf(int32 tag) {
    UValue* value = getValueByTag(tag);
    // An unknown tag gives 0, the same as a value that is 0. Callers that must tell them apart use
    // getValueByTag.
    return value ? value->getValue() : 0;
}

int32 UValueContainer::getIntByName(const char* name) {
    UValue* value = getValue(name);
    return value ? value->getValue() : 0;
}

// Sets the value without the perform step; setValueAndPerformOf is the variant that also tells the
// target.
void UValueContainer::setIntOf(int32 tag, int32 number) {
    if (UValue* value = getValueByTag(tag))
        value->setValue(number);
}

void UValueContainer::setIntByName(const char* name, int32 number) {
    if (UValue* value = getValue(name))
        value->setValue(number);
}

void UValueContainer::setValueAndPerformOf(int32 tag, int32 number) {
    if (UValue* value = getValueByTag(tag))
        value->setValueAndPerform(number);
}

void UValueContainer::setValueAndPerformByName(const char* name, int32 number) {
    if (UValue* value = getValue(name))
        value->setValueAndPerform(number);
}

float UValueContainer::getNormalizedOf(int32 tag) {
    UValue* value = getValueByTag(tag);
    return value ? value->getNormalized() : 0.0f;
}

void UValueContainer::setNormalizedOf(int32 tag, float number) {
    if (UValue* value = getValueByTag(tag))
        value->setNormalized(number);
}

void UValueContainer::setEnabledOf(int32 tag, bool enabled) {
    if (UValue* value = getValueByTag(tag))
        value->setEnabled(enabled);
}

void UValueContainer::setEnabledByName(const char* name, bool enabled) {
    if (UValue* value = getValue(name))
        value->setEnabled(enabled);
}

bool UValueContainer::isEnabledOf(int32 tag) {
    UValue* value = getValueByTag(tag);
    return value && value->isEnabled();
}

bool UValueContainer::isEnabledByName(const char* name) {
    UValue* value = getValue(name);
    return value && value->isEnabled();
}

// When the tag is unknown the text is left as the caller passed it.
bool UValueContainer::toStringOf(int32 tag, String& text) {
    return applyTo(getValueByTag(tag), [&](UValue* value) { value->toString(text); });
}

bool UValueContainer::toStringByName(const char* name, String& text) {
    return applyTo(getValue(name), [&](UValue* value) { value->toString(text); });
}

bool UValueContainer::fromStringOf(int32 tag, const char16* text) {
    return applyTo(getValueByTag(tag), [&](UValue* value) { value->fromString(text); });
}

bool UValueContainer::fromStringByName(const char* name, const char16* text) {
    return applyTo(getValue(name), [&](UValue* value) { value->fromString(text); });
}

bool UValueContainer::setTextOf(int32 tag, const char16* text, bool perform) {
    // The perform argument decides whether the value's target is told of the new text.
    return applyTo(getValueByTag(tag), [&](UValue* value) { value->setText(text, perform); });
}

void UValueContainer::toggleOf(int32 tag) {
    // Any number other than 0 counts as on: 0 becomes 1, while 1 or 5 becomes 0. The change takes
    // the path of a user edit, so the target is told.
    if (UValue* value = getValueByTag(tag))
        value->setValueAndPerform(value->getValue() == 0 ? 1 : 0);
}

void UValueContainer::toggleByName(const char* name) {
    if (UValue* value = getValue(name))
        value->setValueAndPerform(value->getValue() == 0 ? 1 : 0);
}

void UValueContainer::setStringOf(int32 tag, const char16* text) {
    UValue* value = getValueByTag(tag);
    // A value of another kind is left alone; the text is not converted for it. fromStringOf is the
    // call that works on any kind.
    if (value && isString(value))
        static_cast<UStringValue*>(value)->setString(text);
}

void UValueContainer::setStringByName(const char* name, const char16* text) {
    UValue* value = getValue(name);
    if (value && isString(value))
        static_cast<UStringValue*>(value)->setString(text);
}

float UValueContainer::getFloatOf(int32 tag) {
    UValue* value = getValueByTag(tag);
    // A missing value or one that is not a float gives -1 here, whereas getFloatByName gives 0.
    return value && isFloat(value) ? static_cast<UFloatValue*>(value)->getFloat() : -1.0f;
}

float UValueContainer::getFloatByName(const char* name) {
    UValue* value = getValue(name);
    return value && isFloat(value) ? static_cast<UFloatValue*>(value)->getFloat() : 0.0f;
}

void UValueContainer::setFloatOf(int32 tag, float number) {
    UValue* value = getValueByTag(tag);
    // An integer value with this tag stays unchanged; the number is not rounded into it.
    if (value && isFloat(value))
        static_cast<UFloatValue*>(value)->setFloat(number);
}

void UValueContainer::setFloatByName(const char* name, float number) {
    UValue* value = getValue(name);
    if (value && isFloat(value))
        static_cast<UFloatValue*>(value)->setFloat(number);
}

// A value that has the tag but is not a proxy gives null, just like an unknown tag.
UValue* UValueContainer::getProxyOf(int32 tag) {
    UValue* value = getValueByTag(tag);
    return value && value->isOfClass(UValueProxy::kClassName, true) ? value : nullptr;
}

// --- Defaults and attributes -----------------------------------------------------------

// A value added without a name is kept under the empty key.
bool UValueContainer::storeValueToDefaults(UValue* value, FDefaults* group, const char* key) {
    if (!value || !group || !key)
        return false;
    // The class checks must come before the integer branch, which takes whatever is neither text
    // nor float. loadValueFromDefaults makes the same choice in the same order, so a value is read
    // back in the form it was written.
    if (isString(value)) {
        String text(static_cast<UStringValue*>(value)->getString());
        // A string without characters is written as empty text, so the key exists and a later load
        // finds it.
        group->setText(key, text.chars16() ? text.chars16() : u"");
    } else if (isFloat(value)) {
        // Widening a float to double is exact, so the conversion itself loses nothing.
        group->setFloat(key, static_cast<double>(static_cast<UFloatValue*>(value)->getFloat()));
    } else {
        group->setInt(key, value->getValue());
    }
    return true;
}

// Numbers that earlier runs kept as decimal text are read by the typed
// getters too.
bool UValueContainer::loadValueFromDefaults(UValue* value, FDefaults* group, const char* key) {
    // False means that an argument was null or the key could not be read; the value then keeps its
    // state and its target hears nothing.
    if (!value || !group || !key)
        return false;
    if (isString(value)) {
        const char16* stored = group->getString16(key);
        if (!stored)
            return false;
        static_cast<UStringValue*>(value)->setStringAndPerform(stored);
        return true;
    }
    if (isFloat(value)) {
        double number = 0.0;
        if (!group->getFloat(key, &number))
            return false;
        static_cast<UFloatValue*>(value)->setFloatAndPerform(static_cast<float>(number));
        return true;
    }
    // Read into a local first, so that a failed read cannot reach the value.
    int32 number = 0;
    if (!group->getInt(key, &number))
        return false;
    value->setValueAndPerform(number);
    return true;
}

bool UValueContainer::storeValuesToDefaults(FDefaults* group) {
    for (int32 i = 0; i < values.getCount(); i++)
        storeValueToDefaults(getValueAt(i), group, static_cast<CmString*>(names.at(i))->chars8());
    return true;
}

// Values load in list order, and the first named one that fails ends the run. With A, B and C
// where B's key is missing, A is already set and its target told, B and C keep their state, and
// the result is false. An unnamed value that fails is passed over.
bool UValueContainer::loadValuesFromDefaults(FDefaults* group) {
    for (int32 i = 0; i < values.getCount(); i++) {
        const char* name = static_cast<CmString*>(names.at(i))->chars8();
        // Groups written before unnamed values were kept lack their key: a
        // missing one stops nothing.
        if (!loadValueFromDefaults(getValueAt(i), group, name) && hasName(name))
            return false;
    }
    return true;
}

bool UValueContainer::storeNamedValue(const char* name, FDefaults* group, const char* key) {
    if (!hasName(name) && !hasName(key))
        return false;
    UValue* value = getValue(name);
    if (!value)
        return false;
    // The key is optional: with name "gain" and no key the entry is called "gain", with key
    // "level" it is called "level". The value is looked up by name in both cases.
    return storeValueToDefaults(value, group, hasName(key) ? key : name);
}

bool UValueContainer::loadNamedValue(const char* name, FDefaults* group, const char* key) {
    if (!hasName(name) && !hasName(key))
        return false;
    UValue* value = getValue(name);
    if (!value)
        return false;
    return loadValueFromDefaults(value, group, hasName(key) ? key : name);
}

bool UValueContainer::storeToDefaultPool(const char* groupName) {
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool ? pool->getGroup(groupName, 0, true) : nullptr;
    // Without a pool or a group the result is false and no value is visited.
    return group && storeValuesToDefaults(group);
}

bool UValueContainer::loadFromDefaultPool(const char* groupName) {
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool ? pool->getGroup(groupName, 0, true) : nullptr;
    // Here false can mean a missing pool or group, or a named value that could not be loaded, in
    // which case the values before it have already changed.
    return group && loadValuesFromDefaults(group);
}

bool UValueContainer::saveValuesToAttributes(FAttributes& attributes) {
    for (int32 i = 0; i < values.getCount(); i++) {
        UValue* value = getValueAt(i);
        const char* key = static_cast<CmString*>(names.at(i))->chars8();
        // Attributes are written under the value's name, so unnamed values are left out here,
        // unlike in the defaults.
        if (!hasName(key))
            continue;
        if (isString(value)) {
            String text = static_cast<UStringValue*>(value)->getString();
            attributes.setString(key, text.chars16() ? text.chars16() : u"", true);
        } else if (isFloat(value)) {
            attributes.setFloat(key, static_cast<UFloatValue*>(value)->getFloat());
        } else {
            attributes.setInt64(key, value->getValue());
        }
    }
    return true;
}

// A missing attribute leaves its value unchanged and its target untold, and loading goes on with
// the next one. The result is therefore true even if nothing was found, in contrast to
// loadValuesFromDefaults.
bool UValueContainer::loadValuesFromAttributes(FAttributes& attributes) {
    for (int32 i = 0; i < values.getCount(); i++) {
        UValue* value = getValueAt(i);
        const char* key = static_cast<CmString*>(names.at(i))->chars8();
        if (!hasName(key))
            continue;
        if (isString(value)) {
            String text;
            if (attributes.getStringObject(key, text))
                static_cast<UStringValue*>(value)->setStringAndPerform(text.chars16());
        } else if (isFloat(value)) {
            double number = 0.0;
            if (attributes.getFloat64(key, number))
                static_cast<UFloatValue*>(value)->setFloatAndPerform(static_cast<float>(number));
        } else {
            int32 number = 0;
            if (attributes.getInt32(key, number))
                value->setValueAndPerform(number);
        }
    }
    return true;
}

// --- UValueEnabler ---------------------------------------------------------------------

void UValueEnabler::addValue(UValue* value) {
    if (!value)
        return;
    values.append(value);
    // The bits share the list's indexes, so there must be one for each value before setEnabled
    // marks any.
    changed.setBitCount(static_cast<uint32>(values.getCount()));
}

void UValueEnabler::addValues(UValueContainer& container) {
    for (int32 i = 0; i < container.getValueCount(); i++) addValue(container.getValueAt(i));
}

// Records which values this call really switched. With values on, off, on, setEnabled(false) marks
// the first and third; restore turns those two on again and leaves the second off. Clearing the
// marks first means that a second call before restore forgets what the first one changed.
void UValueEnabler::setEnabled(bool enabled) {
    changed.clearAll();
    for (int32 i = 0; i < values.getCount(); i++) {
        UValue* value = static_cast<UValue*>(values.at(i));
        if (value->isEnabled() != enabled) {
            value->setEnabled(enabled);
            changed.setBit(i);
        }
    }
    applied = enabled;
}

void UValueEnabler::restore() {
    for (int32 i = 0; i < values.getCount(); i++) {
        // A mark is set only where the state differed from the applied one, so the opposite of
        // applied is the state the value had before.
        if (changed.test(i))
            static_cast<UValue*>(values.at(i))->setEnabled(!applied);
    }
    // With the marks gone, a second restore in a row changes nothing.
    changed.clearAll();
}

}  // namespace Kestrovan
