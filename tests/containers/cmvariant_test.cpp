/*
 * Checks CmVariant, a tagged value that holds a number, 8-bit or 16-bit text or an object, and
 * either borrows or owns the text or object. Its type is a kind plus the kOwned flag, which tells
 * whether there is something to release, so the tests look at type, addresses and reference counts
 * after each way of filling a variant. Conversions and comparisons follow. The last parts pass
 * values to and from VariantValue, a plain holder with an owner flag of its own, and through
 * attributes.
 */
#include "containers/cmvariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/classfactory.h"
#include "containers/cmdelegatingunknown.h"
#include "containers/cmstring.h"
#include "containers/cmtime.h"
#include "support/countedobject.h"
#include "support/testattributes.h"
#include "support/testcomponent.h"
#include "support/variantmakers.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

std::string asText(const CmVariant& v) {
    // A failed toString must leave its argument alone, so the text starts with a marker that shows
    // up in the result after the word false. In the expected texts n stands for 8-bit and w for
    // 16-bit text.
    String text("<unchanged>");
    bool ok = v.toString(text);
    return (ok ? "" : "false ") + described(text);
}

}  // namespace

// --- Setting and owning -------------------------------------------------------------

TEST(CmVariant, HoldsPointersInFull) {
    // One slot of 8 bytes serves the integer, the double and the pointers. Comparing whole
    // addresses shows that no part is lost in the variant or the plain holder.
    static_assert(sizeof(CmVariant::value) == 8);
    char text[] = "abc";
    CmVariant v = text8(text);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(text), reinterpret_cast<uintptr_t>(v.value.string8));
    VariantValue holder = v.toVariantValue();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(text), reinterpret_cast<uintptr_t>(holder.string8));
}

TEST(CmVariant, CopyingSettersOwnTheirText) {
    char text[] = "abc";
    CmVariant borrowed;
    // With false the variant keeps the caller's address, so the text must outlive it. With true it
    // gets a buffer of its own and the kOwned flag.
    borrowed.setString(text, false);
    EXPECT_EQ(CmVariant::kString8, borrowed.type);
    EXPECT_EQ(text, borrowed.value.string8);

    CmVariant copied;
    copied.setString(text, true);
    EXPECT_EQ(CmVariant::kString8 | CmVariant::kOwned, copied.type);
    EXPECT_NE(text, copied.value.string8);
    EXPECT_STREQ("abc", copied.value.string8);

    CmVariant wide;
    wide.setWideString(u"xy", true);
    EXPECT_EQ(CmVariant::kString16 | CmVariant::kOwned, wide.type);
    EXPECT_EQ(u"xy", std::u16string(wide.value.string16));

    CmVariant none;
    // There is nothing to copy, so kOwned stays unset although a copy was asked for.
    none.setString(nullptr, true);
    EXPECT_EQ(CmVariant::kString8, none.type);
    EXPECT_EQ(nullptr, none.value.string8);

    wide.clear();
    EXPECT_TRUE(wide.isEmpty());
    // Clearing also zeroes the slot, so no old address stays behind.
    EXPECT_EQ(0, wide.value.intValue);
}

TEST(CmVariant, AssignOwnsACopyOfTextOrObject) {
    char text[] = "abc";
    CmVariant source = text8(text);
    CmVariant copy;
    copy.assign(source);
    EXPECT_EQ(CmVariant::kString8 | CmVariant::kOwned, copy.type);
    EXPECT_NE(text, copy.value.string8);
    copy.clear();
    EXPECT_STREQ("abc", text);
    EXPECT_EQ(text, source.value.string8);

    int32 before = CountedObject::liveCount();
    {
        CountedObject element(7);
        CmVariant holder = object(&element);
        EXPECT_EQ(CmVariant::kObject, holder.type);
        // Copying clones the object even when the source only borrows it. The two live objects are
        // element and its clone; holder adds none.
        CmVariant deep(holder);
        EXPECT_EQ(CmVariant::kObject | CmVariant::kOwned, deep.type);
        EXPECT_NE(&element, deep.value.object);
        EXPECT_EQ(7, valueOf(deep.value.object));
        EXPECT_EQ(before + 2, CountedObject::liveCount());

        // Self-assignment must keep the object usable: releasing the old value first would destroy
        // what is about to be copied.
        deep.assign(deep);
        EXPECT_EQ(CmVariant::kObject | CmVariant::kOwned, deep.type);
        EXPECT_EQ(7, valueOf(deep.value.object));
    }
    EXPECT_EQ(before, CountedObject::liveCount());

    CmVariant number = integer(-3);
    CmVariant numberCopy;
    numberCopy = number;
    EXPECT_EQ(CmVariant::kInteger, numberCopy.type);
    EXPECT_EQ(-3, numberCopy.value.intValue);
}

