/*
 * Checks the binary form of an attribute tree in two ways: trees are written and read back, and
 * forms built byte by byte are handed to the reader. A form starts with a 4-byte entry count; each
 * entry is a length-prefixed key, a 2-byte type and a body, and an object entry puts a 2-byte kind
 * before its body. All numbers are big-endian. The fixture keeps the source in tree and the result
 * in back, while the free functions below it assemble the hand-made forms. Those cover oversized
 * counts, deep nesting and references that would form a ring.
 */
#include "containers/fbinarchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "containers/cmstring.h"
#include "containers/fattributes.h"
#include "containers/fattrlist.h"
#include "containers/fmemorystream.h"
#include "containers/fxmlobject.h"
#include "containers/iptr.h"
#include "support/countedobject.h"
#include "support/testarchive.h"

using namespace Kestrovan;
using KestrovanTest::CountedObject;
using Bytes = std::vector<uint8>;

namespace {

// An object whose state cannot be written.
class UnsavedObject : public CmObject {
public:
    const MetaClass* getMetaClass() const override { return nullptr; }
    bool saveAttributes(FAttributes&) override { return false; }
};

class FBinArchiveTest : public KestrovanTest::CountedObjectTest {
protected:
    // Both trees can hold counted objects, so they are emptied before the base class finishes its
    // own teardown.
    void TearDown() override {
        tree.reset();
        back.reset();
        CountedObjectTest::TearDown();
    }

    // The tree's binary form; ok receives the writer's result.
    static Bytes write(FAttributes* tree, bool* ok = nullptr) {
        FMemoryStream stream;
        FBinArchive archive(&stream, FBinArchive::kWriting, nullptr);
        bool written = archive.write(tree);
        if (ok)
            *ok = written;
        // The bytes are copied out because the stream ends with this call.
        return Bytes(stream.getData(), stream.getData() + stream.getSize());
    }
    // Reads the bytes into back.
    bool read(const Bytes& bytes, FArchive* owner = nullptr) {
        FMemoryStream stream;
        if (!bytes.empty())
            stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
        stream.rewind();
        FBinArchive archive(&stream, FBinArchive::kReading, owner);
        // The result goes into the fixture's tree, which is not replaced here between reads.
        return archive.read(back.get());
    }
    bool roundTrip() {
        bool ok = false;
        Bytes bytes = write(tree.get(), &ok);
        // Reading is tried only when the write succeeded, so a false result can come from either
        // step.
        return ok && read(bytes);
    }
    int32 countOf() const {
        CmArray* entries = back->getEntries();
        return entries ? entries->getCount() : 0;
    }

