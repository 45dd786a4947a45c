/*
 * Keeps up to three values in step with the program: the live one, a default copy and, during
 * editing, an edit copy. Edits travel from the edit copy through apply to the live value, whose
 * change report reaches objectUpdated and from there the callback. Storing fetches the program's
 * state first, while loading offers the stored state to the program and then fetches back what it
 * took. The on/off class at the end replaces most of this exchange with direct reads and writes of
 * its variable.
 */
#include "edit/preferences/gpreferencevalue.h"

#include "containers/fattributes.h"
#include "edit/preferences/gpasswordstore.h"
#include "edit/preferences/gpreferencesupport.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

namespace {

UValue* makeValue(int32 kind, const char16* title) {
    switch (kind) {
        case GPreferenceValue::kText:
        case GPreferenceValue::kPassword:
            return new UStringValue(title);
        case GPreferenceValue::kList:
        case GPreferenceValue::kNumber:
        case GPreferenceValue::kSlider:
        case GPreferenceValue::kFramedSlider:
            return new UIntValue(0, 1000);
        default:
            return new UValue();
    }
}

// Only the exact class counts as text, so a value of a derived class is stored through one of the
// numeric branches. The float test below does accept derived classes.
bool isText(const UValue* value) {
    return value->isExactClass(UStringValue::kClassName);
}
bool isFloat(const UValue* value) {
    return value->isOfClass(UFloatValue::kClassName, true);
}

// The value as the defaults keep it; with missing set, only when the key
// holds nothing yet.
void writeValue(FDefaults& group, const char* key, UValue* value, bool missing) {
    if (isText(value)) {
        // The local string keeps the characters alive while the group reads them through the
        // pointer.
        String text = static_cast<UStringValue*>(value)->getString();
        missing ? group.setTextIfMissing(key, text.chars16()) : group.setText(key, text.chars16());
    } else if (isFloat(value)) {
        double number = value->getFloatValue();
        missing ? group.setFloatIfMissing(key, number) : group.setFloat(key, number);
    } else {
        missing ? group.setIntIfMissing(key, value->getValue())
                : group.setInt(key, value->getValue());
    }
}

void release(UValue*& value, CmObject* owner) {
    if (!value)
        return;
    // The reference dropped here need not be the last one. A value that lives on in a control must
    // no longer report to an owner that may be going away.
    if (value->getTarget() == owner)
        value->setTarget(nullptr, 0, false);
    value->dropReference();
    value = nullptr;
}

}  // namespace

// --- GPreferenceValue ---------------------------------------------------------------

GPreferenceValue::GPreferenceValue(int32 kind, const char16* title, ChangeCallback callback,
                                   int32 tag, UValue* given)
    : GPreference(title), value(given ? given : makeValue(kind, title)), kind(kind) {
    setChangeCallback(callback, tag);
    // The default is cloned after the callback has fetched, so Defaults means the program's state
    // at the time the preference was made, not the value's initial state.
    defaultValue = value->clone();
    defaultValue->setTarget(this, kDefaultTag, false);
}

GPreferenceValue::GPreferenceValue(int32 kind, const char16* title, UValue* given)
    : GPreferenceValue(kind, title, nullptr, 0, given) {}

GPreferenceValue::GPreferenceValue(const GPreferenceValue& other)
    : GPreference(other),
      kind(other.kind),
      callback(other.callback),
      unitText(other.unitText),
      commandName(other.commandName) {
    value = other.value->clone();
    // The copy takes over reporting only where the original had it, and keeps the tag by which the
    // callback knows the value. Both preferences then share the same callback and so act on the
    // same program state.
    if (other.value->getTarget() == &other)
        value->setTarget(this, other.value->getTag(), false);
    defaultValue = other.defaultValue->clone();
    defaultValue->setTarget(this, kDefaultTag, false);
    if (other.editValue) {
        editValue = other.editValue->clone();
        editValue->setTarget(this, kEditTag, false);
    }
}

GPreferenceValue::~GPreferenceValue() {
    release(editValue, this);
    release(defaultValue, this);
    release(value, this);
}

GPreferenceValue* GPreferenceValue::clone() const {
    return new GPreferenceValue(*this);
}

void GPreferenceValue::setChangeCallback(ChangeCallback newCallback, int32 tag) {
    callback = newCallback;
    // A null callback ends the calls to the program but leaves the value's target and tag as they
    // were.
    if (!callback)
        return;
    // The tag must be set before the first fetch: the callback receives just the value and a
    // direction, so the tag is what lets one function serve several preferences.
    value->setTarget(this, tag, false);
    callback(value, kFetch);
}

