/*
 * Exercises CmDelegatingUnknown as a holder around a reference-counted TestComponent: interface
 * requests, cloning, equality, and the binary and attribute forms. A component made for a test is
 * handed over to its holder, so dropping the holder ends the component unless a clone still holds
 * it. The fixture compares the number of live components before and after a test, so a leaked
 * reference fails a test that checks no counts itself. Binary round trips share one stream: saving
 * writes at its current position, and loading rewinds it and asks the fixture's registry for an
 * instance of the class ID read.
 */
#include "containers/cmdelegatingunknown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ipersistent.h"
#include "containers/cmarray.h"
#include "containers/cmstring.h"
#include "support/memorystream.h"
#include "support/testarchive.h"
#include "support/testattributes.h"
#include "support/testcomponents.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<uint8> Bytes;

// The holder's binary form up to the state tree: int32 33, the class ID's
// digits and a 0 byte.
Bytes classIDRecord() {
    // Most significant byte first. 33 counts the 32 digits and the closing 0, so the record takes
    // 4 + 33 = 37 bytes, the offset the stream tests rely on.
    Bytes bytes = {0, 0, 0, 33};
    for (const char* c = "000102030405060708090A0B0C0D0E0F"; *c; c++)
        bytes.push_back(static_cast<uint8>(*c));
    // The loop stops at the literal's terminator without copying it, so the 0 is added here.
    bytes.push_back(0);
    return bytes;
}

// A holder on a new component; the holder keeps the only reference.
CmDelegatingUnknown* holderOf(TestComponent* component, FModuleBase* owner = nullptr) {
    // The holder takes a reference of its own, so the drop that follows brings the count from 2 to
    // 1. From then on the caller's component pointer is borrowed and valid only while some holder
    // keeps the instance.
    auto* holder = new CmDelegatingUnknown(static_cast<FObject*>(component), owner);
    component->dropReference();
    return holder;
}

// Goes back down through FObject, the same path holderOf used going up. The casts are unchecked:
// the holder must hold a TestComponent, and a null instance stays null.
TestComponent* componentOf(const CmDelegatingUnknown& holder) {
    return static_cast<TestComponent*>(static_cast<FObject*>(holder.getInstance()));
}

}  // namespace

class CmDelegatingUnknownTest : public ::testing::Test {
protected:
    void SetUp() override { liveAtStart = TestComponent::live; }
    // Runs after the locals of the test body are gone, so holders on the stack need no explicit
    // drop to be counted out.
    void TearDown() override { EXPECT_EQ(liveAtStart, TestComponent::live); }

    // Reads the stream from its start into a new, empty holder.
    CmDelegatingUnknown* loaded(bool* result) {
        // Saving leaves the position at the end of the data; without the rewind nothing would be
        // left to read.
        stream.rewind();
        TestArchive reader(stream, FArchive::kReading);
        // The caller owns this holder and must drop it even when the load failed, since it is
        // returned either way.
        auto* holder = static_cast<CmDelegatingUnknown*>(
            ClassFactory::instance()->createByName("CmDelegatingUnknown"));
        *result = holder->load(reader);
        return holder;
    }
    bool save(CmDelegatingUnknown& holder) {
        TestArchive writer(stream, FArchive::kWriting);
        return holder.save(writer);
    }

    TestComponentRegistry registry;
    TestAttributesClass trees;
    MemoryStream stream;

private:
    int32 liveAtStart = 0;
};

// --- Holding ------------------------------------------------------------------------

TEST_F(CmDelegatingUnknownTest, AnswersInterfaceRequestsAsTheInstanceDoes) {
    auto* component = new TestComponent;
    CmDelegatingUnknown* holder = holderOf(component);
    EXPECT_EQ(1, component->getReferenceCount());

    void* found = nullptr;
    ASSERT_EQ(kResultOk, holder->getInterface(IPersistent::iid, &found));
    EXPECT_EQ(static_cast<IPersistent*>(component), found);
    // The new reference is counted on the instance, not on the holder, whose count stays 1.
    EXPECT_EQ(2, component->getReferenceCount());
    EXPECT_EQ(1, holder->getReferenceCount());
    static_cast<IPersistent*>(found)->dropReference();

    ASSERT_EQ(kResultOk, holder->getInterface(TestComponent::kOtherInterface, &found));
    static_cast<FObject*>(found)->dropReference();
    // The holder's own FObject is not reachable: the instance answers.
    EXPECT_EQ(static_cast<FObject*>(component), FObject::unknownToObject(holder));
    // unknownToObject left a reference on the instance it returned; this drop balances it and
    // leaves the holder's own.
    component->dropReference();

    // A non-null start value shows that a refused request really clears the pointer.
    found = holder;
    EXPECT_EQ(kNoInterface, holder->getInterface(IString::iid, &found));
    EXPECT_EQ(nullptr, found);
    holder->dropReference();
}