TEST(CmVariant, MoveTakesTheValueOver) {
    CmVariant source;
    source.setWideString(u"abc", true);
    char16* text = source.value.string16;
    CmVariant moved(std::move(source));
    // The buffer changes hands without a copy, and the source becomes empty so that only one of
    // the two frees it.
    EXPECT_TRUE(source.isEmpty());
    EXPECT_EQ(text, moved.value.string16);
    EXPECT_EQ(CmVariant::kString16 | CmVariant::kOwned, moved.type);
}

TEST(CmVariant, WrapsObjectsThatAreNoCmObjectAndOwnsTheWrapper) {
    int32 live = TestComponent::live;
    auto* component = new TestComponent(5);
    {
        CmVariant v;
        // TestComponent is not a CmObject, so the variant puts a CmDelegatingUnknown around it and
        // owns that wrapper.
        v.setObject(static_cast<FObject*>(component));
        EXPECT_EQ(CmVariant::kObject | CmVariant::kOwned, v.type);
        auto* wrapper = static_cast<CmDelegatingUnknown*>(v.getObject("CmDelegatingUnknown"));
        ASSERT_NE(nullptr, wrapper);
        EXPECT_EQ(static_cast<FUnknown*>(static_cast<FObject*>(component)), wrapper->getInstance());
        EXPECT_EQ(nullptr, wrapper->getOwner());
        // Gives up the test's own reference; the wrapper's keeps the component alive until v goes.
        component->dropReference();
        EXPECT_EQ(live + 1, TestComponent::live);
    }
    EXPECT_EQ(live, TestComponent::live);

    CmString text("x");
    CmVariant borrowed;
    // The interface pointer leads back to the CmString itself, so no wrapper is made and no
    // reference is taken.
    borrowed.setObject(static_cast<IString*>(&text));
    EXPECT_EQ(CmVariant::kObject, borrowed.type);
    EXPECT_EQ(&text, borrowed.value.object);
    EXPECT_EQ(1, text.getReferenceCount());

    borrowed.setObject(nullptr);
    // A null object still has the object kind, which keeps it apart from an empty variant.
    EXPECT_EQ(CmVariant::kObject, borrowed.type);
    EXPECT_EQ(nullptr, borrowed.getObject("CmObject"));
}

TEST(CmVariant, AnswersItsObjectOnlyForItsClass) {
    CmString text("x");
    CmVariant v = object(&text);
    EXPECT_EQ(&text, v.getObject("CmString"));
    EXPECT_EQ(&text, v.getObject("CmObject"));
    // The name of a base class is accepted too; an unrelated class, or a variant without an
    // object, gives null.
    EXPECT_EQ(nullptr, v.getObject("CmVariant"));
    EXPECT_EQ(nullptr, integer(1).getObject("CmObject"));
}

// --- Conversions ----------------------------------------------------------------

TEST(CmVariant, TurnsValuesIntoText) {
    CmString string(u"s\u00FC");
    CmString narrow("n");
    CountedObject other(1);
    CmVariant empty;
    CmVariant noObject = object(nullptr);
    // Numbers become 16-bit text, doubles with two decimals, so 0.126 gives 0.13, while texts keep
    // their width. Null text succeeds as empty text. An empty variant, a null object and a
    // CountedObject fail.
    EXPECT_EQ("w:-7", asText(integer(-7)));
    EXPECT_EQ("w:2.50", asText(real(2.5)));
    EXPECT_EQ("w:0.13", asText(real(0.126)));
    EXPECT_EQ("n:abc", asText(text8("abc")));
    EXPECT_EQ("n:", asText(text8(nullptr)));
    EXPECT_EQ("w:abc", asText(text16(u"abc")));
    EXPECT_EQ("w:", asText(text16(nullptr)));
    EXPECT_EQ("n:n", asText(object(&narrow)));
    EXPECT_EQ(std::string("w:s") + static_cast<char>(0xFC), asText(object(&string)));
    EXPECT_EQ("false n:<unchanged>", asText(empty));
    EXPECT_EQ("false n:<unchanged>", asText(noObject));
    EXPECT_EQ("false n:<unchanged>", asText(object(&other)));
}

