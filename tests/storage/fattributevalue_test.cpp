/*
 * Pins down how a single attribute value stores, converts, copies and archives its content. One
 * flag word carries both the kind of content and the option and ownership bits, and much of the
 * checking compares that word with reference counts or addresses. The first fixture works on
 * values in memory, including getters that change the stored form of a text. The archive fixture
 * saves values to a memory stream and loads them into fresh ones, checking the flags, the content
 * and how many bytes were used.
 */
#include "containers/fattributevalue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "base/icloneable.h"
#include "containers/cmdelegatingunknown.h"
#include "containers/fmemorystream.h"
#include "storage/fnewarchive.h"
#include "support/countedobject.h"
#include "support/testattributes.h"
#include "support/testcomponentmaker.h"

using namespace Kestrovan;
using KestrovanTest::CountedObject;
using KestrovanTest::valueOf;

namespace {

// Shows the cell, to tell which string object a value holds.
class InspectedValue : public FAttributeValue {
public:
    using FAttributeValue::FAttributeValue;
    void* cell() const { return value.pointer; }
};

class FAttributeValueTest : public KestrovanTest::CountedObjectTest {};

TEST_F(FAttributeValueTest, GettersConvertOnlyFromText) {
    FAttributeValue value;
    // Numbers do not convert into each other: 3.7 read as an integer is 0, not 3.
    value.setFloat(3.7);
    EXPECT_EQ(0, value.getInt64());
    EXPECT_DOUBLE_EQ(3.7, value.getFloat());
    EXPECT_EQ(nullptr, value.getString16());

    value.setInt64(5);
    EXPECT_EQ(5, value.getInt64());
    EXPECT_EQ(0.0, value.getFloat());
    EXPECT_EQ(nullptr, value.getString16());
    EXPECT_EQ(nullptr, value.getString8());
    EXPECT_FALSE(value.isWide());

    // Leading characters that are no number are skipped, so "abc12" gives 12, and trailing ones
    // are ignored. In "3,5" the comma ends the integer at 3 but acts as a decimal separator for
    // the float, 3.5.
    struct {
        const char* text;
        int64 integer;
        double number;
    } const cases[] = {{"abc12", 12, 12.0}, {"abc", 0, 0.0}, {"3,5", 3, 3.5}, {"-42x", -42, -42.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        value.setString8(c.text);
        EXPECT_EQ(c.integer, value.getInt64());
        EXPECT_DOUBLE_EQ(c.number, value.getFloat());
    }

    value.setPointer(&value);
    EXPECT_EQ(&value, value.getPointer());
    EXPECT_EQ(0, value.getInt64());
    // Setting another kind makes the old one unreadable: the pointer getter answers null instead
    // of the integer's bits.
    value.setInt64(1);
    EXPECT_EQ(nullptr, value.getPointer());
}

TEST_F(FAttributeValueTest, OptionBitsSurviveSettersAndCopies) {
    FAttributeValue value(FAttributeValue::kNotStored);
    value.setInt64(1);
    EXPECT_EQ(FAttributeValue::kNotStored | FAttributeValue::kInt, value.getFlags());
    value.setString16(u"x");
    EXPECT_EQ(FAttributeValue::kNotStored | FAttributeValue::kText | FAttributeValue::kWide,
              value.getFlags());
    FAttributeValue copy(value);
    EXPECT_EQ(value.getFlags(), copy.getFlags());
    EXPECT_EQ(std::u16string(u"x"), copy.getString16());
    // Clearing removes the content but keeps the whole flag word, kind bits included. The flags
    // alone therefore do not tell whether a value holds anything.
    value.clear();
    EXPECT_EQ(FAttributeValue::kNotStored | FAttributeValue::kText | FAttributeValue::kWide,
              value.getFlags());
    EXPECT_EQ(nullptr, value.getString16());
}

TEST_F(FAttributeValueTest, ObjectOwnershipDecidesTheReferences) {
    auto* object = new CountedObject(1);
    {
        FAttributeValue value;
        value.setObject(object, FAttributeValue::kShared);
        // One reference belongs to the test, one to the value.
        EXPECT_EQ(2, object->getReferenceCount());
        // The same object again, with another ownership: nothing changes.
        value.setObject(object, FAttributeValue::kOwned);
        EXPECT_EQ(2, object->getReferenceCount());
        EXPECT_EQ(FAttributeValue::kObject | FAttributeValue::kShared, value.getFlags());
        EXPECT_EQ(object, value.getObject());
        EXPECT_EQ(nullptr, value.getUnknown());
        // Since the object is already held, ownership 0 is ignored like kOwned above, and the
        // value keeps its shared reference.
        value.setObject(object, 0);
        EXPECT_EQ(2, object->getReferenceCount());
        // Changing the kind releases the shared reference, 2 to 1. Only now can the same object be
        // set with a different ownership.
        value.setInt64(0);
        EXPECT_EQ(1, object->getReferenceCount());
        // Ownership 0 borrows: no reference is taken, so the count stays 1 and the object has to
        // outlive its use here.
        value.setObject(object, 0);
        EXPECT_EQ(1, object->getReferenceCount());
        value.setObject(nullptr, FAttributeValue::kShared);
        EXPECT_EQ(1, object->getReferenceCount());
        // Owned: the value takes the caller's reference and drops it.
        value.setObject(object, FAttributeValue::kOwned);
        // The count does not move, but the last reference now belongs to the value and the end of
        // the scope frees the object. It must not be touched after that.
        EXPECT_EQ(1, object->getReferenceCount());
    }
    auto* unknown = new KestrovanTest::TestComponent;
    FAttributeValue value;
    // The interface pointer is formed by way of FObject, and the comparison below repeats the same
    // cast so that both sides name the same base.
    value.setUnknown(static_cast<FObject*>(unknown), FAttributeValue::kShared);
    EXPECT_EQ(2, unknown->getReferenceCount());
    EXPECT_EQ(static_cast<FObject*>(unknown), value.getUnknown());
    value.clear();
    EXPECT_EQ(1, unknown->getReferenceCount());
    // Clearing gave back only the value's shared reference, so the test still has its own to drop.
    unknown->dropReference();
}

TEST_F(FAttributeValueTest, TextSettersCopyOrBorrow) {
    InspectedValue value;
    value.setString8("one");
    void* string = value.cell();
    value.setString8("second");
    // The same cell after a longer text means that the string object was reused, not replaced.
    EXPECT_EQ(string, value.cell());
    EXPECT_STREQ("second", value.getString8());
    EXPECT_EQ(FAttributeValue::kText, value.getFlags());

    const char text[] = "mine";
    value.setString8(text, true);
    // A borrowed text is answered by the caller's own address, so the array has to live as long as
    // the value uses it.
    EXPECT_EQ(text, value.getString8());
    EXPECT_EQ(FAttributeValue::kText | FAttributeValue::kBorrowed, value.getFlags());
    // A copying setter after a borrowing one must leave the caller's array alone and hold the
    // characters elsewhere.
    value.setString8("copied");
    EXPECT_NE(static_cast<const void*>(text), value.getString8());
    EXPECT_STREQ("copied", value.getString8());
}

TEST_F(FAttributeValueTest, GettersConvertTheTextTheyAnswer) {
    InspectedValue value;
    value.setString8("7");
    EXPECT_FALSE(value.isWide());
    EXPECT_EQ(std::u16string(u"7"), value.getString16());
    // The getter converts the held text in place, so isWide follows whichever text getter ran
    // last. Reading is not free of side effects here.
    EXPECT_TRUE(value.isWide());
    EXPECT_STREQ("7", value.getString8());
    EXPECT_FALSE(value.isWide());

    const char16 wide[] = u"wide";
    value.setString16(wide, true);
    EXPECT_EQ(wide, value.getString16());
    EXPECT_TRUE(value.isWide());
    // While the width matches, the borrowed array itself is answered. Asking for the other width
    // needs a conversion, so the value moves to a string of its own and loses kBorrowed.
    EXPECT_STREQ("wide", value.getString8());
    EXPECT_NE(static_cast<const void*>(wide), value.cell());
    EXPECT_FALSE(value.getFlags() & FAttributeValue::kBorrowed);

    // Reading a number has the effects of getString16.
    const char narrow[] = "12";
    value.setString8(narrow, true);
    EXPECT_EQ(12, value.getInt64());
    EXPECT_NE(static_cast<const void*>(narrow), value.cell());
    EXPECT_TRUE(value.isWide());

    // A CmString object answers as text.
    auto* string = new CmString("31");
    value.setObject(string, FAttributeValue::kOwned);
    EXPECT_EQ(31, value.getInt64());
    EXPECT_STREQ("31", value.getString8());
}

// An interface that copies itself.
class CloneableComponent : public KestrovanTest::TestComponent, public ICloneable {
public:
    using TestComponent::TestComponent;
    int32 getInterface(const FUID& iid, void** obj) override {
        if (supplyInterface<ICloneable>(this, iid, obj))
            return kResultOk;
        return TestComponent::getInterface(iid, obj);
    }
    // Both reference methods forward to TestComponent, so there is a single count whichever base a
    // call comes through.
    int32 addReference() override { return TestComponent::addReference(); }
    int32 dropReference() override { return TestComponent::dropReference(); }
    // The clone carries the same number and starts with a count of its own. It is returned by way
    // of FObject, and the test below casts back along the same path.
    FUnknown* clone() override { return static_cast<FObject*>(new CloneableComponent(value)); }
};

TEST_F(FAttributeValueTest, CopiesCloneWhatTheyOwnAndShareTheRest) {
    auto* object = new CountedObject(4);
    FAttributeValue owned;
    owned.setObject(object, FAttributeValue::kOwned);
    FAttributeValue ownedCopy(owned);
    // An owned object is duplicated: another address, the same number 4.
    EXPECT_NE(object, ownedCopy.getObject());
    EXPECT_EQ(4, valueOf(ownedCopy.getObject()));

    FAttributeValue shared;
    shared.setObject(object, FAttributeValue::kShared);
    FAttributeValue sharedCopy(shared);
    EXPECT_EQ(object, sharedCopy.getObject());
    // One reference each for owned, shared and sharedCopy makes 3; ownedCopy holds its own clone
    // and adds none.
    EXPECT_EQ(3, object->getReferenceCount());

    // An interface without ICloneable is shared by the copy.
    auto* plain = new KestrovanTest::TestComponent;
    FAttributeValue ownsPlain(FAttributeValue::kNotCopied);
    ownsPlain.setUnknown(static_cast<FObject*>(plain), FAttributeValue::kOwned);
    FAttributeValue plainCopy(ownsPlain);
    EXPECT_EQ(0x0110 | FAttributeValue::kNotCopied, plainCopy.getFlags());
    EXPECT_EQ(static_cast<FObject*>(plain), plainCopy.getUnknown());
    // With no way to clone the component, the copy takes a reference to it: one for the original
    // and one for the copy.
    EXPECT_EQ(2, plain->getReferenceCount());

    auto* cloneable = new CloneableComponent(8);
    FAttributeValue ownsCloneable;
    ownsCloneable.setUnknown(static_cast<FObject*>(cloneable), FAttributeValue::kOwned);
    {
        FAttributeValue cloneCopy(ownsCloneable);
        EXPECT_EQ(FAttributeValue::kInterface | FAttributeValue::kOwned, cloneCopy.getFlags());
        auto* copied =
            static_cast<CloneableComponent*>(static_cast<FObject*>(cloneCopy.getUnknown()));
        EXPECT_NE(cloneable, copied);
        EXPECT_EQ(8, copied->value);
        // The original's count stays 1, which shows that the copy did not take a reference to it
        // but holds a clone, flagged as owned.
        EXPECT_EQ(1, cloneable->getReferenceCount());
    }

    const char16 wide[] = u"w";
    FAttributeValue borrowed;
    borrowed.setString16(wide, true);
    FAttributeValue borrowedCopy(borrowed);
    // Copying a borrowed text copies only the address, so the array must outlive both values.
    EXPECT_EQ(wide, borrowedCopy.getString16());

    InspectedValue text;
    text.setString16(u"\u00e9t\u00e9");
    text.getString8();  // now held 8-bit
    // Copying turns the source wide again as well, although it was held in 8 bits just before. The
    // copy gets a string of its own, and the accented letters survive the way through 8 bits and
    // back.
    InspectedValue textCopy(text);
    EXPECT_NE(text.cell(), textCopy.cell());
    EXPECT_TRUE(textCopy.isWide());
    EXPECT_TRUE(text.isWide());
    EXPECT_EQ(std::u16string(u"\u00e9t\u00e9"), textCopy.getString16());

    // Clones are reference counted, so the deleter drops the reference where unique_ptr would
    // otherwise call delete.
    std::unique_ptr<FAttributeValue, void (*)(FAttributeValue*)> clone(
        shared.clone(), [](FAttributeValue* v) { v->dropReference(); });
    EXPECT_EQ(object, clone->getObject());
}

TEST(FAttributeValueKeys, StringKeysOrderCaseSensitiveAndIntIDsUnsigned) {
    FStringIDAttribute upper("B"), lower("a"), other("a");
    // 'B' is 66 and 'a' is 97, so B sorts first; ignoring case would reverse the order.
    EXPECT_LT(upper.compare(&lower), 0);
    EXPECT_GT(lower.compare(&upper), 0);
    EXPECT_TRUE(lower.isEqual(&other));
    EXPECT_FALSE(lower.isEqual(&upper));
    EXPECT_EQ(0, lower.compare(&other));

    FIntIDAttribute high(0xFFFFFFFF), one(1), alsoOne(1);
    // Taken as signed, 0xFFFFFFFF would be -1 and sort before 1.
    EXPECT_EQ(1, high.compare(&one));
    EXPECT_EQ(-1, one.compare(&high));
    EXPECT_EQ(0, one.compare(&alsoOne));
    EXPECT_TRUE(one.isEqual(&alsoOne));
    // Keys of different classes are unequal, whatever they contain.
    EXPECT_FALSE(one.isEqual(&lower));

    // The second argument decides whether base classes count: with false only the exact class
    // matches.
    EXPECT_TRUE(upper.isOfClass("FAttributeValue", true));
    EXPECT_FALSE(upper.isOfClass("FAttributeValue", false));
    for (const char* name : {"FAttributeValue", "FStringIDAttribute", "FIntIDAttribute"}) {
        FObject* made = ClassFactory::instance()->createByName(name);
        ASSERT_NE(nullptr, made) << name;
        EXPECT_TRUE(made->isExactClass(name));
        // An object made by name arrives with one reference, which the caller has to drop.
        EXPECT_EQ(1, made->getReferenceCount());
        made->dropReference();
    }
    std::unique_ptr<FStringIDAttribute, void (*)(FStringIDAttribute*)> clone(
        upper.clone(), [](FStringIDAttribute* v) { v->dropReference(); });
    EXPECT_TRUE(clone->isEqual(&upper));
}

// Both helpers share one stream. Saving writes at the current position and loading starts again
// from the beginning, so a test that saves several values empties the stream before each one.
// Every call makes its own archive, so nothing an archive remembers passes from one save to the
// next.
class FAttributeValueArchiveTest : public KestrovanTest::CountedObjectTest {
protected:
    bool save(CmObject& value) {
        FNewArchive writer(&stream, FArchive::kWriting);
        return value.save(writer);
    }
    bool load(CmObject& value) {
        stream.rewind();
        FNewArchive reader(&stream, FArchive::kReading);
        return value.load(reader);
    }

    FMemoryStream stream;
};

TEST_F(FAttributeValueArchiveTest, EveryStoredKindReadsBack) {
    // The option bit is there to show that options travel in the stored flag word along with the
    // kind.
    FStringIDAttribute number("n", FAttributeValue::kNotCopied);
    number.setInt64(-5);
    FStringIDAttribute real("r");
    real.setFloat(2.25);
    FStringIDAttribute narrow("s8");
    narrow.setString8("text");
    FStringIDAttribute wide("s16");
    wide.setString16(u"\u20ac");
    FStringIDAttribute object("o");
    object.setObject(new CountedObject(3), FAttributeValue::kOwned);
    for (FStringIDAttribute* value : {&number, &real, &narrow, &wide, &object}) {
        SCOPED_TRACE(value->getKey().chars8());
        stream.setSize(0);
        ASSERT_TRUE(save(*value));
        FStringIDAttribute read;
        ASSERT_TRUE(load(read));
        EXPECT_TRUE(read.isEqual(value));
        // The flags are compared before the numbers, because getInt64 turns a held text wide on
        // both sides and would hide a width lost in the stream.
        EXPECT_EQ(value->getFlags(), read.getFlags());
        EXPECT_EQ(value->getInt64(), read.getInt64());
        EXPECT_EQ(value->getFloat(), read.getFloat());
        // Loading must use exactly the bytes that were saved, otherwise a value following in the
        // same stream would be misread.
        EXPECT_EQ(stream.getSize(), stream.tell());
    }
    stream.setSize(0);
    ASSERT_TRUE(save(object));
    FStringIDAttribute read;
    ASSERT_TRUE(load(read));
    EXPECT_EQ(3, valueOf(read.getObject()));

    FIntIDAttribute id(0x89ABCDEF);
    id.setInt64(1);
    stream.setSize(0);
    ASSERT_TRUE(save(id));
    // The key comes before the value, with its highest byte first.
    EXPECT_EQ(0x89, stream.getData()[0]);
    FIntIDAttribute readID;
    ASSERT_TRUE(load(readID));
    EXPECT_TRUE(readID.isEqual(&id));
}

TEST_F(FAttributeValueArchiveTest, InterfaceTravelsAsItsComponent) {
    KestrovanTest::TestComponentMaker maker;
    KestrovanTest::TestAttributesClass attributesClass;
    auto* component = new KestrovanTest::TestComponent(77);
    FAttributeValue value;
    value.setUnknown(static_cast<FObject*>(component), FAttributeValue::kOwned);
    ASSERT_TRUE(save(value));
    FAttributeValue read;
    ASSERT_TRUE(load(read));
    EXPECT_EQ(FAttributeValue::kInterface | FAttributeValue::kOwned, read.getFlags());
    auto* loaded =
        static_cast<KestrovanTest::TestComponent*>(static_cast<FObject*>(read.getUnknown()));
    ASSERT_NE(nullptr, loaded);
    // The original is still held by value, so the loaded component cannot have been given its
    // address.
    EXPECT_NE(component, loaded);
    EXPECT_EQ(77, loaded->value);
    // Only the loaded value holds the new component; a count of 2 would mean that loading kept a
    // reference of its own.
    EXPECT_EQ(1, loaded->getReferenceCount());
}

TEST_F(FAttributeValueArchiveTest, TwoInterfacesInOneArchiveReadBackAsTwoComponents) {
    // Each holder is freed after its save, so the next one may get its
    // address: a tracked holder was then written as a back reference to the
    // first, and read back from a freed object.
    KestrovanTest::TestComponentMaker maker;
    KestrovanTest::TestAttributesClass attributesClass;
    FStringIDAttribute first("a");
    first.setUnknown(static_cast<FObject*>(new KestrovanTest::TestComponent(77)),
                     FAttributeValue::kOwned);
    FStringIDAttribute second("b");
    second.setUnknown(static_cast<FObject*>(new KestrovanTest::TestComponent(88)),
                      FAttributeValue::kOwned);
    {
        // A single archive writes both values, so whatever it remembers about objects already
        // written spans the two saves.
        FNewArchive writer(&stream, FArchive::kWriting);
        ASSERT_TRUE(first.save(writer));
        ASSERT_TRUE(second.save(writer));
    }
    // The class UID and the state follow the flag word, with no object
    // record of the holder.
    std::string bytes(reinterpret_cast<const char*>(stream.getData()),
                      static_cast<size_t>(stream.getSize()));
    EXPECT_EQ(std::string::npos, bytes.find(CmDelegatingUnknown::kClassName));
    stream.rewind();
    // A single reader matches the single writer, so a back reference in the stream would be
    // resolved here.
    FNewArchive reader(&stream, FArchive::kReading);
    FStringIDAttribute readFirst, readSecond;
    ASSERT_TRUE(readFirst.load(reader));
    ASSERT_TRUE(readSecond.load(reader));
    for (auto [read, expected] : {std::pair{&readFirst, 77}, std::pair{&readSecond, 88}}) {
        auto* loaded =
            static_cast<KestrovanTest::TestComponent*>(static_cast<FObject*>(read->getUnknown()));
        ASSERT_NE(nullptr, loaded);
        EXPECT_EQ(expected, loaded->value);
        EXPECT_EQ(1, loaded->getReferenceCount());
    }
}

TEST_F(FAttributeValueArchiveTest, KindsWithoutStoredFormWriteOnlyTheirFlagWord) {
    const char text[] = "borrowed";
    FAttributeValue borrowed;
    borrowed.setString8(text, true);
    FAttributeValue pointer;
    pointer.setPointer(&pointer);
    FAttributeValue empty(FAttributeValue::kNotStored);
    for (FAttributeValue* value : {&borrowed, &pointer, &empty}) {
        stream.setSize(0);
        EXPECT_FALSE(save(*value));
        // The save reports failure, yet the two bytes of the flag word are in the stream.
        EXPECT_EQ(2, stream.getSize());
        // Loading such a flag word reads nothing after it.
        stream.writeInt32(0);
        FAttributeValue read;
        EXPECT_FALSE(load(read));
        EXPECT_EQ(2, stream.tell());
        // The flags are taken over even though the load fails, so the kind is known while there is
        // no content.
        EXPECT_EQ(value->getFlags(), read.getFlags());
    }
}

TEST_F(FAttributeValueArchiveTest, LoadingRefusesFlagWordsOfTwoKinds) {
    stream.writeUInt16(FAttributeValue::kObject | FAttributeValue::kText);
    // These four bytes make sure that the refusal comes from the two kind bits and not from the
    // stream ending early.
    stream.writeInt32(0);
    FAttributeValue read;
    EXPECT_FALSE(load(read));
    EXPECT_TRUE(read.isEmpty());
}

TEST_F(FAttributeValueArchiveTest, LoadedObjectIsReleasedWhateverOwnershipWasStored) {
    // A borrowed object reads back as a new object that only the value holds.
    auto* object = new CountedObject(6);
    FAttributeValue borrowed;
    borrowed.setObject(object, 0);
    ASSERT_TRUE(save(borrowed));
    // This drops the only reference and frees the object. The borrowed value has none to release,
    // but it must not be read from here on.
    object->dropReference();
    // Counted after the original is gone, so the one extra object seen below is the loaded one,
    // and it must go with its value.
    int32 live = CountedObject::liveCount();
    {
        FAttributeValue read;
        ASSERT_TRUE(load(read));
        EXPECT_EQ(6, valueOf(read.getObject()));
        EXPECT_EQ(live + 1, CountedObject::liveCount());
    }
    EXPECT_EQ(live, CountedObject::liveCount());
}

}  // namespace
