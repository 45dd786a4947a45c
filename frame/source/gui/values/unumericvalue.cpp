/*
 * Implements the integer and float control values and a float value whose range is shaped by a
 * transform. Setters run a number through the constraint, store it and signal kChanged only if the
 * stored value differs. Typed text, stepping, assignment and loading use the "AndPerform" forms,
 * which for floats also call performed, even when nothing changed. The integer interface of a
 * float value converts and goes through the float methods, so the float bounds hold for both.
 * Moving a bound shares one pair of templates for both types.
 */
#include "gui/values/unumericvalue.h"

#include <algorithm>
#include <cmath>

#include "containers/cmvariant.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "gui/values/uformatedvalue.h"
#include "gui/values/ufurthervalues.h"

namespace Kestrovan {

namespace {

// Variants hand their values to the control values through this.
const bool variantSetterRegistered = [] {
    // The function is installed during static initialisation. It gets a float setting in both
    // forms, because a target that is no UFloatValue can take only the integer.
    CmVariant::valueSetter = [](UValue* target, CmVariant::ValueSetting setting, float real,
                                int32 integer, const char16* text) {
        switch (setting) {
            case CmVariant::kSetFloat:
                if (target->isOfClass(UFloatValue::kClassName, true))
                    static_cast<UFloatValue*>(target)->setFloatValue(real);
                else
                    target->setValue(integer);
                break;
            case CmVariant::kSetInteger:
                target->setValue(integer);
                break;
            case CmVariant::kSetText:
                target->setText(text);
                break;
        }
    };
    return true;
}();

constexpr uint32 kNumericFlags = UValue::kNumericKind | UValue::kEnabled;

const char* const kValueKey = "Value";

// A relative text: its last character is the operator, the number is read
// leniently after the last decimal comma became a point (0 when none).
struct RelativeText {
    char16 op = 0;
    double number = 0.0;
};

RelativeText readRelativeText(const char16* text) {
    RelativeText relative;
    String copy(text ? text : u"");
    if (copy.isEmpty())
        return relative;
    // The operator is read from the end: "1,5+" gives '+' and 1.5. A plain "12" gives '2', which
    // is no operator, so callers take the number as the new value; "-5" is therefore minus five,
    // while "5-" subtracts five. Empty or null text leaves op and number at 0, which callers take
    // as a plain 0.
    relative.op = copy.charAt16(copy.length() - 1);
    int32 comma = copy.searchBackwardChar16(-1, u',');
    if (comma >= 0)
        copy.setCharAt16(comma, u'.');
    if (!copy.readDoubleAt(&relative.number, 0, true))
        relative.number = 0.0;
    return relative;
}

// Stores a new minimum, raising a maximum it passes; a value below it moves
// onto it, otherwise the change is signalled.
template <class T, class Set>
void moveMinimum(UValue& owner, T& min, T& max, T current, T number, Set set) {
    // The bound is stored before set runs, because set constrains against the new range. With 0 to
    // 10 and a value of 5, a minimum of 20 makes the range 20 to 20 and the value 20, signalled by
    // the setter. A minimum of 3 leaves the value at 5, so the change is signalled here.
    if (number == min)
        return;
    min = number;
    if (number > max)
        max = number;
    if (number > current)
        set(number);
    else
        owner.signalChange(UValue::kChanged);
}

// Stores a new maximum (the minimum stays); a value above it moves onto it.
template <class T, class Set>
void moveMaximum(UValue& owner, T& max, T current, T number, Set set) {
    // A maximum below the minimum is stored as given. For a float range of 5 to 10 with value 7, a
    // maximum of 2 moves the value to 2, since constrainFloat applies the upper bound last.
    if (number == max)
        return;
    max = number;
    if (number < current)
        set(number);
    else
        owner.signalChange(UValue::kChanged);
}

}  // namespace

MetaClass UIntValue::metaClass("UIntValue", &UIntValue::create, nullptr, &UValue::metaClass);
MetaClass UIntDefValue::metaClass("UIntDefValue", &UIntDefValue::create, nullptr,
                                  &UIntValue::metaClass);
MetaClass UFloatValue::metaClass("UFloatValue", &UFloatValue::create, nullptr, &UValue::metaClass);
MetaClass UFloatDefValue::metaClass("UFloatDefValue", &UFloatDefValue::create, nullptr,
                                    &UFloatValue::metaClass);
// Created by class ID only; its record is registered with the other IDs.
MetaClass UFloatTransformValue::metaClass("UFloatTransformValue", nullptr, nullptr, nullptr);

// --- UIntValue -----------------------------------------------------------------

FObject* UIntValue::create() {
    return static_cast<UValue*>(new UIntValue(0, 1));
}

FObject* UIntDefValue::create() {
    return static_cast<UValue*>(new UIntDefValue(0, 1, 0));
}

// The value starts at the minimum without a signal, as nobody can be watching yet.
UIntValue::UIntValue(int32 min, int32 max) : value(min), min(min), max(max) {
    setFlagWord(kNumericFlags);
}

void UIntValue::setValue(int32 number) {
    int32 constrained = constrain(number);
    if (constrained != value) {
        value = constrained;
        signalChange(kChanged);
    }
}

void UIntValue::setMin(int32 number) {
    moveMinimum(*this, min, max, value, number, [this](int32 bound) { setValue(bound); });
}

void UIntValue::setMax(int32 number) {
    moveMaximum(*this, max, value, number, [this](int32 bound) { setValue(bound); });
}

float UIntValue::getNormalized() const {
    // An empty range would divide by zero; it counts as position 0.
    if (max == min)
        return 0.0f;
    // The differences are taken in 64 bits: the full int32 range spans 4294967295, which would
    // overflow an int32.
    return static_cast<float>(static_cast<int64>(value) - min) /
           static_cast<float>(static_cast<int64>(max) - min);
}

void UIntValue::setNormalized(float normalized) {
    double span = static_cast<double>(static_cast<int64>(max) - min);
    // The offset from the minimum may be wider than an int32 holds.
    setValue(truncateToInt32(min + std::trunc(static_cast<float>(span) * normalized + 0.5)));
}

void UIntValue::decrement() {
    // The step is taken in double because int32 arithmetic would overflow at the ends of its
    // range.
    setValueAndPerform(truncateToInt32(static_cast<double>(value) - 1));
}

void UIntValue::increment() {
    setValueAndPerform(truncateToInt32(static_cast<double>(value) + 1));
}

void UIntValue::setWrapping(bool on) {
    changeFlags(kWrapping, on);
}

void UIntValue::toString(String& text) {
    // A representation, when it supplies the text, takes precedence over the plain number;
    // fromString asks it first in the same way.
    if (representationToString(text))
        return;
    text.format16(u"%d", value);
}

int32 UIntValue::applyRelativeText(const char16* text, int32 current) {
    RelativeText relative = readRelativeText(text);
    double d = relative.number;
    double now = current;
    // Addition and subtraction cut the typed number to a whole one first, while multiplication and
    // division use its fraction and cut the result. With a current value of 10, "2,7+" gives 12,
    // "2,5*" gives 25 and "4/" gives 2. Dividing by 0 keeps the current value.
    switch (relative.op) {
        case u'+':
            return truncateToInt32(now + truncateToInt32(d));
        case u'-':
            return truncateToInt32(now - truncateToInt32(d));
        case u'*':
            return truncateToInt32(now * d);
        case u'/':
            return d == 0.0 ? current : truncateToInt32(now / d);
        default:
            return truncateToInt32(d);
    }
}

void UIntValue::fromString(const char16* text) {
    if (representationFromString(text))
        return;
    setValueAndPerform(applyRelativeText(text, value));
}

// --- UFloatValue -----------------------------------------------------------------

FObject* UFloatValue::create() {
    return static_cast<UValue*>(new UFloatValue(0.0f, 1.0f));
}

FObject* UFloatDefValue::create() {
    return static_cast<UValue*>(new UFloatDefValue(0.0f, 1.0f, 0.0f));
}

UFloatValue::UFloatValue(float min, float max) : value(min), min(min), max(max), decimals(4) {
    setFlagWord(kNumericFlags);
}

UFloatValue::UFloatValue(const UFloatValue& other)
    : UValue(other),
      IFloatValue(),
      value(other.value),
      min(other.min),
      max(other.max),
      decimals(other.decimals) {}

int32 UFloatValue::getInterface(const FUID& iid, void** obj) {
    // Only IFloatValue is answered here; other interfaces are left to the base class.
    if (supplyInterface<IFloatValue>(this, iid, obj))
        return kResultOk;
    return UValue::getInterface(iid, obj);
}

void UFloatValue::setValue(int32 number) {
    // A float holds whole numbers exactly only up to 16777216; beyond that, neighbours such as
    // 16777217 are rounded.
    setFloat(static_cast<float>(number));
}

int32 UFloatValue::getValue() const {
    return truncateToInt32(value);
}

int32 UFloatValue::getMin() const {
    return truncateToInt32(min);
}

int32 UFloatValue::getMax() const {
    return truncateToInt32(max);
}

void UFloatValue::setMin(int32 number) {
    setFloatMin(static_cast<float>(number));
}

void UFloatValue::setMax(int32 number) {
    setFloatMax(static_cast<float>(number));
}

float UFloatValue::getNormalized() const {
    // Avoids dividing by zero when the range is a single point.
    if (max == min)
        return 0.0f;
    return (value - min) / (max - min);
}

void UFloatValue::setNormalized(float normalized) {
    setFloat(min + (max - min) * normalized);
}

namespace {

double stepOf(int32 decimals) {
    // Two decimals give a step of 0.01; zero or fewer give whole steps.
    return decimals > 0 ? std::pow(10.0, -decimals) : 1.0;
}

}  // namespace

void UFloatValue::decrement() {
    setFloatAndPerform(static_cast<float>(value - stepOf(decimals)));
}

void UFloatValue::increment() {
    setFloatAndPerform(static_cast<float>(value + stepOf(decimals)));
}

void UFloatValue::assignValue(UValue* other) {
    if (!other)
        return;
    // The kinds with fractions are tested first, since the integer getValue would lose them: a
    // rational 3/4 arrives as 0.75.
    if (other->isOfClass(UFloatValue::kClassName, true)) {
        setFloatAndPerform(static_cast<UFloatValue*>(other)->getFloat());
    } else if (other->isOfClass(URationalValue::kClassName, true)) {
        URationalValue* rational = static_cast<URationalValue*>(other);
        int32 denominator = rational->getDenominator();
        // constrainRational never stores 0; a guard all the same.
        if (denominator == 0)
            denominator = 1;
        setFloatAndPerform(
            static_cast<float>(static_cast<double>(rational->getNumerator()) / denominator));
    } else {
        setValueAndPerform(other->getValue());
    }
}

bool UFloatValue::resetToDefault() {
    float fallback = 0.0f;
    if (!getFloatDefault(&fallback))
        return false;
    // Already at the default counts as success, with no edit and no call of performed.
    if (value == fallback)
        return true;
    // Remembered once, so that beginEdit and endEdit stay paired even if the bracketing setting
    // changes while the value is performed.
    bool bracketed = isEditBracketed();
    if (bracketed)
        beginEdit();
    setFloatAndPerform(fallback);
    if (bracketed)
        endEdit(true);
    return true;
}

bool UFloatValue::getDefaultValue(int32& number) const {
    float fallback = 0.0f;
    if (!getFloatDefault(&fallback))
        return false;
    number = truncateToInt32(fallback);
    return true;
}

bool UFloatValue::setDefaultValue(int32 number) {
    return setFloatDefault(static_cast<float>(number));
}

bool UFloatValue::setFloatDefault(float) {
    // A plain float value keeps no default. With these two answers setDefaultValue,
    // getDefaultValue and resetToDefault all return false.
    return false;
}

bool UFloatValue::getFloatDefault(float*) const {
    return false;
}

void UFloatValue::setWrapping(bool on) {
    changeFlags(kWrapping, on);
}

void UFloatValue::toString(String& text) {
    if (representationToString(text))
        return;
    formatFloatText(text, value, decimals);
}

void UFloatValue::fromString(const char16* text) {
    if (representationFromString(text))
        return;
    RelativeText relative = readRelativeText(text);
    double d = relative.number;
    double now = value;
    double result;
    // Unlike the integer version, the typed number keeps its fraction in each case: "0,5+" on 1.0
    // gives 1.5.
    switch (relative.op) {
        case u'+':
            result = now + d;
            break;
        case u'-':
            result = now - d;
            break;
        case u'*':
            result = now * d;
            break;
        case u'/':
            result = d == 0.0 ? now : now / d;
            break;
        default:
            result = d;
            break;
    }
    // Infinite operands can give NaN, which constrainFloat would turn into the minimum; the old
    // value is kept instead.
    if (std::isnan(result))
        result = now;
    setFloatAndPerform(static_cast<float>(result));
}

void UFloatValue::setFloatValue(float number, bool notifyTarget) {
    setFloat(number);
    // The target is told even when the constrained number equals the old value, independently of
    // the kChanged signal.
    if (notifyTarget)
        performed();
}

void UFloatValue::setFloatMin(float number) {
    moveMinimum(*this, min, max, value, number, [this](float bound) { setFloat(bound); });
}

void UFloatValue::setFloatMax(float number) {
    moveMaximum(*this, max, value, number, [this](float bound) { setFloat(bound); });
}

void UFloatValue::setFloat(float number) {
    float constrained = constrainFloat(number);
    // The comparison uses the constrained number, so pushing further against a bound signals
    // nothing.
    if (constrained != value) {
        value = constrained;
        signalChange(kChanged);
    }
}

float UFloatValue::constrainFloat(float number) const {
    float low = getFloatMin();
    float high = getFloatMax();
    // NaN fails every comparison and would slip through the tests below, so it is settled first.
    if (std::isnan(number))
        return low;
    if (isWrapping() && low < high) {
        // Both ends belong to the range, so in 0 to 10 a 10 stays 10 and is not folded to 0.
        if (number >= low && number <= high)
            return number;
        // fmod of an infinity is NaN, so infinities stop at the nearer bound instead of wrapping.
        if (std::isinf(number))
            return number > 0 ? high : low;
        // fmod keeps the sign of the offset. In 0 to 10, 12 leaves 2 and gives 2, while -3 leaves
        // -3 and gives 10 - 3 = 7.
        double r = std::fmod(static_cast<double>(number) - low, static_cast<double>(high) - low);
        return static_cast<float>(r < 0 ? high + r : low + r);
    }
    return std::min(std::max(number, low), high);
}

void UFloatValue::setFloatAndPerform(float number) {
    setFloat(number);
    performed();
}

bool UFloatValue::saveAttributes(FAttributes& attributes) {
    attributes.setFloat(kValueKey, getFloat());
    return true;
}

bool UFloatValue::loadAttributes(FAttributes& attributes) {
    float number = 0.0f;
    // A missing key leaves the value as it is and still counts as loaded.
    if (attributes.getFloat32(kValueKey, number))
        setFloatAndPerform(number);
    return true;
}

bool UFloatValue::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    // Only the value is written, not its bounds or decimals, so load constrains it to the range
    // the object has at that time.
    bool written = stream && stream->writeFloat(getFloat());
    return written && archive.getError() == 0;
}