TEST(CmVariant, TurnsATimeIntoItsDateAndTimeOfDay) {
    CmTime time(CmDate(3, 2, 2001), 14, 30, 0);
    String date;
    String clock;
    // The expected text is built from the time's own date and clock texts in style 0, so no locale
    // has to be fixed for this test.
    time.getDate().toString(date, 0);
    time.toString(clock, 0);
    String expected(date);
    expected.appendChar16(u' ');
    expected.appendString(clock);

    String text;
    EXPECT_TRUE(object(&time).toString(text));
    EXPECT_EQ(0, text.compareFrom(0, expected));
}

TEST(CmVariant, ReadsNumbersFromEveryKind) {
    struct Case {
        CmVariant value;
        int64 integer;
        double real;
    };
    CountedObject element(9);
    std::vector<Case> cases;
    cases.push_back({integer(-12), -12, -12.0});
    // The integer is cut toward 0, so -2.75 gives -2 and not -3.
    cases.push_back({real(-2.75), -2, -2.75});
    // 8-bit text is read from its start: blanks are skipped and reading stops at the first
    // character that does not fit. So 42abc gives 42 but x5 gives 0, while x5 in 16 bits gives 5.
    cases.push_back({text8("  42abc"), 42, 42.0});
    cases.push_back({text8("2.5"), 2, 2.5});
    cases.push_back({text8("x5"), 0, 0.0});
    cases.push_back({text8(nullptr), 0, 0.0});
    // 16-bit text is read from the first position where a number starts, a
    // decimal comma included.
    cases.push_back({text16(u"x5"), 5, 5.0});
    cases.push_back({text16(u"v 2,5"), 2, 2.5});
    cases.push_back({text16(u"none"), 0, 0.0});
    cases.push_back({object(&element), 0, 0.0});
    cases.push_back({CmVariant(), 0, 0.0});
    for (const Case& c : cases) {
        EXPECT_EQ(c.integer, c.value.toInt64()) << asText(c.value);
        EXPECT_EQ(c.real, c.value.toDouble()) << asText(c.value);
    }
}

TEST(CmVariant, TruncatesDoublesBeyondTheIntegerRangeToItsLimits) {
    // A plain C++ cast of NaN or of a double outside the int64 range is undefined, so toInt64 has
    // to handle these first: large values stop at the limits and NaN gives 0.
    EXPECT_EQ(std::numeric_limits<int64>::max(), real(1e300).toInt64());
    EXPECT_EQ(std::numeric_limits<int64>::min(), real(-1e300).toInt64());
    EXPECT_EQ(0, real(std::nan("")).toInt64());
}

// --- Comparing ------------------------------------------------------------------

