/*
 * Sends messages through writeNetMessage and NNetMessageReader and checks that what comes back is
 * equal, then feeds the reader bytes it has to refuse. written() turns a message into bytes, and
 * readBack() turns bytes into a message whose single reference the test must drop. handMade() and
 * the back reference test lay out the fields one by one, so they fix the format independently of
 * the writer. A refusal shows as a null message plus an error text, and the tests compare that
 * text to make sure the intended check fired.
 */
#include "storage/nnetmessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/cmstring.h"
#include "containers/fattributevalue.h"
#include "containers/fmemorystream.h"
#include "storage/fsimplearchive.h"
#include "storage/furl.h"

using namespace Kestrovan;

namespace {

typedef std::vector<uint8> Bytes;

Bytes written(const char* name, FMessage& message) {
    FMemoryStream stream;
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
    // void.
    EXPECT_TRUE(writeNetMessage(stream, name, &message));
    // The bytes are copied out because the stream's buffer ends with this function.
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

// A message with every plain kind of value.
FMessage* plainMessage() {
    auto* message = new FMessage("Hello");
    message->setInt("n", -42);
    // 2.5 has an exact binary form, so the test may compare it with plain equality after the trip.
    message->setFloat("f", 2.5);
    message->setString8("text", "abc");
    // Two of the four characters lie above 127, so this text is more than widened ASCII.
    message->setString16("wide", u"gr\u00FC\u00DF");
    return message;
}

// The message read back, owned by the test; null when refused.
FMessage* readBack(const NNetMessageReader& reader, const Bytes& bytes, std::string& name,
                   std::string& error) {
    // Filled by the reader and copied to name further down. After a refusal name keeps its former
    // content.
    String addressee;
    IMessage* read = reader.read(bytes.data(), static_cast<int64>(bytes.size()), addressee, error);
    if (!read)
        return nullptr;
    name = addressee.chars8();
    // The object is fetched before the reader's reference is dropped. One reference has to remain
    // afterwards, since the tests go on using the message and drop it themselves.
    FObject* object = FObject::unknownToObject(read);
    read->dropReference();
    return static_cast<FMessage*>(object);
}

// The head of a message by hand: name, reserved, ID, record count, then one
// key and flag word.
Bytes handMade(int32 reserved, int32 count, uint16 flags) {
    FMemoryStream stream;
    // The archive writes into the same stream that the direct calls below use, so the order of the
    // statements is the order of the bytes.
    FSimpleArchive archive(&stream, FArchive::kWriting);
    FString("Inbox").writeToArchive(archive);
    stream.writeInt32(reserved);
    FString("Hello").writeToArchive(archive);
    stream.writeInt32(count);
    FString("key").writeToArchive(archive);
    stream.writeUInt16(flags);
    // The same eight bytes follow whatever the flags say. The refusal cases therefore differ just
    // in the arguments, and their errors point to the field that was changed.
    stream.writeInt64(7);
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

}  // namespace

TEST(NNetMessageReader, ReadsBackWhatTheWriterWrote) {
    FMessage* message = plainMessage();
    Bytes bytes = written("Inbox", *message);
    // Dropped before reading, so everything checked below has to come from the bytes.
    message->dropReference();

    NNetMessageReader reader;
    std::string name, error;
    FMessage* read = readBack(reader, bytes, name, error);
    ASSERT_NE(read, nullptr) << error;
    EXPECT_EQ(name, "Inbox");
    EXPECT_TRUE(read->isMessage("Hello"));
    EXPECT_EQ(read->getInt("n"), -42);
    EXPECT_EQ(read->getFloat("f"), 2.5);
    EXPECT_STREQ(read->getString8("text"), "abc");
    EXPECT_EQ(std::u16string(read->getString16("wide")), u"gr\u00FC\u00DF");
    read->dropReference();

    // Big-endian: the name's length + 1 comes first.
    ASSERT_GE(bytes.size(), 4u);
    // "Inbox" has 5 characters, and 5 + 1 = 6 written as a 32-bit number gives 0, 0, 0, 6.
    EXPECT_EQ((Bytes{bytes[0], bytes[1], bytes[2], bytes[3]}), (Bytes{0, 0, 0, 6}));
}

TEST(NNetMessageReader, TakesObjectsOnlyOfAllowedClasses) {
    auto* message = new FMessage("Open");
    auto* url = new FUrl(u"http://example.org/a");
    // The message becomes the owner of url, which is why the test never drops url itself.
    message->setObject("url", url, FMessage::kOwn);
    Bytes bytes = written("Inbox", *message);
    message->dropReference();

    std::string name, error;
    // A fresh reader has no allowed classes set, so the same bytes that pass further down are
    // refused here.
    EXPECT_EQ(readBack(NNetMessageReader(), bytes, name, error), nullptr);
    EXPECT_EQ(error, "object of a class not allowed");

    NNetMessageReader allowing;
    // The permission belongs to this one reader and has to be given before it reads.
    allowing.allowClass("FUrl");
    FMessage* read = readBack(allowing, bytes, name, error);
    ASSERT_NE(read, nullptr) << error;
    CmObject* object = read->getObject("url");
    ASSERT_NE(object, nullptr);
    // Fatal on failure, because the cast on the next line relies on the class being right.
    ASSERT_TRUE(object->isOfClass("FUrl", true));
    EXPECT_EQ(std::string(static_cast<FUrl*>(object)->getHost().chars8()), "example.org");
    // The object was looked at through the message and has no reference of its own here, so the
    // message must outlive those checks.
    read->dropReference();
}

TEST(NNetMessageReader, RefusesWhatIsNotAWholePlainMessage) {
    FMessage* message = plainMessage();
    Bytes whole = written("Inbox", *message);
    message->dropReference();
    NNetMessageReader reader;
    std::string name, error;
    // Every cut short of the whole message.
    for (size_t length = 0; length < whole.size(); length++) {
        // The first cut is empty, and data() of an empty vector may be null, so the reader also
        // has to cope with a null pointer of size 0.
        Bytes cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length));
        EXPECT_EQ(readBack(reader, cut, name, error), nullptr) << length;
    }

