/*
 * Follows a message, an id with a list of named attributes, through reading and writing values,
 * sharing objects, cloning and archiving. Counted objects show who holds a reference after each
 * step. The archive tests save through a memory stream and load into a second message, with whole,
 * shortened and partly unreadable data. What they pin down is which values are stored, what a
 * failed load leaves behind, and how reading goes on after an object that refuses to load.
 */
#include "components/fmessage.h"

#include <gtest/gtest.h>

#include "base/classfactory.h"
#include "components/fmessenger.h"
#include "containers/cmarray.h"
#include "containers/cmobject.h"
#include "containers/cmstring.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "storage/fnewarchive.h"
#include "storage/fsimplearchive.h"
// The seed writer of the device tests.
#include "support/fuzzseedfile.h"
#include "support/archiveroundtrip.h"
#include "support/countedobject.h"

using namespace Kestrovan;
using KestrovanTest::ArchiveRoundTrip;
using KestrovanTest::CountedObject;
using KestrovanTest::CountedObjectTest;
using KestrovanTest::valueOf;

namespace {

std::string hexOf(const FUID& id) {
    // An id is 16 bytes, so its text has 32 digits, and one more place is needed for the end mark.
    char text[33] = {};
    id.toHexText(text);
    return text;
}

class FMessageTest : public CountedObjectTest {};

}  // namespace

TEST(FMessage, ComparesItsWholeIdCaseSensitively) {
    FMessage message("Idle");
    EXPECT_TRUE(message.isMessage("Idle"));
    EXPECT_FALSE(message.isMessage("idle"));
    // Neither a shorter nor a longer text with the same beginning matches, and null matches
    // nothing.
    EXPECT_FALSE(message.isMessage("Idl"));
    EXPECT_FALSE(message.isMessage("Idle2"));
    EXPECT_FALSE(message.isMessage(nullptr));
    // A message without an id answers an empty text, never null, so it can be compared freely.
    EXPECT_STREQ(FMessage().getMessageID(), "");
    message.setMessageID("Timer");
    EXPECT_TRUE(message.isMessage("Timer"));
}

TEST(FMessage, InterfaceIdsAreTheRegisteredOnes) {
    // The ids are spelled out here so that a change to a constant is noticed; code that looks up
    // an interface by its old id would no longer find it.
    EXPECT_EQ(hexOf(IMessage::iid), "9B3554AA04E944499034D05B61F454F0");
    EXPECT_EQ(hexOf(IMessage2::iid), "BA8586DEFC4A47379BAD0542C8E6B953");
    EXPECT_EQ(hexOf(IMessenger::iid), "C3BB1A7E4A0042AB95143F8E6042499D");
    EXPECT_EQ(hexOf(IMessageReceiver::iid), "470821856D5D4217928DE11DB0418A03");
}

TEST(FMessage, ASetterReplacesTheValueWhateverItsKind) {
    FMessage message("m");
    message.setInt("n", 7);
    // The text takes the place of the integer under the same name, so the list still has one
    // entry. Read as a number, "12" is converted to 12.
    message.setString8("n", "12");
    EXPECT_EQ(message.getAttributes().getList()->getCount(), 1);
    EXPECT_EQ(message.getInt("n"), 12);
    EXPECT_STREQ(message.getString8("n"), "12");
}

TEST(FMessage, GettersReportMissingNamesAndKinds) {
    FMessage message("m");
    message.setInt("i", 5);
    // The 9.0 is there to show that the getter clears the result itself, even when it finds
    // nothing.
    double number = 9.0;
    EXPECT_EQ(message.getFloat("missing", number), kResultFalse);
    EXPECT_EQ(number, 0.0);
    number = 9.0;
    // The answer tells only whether the name exists. A value of the wrong kind gives kResultOk
    // with 0, so success does not prove that a number was read.
    EXPECT_EQ(message.getFloat("i", number), kResultOk);  // an integer is no double
    EXPECT_EQ(number, 0.0);
    int64 integer = 3;
    EXPECT_EQ(message.getInt("missing", integer), kResultFalse);
    EXPECT_EQ(integer, 0);
    EXPECT_EQ(message.getString16("missing"), nullptr);
    // For texts, objects and pointers, a value of another kind reads as null, just like a missing
    // one.
    EXPECT_EQ(message.getString8("i"), nullptr);
    EXPECT_EQ(message.getObject("i"), nullptr);
    EXPECT_EQ(message.getPointer("i"), nullptr);
    EXPECT_EQ(message.getUnknown("i"), nullptr);
    EXPECT_EQ(message.removeAttribute("missing"), 0);
    EXPECT_EQ(message.removeAttribute("i"), 1);
    EXPECT_FALSE(message.hasAttribute("i"));
}