int32 GPreferenceValue::stepValue() {
    // Stepping is refused during editing because the next Apply would overwrite the stepped live
    // value with the edit copy.
    if (editValue || (kind != kOnOff && kind != kList))
        return -1;
    // A list running from 0 to 2 that stands at 2 goes back to 0 here instead of being
    // incremented.
    if (value->getValue() == value->getMax())
        value->setValueAndPerform(value->getMin());
    else
        value->increment();
    return value->getValue();
}

void GPreferenceValue::objectUpdated(CmObject* changed, int32 message) {
    if (message != UValue::kChanged || !changed)
        return;
    if (changed == defaultValue) {
        const int32 tag = value->getTag();
        const bool ours = value->getTarget() == this;
        // The live value follows a changed default silently. With its target still set, the
        // assignment could come back as a change and be applied to the program. Clearing the
        // target passes 0 as the tag, which is why the old tag is read beforehand.
        value->setTarget(nullptr, 0, false);
        value->assignValue(defaultValue);
        if (ours)
            value->setTarget(this, tag, false);
    } else if (changed == value) {
        callBack(value, kApply);
    } else if (changed == editValue && kind == kButton) {
        // The callback is not called here: the live value's own change report takes the branch
        // above and does that.
        value->assignValue(editValue);
    }
}

bool GPreferenceValue::saveAttributes(FAttributes& attributes) {
    if (isSecret())
        return true;
    // During editing a preset is written from the edit copy, unapplied edits included, and is read
    // into it, so apart from the button kind the program sees a loaded preset only after Apply.
    if (editValue)
        return editValue->saveAttributes(attributes), true;
    callBack(value, kFetch);
    value->saveAttributes(attributes);
    return true;
}

bool GPreferenceValue::loadAttributes(FAttributes& attributes) {
    if (isSecret())
        return true;
    if (editValue)
        return editValue->loadAttributes(attributes), true;
    value->loadAttributes(attributes);
    callBack(value, kApply);
    return true;
}

void GPreferenceValue::resetToDefault() {
    // Only the edit copy is reset, and the live value follows on Apply. A button is left out
    // because a change of its edit copy acts at once.
    if (editValue && kind != kButton)
        editValue->assignValue(defaultValue);
}

void GPreferenceValue::apply() {
    if (editValue && kind != kButton)
        value->assignValue(editValue);
}

void GPreferenceValue::prepareEditCopy() {
    if (!editValue) {
        editValue = value->clone();
        editValue->setTarget(this, kEditTag, false);
    }
    // The program's present state is fetched first so that the page does not open with an outdated
    // value. An edit copy that already exists is reused, and edits not yet applied are lost in the
    // refresh.
    callBack(value, kFetch);
    // For a button, a reported change of the edit copy means that it was used. The target is taken
    // off during the refresh so that merely showing the page does not set off the action.
    if (kind == kButton)
        editValue->setTarget(nullptr, 0, false);
    editValue->assignValue(value);
    if (kind == kButton)
        editValue->setTarget(this, kEditTag, false);
}

UView* GPreferenceValue::createView(const URect& rect) {
    prepareEditCopy();
    return createKindView(rect);
}

void GPreferenceValue::endEdit() {
    // Edits not applied by now are dropped. With the edit copy gone, stepping works again and
    // presets use the live value.
    release(editValue, this);
}

int32 GPreferenceValue::bindDefaults(const char* newSection, const char* newKey) {
    GPreference::bindDefaults(newSection, newKey);
    FDefaults* group = preferenceDefaults(section);
    if (!group)
        return 0;
    // The fetched state becomes the stored one only where the key holds nothing yet, so earlier
    // user settings survive. The result is 1 whenever the group exists, even if the key is empty
    // or the value is secret.
    callBack(value, kFetch);
    if (!key.isEmpty() && !isSecret())
        writeValue(*group, key.chars8(), value, true);
    return 1;
}

void GPreferenceValue::storeToDefaults() {
    if (!isStored())
        return;
    // This branch comes before the group lookup, so a password is stored even without a defaults
    // pool and cannot reach the write below.
    if (isSecret()) {
        callBack(value, kFetch);
        if (isText(value))
            GPasswordStore::set(section, key,
                                static_cast<UStringValue*>(value)->getString().chars16());
        return;
    }
    FDefaults* group = preferenceDefaults(section);
    if (!group)
        return;
    callBack(value, kFetch);
    writeValue(*group, key.chars8(), value, false);
}

void GPreferenceValue::loadText(const char16* stored) {
    if (!callback) {
        // The cast relies on the callers, which check isText before they come here.
        static_cast<UStringValue*>(value)->setString(stored ? stored : u"");
        return;
    }
    // The program is offered the text in a separate value and may reject or alter it. The fetch
    // that follows then shows in the live value what the program really holds. The tag is copied
    // so that the callback recognises the preference.
    auto* temporary = new UStringValue(stored);
    temporary->setTag(value->getTag());
    callback(temporary, kApply);
    callback(value, kFetch);
    temporary->dropReference();
}