TEST_F(CmDelegatingUnknownTest, WithoutInstanceAnswersAsForAnAbsentInterface) {
    CmDelegatingUnknown holder;
    void* found = &holder;
    // Even FUnknown is refused: an empty holder does not fall back on its own FObject. Class name
    // and class checks still describe the holder itself.
    EXPECT_EQ(kNoInterface, holder.getInterface(FUnknown::iid, &found));
    EXPECT_EQ(nullptr, found);
    EXPECT_STREQ("CmDelegatingUnknown", holder.getClassName());
    EXPECT_TRUE(holder.isOfClass("CmObject", true));
}

TEST_F(CmDelegatingUnknownTest, KeepsItsOwnersInstanceCountRaisedForItsLife) {
    TestModule module;
    CmDelegatingUnknown* holder = holderOf(new TestComponent, &module);
    EXPECT_EQ(1, module.instances);
    EXPECT_EQ(&module, holder->getOwner());
    // A clone shares the instance but not the owner, so the module's count stays 1 and falls to 0
    // with the first holder, although the copy still lives.
    CmDelegatingUnknown* copy = holder->clone();
    EXPECT_EQ(1, module.instances);
    EXPECT_EQ(nullptr, copy->getOwner());
    holder->dropReference();
    EXPECT_EQ(0, module.instances);
    copy->dropReference();
}

TEST_F(CmDelegatingUnknownTest, CloneHoldsTheSameInstanceAndKeepsItAlive) {
    auto* component = new TestComponent(7);
    CmDelegatingUnknown* holder = holderOf(component);
    CmDelegatingUnknown* copy = holder->clone();
    EXPECT_EQ(1, copy->getReferenceCount());
    EXPECT_TRUE(copy->isEqual(holder));
    EXPECT_TRUE(holder->isEqual(copy));
    holder->dropReference();
    // The count was 2 while both holders lived; the copy's reference alone now keeps the
    // component, so the borrowed pointer is still valid.
    EXPECT_EQ(1, component->getReferenceCount());
    EXPECT_EQ(7, componentOf(*copy)->value);
    copy->dropReference();
}

TEST_F(CmDelegatingUnknownTest, EqualsOnlyAHolderOfTheSameInstance) {
    CmDelegatingUnknown* first = holderOf(new TestComponent);
    CmDelegatingUnknown* second = holderOf(new TestComponent);
    CmString text("x");
    // Both components are built alike, so the difference shows that identity is compared, not
    // content.
    EXPECT_FALSE(first->isEqual(second));
    EXPECT_FALSE(first->isEqual(&text));
    EXPECT_TRUE(first->isEqual(first));
    first->dropReference();
    second->dropReference();
}

// --- Binary form ----------------------------------------------------------------------

TEST_F(CmDelegatingUnknownTest, SavesTheClassIDThenTheStateAndLoadsANewInstance) {
    CmDelegatingUnknown* holder = holderOf(new TestComponent(42));
    EXPECT_TRUE(save(*holder));
    // Just the 37 bytes of the class ID record are compared; the layout of the state tree after
    // them is left open.
    Bytes head(stream.bytes().begin(), stream.bytes().begin() + 37);
    EXPECT_EQ(classIDRecord(), head);

    bool result = false;
    CmDelegatingUnknown* copy = loaded(&result);
    EXPECT_TRUE(result);
    ASSERT_NE(nullptr, copy->getInstance());
    EXPECT_NE(holder->getInstance(), copy->getInstance());
    EXPECT_EQ(42, componentOf(*copy)->value);
    // One load asks the registry for one instance, with flags 0.
    EXPECT_EQ(std::vector<int32>{0}, registry.flags);
    // Loading must consume the record to its last byte, or whatever follows it in a stream would
    // be read from the wrong place.
    EXPECT_EQ(static_cast<int64>(stream.bytes().size()), stream.tell());
    copy->dropReference();
    holder->dropReference();
}

