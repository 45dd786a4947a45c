/*
 * Exercises FFileType, a record of a name, a four-byte Mac type code and four type texts, which
 * the constructor takes in the order name, code, DOS, Unix, MIME, second MIME. The first tests
 * cover the value itself: case folding, matching and copying. The persistence tests send it
 * through a binary archive and through keyed attributes, and neither brings the MIME types back.
 * The registry and detector tests work on lists shared by the whole process, so they compare
 * counts with a starting value, register static objects and let their own detectors answer only
 * while a test runs.
 */
#include "containers/ffiletype.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/classfactory.h"
#include "containers/fmemorystream.h"
#include "support/memorystream.h"
#include "support/pathtext.h"
#include "support/testarchive.h"
#include "support/testattributes.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::MemoryStream;
using KestrovanTest::TestArchive;
using KestrovanTest::TestAttributes;

namespace {

}  // namespace

TEST(FFileType, BuildsTheMacTypeFromUpToFourCharacters) {
    // The text fills the code from the highest byte down and absent characters stay zero: "BMP"
    // gives 0x42, 0x4D, 0x50, 0x00. A blank counts as a character, so "PDF " ends in 0x20 instead.
    EXPECT_EQ(0x424D5000u, FFileType("Bitmap File", "BMP").getMacType());
    EXPECT_EQ(0x4B524646u, FFileType(nullptr, "KRFF").getMacType());
    EXPECT_EQ(0x50444620u, FFileType(nullptr, "PDF ").getMacType());
    EXPECT_EQ(0x54455854u, FFileType(nullptr, "TEXTS").getMacType()) << "four at most";
    EXPECT_EQ(0u, FFileType(nullptr, "").getMacType());
    EXPECT_EQ(0u, FFileType(nullptr, nullptr).getMacType());
    // A byte above 0x7F goes in by its bits: 0x80 lands in the top byte and the three lower bytes
    // stay zero.
    EXPECT_EQ(0x80000000u, FFileType::macTypeFromText("\x80"));
}

TEST(FFileType, LowerCasesTheTypeTextsButNotTheName) {
    FFileType type("Bitmap File", "BMP", "BMP", "Bmp", "Image/Bitmap", "IMAGE/X-BMP");
    EXPECT_EQ(u"Bitmap File", utf16Of(type.getName()));
    EXPECT_EQ(u"bmp", utf16Of(type.getExtension()));
    EXPECT_EQ(u"bmp", utf16Of(type.getUnixType()));
    EXPECT_EQ(u"image/bitmap", utf16Of(type.getMimeType()));
    EXPECT_EQ(u"image/x-bmp", utf16Of(type.getMimeType2()));

    // The setters fold case just as the constructor does, for 8-bit and 16-bit texts alike, so a
    // type changed later still compares equal to one built with the same texts.
    type.setDosType(u"DIB");
    type.setUnixType("DIB");
    type.setMimeTypes("A", u"B");
    type.setName("Device Independent");
    EXPECT_EQ(u"dib", utf16Of(type.getExtension()));
    EXPECT_EQ(u"dib", utf16Of(type.getUnixType()));
    EXPECT_EQ(u"a", utf16Of(type.getMimeType()));
    EXPECT_EQ(u"b", utf16Of(type.getMimeType2()));
    EXPECT_EQ(u"Device Independent", utf16Of(type.getName()));
}

TEST(FFileType, IsDefinedByATypeTextOtherThanTheSecondMimeOrACode) {
    FFileType type;
    EXPECT_FALSE(type.isDefined());
    // A name is only a label and a second MIME type only an alternative, so neither makes a type
    // defined, not even both together.
    type.setName("Named only");
    EXPECT_FALSE(type.isDefined());
    type.setMimeTypes("", "second/only");
    EXPECT_FALSE(type.isDefined());
    EXPECT_TRUE(FFileType(0x54455854u).isDefined());
    EXPECT_TRUE(FFileType(nullptr, nullptr, nullptr, "unix").isDefined());
    EXPECT_TRUE(FFileType(nullptr, nullptr, nullptr, nullptr, "text/plain").isDefined());

    // Every field is set first. The name and the second MIME type do not count for isDefined(), so
    // they need checks of their own to show that clear() reached them.
    FFileType full("Text File", "TXT", "txt", "txt", "text/plain", "x");
    full.clear();
    EXPECT_FALSE(full.isDefined());
    EXPECT_TRUE(full.getName().isEmpty());
    EXPECT_TRUE(full.getMimeType2().isEmpty());
}

