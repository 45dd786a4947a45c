/*
 * Checks value kinds that hold more than a plain number: fractions, colours, dates, bitmaps and
 * yes/no, then that value classes can be made by name and by class ID. The value tests feed text
 * through fromString and read the result back as a number, as printed text or both; where text is
 * refused, the old number must stand. Most objects sit in Owned, which takes over the reference
 * that new or clone gives. The registration test releases its objects by hand, as the counts are
 * part of what it checks.
 */
#include "gui/values/ufurthervalues.h"

#include <gtest/gtest.h>

#include "base/classfactory.h"
#include "containers/cmdate.h"
#include "gui/values/uformatedvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalueproxy.h"
#include "support/createdface.h"
#include "valuetesting.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A reference-counted object standing for a bitmap.
class Picture : public CmObject {};

}  // namespace

TEST(URationalValue, ParsesAndPrintsFractions) {
    struct Case {
        const char16* text;
        int32 numerator, denominator;
        const char* printed;
    };
    // A part that gives no number, or gives 0, becomes 1: "0/4" reads as 1/4 and "x/y" as 1/1.
    // Reading stops at a comma, so "2,5/1" has the numerator 2. Signs are stored as typed but
    // printed in front: 3 and -4 show as "-3/4".
    const Case cases[] = {
        {u"3/4", 3, 4, "3/4"},    {u"6", 6, 1, "6/1"},   {u"2,5/1", 2, 1, "2/1"},
        {u"0/4", 1, 4, "1/4"},    {u"3/0", 3, 1, "3/1"}, {u"-3/4", -3, 4, "-3/4"},
        {u"3/-4", 3, -4, "-3/4"}, {u"x/y", 1, 1, "1/1"},
    };
    for (const Case& c : cases) {
        Owned<URationalValue> value(new URationalValue);
        // 7/8 is in no expected result, so a part that fromString left untouched would show.
        value->setRational(7, 8);
        value->fromString(c.text);
        EXPECT_EQ(c.numerator, value->getNumerator()) << asciiOf(String(c.text));
        EXPECT_EQ(c.denominator, value->getDenominator()) << asciiOf(String(c.text));
        EXPECT_EQ(c.printed, textOf(*value.get()));
    }
}

TEST(URationalValue, PacksIntoTheIntegerView) {
    Owned<URationalValue> value(new URationalValue);
    value->setRational(3, 4);
    // The numerator fills the upper 16 bits and the denominator the lower 16, so 3/4 is 3 * 65536
    // + 4 = 196612.
    int32 packed = value->getValue();
    EXPECT_EQ(3, packed >> 16);
    EXPECT_EQ(4, packed & 0xFFFF);
    value->setRational(1, 1);
    value->setValue(packed);
    EXPECT_EQ(3, value->getNumerator());
    EXPECT_EQ(4, value->getDenominator());
    RecordingTarget target;
    value->setTarget(&target, 0, false);
    value->increment();
    EXPECT_EQ(4, value->getNumerator());
    EXPECT_EQ(1, target.edits());
    // The target is destroyed before the value, being declared later, so it is detached first.
    value->setTarget(nullptr, 0, false);

    Owned<UFloatValue> real(new UFloatValue(0.0f, 2.0f));
    value->setRational(3, 4);
    // The float must receive the quotient 0.75; the packed 196612 would lie far outside its range
    // of 0 to 2.
    real->assignValue(value.get());
    EXPECT_FLOAT_EQ(0.75f, real->getFloat());
}

TEST(UColorValue, HexTextsAndNumbers) {
    Owned<UColorValue> color(new UColorValue);
    color->setValue(0xFF8000);
    EXPECT_EQ("#FF8000", textOf(*color.get()));
    color->fromString(u"#00FF00");
    EXPECT_EQ(0x00FF00, color->getValue());
    color->fromString(u"255");
    EXPECT_EQ(255, color->getValue());
    // None of these three texts is a colour, so one check after them shows that 255 survived them
    // all.
    color->fromString(u"-1");
    color->fromString(u"");
    color->fromString(u"#");
    EXPECT_EQ(255, color->getValue());
}