TEST_F(CmDelegatingUnknownTest, TravelsAsAnObjectRecord) {
    CmDelegatingUnknown* holder = holderOf(new TestComponent(5));
    CmArray array;
    // The array takes over the holder's reference, which is why the test does not drop the holder.
    array.setOwnership(CmContainer::kOwns);
    array.add(holder);
    TestArchive writer(stream, FArchive::kWriting);
    ASSERT_TRUE(array.save(writer));
    stream.rewind();
    TestArchive reader(stream, FArchive::kReading);
    CmArray copy;
    ASSERT_TRUE(copy.load(reader));
    ASSERT_EQ(1, copy.getCount());
    EXPECT_EQ(5, componentOf(*static_cast<CmDelegatingUnknown*>(copy.at(0)))->value);
}

TEST_F(CmDelegatingUnknownTest, SavesNothingForAComponentThatCannotBeSaved) {
    CmDelegatingUnknown empty;
    EXPECT_FALSE(save(empty));
    // With false as its second argument the component cannot be saved, unlike the default one
    // below.
    CmDelegatingUnknown* plain = holderOf(new TestComponent(1, false));
    EXPECT_FALSE(save(*plain));
    plain->dropReference();

    auto* refusing = new TestComponent;
    CmDelegatingUnknown* holder = holderOf(refusing);
    // The class ID is still available here, yet the stream stays empty: the state has to be
    // obtained before the first byte is written.
    refusing->saveAnswer = kResultFalse;
    EXPECT_FALSE(save(*holder));
    refusing->saveAnswer = kResultOk;
    refusing->classIDAnswer = kResultFalse;
    EXPECT_FALSE(save(*holder));
    EXPECT_TRUE(stream.bytes().empty());

    refusing->classIDAnswer = kResultOk;
    // 10 bytes end inside the 37-byte class ID record, so this save fails while writing. Part of
    // the record may be in the stream by then, hence no check for emptiness.
    stream.setWriteLimit(10);
    EXPECT_FALSE(save(*holder));
    holder->dropReference();
}

TEST_F(CmDelegatingUnknownTest, LeavesTheStateUnreadWhenNoInstanceTakesIt) {
    CmDelegatingUnknown* holder = holderOf(new TestComponent(3));
    ASSERT_TRUE(save(*holder));
    holder->dropReference();

    // This component can be created but takes no state. The load fails, yet the holder keeps the
    // new instance and the stream stands right behind the class ID record.
    registry.maker = [] { return static_cast<FObject*>(new TestComponent(0, false)); };
    bool result = true;
    CmDelegatingUnknown* copy = loaded(&result);
    EXPECT_FALSE(result);
    EXPECT_NE(nullptr, copy->getInstance());
    EXPECT_EQ(37, stream.tell());
    copy->dropReference();

    // When creation itself fails the holder ends up empty, again with the state unread at 37.
    registry.maker = [] { return nullptr; };
    copy = loaded(&result);
    EXPECT_FALSE(result);
    EXPECT_EQ(nullptr, copy->getInstance());
    EXPECT_EQ(37, stream.tell());
    copy->dropReference();
}

TEST_F(CmDelegatingUnknownTest, LoadingReplacesTheInstanceEvenWhenItFails) {
    CmDelegatingUnknown* source = holderOf(new TestComponent(3));
    ASSERT_TRUE(save(*source));
    source->dropReference();

    TestModule module;
    CmDelegatingUnknown* holder = holderOf(new TestComponent(99), &module);
    // Counted with the old component alive. An equal count after the load means one component went
    // and one came.
    int32 liveBefore = TestComponent::live;
    registry.maker = [] {
        auto* refusing = new TestComponent;
        refusing->loadAnswer = kResultFalse;
        return static_cast<FObject*>(refusing);
    };
    stream.rewind();
    TestArchive reader(stream, FArchive::kReading);
    EXPECT_FALSE(holder->load(reader));
    // The old instance is gone, a new one in its initial state is held.
    EXPECT_EQ(liveBefore, TestComponent::live);
    ASSERT_NE(nullptr, holder->getInstance());
    EXPECT_EQ(0, componentOf(*holder)->value);
    // Replacing the instance leaves the owner's count alone; it follows the holder's life.
    EXPECT_EQ(1, module.instances);
    holder->dropReference();
}