// Fields are compared kind by kind, and one agreeing pair is enough even when others differ:
// "TEXT" against "KRFF" still matches through "xml" and "XML". Two unset fields never count as
// agreement, otherwise nearly any two types would match. Only the two MIME fields are also
// compared crosswise; a DOS type is not held against a Unix type.
TEST(FFileType, MatchesWhenOneSetFieldAgrees) {
    struct Case {
        FFileType a;
        FFileType b;
        bool match;
        const char* what;
    } cases[] = {
        {FFileType("A", "TEXT"), FFileType("B", "TEXT"), true, "the same Mac type alone"},
        {FFileType("A", nullptr, ""), FFileType("A", nullptr, ""), false, "only empty DOS types"},
        {FFileType("Same", nullptr), FFileType("Same", nullptr), false, "names never match"},
        {FFileType(nullptr, "TEXT", "xml"), FFileType(nullptr, "KRFF", "XML"), true, "DOS type"},
        {FFileType(nullptr, nullptr, "a", "xml"), FFileType(nullptr, nullptr, "b", "xml"), true,
         "Unix type"},
        {FFileType(nullptr, nullptr, nullptr, nullptr, "text/xml"),
         FFileType(nullptr, nullptr, nullptr, nullptr, "text/xml"), true, "MIME type"},
        {FFileType(nullptr, nullptr, nullptr, nullptr, "a", "z"),
         FFileType(nullptr, nullptr, nullptr, nullptr, "b", "z"), true, "second MIME types"},
        {FFileType(nullptr, nullptr, nullptr, nullptr, "image/bmp"),
         FFileType(nullptr, nullptr, nullptr, nullptr, "x", "image/bmp"), true,
         "MIME against the other's second MIME"},
        {FFileType(nullptr, nullptr, nullptr, nullptr, "x", "image/bmp"),
         FFileType(nullptr, nullptr, nullptr, nullptr, "image/bmp"), true,
         "second MIME against the other's MIME"},
        {FFileType(nullptr, nullptr, "bmp"), FFileType(nullptr, nullptr, nullptr, "bmp"), false,
         "a DOS type against a Unix type"},
    };
    // isEqual() must give the same answer as matches(), so equality here means "describes the same
    // kind of file" and not "has identical fields". It is therefore not transitive: A may match B
    // by DOS type and B match C by MIME type while A and C share nothing.
    for (const Case& c : cases) {
        EXPECT_EQ(c.match, c.a.matches(c.b)) << c.what;
        EXPECT_EQ(c.match, c.a.isEqual(&c.b)) << c.what;
    }
    // isEqual() takes a general object, so it has to turn down null and objects of another class
    // before it looks at type fields.
    CmObject other;
    EXPECT_FALSE(FFileType(0x54455854u).isEqual(&other));
    EXPECT_FALSE(FFileType(0x54455854u).isEqual(nullptr));
}

TEST(FFileType, CopiesAllSixFields) {
    // The DOS and Unix texts differ on purpose, as do the two MIME types, so a copy that mixed up
    // two fields would show.
    FFileType type("Bitmap File", "BMP", "bmp", "bmp2", "image/bitmap", "image/x");
    FFileType* copy = type.clone();
    FFileType assigned;
    assigned = type;
    const FFileType* copies[] = {copy, &assigned};
    for (const FFileType* t : copies) {
        EXPECT_EQ(0x424D5000u, t->getMacType());
        EXPECT_EQ(u"Bitmap File", utf16Of(t->getName()));
        EXPECT_EQ(u"bmp", utf16Of(t->getExtension()));
        EXPECT_EQ(u"bmp2", utf16Of(t->getUnixType()));
        EXPECT_EQ(u"image/bitmap", utf16Of(t->getMimeType()));
        EXPECT_EQ(u"image/x", utf16Of(t->getMimeType2()));
    }
    // clone() hands its caller a reference to give back; the assigned object is a local and needs
    // no release.
    copy->dropReference();

    // The factory builds the object from its class name alone, which gives an undefined type with
    // no fields set. The caller owns the reference it returns.
    FObject* made = ClassFactory::instance()->createByName("FFileType");
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(made->isOfClass("CmObject", true));
    EXPECT_FALSE(static_cast<FFileType*>(made)->isDefined());
    made->dropReference();
}