TEST(UDateValue, StartsTodayAndRejectsWhatTheFormatterRejects) {
    Owned<UDateValue> date(new UDateValue(0));
    CmDate today;
    today.setToday();
    EXPECT_EQ(static_cast<int32>(today.getDayNumber()), date->getValue());
    EXPECT_TRUE(date->isStepped());
    String expected;
    today.toString(expected, 0);
    EXPECT_EQ(asciiOf(expected), textOf(*date.get()));
    date->fromString(u"no date at all");
    EXPECT_EQ(static_cast<int32>(today.getDayNumber()), date->getValue());

    Owned<USecondsValue> seconds(new USecondsValue);
    seconds->setValue(100);
    seconds->fromString(u"nonsense");
    EXPECT_EQ(100, seconds->getValue());
}

TEST(UBitmapValue, HoldsItsBitmapWithAReference) {
    Picture* picture = new Picture;
    Owned<UBitmapValue> value(new UBitmapValue);
    value->setBitmap(picture);
    // The count is one for new and one for the value; the clone below takes a third and gives it
    // back at the end of its block.
    EXPECT_EQ(2, picture->getReferenceCount());
    {
        Owned<UBitmapValue> copy(value->clone());
        EXPECT_EQ(picture, copy->getBitmap());
        EXPECT_EQ(3, picture->getReferenceCount());
    }
    value->setBitmap(nullptr);
    EXPECT_EQ(1, picture->getReferenceCount());
    picture->dropReference();
}

TEST(UYesNoValue, ShowsYesAndNoUnderThePlainClassName) {
    Owned<UYesNoValue> value(new UYesNoValue);
    EXPECT_EQ("No", textOf(*value.get()));
    value->setValue(1);
    EXPECT_EQ("Yes", textOf(*value.get()));
    // The class reports its base's name, which fits the registration test below, where the factory
    // knows no "UYesNoValue".
    EXPECT_STREQ("UValue", value->getClassName());
}

TEST(ValueRegistration, ClassesAreMadeByNameAndByID) {
    ClassFactory* factory = ClassFactory::instance();
    struct ByName {
        const char* name;
        int32 min, max;
    };
    const ByName names[] = {
        {"UValue", 0, 1},
        {"UIntValue", 0, 1},
        {"UIntDefValue", 0, 1},
        {"UFloatValue", 0, 1},
        {"UFloatDefValue", 0, 1},
        {"UStringValue", 0, 1},
        {"UStringListValue", -1, -1},
        {"URecentStringListValue", -1, -1},
        {"URationalValue", 0, 100},
        {"USecondsValue", 0, 0x7FFFFFFF},
        {"UColorValue", 0, 0x7FFFFFFF},
        {"UBitmapValue", 0, 1},
        {"GCommandValue", 0, 1},
        {"UValueProxy", 0, 1},
        {"UAliasValue", 0, 1},
        {"UDateValue", 0, 0},
    };
    for (const ByName& entry : names) {
        FObject* made = factory->createByName(entry.name);
        ASSERT_NE(nullptr, made) << entry.name;
        EXPECT_STREQ(entry.name, made->getClassName());
        UValue* value = static_cast<UValue*>(static_cast<CmObject*>(made));
        // A maximum of 0 in the table means that the range is not checked, as for UDateValue.
        if (entry.max != 0) {
            EXPECT_EQ(entry.min, value->getMin()) << entry.name;
            EXPECT_EQ(entry.max, value->getMax()) << entry.name;
        }
        made->dropReference();
    }
    EXPECT_EQ(nullptr, factory->createByName("UYesNoValue"));

    const FUID ids[] = {ValueClassIDs::kValue,       ValueClassIDs::kFloatDefValue,
                        ValueClassIDs::kStringValue, ValueClassIDs::kStringListValue,
                        ValueClassIDs::kIntDefValue, ValueClassIDs::kFloatTransformValue};
    const int32 types[] = {IValue::kPlain,   IValue::kFloat,   IValue::kText,
                           IValue::kInteger, IValue::kInteger, IValue::kFloat};
    // ids and types are read in step, so both need six entries in the same order.
    for (int32 i = 0; i < 6; i++) {
        IValue2* face = createdFace<IValue2>(ids[i].bytes());
        ASSERT_NE(nullptr, face);
        EXPECT_EQ(types[i], face->getType());
        FObject* object = FObject::unknownToObject(face);
        ASSERT_NE(nullptr, object);
        UValue* value = static_cast<UValue*>(static_cast<CmObject*>(object));
        EXPECT_EQ(ids[i] == ValueClassIDs::kIntDefValue, value->isStepped());
        // unknownToObject added a reference: the count goes from 2 to 1 here and to 0 with the
        // face's own, after which neither pointer may be used.
        object->dropReference();
        EXPECT_EQ(0, face->dropReference()) << "the face held the caller's one reference";
    }
}