    Held<FAttributes> tree{new FAttributes};
    Held<FAttributes> back{new FAttributes};
};

// Big-endian helpers for hand-made forms.
void put32(Bytes& b, uint32 v) {
    // The shifts 24, 16, 8, 0 put the highest byte first: 0x01020304 becomes 01 02 03 04.
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8>(v >> s));
}
void put16(Bytes& b, uint16 v) {
    b.push_back(static_cast<uint8>(v >> 8));
    b.push_back(static_cast<uint8>(v));
}
void put64(Bytes& b, uint64 v) {
    put32(b, static_cast<uint32>(v >> 32));
    put32(b, static_cast<uint32>(v));
}
void putKey(Bytes& b, const char* key) {
    // The length includes the terminating zero: "A" becomes 00 00 00 02 41 00.
    put32(b, static_cast<uint32>(std::strlen(key) + 1));
    b.insert(b.end(), key, key + std::strlen(key) + 1);
}
// A form of one entry under "k": the object kind and the body given.
Bytes objectEntry(uint16 kind, const Bytes& body) {
    // With kind 5 the body follows 00 00 00 01, 00 00 00 02 6B 00, 00 02, 00 05: count, key, type,
    // kind.
    Bytes b;
    put32(b, 1);
    putKey(b, "k");
    put16(b, 2);
    put16(b, kind);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

TEST_F(FBinArchiveTest, WritesTheDocumentedBytes) {
    EXPECT_EQ((Bytes{0, 0, 0, 0}), write(tree.get()));
    tree->setInt64("A", 1);
    // Twenty bytes: count 1, key length 2, 'A' with its zero, type 1, then the integer in eight
    // bytes.
    EXPECT_EQ((Bytes{0, 0, 0, 1, 0, 0, 0, 2, 0x41, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}),
              write(tree.get()));
}

TEST_F(FBinArchiveTest, PlainValuesComeBackInTheirKinds) {
    tree->setInt64("int", -5);
    tree->setFloat("float", 2.5);
    tree->setString8("narrow", "abc", true);
    tree->setString16("wide", u"\u00e9t\u00e9", true);
    tree->setString8("empty", "", true);
    tree->appendInt("ints", 7);
    tree->appendInt("ints", 8);
    tree->appendFloat("floats", 0.25);
    tree->appendString("texts", u"x\u0100", true);
    auto* sub = new FAttributes;
    sub->setInt64("inner", 3);
    tree->setObject("sub", sub, FAttributes::kOwn);
    tree->setObject("noInts", new FIntList, FAttributes::kOwn);
    tree->setObject("noTrees", new FSubList, FAttributes::kOwn);
    static const uint8 raw[3] = {1, 2, 3};
    tree->setBinary("bytes", raw, 3, false);
    ASSERT_TRUE(roundTrip());

    EXPECT_EQ(-5, back->getIntValue("int"));
    EXPECT_EQ(2.5, back->getFloatValue("float"));
    EXPECT_STREQ("abc", back->getString8("narrow"));
    String wide;
    ASSERT_TRUE(back->getStringObject("wide", wide));
    EXPECT_TRUE(wide.isWideText());
    EXPECT_EQ(0, std::u16string(u"\u00e9t\u00e9").compare(wide.chars16()));
    String narrow;
    ASSERT_TRUE(back->getStringObject("narrow", narrow));
    EXPECT_FALSE(narrow.isWideText());
    // An empty text and an empty integer list do not come back, whereas the empty list of
    // sub-trees below does, with a count of 0.
    EXPECT_FALSE(back->contains("empty"));
    EXPECT_FALSE(back->contains("noInts"));
    {
        Held<CmObject> list(back->getObject("noTrees", FSubList::kClassName));
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(0, static_cast<FSubList*>(list.get())->getCount());
    }
    EXPECT_EQ(2, back->getListCount("ints"));
    int64 next = 0;
    ASSERT_TRUE(back->getNextInt("ints", next));
    EXPECT_EQ(7, next);
    EXPECT_EQ(1, back->getListCount("floats"));
    String text;
    ASSERT_TRUE(back->getNextString("texts", text));
    EXPECT_EQ(0, std::u16string(u"x\u0100").compare(text.chars16()));
    ASSERT_NE(nullptr, back->getAttributes("sub"));
    EXPECT_EQ(3, back->getAttributes("sub")->getIntValue("inner"));
    Held<CmObject> bytes(back->getObject("bytes"));
    ASSERT_NE(nullptr, bytes);
    EXPECT_TRUE(bytes->isExactClass(FMemoryStream::kClassName));
    ASSERT_EQ(3u, back->getBinarySize("bytes"));
    EXPECT_EQ(0, std::memcmp(raw, back->getBinaryData("bytes"), 3));
}

TEST_F(FBinArchiveTest, InterfaceAndPointerEntriesAreTheirTypeAlone) {
    Bytes form;
    put32(form, 2);
    putKey(form, "p");
    // The next key follows this type directly. A reader that took even one byte as a body would
    // misread "after".
    put16(form, 0x0200);
    putKey(form, "after");
    put16(form, 1);
    put64(form, 9);
    ASSERT_TRUE(read(form));
    EXPECT_FALSE(back->contains("p"));
    EXPECT_EQ(9, back->getIntValue("after"));
}

TEST_F(FBinArchiveTest, AnObjectMetTwiceIsOneInstanceAndOneReference) {
    auto* object = new CountedObject(42);
    tree->setObject("first", object, FAttributes::kShare);
    tree->setObject("second", object, FAttributes::kShare);
    // From here on only the tree keeps the object alive.
    object->dropReference();
    Bytes bytes = write(tree.get());
    uint64 id = FXmlObject::identityOf(object);
    Bytes reference;
    put16(reference, 2);
    put16(reference, 21);
    put64(reference, id);
    // The second entry ends in 12 bytes: type 2, kind 21 and the 8-byte identity. The state itself
    // is written just once, with the first entry.
    EXPECT_EQ(reference, Bytes(bytes.end() - 12, bytes.end()));
    ASSERT_TRUE(read(bytes));
    // Releasing the source first shows that the result does not depend on the original object.
    tree.reset();
    Held<CmObject> first(back->getObject("first"));
    Held<CmObject> second(back->getObject("second"));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(42, static_cast<CountedObject*>(first.get())->value);
}

TEST_F(FBinArchiveTest, AReferenceToNoInstanceFailsTheRead) {
    Bytes body;
    put64(body, 77);
    // Kind 21 names an instance by number, and this form defines none, so there is nothing that 77
    // could refer to.
    EXPECT_FALSE(read(objectEntry(21, body)));
}

TEST_F(FBinArchiveTest, WritingLeavesEveryCursorAtZero) {
    tree->appendInt("ints", 1);
    tree->appendInt("ints", 2);
    int64 value = 0;
    tree->getNextInt("ints", value);
    write(tree.get());
    // The cursor stood after the first element before the write; getting 1 again and not 2 shows
    // that it was reset.
    ASSERT_TRUE(tree->getNextInt("ints", value));
    EXPECT_EQ(1, value);
}

TEST_F(FBinArchiveTest, AnObjectThatCannotSaveFailsTheWholeWrite) {
    auto* sub = new FAttributes;
    sub->setObject("bad", new UnsavedObject, FAttributes::kOwn);
    tree->setObject("sub", sub, FAttributes::kOwn);
    tree->setInt64("later", 1);
    // Starts as true, so the check passes only if the writer really reported the failure. The bad
    // object sits one level down, so the failure has to travel up through the sub-tree.
    bool ok = true;
    write(tree.get(), &ok);
    EXPECT_FALSE(ok);
}

TEST_F(FBinArchiveTest, ATreeHoldingItselfIsRefusedNotRecursedForever) {
    // Borrowing keeps the tree from holding a reference to itself, and the entry is taken out
    // again before teardown.
    tree->setObject("self", tree.get(), FAttributes::kBorrow);
    bool ok = true;
    write(tree.get(), &ok);
    EXPECT_FALSE(ok);
    tree->remove("self");
}

TEST_F(FBinArchiveTest, ObjectListsKeepInstancesAndReferences) {
    auto* object = new CountedObject(5);
    tree->appendObject("list", object, false);
    tree->appendObject("list", object, false);
    ASSERT_TRUE(roundTrip());
    Held<CmObject> a(back->getNextObject("list"));
    Held<CmObject> b(back->getNextObject("list"));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a.get(), b.get());
    // Appending with false left the test's reference with the test, so it is dropped here.
    object->dropReference();
}