TEST(CmVariant, ComparesTextsAsTextAndEverythingElseByNumber) {
    struct Case {
        CmVariant a;
        CmVariant b;
        int32 order;  // the sign of compareValues
        bool equal;
    };
    CmString s1("b");
    CmString s2("a");
    std::vector<Case> cases;
    // Two texts are compared by characters, so 10 sorts before 9 because 1 is below 9. With a
    // number on one side both are read as numbers, so the text 10 equals the integer 10.
    cases.push_back({text8("10"), text8("9"), -1, false});
    cases.push_back({integer(10), integer(9), 1, false});
    cases.push_back({text8("10"), integer(10), 0, true});
    cases.push_back({real(5.0), text8("5"), 0, true});
    cases.push_back({integer(5), real(5.0), 0, true});
    cases.push_back({text8("5"), text8("5.0"), -1, false});
    cases.push_back({text8("abc"), text16(u"abc"), 0, true});
    cases.push_back({text16(u"abd"), text8("abc"), 1, false});
    cases.push_back({text16(u"ab"), text16(u"abc"), -1, false});
    cases.push_back({text8(nullptr), text8(""), 0, true});
    cases.push_back({text16(nullptr), text16(u""), 0, true});
    cases.push_back({text8("a"), text8("A"), 1, false});
    cases.push_back({object(&s1), object(&s2), 1, false});
    cases.push_back({object(&s1), integer(0), 0, true});
    // NaN is not equal even to NaN, and compareValues answers -1 for the pair.
    cases.push_back({real(std::nan("")), real(std::nan("")), -1, false});
    cases.push_back({CmVariant(), CmVariant(), 0, true});
    // An empty variant reads as 0, so the order is 0, yet the two are not equal. A 0 from
    // compareValues therefore does not by itself mean that equals is true.
    cases.push_back({integer(0), CmVariant(), 0, false});
    cases.push_back({CmVariant(), integer(0), 0, false});
    for (const Case& c : cases) {
        int32 order = CmVariant::compareValues(c.a, c.b);
        // Reduces the result to its sign, so that 5 counts as 1 and -5 as -1.
        EXPECT_EQ(c.order, (order > 0) - (order < 0)) << asText(c.a) << " / " << asText(c.b);
        EXPECT_EQ(c.equal, CmVariant::equals(c.a, c.b)) << asText(c.a) << " / " << asText(c.b);
    }
}

TEST(CmVariant, EqualsObjectsByTheirEquality) {
    CountedObject a(3);
    CountedObject b(3);
    CountedObject c(4);
    // Two separate objects with the value 3 are equal, so the objects decide and not their
    // addresses. Two null objects are not equal to each other.
    EXPECT_TRUE(CmVariant::equals(object(&a), object(&b)));
    EXPECT_FALSE(CmVariant::equals(object(&a), object(&c)));
    EXPECT_FALSE(CmVariant::equals(object(nullptr), object(nullptr)));
    EXPECT_TRUE(CmVariant::equals(integer(1), integer(1)));
}

TEST(CmVariant, IsEqualAndOrderedAsAnObject) {
    CmVariant a = text8("x");
    // The other width on purpose, since only the characters count. The CmString further down has
    // the same x but is no CmVariant, so it is not equal.
    CmVariant b = text16(u"x");
    CmVariant c = text8("y");
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_LT(a.compare(&c), 0);
    CmString string("x");
    EXPECT_FALSE(a.isEqual(&string));
    EXPECT_NE(0, a.compare(&string));
}

TEST(CmVariant, OrdersPlainHolders) {
    CountedObject counted(1);
    // The holder foreign only points to this component, so the reference may be dropped only after
    // the loop.
    auto* component = new TestComponent;
    VariantValue none;
    VariantValue a8;
    a8.setString8("a");
    VariantValue upperA8;
    upperA8.setString8("A");
    VariantValue null8;
    null8.setString8(nullptr);
    VariantValue null16;
    null16.setString16(nullptr);
    VariantValue b16;
    b16.setString16(u"B");
    VariantValue lowerB16;
    lowerB16.setString16(u"b");
    VariantValue one;
    one.setInt(1);
    VariantValue two;
    two.setInt(2);
    VariantValue half;
    half.setFloat(0.5);
    VariantValue nan;
    nan.setFloat(std::nan(""));
    VariantValue cmObject;
    cmObject.setObject(&counted);
    VariantValue foreign;
    foreign.setObject(static_cast<FObject*>(component));
    VariantValue noObject;
    noObject.setObject(nullptr);

    struct Case {
        const VariantValue& a;
        const VariantValue& b;
        int32 order;
    };
    // The rules differ from compareValues. Null text sorts after other text, letter case is
    // ignored, and the integer 1 comes before either width of text. Among objects null is first,
    // then a CmObject, then an object of another kind. With NaN the answer is -1 in both
    // directions, so values that include one have no consistent order.
    const Case cases[] = {
        {null8, a8, 1},          {a8, null8, -1},
        {null8, null8, 0},       {a8, upperA8, 0},
        {null16, b16, 1},        {b16, lowerB16, 0},
        {one, two, -1},          {two, one, 1},
        {one, one, 0},           {half, half, 0},
        {nan, half, -1},         {half, nan, -1},
        {foreign, cmObject, 1},  {cmObject, foreign, -1},
        {cmObject, noObject, 1}, {noObject, cmObject, -1},
        {foreign, foreign, 0},   {one, a8, -1},
        {b16, one, 1},           {none, none, 0},
    };
    for (const Case& c : cases) {
        int32 order = CmVariant::compareTyped(c.a, c.b);
        // The difference of the two addresses is the index of the failing row.
        EXPECT_EQ(c.order, (order > 0) - (order < 0)) << &c - cases;
    }
    component->dropReference();
}