// Persistent forms

TEST(FFileTypePersistence, SavesTheCodeAndThreeTextsAsStreamStrings) {
    FFileType type("Bm", "BMP", "bmp", nullptr, "image/bitmap");
    MemoryStream out;
    TestArchive archive(out, FArchive::kWriting);
    ASSERT_TRUE(type.save(archive));
    // Each text is a four-byte count, highest byte first, and then that many bytes. The count
    // includes the closing zero and the three-byte UTF-8 mark behind it: "bmp" takes 3 + 1 + 3 = 7
    // and "Bm" takes 2 + 1 + 3 = 6. A missing text is a bare count of zero, which keeps the later
    // fields in their places.
    const std::vector<uint8> expected = {
        0x42, 0x4D, 0x50, 0x00,                                         // the type code
        0,    0,    0,    7,    'b', 'm', 'p', 0,    0xEF, 0xBB, 0xBF,  // DOS type, 16-bit text
        0,    0,    0,    0,                                            // no Unix type
        0,    0,    0,    6,    'B', 'm', 0,   0xEF, 0xBB, 0xBF,        // the name
    };
    EXPECT_EQ(expected, out.bytes()) << "no MIME types";
}

TEST(FFileTypePersistence, LoadsWhatItSaved) {
    FFileType type("Kestrovan Resource File", "KRFF", "krf", "krf2", "x/y", "z");
    MemoryStream stream;
    TestArchive writer(stream, FArchive::kWriting);
    ASSERT_TRUE(type.save(writer));
    // Writing left the position at the end of the record, so the reader would find nothing without
    // this.
    stream.rewind();
    TestArchive reader(stream, FArchive::kReading);
    // The target starts with a MIME type of its own to show that load() leaves alone what the
    // record does not hold, rather than clearing the object first.
    FFileType loaded(nullptr, nullptr, nullptr, nullptr, "kept/mime");
    ASSERT_TRUE(loaded.load(reader));
    EXPECT_EQ(0x4B524646u, loaded.getMacType());
    EXPECT_EQ(u"krf", utf16Of(loaded.getExtension()));
    EXPECT_EQ(u"krf2", utf16Of(loaded.getUnixType()));
    EXPECT_EQ(u"Kestrovan Resource File", utf16Of(loaded.getName()));
    EXPECT_EQ(u"kept/mime", utf16Of(loaded.getMimeType())) << "not in the binary form";
    EXPECT_EQ(0, reader.getError());
}

TEST(FFileTypePersistence, ALoadOrSaveCutShortAnswersFalseAndTheArchiveTellsTheFailure) {
    // The record holds the code and the DOS type, 4 + 4 + 4 = 12 bytes, and ends where the count
    // of the Unix type should begin. Its text has no UTF-8 mark, and loads all the same.
    uint8 record[] = {0x54, 0x58, 0x54, 0x00, 0, 0, 0, 4, 't', 'x', 't', 0};
    FMemoryStream in(record, sizeof(record));
    TestArchive reader(in, FArchive::kReading);
    FFileType type("Name", nullptr, nullptr, "unix");
    // Fields are stored as they are read, so a failed load leaves the object partly changed: code
    // and DOS type are already the new ones. A caller that needs the old value must load into a
    // second object.
    EXPECT_FALSE(type.load(reader));
    EXPECT_EQ(0x54585400u, type.getMacType());
    EXPECT_EQ(u"txt", utf16Of(type.getExtension()));

    // Six bytes take the four-byte code but not the four-byte count that follows, so saving stops
    // inside the record.
    uint8 block[6] = {};
    FMemoryStream small(block, sizeof(block));
    TestArchive writer(small, FArchive::kWriting);
    EXPECT_FALSE(FFileType("Text", "TXT", "txt").save(writer));
    EXPECT_EQ(FArchive::kStreamFailed, writer.getError());
}