// Hostile forms: each read ends, refused or not, without reading outside the
// bytes or allocating what a count claims.
TEST_F(FBinArchiveTest, CountsAndLengthsAreCheckedAgainstTheBytesLeft) {
    Bytes huge;
    // The largest positive 32-bit count; the other value, 0x80000000, is negative when read as
    // signed. No form contains anything after the number.
    put32(huge, 0x7FFFFFFF);
    Bytes negative;
    put32(negative, 0x80000000);
    struct Case {
        const char* name;
        Bytes form;
    } cases[] = {
        {"entry count", huge},
        {"int list", objectEntry(2, huge)},
        {"float list", objectEntry(3, huge)},
        {"string list", objectEntry(4, huge)},
        {"sub list", objectEntry(5, huge)},
        {"bytes", objectEntry(7, huge)},
        {"negative bytes", objectEntry(7, negative)},
        {"object list", objectEntry(201, huge)},
        {"named list", objectEntry(101, huge)},
        {"instance name", objectEntry(20, huge)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(read(c.form));
    }
    Bytes text;
    put32(text, 1);
    putKey(text, "t");
    put16(text, 8);
    put32(text, 40000);
    EXPECT_FALSE(read(text)) << "a text longer than the bytes left";
}

TEST_F(FBinArchiveTest, NestingIsBounded) {
    Bytes form;
    // Each round adds one tree whose only entry is a list of sub-trees with one element, and the
    // next round supplies that element. A round takes 18 bytes, so 5000 levels need only about 90
    // KB.
    for (int i = 0; i < 5000; i++) {
        put32(form, 1);
        putKey(form, "t");
        put16(form, 2);
        put16(form, 5);
        put32(form, 1);
    }
    // An empty innermost tree completes the form, so the depth is the only reason left to refuse
    // it.
    put32(form, 0);
    EXPECT_FALSE(read(form));
}

TEST_F(FBinArchiveTest, ArchiveKindsNeedTheOwner) {
    Bytes body;
    put32(body, 0);
    // The same bytes fail without an owner archive and succeed with one, so the refusal is not
    // about the body.
    EXPECT_FALSE(read(objectEntry(1, body)));
    FMemoryStream stream;
    KestrovanTest::TestArchive owner(stream, FArchive::kReading);
    EXPECT_TRUE(read(objectEntry(1, body), &owner));
}

TEST_F(FBinArchiveTest, ATreeSavesAndLoadsThroughAnObjectArchive) {
    tree->setInt64("A", 1);
    tree->setString8("s", "text", true);
    FMemoryStream stream;
    {
        KestrovanTest::TestArchive archive(stream, FArchive::kWriting);
        ASSERT_TRUE(archive.writeObject(tree.get()));
    }
    stream.rewind();
    KestrovanTest::TestArchive archive(stream, FArchive::kReading);
    Held<CmObject> loaded(archive.readObject(FAttributes::kClassName));
    ASSERT_NE(nullptr, loaded);
    auto* copy = static_cast<FAttributes*>(loaded.get());
    EXPECT_EQ(1, copy->getIntValue("A"));
    EXPECT_STREQ("text", copy->getString8("s"));
}

}  // namespace

