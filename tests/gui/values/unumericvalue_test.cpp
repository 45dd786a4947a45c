/*
 * Checks the integer and float values: how setters keep to the range, how steps and typed text
 * change the number, and how defaults, loading and assigning behave. A RecordingTarget counts the
 * edits a value reports, which separates user-like changes such as increment and fromString from
 * plain setters, which report nothing. Each target is a local declared after its value and is
 * therefore detached at the end, before it is destroyed. The last test puts a transform between
 * the real number and its 0 to 1 view.
 */
#include "gui/values/unumericvalue.h"

#include <gtest/gtest.h>

#include "containers/fattributes.h"
#include "support/archiveroundtrip.h"
#include "valuetesting.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Maps 0..1 to 20..20000 linearly.
class LinearTransform : public IValueTransform {
public:
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is merely kept and never deletes the object, which lives on the test's stack.
    int32 addReference() override { return ++references; }
    int32 dropReference() override { return --references; }
    float toNormalized(float value) override { return (value - 20.0f) / 19980.0f; }
    float fromNormalized(float normalized) override { return 20.0f + normalized * 19980.0f; }
    // Starts at 1 for the test itself, so a value that holds the transform makes it 2.
    int32 references = 1;
};

}  // namespace

TEST(UIntValue, SettersKeepTheRangeInvariants) {
    Owned<UIntValue> value(new UIntValue(0, 10));
    EXPECT_EQ(0x202u, value->getFlags());
    value->setValue(5);
    // A minimum above the maximum takes maximum and value up with it.
    value->setMin(20);
    EXPECT_EQ(20, value->getMin());
    EXPECT_EQ(20, value->getMax());
    EXPECT_EQ(20, value->getValue());

    Owned<UIntValue> lowered(new UIntValue(0, 10));
    lowered->setValue(5);
    // setMax takes the value down to -5 but leaves the minimum at 0.
    lowered->setMax(-5);
    EXPECT_EQ(0, lowered->getMin());
    EXPECT_EQ(-5, lowered->getMax());
    EXPECT_EQ(-5, lowered->getValue());
}

TEST(UIntValue, StepsTellTheTargetAlsoAtTheBound) {
    Owned<UIntValue> value(new UIntValue(0, 3));
    RecordingTarget target;
    value->setTarget(&target, 0, false);
    value->setValue(3);
    // The value is at its bound and stays 3, yet the step is reported. The setValue before it was
    // not, so the count is 1.
    value->increment();
    EXPECT_EQ(3, value->getValue());
    EXPECT_EQ(1, target.edits());
    value->setWrapping(true);
    value->increment();
    EXPECT_EQ(0, value->getValue());
    value->decrement();
    EXPECT_EQ(3, value->getValue());
    value->setTarget(nullptr, 0, false);
}

TEST(UIntValue, NormalisedIsRoundedUnlikeTheFloatKind) {
    Owned<UIntValue> integer(new UIntValue(0, 10));
    // 0.95 of 0 to 10 is 9.5, which the integer rounds to 10 and the float keeps.
    integer->setNormalized(0.95f);
    EXPECT_EQ(10, integer->getValue());
    Owned<UFloatValue> real(new UFloatValue(0.0f, 10.0f));
    real->setNormalized(0.95f);
    EXPECT_FLOAT_EQ(9.5f, real->getFloat());
}

TEST(UIntValue, RelativeTextInput) {
    struct Case {
        const char16* text;
        int32 out;
    };
    // An operator at the end applies the number to the current value, 10: "3-" gives 7 and "3/"
    // gives 3, with the fraction cut off. Division by 0 leaves 10. A sign in front is just a sign,
    // so "-5" is -5, and text without a number gives 0. Each input counts as one edit, even "0/",
    // which changes nothing.
    const Case cases[] = {{u"5", 5},   {u"3-", 7},  {u"2*", 20}, {u"3/", 3},  {u"0/", 10},
                          {u"abc", 0}, {u"3+", 13}, {u"-5", -5}, {u"1,5", 1}, {u"", 0}};
    for (const Case& c : cases) {
        Owned<UIntValue> value(new UIntValue(-100, 100));
        RecordingTarget target;
        value->setTarget(&target, 0, false);
        value->setValue(10);
        value->fromString(c.text);
        EXPECT_EQ(c.out, value->getValue()) << asciiOf(String(c.text));
        EXPECT_EQ(1, target.edits());
        value->setTarget(nullptr, 0, false);
    }
    // Twice 2000000000 does not fit into 32 bits, so the result stops at the largest int32.
    EXPECT_EQ(2147483647, UIntValue::applyRelativeText(u"2*", 2000000000));
}

TEST(UFloatValue, RelativeTextAndSteps) {
    Owned<UFloatValue> value(new UFloatValue(0.0f, 10.0f));
    value->setFloat(2.5f);
    // Unlike in the integer kind, the comma is a decimal separator here: 2.5 + 0.5 = 3. Below, 2.5
    // / 4 = 0.625, and "nan" is refused and leaves that number.
    value->fromString(u"0,5+");
    EXPECT_FLOAT_EQ(3.0f, value->getFloat());
    value->setFloat(2.5f);
    value->fromString(u"4/");
    EXPECT_FLOAT_EQ(0.625f, value->getFloat());
    value->fromString(u"nan");
    EXPECT_FLOAT_EQ(0.625f, value->getFloat());

    Owned<UFloatValue> unit(new UFloatValue(0.0f, 1.0f));
    unit->increment();
    EXPECT_FLOAT_EQ(0.0001f, unit->getFloat());
    // The step depends on the decimals: it was 0.0001 above, and without decimals a single step
    // reaches the maximum of 1.
    unit->setDecimals(0);
    unit->increment();
    EXPECT_FLOAT_EQ(1.0f, unit->getFloat());
    String text;
    unit->setDecimals(4);
    unit->setFloat(0.25f);
    unit->toString(text);
    EXPECT_EQ("0.2500", asciiOf(text));
}