TEST(FFileTypePersistence, SavesOnlyTheAttributesThatAreSet) {
    FFileType named;
    named.setName("Only a name");
    TestAttributes attributes;
    // Unset fields leave no key at all instead of an empty value, and saving still succeeds with a
    // name alone.
    ASSERT_TRUE(named.saveAttributes(attributes));
    EXPECT_TRUE(attributes.hasKey("Name"));
    EXPECT_FALSE(attributes.hasKey("MacType"));
    EXPECT_FALSE(attributes.hasKey("DosType"));
    EXPECT_FALSE(attributes.hasKey("UnixType"));

    FFileType full("Bitmap File", "BMP", "bmp", "bmpx", "image/bitmap");
    TestAttributes all;
    ASSERT_TRUE(full.saveAttributes(all));
    EXPECT_EQ(0x424D5000, all.intAt("MacType"));
    ASSERT_NE(nullptr, all.textAt("DosType"));
    EXPECT_EQ(u"bmp", std::u16string(all.textAt("DosType")->chars16()));
    EXPECT_EQ(u"bmpx", std::u16string(all.textAt("UnixType")->chars16()));
    EXPECT_EQ(u"Bitmap File", std::u16string(all.textAt("Name")->chars16()));

    FFileType loaded;
    ASSERT_TRUE(loaded.loadAttributes(all));
    EXPECT_EQ(0x424D5000u, loaded.getMacType());
    EXPECT_EQ(u"bmp", utf16Of(loaded.getExtension()));
    EXPECT_EQ(u"bmpx", utf16Of(loaded.getUnixType()));
    EXPECT_EQ(u"Bitmap File", utf16Of(loaded.getName()));
    // The source had the MIME type "image/bitmap", but it does not come back through the
    // attributes.
    EXPECT_TRUE(loaded.getMimeType().isEmpty());
}

TEST(FFileTypePersistence, LoadingAttributesKeepsFieldsWithoutAValueOfTheirKind) {
    TestAttributes attributes;
    // A value of the wrong kind is treated like a missing one: the field keeps what it had and
    // loading still answers true. The similar key "MacType2" must not be taken for "MacType".
    attributes.setStringObject("MacType", ConstString("TEXT"), 0);  // a text, not an integer
    attributes.setInt64("Name", 5);                                 // an integer, not a text
    attributes.setStringObject("DosType", ConstString("XML"), 0);   // taken as stored
    attributes.setInt64("MacType2", 1);
    FFileType type("Kept", "KRFF", "krf", "unix");
    ASSERT_TRUE(type.loadAttributes(attributes));
    EXPECT_EQ(0x4B524646u, type.getMacType());
    EXPECT_EQ(u"Kept", utf16Of(type.getName()));
    // Loading bypasses the case folding of the setters, so "XML" stays in capitals here.
    EXPECT_EQ(u"XML", utf16Of(type.getExtension()));
    EXPECT_EQ(u"unix", utf16Of(type.getUnixType()));

    TestAttributes highCode;
    // The code has its top bit set and does not fit a positive 32-bit integer. It is stored as a
    // 64-bit value and must come back with the same 32 bits.
    highCode.setInt64("MacType", 0xFF000001u);
    ASSERT_TRUE(type.loadAttributes(highCode));
    EXPECT_EQ(0xFF000001u, type.getMacType());
}

// The registry. Registrations stay for the run: the tests use types of their
// own.

TEST(FFileTypeRegistry, FindsARegisteredTypeByExtensionInAnyCase) {
    // The registry hands back the very addresses it was given and keeps them after the test, so
    // these objects must be static; locals would leave dangling pointers behind.
    static FFileType registeredXml("Test XML", nullptr, "qxml", "qxml", "text/qxml");
    static FFileType laterXml("Later XML", "TEXT", "qxml", "qxml");
    static FFileType unixOnly("Unix Only", nullptr, nullptr, "tgz");
    // Other code in the process may have registered types already, so only the growth by three is
    // checked.
    int32 before = FFileType::countRegisteredTypes();
    FFileType::registerType(&registeredXml);
    FFileType::registerType(&laterXml);
    FFileType::registerType(&unixOnly);
    EXPECT_EQ(before + 3, FFileType::countRegisteredTypes());

    EXPECT_EQ(&registeredXml, FFileType::findByExtension(u"QXML")) << "the first registered";
    EXPECT_EQ(&unixOnly, FFileType::findByExtension(u"TgZ"));
    EXPECT_EQ(&registeredXml, FFileType::findByExtension(u"text/QXML")) << "MIME types too";
    EXPECT_EQ(nullptr, FFileType::findByExtension(u"nothing-registered"));
    // unixOnly has no DOS type and laterXml no MIME type, so an empty probe would find one of them
    // if empty texts compared as equal.
    EXPECT_EQ(nullptr, FFileType::findByExtension(u"")) << "an empty probe matches nothing";
}