bool UFloatValue::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    float number = 0.0f;
    // All failures are caught before the value is touched, so a failed load changes nothing.
    if (!stream || !stream->readFloat(number) || archive.getError() != 0)
        return false;
    setFloatAndPerform(number);
    return true;
}

// --- UFloatTransformValue --------------------------------------------------------

UFloatTransformValue::UFloatTransformValue(IValueTransform* transform)
    : UFloatDefValue(0.0f, 1.0f, 0.0f) {
    setTransform(transform);
}

UFloatTransformValue::UFloatTransformValue(const UFloatTransformValue& other)
    : UFloatDefValue(other), IValueTransformTarget() {
    // The copy takes its own reference on the shared transform, to match the one its destructor
    // drops.
    setTransform(other.transform);
}

UFloatTransformValue::~UFloatTransformValue() {
    if (transform)
        transform->dropReference();
}

int32 UFloatTransformValue::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IValueTransformTarget>(this, iid, obj))
        return kResultOk;
    return UFloatDefValue::getInterface(iid, obj);
}

void UFloatTransformValue::setTransform(IValueTransform* newTransform) {
    // The new reference is taken before the old one is dropped, so setting the same transform
    // again cannot destroy it in between.
    if (newTransform)
        newTransform->addReference();
    if (transform)
        transform->dropReference();
    transform = newTransform;
    if (transform) {
        // The minimum goes first because it can raise the maximum. For a transform from 20 to
        // 20000 on the initial 0 to 1, the range becomes 20 to 20 with the value at 20, then 20 to
        // 20000. A null transform skips this and keeps the last range.
        setFloatMin(transform->fromNormalized(0.0f));
        setFloatMax(transform->fromNormalized(1.0f));
    }
}

float UFloatTransformValue::getNormalized() const {
    // With a transform the position follows its curve instead of the straight line between the
    // bounds.
    if (transform)
        return transform->toNormalized(value);
    return UFloatDefValue::getNormalized();
}

void UFloatTransformValue::setNormalized(float normalized) {
    // The result still goes through setFloat, so it is held to the range and signalled like a
    // number set directly, but not performed.
    if (transform)
        setFloat(transform->fromNormalized(normalized));
    else
        UFloatDefValue::setNormalized(normalized);
}

}  // namespace Kestrovan