TEST(UFloatValue, WrapsAndClampsFloats) {
    Owned<UFloatValue> angle(new UFloatValue(0.0f, 360.0f));
    angle->setWrapping(true);
    angle->setFloat(370.0f);
    EXPECT_FLOAT_EQ(10.0f, angle->getFloat());
    angle->setFloat(-10.0f);
    EXPECT_FLOAT_EQ(350.0f, angle->getFloat());
    // 720 is two full turns, so taking the range off once would leave 360 instead of 0.
    angle->setFloat(720.0f);
    EXPECT_FLOAT_EQ(0.0f, angle->getFloat());
    angle->setWrapping(false);
    angle->setFloat(370.0f);
    EXPECT_FLOAT_EQ(360.0f, angle->getFloat());
}

TEST(UFloatValue, DefaultsAndTheirReset) {
    Owned<UFloatDefValue> value(new UFloatDefValue(0.0f, 1.0f, 0.5f));
    RecordingTarget target;
    value->setTarget(&target, 0, false);
    value->setFloat(0.5f);
    // The result says that there is a default, not that anything changed: at 0.5 already, the
    // reset returns true but reports no edit.
    EXPECT_TRUE(value->resetToDefault());
    EXPECT_EQ(0, target.edits());
    value->setFloat(0.1f);
    EXPECT_TRUE(value->resetToDefault());
    EXPECT_FLOAT_EQ(0.5f, value->getFloat());
    EXPECT_EQ(1, target.edits());
    value->setTarget(nullptr, 0, false);

    Owned<UFloatValue> plain(new UFloatValue);
    EXPECT_FALSE(plain->resetToDefault());
    float read = 0.0f;
    value->asIValue()->setFloatDefault(0.25f);
    EXPECT_TRUE(value->asIValue()->getFloatDefault(&read));
    EXPECT_FLOAT_EQ(0.25f, read);
    float normalized = 0.0f;
    EXPECT_TRUE(value->getDefaultNormalized(&normalized));
    EXPECT_FLOAT_EQ(0.25f, normalized);
}

TEST(UFloatValue, LoadingTellsTheTargetUnlikeTheIntegerKind) {
    Owned<FAttributes> attributes(new FAttributes);
    attributes->setFloat("Value", 0.75);
    attributes->setInt64("Min", 0);
    Owned<UFloatValue> real(new UFloatValue);
    RecordingTarget target;
    real->setTarget(&target, 0, false);
    // Loading a float reports one edit, while the integer below takes its number silently. Code
    // that reacts to edits will therefore see the two kinds differ on load.
    real->loadAttributes(*attributes.get());
    EXPECT_FLOAT_EQ(0.75f, real->getFloat());
    EXPECT_EQ(1, target.edits());
    real->setTarget(nullptr, 0, false);

    Owned<FAttributes> integerForm(new FAttributes);
    integerForm->setInt64("Value", 1);
    Owned<UIntValue> integer(new UIntValue(0, 5));
    RecordingTarget other;
    integer->setTarget(&other, 0, false);
    integer->loadAttributes(*integerForm.get());
    EXPECT_EQ(1, integer->getValue());
    EXPECT_EQ(0, other.edits());
    integer->setTarget(nullptr, 0, false);

    ArchiveRoundTrip trip;
    real->setFloat(0.5f);
    ASSERT_TRUE(trip.save(*real.get()));
    Owned<UFloatValue> copy(new UFloatValue);
    ASSERT_TRUE(trip.load(*copy.get()));
    EXPECT_FLOAT_EQ(0.5f, copy->getFloat());
}

TEST(UFloatValue, AssignsFromFloatAndIntegerValues) {
    Owned<UFloatValue> value(new UFloatValue(0.0f, 10.0f));
    Owned<UFloatValue> other(new UFloatValue(0.0f, 10.0f));
    other->setFloat(2.25f);
    value->assignValue(other.get());
    EXPECT_FLOAT_EQ(2.25f, value->getFloat());
    Owned<UIntValue> integer(new UIntValue(0, 10));
    integer->setValue(7);
    value->assignValue(integer.get());
    EXPECT_FLOAT_EQ(7.0f, value->getFloat());
    value->assignValue(nullptr);
    EXPECT_EQ(IValue::kFloat, value->asIValue()->getType());
}

TEST(UFloatTransformValue, TransformSetsTheRangeAndTheNormalisedView) {
    // Declared before the value and so destroyed after it, which keeps the transform alive as long
    // as the value can use it.
    LinearTransform transform;
    Owned<UFloatTransformValue> value(new UFloatTransformValue(&transform));
    EXPECT_EQ(2, transform.references);
    EXPECT_FLOAT_EQ(20.0f, value->getFloatMin());
    EXPECT_FLOAT_EQ(20000.0f, value->getFloatMax());
    // The middle of the 0 to 1 view is 20 + 0.5 * 19980 = 10010.
    value->setNormalized(0.5f);
    EXPECT_FLOAT_EQ(10010.0f, value->getFloat());
    EXPECT_FLOAT_EQ(0.5f, value->getNormalized());
    // Taking the transform away releases the value's reference, which leaves the test's own.
    value->setTransform(nullptr);
    EXPECT_EQ(1, transform.references);
}