TEST(FMessage, TextsAreCopiedAtEitherWidth) {
    FMessage message("m");
    char text[] = "abc";
    message.setString8("t", text);
    // Changing the caller's buffer afterwards must not reach the message, which shows that the
    // text was copied.
    text[0] = 'x';
    EXPECT_STREQ(message.getString8("t"), "abc");
    message.setText("w", u"wide");
    EXPECT_EQ(std::u16string(message.getText("w")), u"wide");
    EXPECT_STREQ(message.getString8("w"), "wide");
}

TEST_F(FMessageTest, ObjectsAreHeldByTheirMode) {
    auto* owned = new CountedObject(1);
    auto* shared = new CountedObject(2);
    CountedObject borrowed(3);
    {
        FMessage message("m");
        // The three modes differ in the reference: kOwn takes over the one from new, kShare adds
        // its own, and kBorrow adds none, which is why an object on the stack can be passed for
        // it.
        message.setObject("owned", owned, FMessage::kOwn);
        message.setObject("shared", shared, FMessage::kShare);
        message.setObject("borrowed", &borrowed, FMessage::kBorrow);
        EXPECT_EQ(shared->getReferenceCount(), 2);
        EXPECT_EQ(message.getObject("owned"), owned);
        EXPECT_EQ(message.getUnknown("borrowed"), static_cast<FUnknown*>(&borrowed));
        // A null object removes the value; for a missing name it adds none.
        message.setObject("owned", nullptr, FMessage::kOwn);
        message.setObject("none", nullptr, FMessage::kOwn);
        EXPECT_FALSE(message.hasAttribute("owned"));
        EXPECT_FALSE(message.hasAttribute("none"));
    }
    // The message gave back its share when it ended, taking the count from 2 to 1. The last
    // reference is the test's own.
    EXPECT_EQ(shared->getReferenceCount(), 1);
    shared->dropReference();
}

TEST_F(FMessageTest, InterfacesAreSharedAndReadAsObjects) {
    auto* object = new CountedObject(4);
    FMessage message("m");
    message.setUnknown("u", object);
    EXPECT_EQ(object->getReferenceCount(), 2);
    EXPECT_EQ(message.getUnknown("u"), static_cast<FUnknown*>(object));
    EXPECT_EQ(message.getObject("u"), object);
    // The reads above add no reference, so removing the value brings the count straight from 2
    // back to 1.
    message.setUnknown("u", nullptr);
    EXPECT_FALSE(message.hasAttribute("u"));
    EXPECT_EQ(object->getReferenceCount(), 1);
    object->dropReference();
}

TEST_F(FMessageTest, CopyClonesOwnedValuesAndLeavesOutNotCopied) {
    int variable = 0;
    FMessage message("copy me");
    message.setObject("owned", new CountedObject(8), FMessage::kOwn);
    // A pointer is copied as a bare address, so message and copy point to the same variable.
    message.setPointer("p", &variable);
    // The flag belongs to the single attribute, which is why it is set through the list and not by
    // the message's own setter.
    message.getAttributes().setInt("private", 1, FSortedAttributeList::kNotCopied);
    FMessage* copy = message.clone();
    EXPECT_TRUE(copy->isMessage("copy me"));
    EXPECT_FALSE(copy->hasAttribute("private"));
    EXPECT_EQ(copy->getPointer("p"), &variable);
    // The owned object is cloned: another address with the same value 8. Sharing it would leave
    // two messages owning one object.
    EXPECT_NE(copy->getObject("owned"), message.getObject("owned"));
    EXPECT_EQ(valueOf(copy->getObject("owned")), 8);
    copy->dropReference();
}