// --- Plain holders ----------------------------------------------------------------

TEST(CmVariant, TakesValuesFromPlainHolders) {
    VariantValue holder;
    CmVariant v;

    holder.setInt(-4);
    v.assignFrom(holder);
    EXPECT_EQ(CmVariant::kInteger, v.type);
    EXPECT_EQ(-4, v.value.intValue);

    holder.setFloat(1.5);
    v.assignFrom(holder);
    EXPECT_EQ(CmVariant::kFloat, v.type);
    EXPECT_EQ(1.5, v.value.floatValue);

    char text[] = "abc";
    // The holder only borrows this text, yet assignFrom copies it, so the variant does not depend
    // on the array afterwards.
    holder.setString8(text);
    v.assignFrom(holder);
    EXPECT_EQ(CmVariant::kString8 | CmVariant::kOwned, v.type);
    EXPECT_NE(text, v.value.string8);
    EXPECT_STREQ("abc", v.value.string8);

    holder.setString16(u"w");
    v.assignFrom(holder);
    EXPECT_EQ(CmVariant::kString16 | CmVariant::kOwned, v.type);

    holder.setString16(nullptr);
    v.assignFrom(holder);
    EXPECT_EQ(CmVariant::kString16, v.type);
    EXPECT_EQ(nullptr, v.value.string16);

    holder.empty();
    // An unknown kind empties the variant instead of being taken over.
    holder.type = 64;
    v.assignFrom(holder);
    EXPECT_TRUE(v.isEmpty());
}

TEST(CmVariant, TakesAReferenceWhenTheHolderOwnedItsObject) {
    auto* element = new CountedObject(1);
    VariantValue holder;
    holder.setObject(element);
    CmVariant borrowed;
    borrowed.assignFrom(holder);
    // Without the owner flag only the pointer is taken, and the count stays at 1. With it the
    // variant adds a reference of its own, so emptying the holder later brings 2 back to 1 and the
    // object lives on.
    EXPECT_EQ(CmVariant::kObject, borrowed.type);
    EXPECT_EQ(1, element->getReferenceCount());

    // The holder takes the caller's reference over.
    holder.type |= VariantValue::kOwner;
    CmVariant owner;
    owner.assignFrom(holder);
    EXPECT_EQ(CmVariant::kObject | CmVariant::kOwned, owner.type);
    EXPECT_EQ(2, element->getReferenceCount());
    holder.empty();
    EXPECT_EQ(1, element->getReferenceCount());
    borrowed.clear();
    owner.clear();  // the last reference
}

TEST(CmVariant, HandsItsValueToPlainHolders) {
    CountedObject element(2);
    char text[] = "t";
    // The temporary variant is gone after this statement, but the holder's pointer stays valid
    // because it leads to the array and not to a copy.
    VariantValue holder = text8(text).toVariantValue();
    EXPECT_EQ(VariantValue::kString8, holder.type);
    EXPECT_EQ(text, holder.string8);

    CmVariant v = object(&element);
    VariantValue objectHolder = v.toVariantValue();
    // An object is handed over with a reference that belongs to the holder. Emptying the holder
    // gives it back, which here has to happen before element goes out of scope.
    EXPECT_EQ(VariantValue::kObject | VariantValue::kOwner, objectHolder.type);
    EXPECT_EQ(2, element.getReferenceCount());
    objectHolder.empty();
    EXPECT_EQ(1, element.getReferenceCount());

    EXPECT_EQ(VariantValue::kFloat, real(1.0).toVariantValue().type);
    EXPECT_EQ(VariantValue::kInteger, integer(1).toVariantValue().type);
    EXPECT_EQ(VariantValue::kString16, text16(u"w").toVariantValue().type);
    EXPECT_TRUE(object(nullptr).toVariantValue().isEmpty());
    EXPECT_TRUE(CmVariant().toVariantValue().isEmpty());
}