namespace {

// An instance whose state refers to it, straight or through another
// instance, would never be released once tied: the read refuses it.
TEST_F(FBinArchiveTest, AReferenceInsideItsOwnInstanceFailsTheRead) {
    Bytes reference;
    put64(reference, 5);
    Bytes inner = objectEntry(21, reference);
    Bytes instance;
    // Kind 20 is a class name, an 8-byte identity and then the state as a nested tree. Here the
    // state of instance 5 contains a reference to 5.
    putKey(instance, "CountedObject");
    put64(instance, 5);
    instance.insert(instance.end(), inner.begin(), inner.end());
    EXPECT_FALSE(read(objectEntry(20, instance)));

    Bytes unrelated;
    putKey(unrelated, "CountedObject");
    put64(unrelated, 6);
    put32(unrelated, 0);
    Bytes form;
    put32(form, 2);
    putKey(form, "a");
    put16(form, 2);
    put16(form, 20);
    form.insert(form.end(), unrelated.begin(), unrelated.end());
    putKey(form, "b");
    put16(form, 2);
    put16(form, 20);
    putKey(form, "CountedObject");
    put64(form, 7);
    Bytes toSix;
    put64(toSix, 6);
    Bytes held = objectEntry(21, toSix);
    // The state of 7 refers to 6, which was read completely under "a" before 7 began.
    form.insert(form.end(), held.begin(), held.end());
    EXPECT_TRUE(read(form)) << "a reference to another, finished instance";
}

// The instance that holds a nested instance holds what that one refers to:
// a reference from the inner state back to the outer instance is a ring too.
TEST_F(FBinArchiveTest, AReferenceFromANestedInstanceToItsHolderFailsTheRead) {
    Bytes toOuter;
    put64(toOuter, 5);
    // The chain is 5 holds 6 and 6 refers to 5. Instance 5 is still being read when its number
    // turns up two levels down.
    Bytes innerState = objectEntry(21, toOuter);
    Bytes inner;
    putKey(inner, "CountedObject");
    put64(inner, 6);
    inner.insert(inner.end(), innerState.begin(), innerState.end());
    Bytes outerState = objectEntry(20, inner);
    Bytes outer;
    putKey(outer, "CountedObject");
    put64(outer, 5);
    outer.insert(outer.end(), outerState.begin(), outerState.end());
    EXPECT_FALSE(read(objectEntry(20, outer)));

    // The other way round, outer state to inner instance, holds no ring.
    Bytes toInner;
    put64(toInner, 6);
    Bytes lone;
    putKey(lone, "CountedObject");
    put64(lone, 6);
    put32(lone, 0);
    Bytes both;
    // Within the state of 5, "a" defines 6 and "b" refers to it. Since 6 has an empty state,
    // nothing leads back to 5.
    put32(both, 2);
    putKey(both, "a");
    put16(both, 2);
    put16(both, 20);
    both.insert(both.end(), lone.begin(), lone.end());
    putKey(both, "b");
    put16(both, 2);
    put16(both, 21);
    both.insert(both.end(), toInner.begin(), toInner.end());
    Bytes holder;
    putKey(holder, "CountedObject");
    put64(holder, 5);
    holder.insert(holder.end(), both.begin(), both.end());
    EXPECT_TRUE(read(objectEntry(20, holder)));
}

}  // namespace