TEST(FMessage, AnswersItsInterfacesAndItsObject) {
    auto* message = new FMessage("m");
    IMessage* first = queryInterface<IMessage>(static_cast<CmObject*>(message));
    IMessage2* second = queryInterface<IMessage2>(static_cast<CmObject*>(message));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<IMessage*>(second), first);
    FObject* behind = FObject::unknownToObject(first);
    EXPECT_EQ(behind, static_cast<FObject*>(message));
    // One reference comes from new, one from each of the two queries and one from unknownToObject,
    // which makes four. Each is dropped below.
    EXPECT_EQ(message->getReferenceCount(), 4);
    behind->dropReference();
    first->dropReference();
    second->dropReference();
    // The second argument asks whether base classes count; without them only the message's own
    // class matches.
    EXPECT_TRUE(message->isOfClass("CmObject", true));
    EXPECT_FALSE(message->isOfClass("CmObject", false));
    message->dropReference();
}

TEST(FMessage, IsCreatedByNameAndByInterfaceIds) {
    ClassFactory* factory = ClassFactory::instance();
    for (const FUID* id : {&IMessage::iid, &IMessage2::iid}) {
        FObject* made = factory->createByCID(id->bytes());
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->isExactClass("FMessage"));
        EXPECT_STREQ(static_cast<FMessage*>(made)->getMessageID(), "");
        made->dropReference();
    }
    FObject* byName = factory->createByName("FMessage");
    ASSERT_NE(byName, nullptr);
    byName->dropReference();
    // This id leads to the process's one messenger and not to a new object, so nothing is released
    // here.
    EXPECT_EQ(factory->createByCID(IMessenger::iid.bytes()),
              static_cast<FObject*>(FMessenger::instance()));
}

TEST_F(FMessageTest, StreamFormRoundTripsStoredValues) {
    FMessage message("Round");
    message.setInt("int", -5);
    message.setFloat("float", 2.5);
    message.setString8("text", "eight");
    message.setString16("wide", u"\u00e9t\u00e9");
    message.setObject("object", new CountedObject(6), FMessage::kOwn);
    // A pointer means nothing in another process, so it is left out of the stream. With the
    // attribute flagged below, seven values are set and five come back.
    message.setPointer("pointer", &message);
    message.getAttributes().setInt("hidden", 1, FSortedAttributeList::kNotStored);
    ArchiveRoundTrip trip;
    ASSERT_TRUE(trip.save(message));

    FMessage loaded;
    ASSERT_TRUE(trip.load(loaded));
    EXPECT_TRUE(loaded.isMessage("Round"));
    EXPECT_EQ(loaded.getAttributes().getList()->getCount(), 5);
    EXPECT_EQ(loaded.getInt("int"), -5);
    EXPECT_EQ(loaded.getFloat("float"), 2.5);
    EXPECT_STREQ(loaded.getString8("text"), "eight");
    EXPECT_EQ(std::u16string(loaded.getString16("wide")), u"\u00e9t\u00e9");
    EXPECT_EQ(valueOf(loaded.getObject("object")), 6);
    EXPECT_FALSE(loaded.hasAttribute("pointer"));
    EXPECT_FALSE(loaded.hasAttribute("hidden"));
}

TEST(FMessage, APointerOnlyMessageSavesItsIdAndCountZero) {
    FMessage message("Id");
    message.setPointer("p", &message);
    ArchiveRoundTrip trip;
    ASSERT_TRUE(trip.save(message));
    // The id comes first as a four-byte length, high byte first, that includes the end mark: 3 for
    // "Id". Then follow the text with its zero and a four-byte count of records, here 0 because
    // the pointer is not stored.
    EXPECT_EQ(trip.stream.memory.bytes, (std::vector<uint8>{0, 0, 0, 3, 'I', 'd', 0, 0, 0, 0, 0}));
}