void GPreferenceValue::loadFromDefaults() {
    if (!isStored())
        return;
    if (isSecret()) {
        // Nothing stored leaves the program's password as it is.
        String stored;
        if (isText(value) && GPasswordStore::get(section, key, stored))
            loadText(stored.chars16());
        return;
    }
    FDefaults* group = preferenceDefaults(section);
    if (!group)
        return;
    const char* name = key.chars8();
    if (isText(value)) {
        loadText(group->getText(name));
        return;
    }
    const bool floating = isFloat(value);
    const double number = floating ? group->getFloatValue(name) : 0.0;
    const int32 whole = floating ? 0 : group->getIntValue(name);
    if (!callback) {
        floating ? value->setFloatValue(float(number), false) : value->setValue(whole);
        return;
    }
    UValue* copy = value->clone();
    // The copy must not report to this preference while it is being filled. Clearing the target
    // sets tag 0, so for a live value with tag 7 the next line puts the 7 back before the callback
    // looks at it.
    copy->setTarget(nullptr, 0, false);
    copy->setTag(value->getTag());
    floating ? copy->setFloatValue(float(number), false) : copy->setValue(whole);
    callback(copy, kApply);
    copy->dropReference();
    callback(value, kFetch);
}

// --- GPrefBoolValue ---------------------------------------------------------------

GPrefBoolValue::GPrefBoolValue(const char16* title, int32* variable)
    : GPreferenceValue(kOnOff, title, nullptr), variable(variable) {
    const int32 state = variable && *variable ? 1 : 0;
    // The base constructor cloned the default before the variable was read, so it is set
    // separately here. A null variable counts as off, and a variable holding 5 gives 1.
    defaultValue->setValue(state);
    value->setValue(state);
    value->setTarget(this, 0, false);
}

GPrefBoolValue* GPrefBoolValue::clone() const {
    auto* copy = new GPrefBoolValue(*this);
    // The copied pointer makes the clone mirror the same variable, which must therefore outlive
    // the clone as well.
    copy->value->setTarget(copy, 0, false);
    return copy;
}

void GPrefBoolValue::objectUpdated(CmObject* changed, int32 message) {
    // Unlike in the base class, a changed default is ignored here and does not reach the live
    // value.
    if (changed != value || message != UValue::kChanged)
        return;
    if (callback)
        callback(value, kApply);
    else if (variable)
        *variable = value->getValue() ? 1 : 0;
}

bool GPrefBoolValue::saveAttributes(FAttributes& attributes) {
    int64 state = 0;
    if (editValue)
        state = editValue->getValue() ? 1 : 0;
    else if (variable)
        state = *variable;
    attributes.setInt64("State", state);
    return true;
}

bool GPrefBoolValue::loadAttributes(FAttributes& attributes) {
    int32 state = 0;
    // A preset without a state leaves everything as it is and still counts as loaded.
    if (!attributes.getBool("State", state))
        return true;
    // Only positive numbers mean on: 3 gives 1, while 0 and -1 give 0.
    const int32 on = state > 0 ? 1 : 0;
    if (editValue) {
        editValue->setValue(on);
        return true;
    }
    if (variable)
        *variable = on;
    value->setValue(on);
    return true;
}

UView* GPrefBoolValue::createView(const URect& rect) {
    // The program may have changed the variable without notice. The base call copies the live
    // value into the edit copy, so the live value has to catch up first.
    if (variable)
        value->setValue(*variable ? 1 : 0);
    return GPreferenceValue::createView(rect);
}

int32 GPrefBoolValue::bindDefaults(const char* newSection, const char* newKey) {
    GPreference::bindDefaults(newSection, newKey);
    FDefaults* group = preferenceDefaults(section);
    if (!group)
        return 0;
    if (!key.isEmpty())
        group->setIntIfMissing(key.chars8(), variable ? *variable : 0);
    return 1;
}

void GPrefBoolValue::storeToDefaults() {
    if (!isStored())
        return;
    if (FDefaults* group = preferenceDefaults(section))
        group->setInt(key.chars8(), variable ? *variable : 0);
}

void GPrefBoolValue::loadFromDefaults() {
    if (!isStored())
        return;
    FDefaults* group = preferenceDefaults(section);
    if (group && variable)
        *variable = group->getIntValue(key.chars8()) != 0 ? 1 : 0;
    // This runs even without a group, so the live value matches the variable whether or not
    // anything was loaded.
    if (variable)
        value->setValue(*variable);
}

}  // namespace Kestrovan