    // Each case spoils one thing and leaves the rest in order. The counts -1 and 257 come with
    // bytes for a single record, so "bad record count" must result from judging the number itself,
    // not from running out of data.
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"reserved field set", handMade(1, 1, FAttributeValue::kInt), "reserved field not 0"},
        {"negative count", handMade(0, -1, FAttributeValue::kInt), "bad record count"},
        {"count above the limit", handMade(0, 257, FAttributeValue::kInt), "bad record count"},
        {"interface value", handMade(0, 1, FAttributeValue::kInterface),
         "value of a kind that does not travel"},
        {"raw pointer", handMade(0, 1, FAttributeValue::kPointer),
         "value of a kind that does not travel"},
        {"two kinds", handMade(0, 1, FAttributeValue::kInt | FAttributeValue::kFloat),
         "value of a kind that does not travel"},
        {"borrowed text", handMade(0, 1, FAttributeValue::kText | FAttributeValue::kBorrowed),
         "bad value"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(readBack(reader, test.bytes, name, error), nullptr) << test.what;
        EXPECT_EQ(error, test.error) << test.what;
    }
}

// A text record may refer back to the text object of an earlier record,
// which the reader has long copied into the message.
TEST(NNetMessageReader, FollowsABackReferenceToATextReadBefore) {
    FMemoryStream stream;
    FSimpleArchive archive(&stream, FArchive::kWriting);
    FString("Inbox").writeToArchive(archive);
    stream.writeInt32(0);
    FString("Hello").writeToArchive(archive);
    // Two records follow, and the second gives a number where its text object would stand.
    stream.writeInt32(2);
    FString("a").writeToArchive(archive);
    stream.writeUInt16(FAttributeValue::kText);
    stream.writeInt32(FSimpleArchive::kNewClassTag);
    // The length counts the terminating zero: 8 characters of "CmString" + 1 = 9, the same 9 bytes
    // written next.
    stream.writeInt32(9);
    stream.writeRaw("CmString", 9);
    stream.writeInt16(0);
    FString("abc").writeToArchive(archive);
    FString("b").writeToArchive(archive);
    stream.writeUInt16(FAttributeValue::kText);
    // The class is number 1, the object number 2.
    stream.writeInt32(2);
    Bytes bytes(stream.getData(), stream.getData() + stream.getSize());

    std::string name, error;
    FMessage* read = readBack(NNetMessageReader(), bytes, name, error);
    ASSERT_NE(read, nullptr) << error;
    // Both keys must yield the text, although its characters occur once in the stream.
    EXPECT_STREQ(read->getString8("a"), "abc");
    EXPECT_STREQ(read->getString8("b"), "abc");
    read->dropReference();
}

TEST(NNetMessageReader, RefusesAMessageAboveItsSizeLimit) {
    auto* message = new FMessage("Big");
    message->setString8("text", std::string(300, 'x').c_str());
    Bytes bytes = written("Inbox", *message);
    message->dropReference();
    NNetMessageReader::Limits limits;
    // One byte less than the message needs, which must be refused. The exact size is accepted
    // below, so the limit is inclusive.
    limits.maxBytes = static_cast<int32>(bytes.size()) - 1;
    std::string name, error;
    EXPECT_EQ(readBack(NNetMessageReader(limits), bytes, name, error), nullptr);
    EXPECT_EQ(error, "too large");
    limits.maxBytes = static_cast<int32>(bytes.size());
    FMessage* read = readBack(NNetMessageReader(limits), bytes, name, error);
    ASSERT_NE(read, nullptr) << error;
    read->dropReference();
}

// The seeds of fuzz/corpus/netmessage, written with KESTROVAN_FUZZ_SEEDS set
// (see fuzzseeds_test.cpp).
TEST(NNetMessageReader, SeedsReadBack) {
    FMessage* plain = plainMessage();
    auto* hallo = new FMessage("kSendHalloMsg");
    hallo->setInt("msgPort", 6991);
    std::vector<std::pair<std::string, Bytes>> seeds = {
        {"plain", written("Inbox", *plain)}, {"hallo", written("kNetMessengerName", *hallo)}};
    // The seeds hold copies of the bytes, so the messages can go before anything is read.
    plain->dropReference();
    hallo->dropReference();
    NNetMessageReader reader;
    for (const auto& [file, bytes] : seeds) {
        std::string name, error;
        FMessage* read = readBack(reader, bytes, name, error);
        // Fatal, so a seed that cannot be read back ends the test before any file is written.
        ASSERT_NE(read, nullptr) << file << ": " << error;
        read->dropReference();
    }
    // Without the variable the test ends after the reading check and leaves the disk alone.
    const char* folder = std::getenv("KESTROVAN_FUZZ_SEEDS");
    if (!folder)
        return;
    std::filesystem::path target = std::filesystem::path(folder) / "netmessage";
    std::filesystem::create_directories(target);
    for (const auto& [file, bytes] : seeds) {
        // Binary mode keeps platforms with line end translation from altering bytes of value 10.
        // An existing seed of the same name is replaced.
        std::ofstream out(target / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
}
