/*
 * Exercises the lists an attribute tree can hold under one key, and then the IAttributes interface
 * that offers the same tree through variant values. Appending creates a list or extends it; each
 * list keeps a cursor that the next-item getters move forward and that a read past the end puts
 * back to the start. Cloning, rewinding and queueing are checked against that cursor. The
 * interface tests also follow the owner flag of a variant, which says whose reference an object or
 * text carries as it passes in or out.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "containers/cmdelegatingunknown.h"
#include "containers/fattributes.h"
#include "containers/fattrlist.h"
#include "containers/iptr.h"
#include "support/countedobject.h"
#include "support/testcomponent.h"

using namespace Kestrovan;
using KestrovanTest::CountedObject;
using KestrovanTest::valueOf;

namespace {

class FAttributesListTest : public KestrovanTest::CountedObjectTest {
protected:
    // The tree goes before the objects are counted.
    void TearDown() override {
        tree.reset();
        CountedObjectTest::TearDown();
    }

    Held<FAttributes> tree{new FAttributes};
};

TEST_F(FAttributesListTest, AReadPastTheEndRewindsTheCursor) {
    tree->setInt64("n", 5);
    EXPECT_TRUE(tree->appendInt("n", 1));  // replaces the integer
    // Only the low 32 bits reach getNextInt32, so this item reads as 2 there.
    EXPECT_TRUE(tree->appendInt("n", (int64(7) << 32) | 2));
    EXPECT_EQ(2, tree->getListCount("n"));
    int64 value = 0;
    EXPECT_TRUE(tree->getNextInt("n", value));
    EXPECT_EQ(1, value);
    int32 low = 0;
    EXPECT_TRUE(tree->getNextInt32("n", low));
    EXPECT_EQ(2, low);
    value = 99;
    // The failed read leaves the 99 in place and moves the cursor back to the start, so the same
    // call then gives 1 again. A loop over the list thus ends once and can be run again without a
    // reset.
    EXPECT_FALSE(tree->getNextInt("n", value));
    EXPECT_EQ(99, value);
    EXPECT_TRUE(tree->getNextInt("n", value));
    EXPECT_EQ(1, value);
    // One item has been read since the rewind, so without this reset the next read would give 2.
    EXPECT_TRUE(tree->resetList("n"));
    EXPECT_TRUE(tree->getNextInt("n", value));
    EXPECT_EQ(1, value);

    tree->appendFloat("f", 2.5);
    double real = 0;
    // A read of the wrong kind fails without moving the cursor: the float read after it still gets
    // the first item.
    EXPECT_FALSE(tree->getNextInt("f", value));
    EXPECT_TRUE(tree->getNextFloat("f", real));
    EXPECT_EQ(2.5, real);
    EXPECT_FALSE(tree->resetList("absent"));
    EXPECT_EQ(0, tree->getListCount("absent"));
}

TEST_F(FAttributesListTest, AppendsOfAnotherModeAreRefused) {
    char16 borrowed[] = u"two";
    // The first append fixes whether the list copies its texts or borrows them, and an append of
    // the other mode is refused so that one rule of release holds for the whole list.
    // appendString8 copies, so it fits this list but not "b" below.
    EXPECT_TRUE(tree->appendString("s", u"one", true));
    EXPECT_FALSE(tree->appendString("s", borrowed, false));
    EXPECT_FALSE(tree->appendString("s", nullptr, true));
    EXPECT_TRUE(tree->appendString8("s", "three"));
    EXPECT_EQ(2, tree->getListCount("s"));
    FString text;
    EXPECT_TRUE(tree->getNextString("s", text));
    EXPECT_EQ(0, text.compareFrom(0, ConstString(u"one")));
    EXPECT_TRUE(tree->getNextString("s", text));
    EXPECT_EQ(0, text.compareFrom(0, ConstString(u"three")));

    EXPECT_TRUE(tree->appendString("b", borrowed, false));
    EXPECT_FALSE(tree->appendString8("b", "copied"));
    EXPECT_EQ(1, tree->getListCount("b"));

    CountedObject pointed(1);
    EXPECT_TRUE(tree->appendObject("o", &pointed, false));
    auto* owned = new CountedObject(2);
    EXPECT_FALSE(tree->appendObject("o", owned, true));
    // A refused append does not take the reference over, so the caller still has to drop it.
    owned->dropReference();
    EXPECT_EQ(1, tree->getListCount("o"));
    // The list points at a stack object, so it must be gone before the test body ends.
    tree->remove("o");
}

TEST_F(FAttributesListTest, ObjectsAreReadWithTheClassTestAndAReference) {
    tree->appendObject("o", new CountedObject(1), true);
    tree->appendObject("o", new CmObject, true);
    tree->appendObject("o", new CountedObject(3), true);
    Held<CmObject> first(tree->getNextObject("o", "CountedObject"));
    EXPECT_EQ(1, valueOf(first.get()));
    // The item of another class is passed over: the call gives null but the cursor moves on. Null
    // therefore does not always mean the end of the list.
    EXPECT_EQ(nullptr, tree->getNextObject("o", "CountedObject"));  // skipped
    Held<CmObject> third(tree->getNextObject("o", "CountedObject"));
    EXPECT_EQ(3, valueOf(third.get()));
    // This null is the end, and it rewinds, so the next read gives the first object again.
    EXPECT_EQ(nullptr, tree->getNextObject("o"));
    Held<CmObject> again(tree->getNextObject("o"));
    EXPECT_EQ(first.get(), again.get());
}

TEST_F(FAttributesListTest, SubTreesLoadObjectsAndRewindWithTheTree) {
    CountedObject one(1), two(2);
    EXPECT_TRUE(tree->appendObjectAttributes("t", &one, false));
    EXPECT_TRUE(tree->appendObjectAttributes("t", &two, true));
    CmObject plain;
    // An object that saves nothing is refused and adds no empty sub-tree, so the count stays at
    // two.
    EXPECT_FALSE(tree->appendObjectAttributes("t", &plain, false));
    EXPECT_EQ(2, tree->getListCount("t"));

    CountedObject loaded;
    EXPECT_TRUE(tree->loadNextObject("t", &loaded));
    EXPECT_EQ(1, loaded.value);

    // A sub-tree's own list, read half-way, is rewound with the tree.
    Held<FAttributes> second(tree->getNextSubAttributes("t"));
    ASSERT_NE(nullptr, second);
    second->appendInt("n", 1);
    second->appendInt("n", 2);
    int64 value = 0;
    // With one of two items read, the next read would give 2. It gives 1 below only because
    // rewindLists() goes down into sub-trees.
    second->getNextInt("n", value);
    tree->rewindLists();
    EXPECT_TRUE(second->getNextInt("n", value));
    EXPECT_EQ(1, value);
    // The outer list was rewound as well, so its first sub-tree, with the value 1, comes again.
    Held<FAttributes> firstAgain(tree->getNextSubAttributes("t"));
    EXPECT_EQ(1, firstAgain->getIntValue("value"));

    EXPECT_EQ(nullptr, tree->getNextSubAttributes("absent"));
    EXPECT_FALSE(tree->loadNextObject("absent", &loaded));
}

TEST_F(FAttributesListTest, RewindingATreeThatHoldsItselfEnds) {
    // Borrowing keeps the tree from owning itself. Going down into sub-trees still meets this
    // entry, so rewindLists() has to stop at a tree it is already in.
    tree->setObject("self", tree.get(), FAttributes::kBorrow);
    tree->appendInt("n", 1);
    int64 value = 0;
    // The only item is read first; without a rewind the read after rewindLists() would fail.
    tree->getNextInt("n", value);
    tree->rewindLists();
    EXPECT_TRUE(tree->getNextInt("n", value));
    EXPECT_EQ(1, value);
}

TEST_F(FAttributesListTest, ListsCloneWithTheirCursor) {
    tree->appendInt("n", 1);
    tree->appendInt("n", 2);
    int64 value = 0;
    // One read puts the cursor on the second item, and the copy goes on from there with 2.
    tree->getNextInt("n", value);
    char16 borrowed[] = u"b";
    tree->appendString("pointed", borrowed, false);
    tree->appendString("owned", u"o", true);
    CountedObject shared(4);
    tree->appendObject("objects", &shared, false);
    auto* sub = new FAttributes;
    sub->setInt64("x", 1);
    tree->appendSubAttributes("trees", sub);

    Held<FAttributes> copy(tree->clone());
    EXPECT_TRUE(copy->getNextInt("n", value));
    EXPECT_EQ(2, value);
    Held<CmObject> object(copy->getNextObject("objects"));
    // An object list is cloned by pointing at the same objects, while a list of sub-trees gets new
    // trees.
    EXPECT_EQ(&shared, object.get());
    Held<FAttributes> subCopy(copy->getNextSubAttributes("trees"));
    EXPECT_NE(sub, subCopy.get());
    EXPECT_EQ(1, subCopy->getIntValue("x"));
    VariantValue text;
    EXPECT_EQ(kResultOk, copy->unqueue("pointed", text));
    // The same address shows that the clone borrows the text as the original does. The copied text
    // of "owned" is compared by content instead.
    EXPECT_EQ(borrowed, text.string16);
    EXPECT_EQ(kResultOk, copy->unqueue("owned", text));
    EXPECT_EQ(0, ConstString(u"o").compareFrom(0, ConstString(text.string16)));
    // These references to the stack object go before it does, and the fixture's tree gives up its
    // list for the same reason.
    object.reset();
    copy.reset();
    tree->remove("objects");
}

TEST_F(FAttributesListTest, FindsTheTreeOfARecordInAnObjectList) {
    // Records only come from the stored forms and from conversion.
    CountedObject one(1);
    tree->appendObject("o", new CmString("no record"), true);
    tree->appendObject("o", &one, true);
    // The list took over a reference with true, but this object lives on the stack. The extra
    // reference stands for the one the list gives up, so the object's own is not consumed.
    one.addReference();
    ASSERT_TRUE(FAttributes::convertObjectsForStorage(tree.get()));
    // The search passes over the string in front and finds the item by its class name. The result
    // is the tree with the saved state, so "value" can be read without the object being rebuilt.
    FAttributes* found = tree->findRecordAttributes("o", "CountedObject");
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(1, found->getIntValue("value"));
    EXPECT_EQ(nullptr, tree->findRecordAttributes("o", "Other"));
    EXPECT_EQ(nullptr, tree->findRecordAttributes("absent", nullptr));
}

// --- The IAttributes face ---------------------------------------------------------

class FAttributesInterfaceTest : public FAttributesListTest {
protected:
    IAttributes* face() { return tree->asInterface(); }
};

TEST_F(FAttributesInterfaceTest, IsAnsweredByTheTree) {
    IAttributes* queried = queryInterface<IAttributes>(static_cast<FObject*>(tree.get()));
    ASSERT_EQ(face(), queried);
    // The query added a reference, which is dropped at once because the fixture holds its own.
    queried->dropReference();
    void* object = nullptr;
    ASSERT_EQ(kResultOk, face()->getInterface(FObject::iid, &object));
    EXPECT_EQ(static_cast<FObject*>(tree.get()), object);
    // getInterface() also added a reference, to the same object, so it can be dropped through the
    // tree.
    tree->dropReference();
}

TEST_F(FAttributesInterfaceTest, SetsAndGetsValuesByKind) {
    VariantValue value;
    value.setInt(5);
    EXPECT_EQ(kResultOk, face()->set("i", value));
    value.setFloat(2.5);
    EXPECT_EQ(kResultOk, face()->set("f", value));
    value.setString8("eight");
    EXPECT_EQ(kResultOk, face()->set("t", value));
    value.setString16(u"wide");
    EXPECT_EQ(kResultOk, face()->set("w", value));
    // A variant of type 0 carries no value, so nothing is stored.
    value.type = 0;
    EXPECT_EQ(kResultFalse, face()->set("e", value));

    VariantValue out;
    EXPECT_EQ(kResultOk, face()->get("i", out));
    EXPECT_EQ(VariantValue::kInteger, out.type);
    EXPECT_EQ(5, out.intValue);
    EXPECT_EQ(kResultOk, face()->get("f", out));
    EXPECT_EQ(2.5, out.floatValue);
    EXPECT_EQ(kResultOk, face()->get("t", out));
    // Each text keeps its width on the way through: the 8-bit one is not widened here, as it would
    // be in a list.
    EXPECT_EQ(VariantValue::kString8, out.type);
    EXPECT_STREQ("eight", out.string8);
    EXPECT_EQ(kResultOk, face()->get("w", out));
    EXPECT_EQ(VariantValue::kString16, out.type);
    EXPECT_EQ(kResultFalse, face()->get("absent", out));

    value.setString8(nullptr);
    // As with the direct setter, a null text answers false and still removes the entry.
    EXPECT_EQ(kResultFalse, face()->set("t", value));
    EXPECT_FALSE(tree->contains("t"));
}

TEST_F(FAttributesInterfaceTest, AnOwnedObjectPassesToTheTree) {
    auto* object = new CountedObject(3);
    VariantValue value;
    value.setObject(static_cast<FObject*>(object));
    // The owner flag offers the variant's reference to the tree. On success set() clears the flag,
    // so emptying the variant cannot drop that reference a second time.
    value.type |= VariantValue::kOwner;
    EXPECT_EQ(kResultOk, face()->set("o", value));
    EXPECT_FALSE(value.isOwner());
    value.empty();  // drops nothing now

    VariantValue out;
    EXPECT_EQ(kResultOk, face()->get("o", out));
    // The type has no owner flag: get() lends the object, and the caller must not release it.
    EXPECT_EQ(VariantValue::kObject, out.type);
    EXPECT_EQ(static_cast<FUnknown*>(static_cast<FObject*>(object)), out.object);

    // A component of another kind is held in a delegating holder of the
    // tree's own; the caller keeps its reference.
    int32 liveBefore = KestrovanTest::TestComponent::live;
    auto* component = new KestrovanTest::TestComponent(8);
    value.setObject(static_cast<FObject*>(component));
    EXPECT_EQ(kResultOk, face()->set("c", value));
    Held<CmObject> holder(tree->getObject("c", "CmDelegatingUnknown"));
    ASSERT_NE(nullptr, holder);
    EXPECT_EQ(static_cast<FUnknown*>(static_cast<FObject*>(component)),
              static_cast<CmDelegatingUnknown*>(holder.get())->getInstance());
    holder.reset();
    // The test's own reference goes first, so that what remains hangs on the tree alone.
    // Destroying the tree then has to bring the live count back.
    component->dropReference();
    tree.reset();
    EXPECT_EQ(liveBefore, KestrovanTest::TestComponent::live);
    tree.reset(new FAttributes);

    value.setObject(nullptr);
    EXPECT_EQ(kResultFalse, face()->set("n", value));
}

TEST_F(FAttributesInterfaceTest, QueuesAndUnqueuesEachKind) {
    VariantValue value;
    // Queued text is stored as 16-bit characters, so an 8-bit text comes back below as kString16.
    value.setString8("text");
    EXPECT_EQ(kResultOk, face()->queue("s", value));
    value.setInt(4);
    EXPECT_EQ(kResultOk, face()->queue("i", value));
    value.setFloat(1.5);
    EXPECT_EQ(kResultOk, face()->queue("f", value));
    // The tree and the other objects are queued with the owner flag, so the queue takes their
    // references over and the test drops none of them.
    auto* sub = new FAttributes;
    value.setObject(static_cast<FObject*>(sub));
    value.type |= VariantValue::kOwner;
    EXPECT_EQ(kResultOk, face()->queue("t", value));
    EXPECT_FALSE(value.isOwner());
    auto* string = new CmString(u"moved");
    value.setObject(static_cast<FObject*>(string));
    value.type |= VariantValue::kOwner;
    EXPECT_EQ(kResultOk, face()->queue("o", value));
    auto* counted = new CountedObject(6);
    value.setObject(static_cast<FObject*>(counted));
    value.type |= VariantValue::kOwner;
    EXPECT_EQ(kResultOk, face()->queue("o", value));
    EXPECT_EQ(2, face()->getQueueItemCount("o"));

    VariantValue out;
    EXPECT_EQ(kResultOk, face()->unqueue("s", out));
    EXPECT_EQ(VariantValue::kString16, out.type);
    EXPECT_EQ(0, ConstString(u"text").compareFrom(0, ConstString(out.string16)));
    EXPECT_EQ(kResultOk, face()->unqueue("i", out));
    EXPECT_EQ(4, out.intValue);
    EXPECT_EQ(kResultOk, face()->unqueue("f", out));
    EXPECT_EQ(1.5, out.floatValue);
    EXPECT_EQ(kResultOk, face()->unqueue("t", out));
    // Unlike get(), unqueue() gives an object with a reference the variant owns. The object also
    // stays in the queue.
    EXPECT_EQ(VariantValue::kObject | VariantValue::kOwner, out.type);
    EXPECT_EQ(static_cast<FUnknown*>(static_cast<FObject*>(sub)), out.object);
    EXPECT_EQ(kResultOk, face()->unqueue("o", out));  // the string's text, moved out
    // A string object does not come back as an object. Its text is moved into the variant, which
    // then owns the buffer, and the string left in the list has length 0.
    EXPECT_EQ(VariantValue::kString16 | VariantValue::kOwner, out.type);
    EXPECT_EQ(0, ConstString(u"moved").compareFrom(0, ConstString(out.string16)));
    EXPECT_EQ(0, string->length());
    EXPECT_EQ(kResultOk, face()->unqueue("o", out));
    EXPECT_EQ(VariantValue::kObject | VariantValue::kOwner, out.type);
    // Both calls fail for different reasons: this one runs off the end and rewinds, and the next
    // meets the first item, which has no text left.
    EXPECT_EQ(kResultFalse, face()->unqueue("o", out));  // the end
    EXPECT_EQ(kResultFalse, face()->unqueue("o", out));  // the string is empty now
    // The variant gives up whatever it may still own before the fixture counts the objects.
    out.empty();

    EXPECT_EQ(kResultOk, face()->resetQueue("i"));
    // Resetting one queue needs its key to exist, while resetting all of them names no key.
    EXPECT_EQ(kResultFalse, face()->resetQueue("absent"));
    EXPECT_EQ(kResultOk, face()->resetAllQueues());
    EXPECT_EQ(kResultFalse, face()->unqueue("absent", out));
}

TEST_F(FAttributesInterfaceTest, UnqueueOfAnEmptyListAnswersAtOnce) {
    // The list is set directly, because an append would create it with an item already in it.
    auto* list = new FIntList;
    tree->setObject("empty", list, FAttributes::kOwn);
    VariantValue out;
    EXPECT_EQ(kResultFalse, face()->unqueue("empty", out));
    // The cursor has not moved and the variant is still empty, so the call stopped before reading
    // anything.
    EXPECT_EQ(0, list->getCursor());
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(FAttributesInterfaceTest, BinaryResultsAreResultCodes) {
    const uint8 bytes[] = {1, 2, 3};
    EXPECT_EQ(kResultOk, face()->setBinary("b", bytes, 3, true));
    EXPECT_EQ(3u, face()->getBinarySize("b"));
    uint8 out[4] = {};
    EXPECT_EQ(kResultOk, face()->getBinary("b", out, 3));
    EXPECT_EQ(3, out[2]);
    // The buffer has room for four bytes but the entry holds only three, so the request fails
    // instead of filling a part.
    EXPECT_EQ(kResultFalse, face()->getBinary("b", out, 4));
}

}  // namespace