TEST(CmVariant, CopiesIntoPlainHoldersThatAskForCopies) {
    CountedObject element(2);
    char text[] = "t";
    VariantValue borrowing;
    borrowing.setInt(1);
    text8(text).copyToVariantValue(borrowing);
    EXPECT_EQ(VariantValue::kString8, borrowing.type);
    EXPECT_EQ(text, borrowing.string8);

    VariantValue copying;
    // The owner flag in the target's type asks for a copy and must be set before the call. It is
    // still set in the result, where it marks the text as the holder's own.
    copying.type = VariantValue::kOwner;
    text8(text).copyToVariantValue(copying);
    EXPECT_EQ(VariantValue::kString8 | VariantValue::kOwner, copying.type);
    EXPECT_NE(text, copying.string8);
    EXPECT_STREQ("t", copying.string8);

    copying.type |= VariantValue::kOwner;
    text16(u"w").copyToVariantValue(copying);
    EXPECT_EQ(VariantValue::kString16 | VariantValue::kOwner, copying.type);
    EXPECT_EQ(u"w", std::u16string(copying.string16));

    // The object is not cloned: the copy is one more reference to the same element, which replaces
    // the text held before.
    object(&element).copyToVariantValue(copying);
    EXPECT_EQ(VariantValue::kObject | VariantValue::kOwner, copying.type);
    EXPECT_EQ(2, element.getReferenceCount());

    // An object variant without object leaves the holder as it is.
    object(nullptr).copyToVariantValue(copying);
    EXPECT_EQ(&element, static_cast<CmObject*>(copying.object));
    copying.empty();
    EXPECT_EQ(1, element.getReferenceCount());

    // This holder lacks the flag, so it gets the bare pointer and the count stays at 1.
    object(&element).copyToVariantValue(borrowing);
    EXPECT_EQ(VariantValue::kObject, borrowing.type);
    EXPECT_EQ(1, element.getReferenceCount());
    CmVariant().copyToVariantValue(borrowing);
    EXPECT_TRUE(borrowing.isEmpty());
    real(0.5).copyToVariantValue(borrowing);
    EXPECT_EQ(VariantValue::kFloat, borrowing.type);
}

// --- Attribute form ---------------------------------------------------------------

TEST(CmVariant, SavesAndLoadsTextInItsWidth) {
    TestAttributes attributes;
    CmVariant wide;
    wide.setWideString(u"\u00E9t\u00E9", true);
    EXPECT_TRUE(wide.saveAttributes(attributes));
    // The type is saved with its flag: 16 for 16-bit text plus 32 for owned makes 48. The value
    // goes under the key of its kind, so str is written and lValue is not.
    EXPECT_EQ(48, attributes.intAt("type"));
    ASSERT_NE(nullptr, attributes.textAt("str"));
    EXPECT_TRUE(attributes.textAt("str")->isWideText());
    EXPECT_FALSE(attributes.hasKey("lValue"));

    CmVariant loaded;
    EXPECT_TRUE(loaded.loadAttributes(attributes));
    EXPECT_EQ(CmVariant::kString16 | CmVariant::kOwned, loaded.type);
    EXPECT_TRUE(CmVariant::equals(wide, loaded));
    EXPECT_NE(attributes.getString16("str"), loaded.value.string16);

    TestAttributes narrowTree;
    char text[] = "abc";
    EXPECT_TRUE(text8(text).saveAttributes(narrowTree));
    // Saved as borrowed, 8 alone, but loaded as owned, because loading makes a copy of the text.
    EXPECT_EQ(8, narrowTree.intAt("type"));
    EXPECT_TRUE(loaded.loadAttributes(narrowTree));
    EXPECT_EQ(CmVariant::kString8 | CmVariant::kOwned, loaded.type);
    EXPECT_STREQ("abc", loaded.value.string8);
}