TEST(FMessage, LoadReplacesValuesOnlyWhenTheStreamHasSome) {
    FMessage empty("E");
    FMessage two("T");
    two.setInt("a", 1);
    two.setInt("b", 2);
    ArchiveRoundTrip emptyTrip;
    ArchiveRoundTrip twoTrip;
    ASSERT_TRUE(emptyTrip.save(empty));
    ASSERT_TRUE(twoTrip.save(two));

    FMessage target("old");
    target.setInt("kept", 9);
    // A stream with no values changes the id but leaves the attributes already there. With one or
    // more values, as in the second load, the old attributes are dropped first.
    ASSERT_TRUE(emptyTrip.load(target));
    EXPECT_TRUE(target.isMessage("E"));
    EXPECT_EQ(target.getInt("kept"), 9);
    ASSERT_TRUE(twoTrip.load(target));
    EXPECT_FALSE(target.hasAttribute("kept"));
    EXPECT_EQ(target.getInt("a") + target.getInt("b"), 3);
}

TEST(FMessage, LoadFailsOnAShortStreamKeepingWhatItRead) {
    FMessage two("T");
    two.setInt("a", 1);
    two.setInt("b", 2);
    ArchiveRoundTrip trip;
    ASSERT_TRUE(trip.save(two));
    std::vector<uint8>& bytes = trip.stream.memory.bytes;
    // For the id "T" the length takes bytes 0 to 3 and the text 4 and 5. The cuts therefore fall
    // before everything, inside the text, inside the record count at 6 to 9, and one byte before
    // the end of the last record.
    for (size_t cut : {size_t(0), size_t(5), size_t(9), bytes.size() - 1}) {
        ArchiveRoundTrip shortTrip;
        shortTrip.stream.memory.bytes.assign(bytes.begin(), bytes.begin() + cut);
        FMessage target;
        EXPECT_FALSE(shortTrip.load(target)) << cut;
    }
    ArchiveRoundTrip shortTrip;
    shortTrip.stream.memory.bytes.assign(bytes.begin(), bytes.end() - 1);
    FMessage target;
    shortTrip.load(target);
    // The first record was complete and stays although the load failed; the cut record adds
    // nothing. Callers must not take a failed load for an untouched message.
    EXPECT_EQ(target.getInt("a"), 1);
    EXPECT_FALSE(target.hasAttribute("b"));
}

namespace {

// Writes a value and reads it back, but refuses it.
class UnreadableObject : public CmObject {
    CMCLASS(UnreadableObject, CmObject)

public:
    bool save(FArchive& archive) override { return archive.getStream()->writeInt32(77); }
    bool load(FArchive& archive) override {
        int32 value = 0;
        // Reads exactly the bytes that save wrote, so the refusal comes from the answer alone and
        // not from a wrong place in the stream.
        archive.getStream()->readInt32(value);
        return false;
    }
    static FObject* create() { return new UnreadableObject; }
};

// Ties the class name to its maker and base class, so that a reader can build the object before
// asking it to load.
MetaClass UnreadableObject::metaClass("UnreadableObject", &UnreadableObject::create, nullptr,
                                      &CmObject::metaClass);

}  // namespace

TEST(FMessage, LoadSkipsARecordWhoseObjectCannotBeRead) {
    FMessage message("Skip");
    message.setInt("a", 1);
    message.setObject("b", new UnreadableObject, FMessage::kOwn);
    message.setInt("c", 3);
    KestrovanTest::MemoryStream stream;
    {
        // The writer ends with this block, before the stream is rewound for reading.
        FNewArchive writer(&stream, FArchive::kWriting);
        ASSERT_TRUE(message.save(writer));
    }
    stream.rewind();
    FMessage loaded;
    FNewArchive reader(&stream, FArchive::kReading);
    ASSERT_TRUE(loaded.load(reader));
    // A refusing object is not a stream error. The record is skipped and the load succeeds, unlike
    // with a stream that is too short.
    EXPECT_EQ(reader.getError(), 0);
    EXPECT_EQ(loaded.getInt("a"), 1);
    EXPECT_FALSE(loaded.hasAttribute("b"));
    // Comes back right only if reading went on exactly behind the skipped record.
    EXPECT_EQ(loaded.getInt("c"), 3);
}