TEST_F(CmDelegatingUnknownTest, KeepsItsInstanceWhenNoClassIDCanBeRead) {
    MemoryStream empty;
    TestArchive reader(empty, FArchive::kReading);
    auto* component = new TestComponent(4);
    CmDelegatingUnknown* holder = holderOf(component);
    // The instance is given up only once a class ID has been read. Here none is, so the component
    // stays and the registry is not asked.
    EXPECT_FALSE(holder->load(reader));
    EXPECT_EQ(static_cast<FObject*>(component), holder->getInstance());
    EXPECT_TRUE(registry.flags.empty());
    holder->dropReference();
}

// --- Attribute form -------------------------------------------------------------------

TEST_F(CmDelegatingUnknownTest, KeepsTheClassIDAndTheStateInTheTree) {
    TestAttributes attributes;
    CmDelegatingUnknown* holder = holderOf(new TestComponent(8));
    EXPECT_TRUE(holder->saveAttributes(attributes));
    ASSERT_NE(nullptr, attributes.textAt("GUID"));
    // The same 32 digits as in the binary form, but without the closing 0.
    EXPECT_EQ(std::u16string(u"000102030405060708090A0B0C0D0E0F"),
              attributes.textAt("GUID")->chars16());
    auto* state = static_cast<TestAttributes*>(attributes.getAttributes("ObjData"));
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(8, state->intAt("value"));

    CmDelegatingUnknown copy;
    EXPECT_TRUE(copy.loadAttributes(attributes));
    EXPECT_EQ(8, componentOf(copy)->value);
    EXPECT_EQ(std::vector<int32>{0}, registry.flags);
    holder->dropReference();
}

TEST_F(CmDelegatingUnknownTest, RefusesToSaveAttributesOfAComponentThatCannotBeSaved) {
    TestAttributes attributes;
    CmDelegatingUnknown empty;
    EXPECT_FALSE(empty.saveAttributes(attributes));
    auto* refusing = new TestComponent;
    CmDelegatingUnknown* holder = holderOf(refusing);
    refusing->classIDAnswer = kResultFalse;
    EXPECT_FALSE(holder->saveAttributes(attributes));
    // Without a class ID the tree stays untouched.
    EXPECT_FALSE(attributes.hasKey("GUID"));

    refusing->classIDAnswer = kResultOk;
    refusing->saveAnswer = kResultFalse;
    EXPECT_FALSE(holder->saveAttributes(attributes));
    // Unlike the binary form, the class ID is stored before the state is asked for, so a failed
    // save can leave GUID behind without ObjData.
    EXPECT_TRUE(attributes.hasKey("GUID"));
    EXPECT_FALSE(attributes.hasKey("ObjData"));
    holder->dropReference();
}

TEST_F(CmDelegatingUnknownTest, RefusesToLoadAttributesWithoutClassIDStateOrComponent) {
    TestAttributes noClassID;
    auto* component = new TestComponent(6);
    CmDelegatingUnknown* holder = holderOf(component);
    EXPECT_FALSE(holder->loadAttributes(noClassID));
    // Last use of the borrowed pointer: the next load replaces the instance and ends this
    // component.
    EXPECT_EQ(static_cast<FObject*>(component), holder->getInstance());

    TestAttributes noState;
    FString digits("000102030405060708090A0B0C0D0E0F");
    noState.setStringObject("GUID", digits, 0);
    EXPECT_FALSE(holder->loadAttributes(noState));
    ASSERT_NE(nullptr, holder->getInstance());
    // 0 instead of 6 shows a new component in its initial state: the class ID alone was enough to
    // replace the old one, though the load failed.
    EXPECT_EQ(0, componentOf(*holder)->value);

    TestAttributes unknownClass;
    // The registry makes no component for this ID, so the holder loses its instance and gets none
    // in return.
    unknownClass.setStringObject("GUID", FString("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"), 0);
    EXPECT_FALSE(holder->loadAttributes(unknownClass));
    EXPECT_EQ(nullptr, holder->getInstance());
    holder->dropReference();
}