TEST(CmVariant, SavesAndLoadsNumbersAndTheEmptyValue) {
    TestAttributes attributes;
    EXPECT_TRUE(CmVariant().saveAttributes(attributes));
    EXPECT_EQ(0, attributes.intAt("type"));
    EXPECT_TRUE(attributes.hasKey("lValue"));
    // Starts with a value so that the load has something to replace; the same variant then takes
    // an integer and a double in turn.
    CmVariant loaded = integer(5);
    EXPECT_TRUE(loaded.loadAttributes(attributes));
    EXPECT_TRUE(loaded.isEmpty());

    TestAttributes numbers;
    EXPECT_TRUE(integer(-9).saveAttributes(numbers));
    EXPECT_EQ(-9, numbers.intAt("lValue"));
    EXPECT_TRUE(loaded.loadAttributes(numbers));
    EXPECT_EQ(CmVariant::kInteger, loaded.type);
    EXPECT_EQ(-9, loaded.value.intValue);

    TestAttributes doubles;
    EXPECT_TRUE(real(0.75).saveAttributes(doubles));
    EXPECT_EQ(4, doubles.intAt("type"));
    EXPECT_EQ(0.75, doubles.floatAt("fValue"));
    EXPECT_FALSE(doubles.hasKey("lValue"));
    EXPECT_TRUE(loaded.loadAttributes(doubles));
    EXPECT_EQ(CmVariant::kFloat, loaded.type);
    EXPECT_EQ(0.75, loaded.value.floatValue);
}

TEST(CmVariant, SavesItsObjectAndLoadsItOwned) {
    auto* element = new CountedObject(4);
    TestAttributes attributes;
    {
        CmVariant v = object(element);
        EXPECT_TRUE(v.saveAttributes(attributes));
        EXPECT_EQ(2, attributes.intAt("type"));
        EXPECT_EQ(element, attributes.objectAt("obj"));
        // The tree only points to the object.
        EXPECT_EQ(1, element->getReferenceCount());

        CmVariant loaded;
        EXPECT_TRUE(loaded.loadAttributes(attributes));
        // The saved type 2 has no flag, but loading takes a reference and sets kOwned. It is the
        // same element and not a clone, so the count stays at 2 until loaded leaves the block.
        EXPECT_EQ(CmVariant::kObject | CmVariant::kOwned, loaded.type);
        EXPECT_EQ(element, loaded.value.object);
        EXPECT_EQ(2, element->getReferenceCount());
    }
    EXPECT_EQ(1, element->getReferenceCount());
    element->dropReference();

    TestAttributes none;
    EXPECT_TRUE(object(nullptr).saveAttributes(none));
    EXPECT_FALSE(none.hasKey("obj"));
    EXPECT_FALSE(none.hasKey("lValue"));
}

TEST(CmVariant, LoadFailsWithoutTypeAndStaysEmpty) {
    TestAttributes attributes;
    attributes.setInt64("lValue", 3);
    // A failed load leaves the variant empty and does not bring the 1 back, unlike CmTime and
    // CmUID, which keep their old value.
    CmVariant v = integer(1);
    EXPECT_FALSE(v.loadAttributes(attributes));
    EXPECT_TRUE(v.isEmpty());
}

TEST(CmVariant, LoadOfAnOwnedFlagWithoutTextOrObjectReleasesNothing) {
    // An integer or an unknown kind marked as owned: the value is a number,
    // not something to free.
    for (int64 word : {33, 32 + 24, 32 + 64}) {
        TestAttributes attributes;
        attributes.setInt64("type", word);
        attributes.setInt64("lValue", 0x1234);
        CmVariant v;
        EXPECT_TRUE(v.loadAttributes(attributes));
        EXPECT_EQ(word, v.type);
        EXPECT_EQ(0x1234, v.value.intValue);
        v.clear();
        EXPECT_TRUE(v.isEmpty());
    }
}

// --- Class ----------------------------------------------------------------------

TEST(CmVariant, ClonesDeeplyAndIsCreatedByName) {
    CmVariant source = text8("abc");
    CmVariant* copy = source.clone();
    // The clone owns its text even though source only borrows a literal.
    EXPECT_EQ(CmVariant::kString8 | CmVariant::kOwned, copy->type);
    EXPECT_TRUE(copy->isEqual(&source));
    copy->dropReference();

    FObject* made = ClassFactory::instance()->createByName("CmVariant");
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(made->isOfClass("CmObject", true));
    auto* created = static_cast<CmVariant*>(made);
    EXPECT_TRUE(created->isEmpty());
    EXPECT_EQ(0, created->value.intValue);
    EXPECT_EQ(&CmVariant::metaClass, created->getMetaClass());
    made->dropReference();
}
