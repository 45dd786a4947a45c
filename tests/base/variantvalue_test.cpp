/*
 * Checks who owns what a variant holds. A setter borrows text or an object, while copying or
 * assigning makes the target an owner with its own array or reference; empty gives that up and
 * resets the type. Nulls and numbers own nothing and are copied as they are.
 */
#include "base/variantvalue.h"

#include <gtest/gtest.h>

#include "base/fobject.h"

using namespace Kestrovan;

TEST(VariantValue, CopyOfBorrowedTextOwnsItsOwnArray) {
    const char text[] = "abc";
    VariantValue source;
    source.setString8(text);
    ASSERT_EQ(4, source.type);

    VariantValue copy(source);
    // Owning adds 16 to the borrowed text type 4, which gives 20.
    EXPECT_EQ(20, copy.type);
    EXPECT_NE(text, copy.string8);
    EXPECT_STREQ("abc", copy.string8);
    copy.empty();
    EXPECT_EQ(0, copy.type);
    EXPECT_EQ(0, copy.intValue);
    EXPECT_STREQ("abc", source.string8);
}

TEST(VariantValue, CopyOfWideTextKeepsTheTerminator) {
    const char16 text[] = u"h\u00e9";
    VariantValue source;
    source.setString16(text);
    VariantValue copy = source;
    EXPECT_EQ(VariantValue::kString16 | VariantValue::kOwner, copy.type);
    EXPECT_EQ(std::u16string(u"h\u00e9"), std::u16string(copy.string16));
    // Two units of text put the terminator at index 2, so it must be copied too.
    EXPECT_EQ(0, copy.string16[2]);
    copy.empty();
}

TEST(VariantValue, ObjectCopiesHoldExactlyOneReference) {
    FObject* object = new FObject;
    VariantValue source;
    source.setObject(object);
    VariantValue copy(source);
    EXPECT_EQ(VariantValue::kObject | VariantValue::kOwner, copy.type);
    EXPECT_EQ(2, object->getReferenceCount());

    VariantValue assigned;
    assigned.setInt(3);
    assigned = copy;
    // The creator, copy and assigned hold one reference each; source only borrows. Emptying the
    // two owners brings the count back to 1.
    EXPECT_EQ(3, object->getReferenceCount());
    assigned.empty();
    copy.empty();
    EXPECT_EQ(1, object->getReferenceCount());
    object->dropReference();
}

TEST(VariantValue, NullPointersAndNumbersCopyAsRawValues) {
    VariantValue nullObject;
    nullObject.setObject(nullptr);
    VariantValue copy(nullObject);
    EXPECT_EQ(VariantValue::kObject, copy.type);
    EXPECT_EQ(nullptr, copy.object);
    copy.empty();  // releases nothing

    VariantValue number;
    number.setFloat(2.5);
    VariantValue numberCopy(number);
    EXPECT_EQ(VariantValue::kFloat, numberCopy.type);
    EXPECT_EQ(2.5, numberCopy.floatValue);
    numberCopy.empty();
    EXPECT_EQ(0, numberCopy.type);
    EXPECT_EQ(0, numberCopy.intValue);
}

TEST(VariantValue, SelfAssignmentIsHarmless) {
    VariantValue owned;
    {
        VariantValue borrowed;
        borrowed.setString8("abc");
        owned = borrowed;
    }
    VariantValue& alias = owned;
    // The alias hands the assignment its own target. Releasing the old text before copying it
    // would read freed memory.
    owned = alias;
    EXPECT_EQ(20, owned.type);
    EXPECT_STREQ("abc", owned.string8);

    FObject* object = new FObject;
    VariantValue holder;
    holder.setObject(object);
    VariantValue ownedObject(holder);
    VariantValue& objectAlias = ownedObject;
    ownedObject = objectAlias;
    // One reference belongs to the creator and one to ownedObject, so self-assignment must leave
    // the count unchanged.
    EXPECT_EQ(2, object->getReferenceCount());
    ownedObject.empty();
    owned.empty();
    object->dropReference();
}