namespace {

// Writes the message into the stream through a new archive of the class and
// reads it back into loaded; false when either fails.
template <class Archive>
bool writtenAndRead(FMessage& message, FMemoryStream& stream, FMessage& loaded) {
    {
        // The block ends the writer before the stream is rewound and read.
        Archive writer(&stream, FArchive::kWriting);
        if (!message.save(writer))
            return false;
    }
    stream.rewind();
    Archive reader(&stream, FArchive::kReading);
    return loaded.load(reader);
}

}  // namespace

// A skipped record releases the objects read inside it, and a record after it
// may refer back to one of them: the simple archive keeps them for that. Two
// records of one key both stay.
TEST(FMessage, LoadFollowsABackReferenceIntoASkippedRecord) {
    FMessage message("Skip");
    Held<CmString> text(new CmString("shared"));
    auto* array = new CmArray(0, 10);
    array->setOwnership(CmContainer::kOwns);
    // The owning array takes over a reference, so one is added for it; the other stays with the
    // holder.
    text->addReference();
    array->add(text.get());
    // The array reads its text first and fails at this second element, so the whole record "a" is
    // given up after the text was made.
    array->add(new UnreadableObject);
    message.setObject("a", array, FMessage::kOwn);
    // The text was already written within "a", so here the archive stores only a reference back to
    // it.
    message.setObject("b", text.get(), FMessage::kShare);
    // Appending adds a second record with the same key, where the message's own setter would
    // replace the first.
    message.getAttributes().setObject("b", text.get(), FSortedAttributeList::kShare,
                                      FSortedAttributeList::kAppend);
    // From here on only the message keeps the text alive.
    text.reset();
    FMemoryStream stream;
    FMessage loaded;
    ASSERT_TRUE(writtenAndRead<FSimpleArchive>(message, stream, loaded));
    EXPECT_FALSE(loaded.hasAttribute("a"));
    CmOrderedArray* list = loaded.getAttributes().getList();
    ASSERT_EQ(2, list->getCount());
    for (int32 i = 0; i < 2; i++) {
        auto* record = static_cast<FStringIDAttribute*>(list->at(i));
        EXPECT_STREQ("b", record->getKey().chars8());
        EXPECT_STREQ("shared", record->getString8());
    }
}

namespace {

// Writes the message through the archive, reads it back and keeps the bytes
// as a seed of the message reader's fuzz target.
template <class Archive>
void expectSeedReadsBack(FMessage& message, const char* seed) {
    // Both archive forms run the same checks, so the seed's name is added to each failure message.
    SCOPED_TRACE(seed);
    FMemoryStream stream;
    FMessage loaded;
    ASSERT_TRUE(writtenAndRead<Archive>(message, stream, loaded));
    // The two records under "Text" both count, together with "n".
    EXPECT_EQ(3, loaded.getAttributes().getList()->getCount());
    EXPECT_STREQ("/tmp/a", loaded.getString8("Text"));
    // Reached only when the message could be written and read, since the assertion above leaves
    // the function otherwise.
    KestrovanTest::keepFuzzSeed("message", seed, stream.getData(),
                                static_cast<size_t>(stream.getSize()));
}

}  // namespace

// The seeds of fuzz/corpus/message showing one key twice, the second record
// referring back to the first one's text, in both archive forms; written with
// KESTROVAN_FUZZ_SEEDS set (see tests/storage/fuzzseeds_test.cpp).
TEST(FMessage, DuplicateKeySeedsReadBack) {
    FMessage message("PathChanged");
    Held<CmString> text(new CmString("/tmp/a"));
    // Shared, so the holder keeps its own reference and the same text can go in a second time
    // below.
    message.setObject("Text", text.get(), FMessage::kShare);
    message.getAttributes().setObject("Text", text.get(), FSortedAttributeList::kShare,
                                      FSortedAttributeList::kAppend);
    message.setInt("n", 2);
    expectSeedReadsBack<FNewArchive>(message, "duplicate-key");
    expectSeedReadsBack<FSimpleArchive>(message, "duplicate-key-simple");
}

// A plain object takes no message and leaves it as it was.
TEST(CmObject, HandlesNoMessageByDefault) {
    CmObject object;
    FMessage message("closeWindow");
    // An answer of 0 means that the message was not handled.
    EXPECT_EQ(0, object.handleMessage(message));
    EXPECT_TRUE(message.isMessage("closeWindow"));
}