namespace {

// The log of detector calls, in order. detectBitmap adds the size it was given and detectAnything
// the negated size, so one list shows who was asked and with how many bytes.
std::vector<int32> detectorCalls;
FFileType bitmapType("Bitmap", "BMP", "bmp");
FFileType resourceType("Resource", "KRFF", "krf");

// The detector list is global and keeps its detectors for the run: these
// two are added once and answer only while a test of this suite runs, so
// that the catch-all never hides the detectors of real formats from the
// tests that come later in the same process.
bool detectorsActive = false;

FFileType* detectBitmap(uint8* bytes, int32 size) {
    if (!detectorsActive)
        return nullptr;
    detectorCalls.push_back(size);
    // The size is tested first, so a stream of one byte is never read past its end.
    return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M' ? &bitmapType : nullptr;
}

// Takes whatever does not start with a zero byte. Data of zeros is thus declined by both
// detectors, which the test of the 1024-byte limit relies on.
FFileType* detectAnything(uint8* bytes, int32 size) {
    if (!detectorsActive)
        return nullptr;
    detectorCalls.push_back(-size);
    return size > 0 && bytes[0] != 0 ? &resourceType : nullptr;
}

class FFileTypeDetection : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The static initializer runs once per process even if the suite is set up again, as when
        // tests are repeated, so neither detector enters the list twice. The order matters too:
        // the specific detector goes before the catch-all.
        static const bool added = [] {
            FFileType::addDetector(&detectBitmap);
            FFileType::addDetector(&detectAnything);
            return true;
        }();
        (void)added;
    }
    void SetUp() override {
        detectorCalls.clear();
        detectorsActive = true;
    }
    void TearDown() override { detectorsActive = false; }

    // Returns a stream that the caller releases with dropReference(). It is rewound because
    // writing leaves the position at the end, where detection would find no bytes.
    static FMemoryStream* streamOf(const std::vector<uint8>& bytes) {
        auto* stream = new FMemoryStream;
        if (!bytes.empty())
            stream->writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
        stream->rewind();
        return stream;
    }
};

}  // namespace

TEST_F(FFileTypeDetection, AnEmptyStreamCallsNoDetector) {
    FMemoryStream* stream = streamOf({});
    EXPECT_EQ(nullptr, FFileType::detectFromStream(stream));
    EXPECT_TRUE(detectorCalls.empty());
    stream->dropReference();
    EXPECT_EQ(nullptr, FFileType::detectFromStream(nullptr));
}

TEST_F(FFileTypeDetection, AsksTheDetectorsInOrderUntilOneAnswers) {
    FMemoryStream* bitmap = streamOf({'B', 'M', 1, 2, 3});
    EXPECT_EQ(&bitmapType, FFileType::detectFromStream(bitmap));
    EXPECT_EQ(std::vector<int32>({5}), detectorCalls);
    // Detection reads from the stream and leaves it there, so a caller that goes on to parse the
    // file must seek back first.
    EXPECT_EQ(5, bitmap->tell()) << "the position is not restored";
    bitmap->dropReference();

    detectorCalls.clear();
    FMemoryStream* other = streamOf({'K', 'R'});
    EXPECT_EQ(&resourceType, FFileType::detectFromStream(other));
    // 'K' is not 'B', so the first detector declines after seeing 2 bytes and the second gets the
    // same 2. In the case above the first one answered and no negative entry followed.
    EXPECT_EQ(std::vector<int32>({2, -2}), detectorCalls);
    other->dropReference();
}

TEST_F(FFileTypeDetection, GetsAtMost1024BytesAndNullWhenNoneAnswers) {
    FMemoryStream* large = streamOf(std::vector<uint8>(5000, 0));
    EXPECT_EQ(nullptr, FFileType::detectFromStream(large));
    // Of the 5000 bytes only the first 1024 reach each detector; a signature further in cannot be
    // found this way.
    EXPECT_EQ(std::vector<int32>({1024, -1024}), detectorCalls);
    large->dropReference();
}
