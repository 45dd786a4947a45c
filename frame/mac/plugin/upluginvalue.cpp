/*
 * Forwards a framework value's reads, writes, range and text to a plug-in parameter, keeping no
 * copy of the number. IValue2 is preferred where the parameter offers it; otherwise plain
 * IParameter calls, the base class or a default serve. Changes come back through parameterChanged
 * or dependencyChanged, depending on the route observe() set up, and are signalled on. The
 * constructor takes its reference before observing, and the destructor stops observing before
 * dropping it.
 */
#include "frame/mac/plugin/upluginvalue.h"

#include <algorithm>
#include <vector>

#include "base/iupdatehandler.h"

namespace Kestrovan {

namespace {

IValue2* value2Of(IParameter* parameter) {
    IValue2* face = queryInterface<IValue2>(parameter);
    // The parameter's own reference keeps the face alive.
    if (face)
        face->dropReference();
    return face;
}

}  // namespace

UPluginValue::UPluginValue(IParameter* parameter, const ConstString& name)
    : name(name), parameter(parameter), value2(value2Of(parameter)) {
    if (parameter)
        parameter->addReference();
    setImmediateNotification(true);
    observe();
}

UPluginValue::UPluginValue(const UPluginValue& other)
    : UValue(other),
      IPlugController(),
      name(other.name),
      parameter(other.parameter),
      value2(other.value2) {
    if (parameter)
        parameter->addReference();
    // Registration belongs to one object, so a copy must register itself to hear of changes.
    observe();
}

void UPluginValue::observe() {
    if (!parameter)
        return;
    // A parameter with an observer list is not attached to the update handler as well, so one
    // change does not arrive by both routes.
    if (auto* observers = queryInterface<IPlugParameterObservers>(parameter)) {
        observers->addObserver(this);
        observers->dropReference();
    } else if (IUpdateHandler* handler = FObject::getUpdateHandler()) {
        handler->attachDependent(parameter, this);
    }
}

UPluginValue::~UPluginValue() {
    if (parameter) {
        // Must take the same route as observe(), or the parameter or the update handler would keep
        // a pointer to a destroyed value.
        if (auto* observers = queryInterface<IPlugParameterObservers>(parameter)) {
            observers->removeObserver(this);
            observers->dropReference();
        } else if (IUpdateHandler* handler = FObject::getUpdateHandler()) {
            handler->detachDependent(parameter, this);
        }
        parameter->dropReference();
    }
}

int32 UPluginValue::getInterface(const FUID& iid, void** obj) {
    // FUnknown is answered with the IDependent face because the class inherits FUnknown along more
    // than one path; one fixed face keeps the object's identity the same.
    if (iid == FUnknown::iid || iid == IDependent::iid) {
        addReference();
        *obj = static_cast<IDependent*>(this);
        return kResultOk;
    }
    if (supplyInterface<IPlugController>(this, iid, obj))
        return kResultOk;
    if (iid == FObject::iid) {
        addReference();
        *obj = static_cast<FObject*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32 UPluginValue::getPlugParameter(const char* requested, FUnknown** result) {
    if (!result)
        return 1;
    // The parameter is lent without an added reference.
    if (requested && parameter && name.compareFrom(0, String(requested)) == 0) {
        *result = parameter;
        return 0;
    }
    *result = nullptr;
    return 1;
}

int32 UPluginValue::parameterChanged() {
    signalChange(kChanged);
    return 0;
}

void UPluginValue::dependencyChanged(FUnknown* /*changed*/, int32 message) {
    signalChange(message);
}

int32 UPluginValue::getValue() const {
    return parameter ? parameter->getIntValue() : 0;
}

void UPluginValue::setValue(int32 value) {
    if (!parameter)
        return;
    // Limited first, so the comparison sees the value that would be stored: if 150 becomes 100 and
    // the parameter already holds 100, no write follows.
    value = constrain(value);
    if (value == parameter->getIntValue())
        return;
    if (value2)
        value2->setValue(value, false);
    else
        parameter->setIntValue(value);
}

void UPluginValue::setValueAndPerform(int32 value) {
    if (value2)
        value2->setValue(value, true);
    else if (parameter)
        parameter->setIntValue(value);
}

int32 UPluginValue::getMin() const {
    return parameter ? parameter->getIntMin() : 0;
}

int32 UPluginValue::getMax() const {
    return parameter ? parameter->getIntMax() : 0;
}

// Without IValue2 the range is fixed by the parameter and the call has no effect.
void UPluginValue::setMin(int32 min) {
    if (value2)
        value2->setMin(min);
}

void UPluginValue::setMax(int32 max) {
    if (value2)
        value2->setMax(max);
}

float UPluginValue::getNormalized() const {
    if (value2)
        return value2->getNormalized();
    const int64 span = getSpan();
    if (span <= 0)
        return 0.f;
    // Widened to 64 bits because the distance from a negative minimum can exceed 32 bits.
    return float(double(int64(getValue()) - getMin()) / double(span));
}

void UPluginValue::setNormalized(float normalized) {
    if (value2) {
        value2->setNormalized(normalized, false);
        return;
    }
    if (normalized < 0.f)
        normalized = 0.f;
    if (normalized > 1.f)
        normalized = 1.f;
    const int64 span = std::max<int64>(getSpan(), 0);
    // Adding 0.5 rounds to the nearest step: with minimum 10 and span 10, 0.26 gives 10 +
    // int64(3.1) = 13.
    setValue(int32(getMin() + int64(double(normalized) * double(span) + 0.5)));
}

void UPluginValue::enableNotification(bool on) {
    UValue::enableNotification(on);
    if (value2)
        value2->enableNotification(on);
    if (auto* notificationSwitch = queryInterface<IPlugNotificationSwitch>(parameter)) {
        notificationSwitch->setSwitch(IPlugNotificationSwitch::kNotification, on);
        notificationSwitch->dropReference();
    }
}

void UPluginValue::beginEdit() {
    if (value2)
        value2->edit(true);
    UValue::beginEdit();
}

void UPluginValue::endEdit(bool perform) {
    if (value2)
        value2->edit(false);
    UValue::endEdit(perform);
}

bool UPluginValue::isEditing() const {
    return value2 ? value2->isEditing() : UValue::isEditing();
}

void UPluginValue::setEditingFlag(bool on) {
    if (value2)
        value2->edit(on);
    UValue::setEditingFlag(on);
}

void UPluginValue::toString(String& text) {
    if (value2) {
        int32 length = 0;
        // A null buffer asks for the length only. A length of 5 gives a zeroed buffer of 6
        // characters, and size tells getText that room.
        value2->getText(nullptr, &length);
        if (length < 1)
            length = 1;
        std::vector<char16> buffer(size_t(length) + 1, 0);
        int32 size = length + 1;
        value2->getText(buffer.data(), &size);
        text = String(buffer.data());
        return;
    }
    char16 buffer[IParameter::kStringSize] = {};
    if (parameter)
        parameter->getString(buffer);
    // Ends the text even if the parameter filled the whole buffer.
    buffer[IParameter::kStringSize - 1] = 0;
    text = String(buffer);
}

void UPluginValue::fromString(const char16* text) {
    if (parameter && text)
        parameter->setString(text);
}

}  // namespace Kestrovan
