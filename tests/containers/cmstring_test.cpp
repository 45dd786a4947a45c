/*
 * Tests how text travels through a stream and how CmString adds object behaviour to text. The
 * stream form is a big-endian count followed by that many bytes, where a UTF-8 mark tells 16-bit
 * text from 8-bit text and a count of zero stands for empty text. The helpers written and form
 * produce such bytes, from a string or by hand, while wideText and narrowText turn a string of the
 * wrong width into a placeholder, so that one comparison checks width and content. A stream has a
 * single position, so tests that write and then read must rewind in between. The splitting tests
 * at the end fill an array with CmString parts that the array owns.
 */
#include "containers/cmstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/cmarray.h"
#include "support/memorystream.h"
#include "support/testarchive.h"
#include "support/testattributes.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<uint8> Bytes;

// The same letters as the narrow "abc", so tests can show what depends on the width alone.
const char16 kWideAbc[] = u"abc";

// The stream string form of a string.
Bytes written(const FString& text) {
    MemoryStream stream;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that gives one back.
    EXPECT_TRUE(text.writeToStream(&stream));
    return stream.bytes();
}

// A stream holding a count (big-endian) and a payload.
Bytes form(int32 count, const Bytes& payload) {
    // The count is written as given and not checked against the payload, so callers can build
    // broken forms such as a count of 5 before two bytes.
    MemoryStreamer stream;
    stream.writeInt32(count);
    stream.writeRaw(payload.data(), static_cast<int64>(payload.size()));
    return stream.bytes();
}

std::u16string wideText(const ConstString& text) {
    // Narrow text, or wide text without a buffer, gives the placeholder, so a test expecting wide
    // text fails instead of reading a null pointer.
    return text.isWideText() && text.chars16() ? std::u16string(text.chars16()) : u"<not wide>";
}

std::string narrowText(const ConstString& text) {
    return text.isWideText() ? "<wide>" : std::string(text.chars8());
}

}  // namespace

// --- The stream string form ---------------------------------------------------------

TEST(FStringStream, WritesNarrowTextWithItsTerminator) {
    // The count includes the terminator: three letters and a zero make 4.
    EXPECT_EQ((Bytes{0, 0, 0, 4, 'a', 'b', 'c', 0}), written(FString("abc")));
}

TEST(FStringStream, WritesWideTextAsUtf8WithTheMarkAfterTheTerminator) {
    // Terminator and mark both count: 3 + 1 + 3 = 7. In the case below the sum is 2 + 3 + 1 + 1 +
    // 3 = 10.
    EXPECT_EQ((Bytes{0, 0, 0, 7, 'a', 'b', 'c', 0, 0xEF, 0xBB, 0xBF}), written(FString(kWideAbc)));
    // u-umlaut and the check mark take two and three UTF-8 bytes.
    EXPECT_EQ((Bytes{0, 0, 0, 10, 0xC3, 0xBC, 0xE2, 0x9C, 0x93, 'x', 0, 0xEF, 0xBB, 0xBF}),
              written(FString(u"\u00FC\u2713x")));
}

TEST(FStringStream, WritesEmptyTextOfEitherWidthAsACountOfZero) {
    FString narrow("");
    FString noBuffer;
    EXPECT_EQ((Bytes{0, 0, 0, 0}), written(narrow));
    EXPECT_EQ((Bytes{0, 0, 0, 0}), written(noBuffer));
    MemoryStream stream;
    // A null pointer outweighs the length given with it: no text, so the empty form.
    EXPECT_TRUE(FString::writeText8ToStream(&stream, nullptr, 5));
    EXPECT_TRUE(FString::writeWideToStream(&stream, nullptr, 3));
    // A length that claims text where there is none gives the empty form, not
    // a mark that would read back as three bytes of text.
    EXPECT_TRUE(FString::writeWideToStream(&stream, u"", 4));
    // Three empty forms of four zero bytes each.
    EXPECT_EQ(Bytes(12, 0), stream.bytes());
}

TEST(FStringStream, WritesAGivenLengthOfNarrowText) {
    MemoryStream stream;
    // Two letters of six are taken and a terminator is added, hence the count 3. A length of -1
    // below means the whole text.
    EXPECT_TRUE(FString::writeText8ToStream(&stream, "abcdef", 2));
    EXPECT_TRUE(FString::writeText8ToStream(&stream, "xy", -1));
    EXPECT_EQ((Bytes{0, 0, 0, 3, 'a', 'b', 0, 0, 0, 0, 3, 'x', 'y', 0}), stream.bytes());
}

TEST(FStringStream, ReportsAWriteThatDoesNotGoThroughWhole) {
    // The wide form has 4 + 7 = 11 bytes, so the limits cut it in the count, in the letters and in
    // the mark. The narrow form of 8 bytes would fit into 9, but it follows the wide one in the
    // same stream.
    for (int64 limit : {2, 5, 9}) {
        MemoryStream stream;
        stream.setWriteLimit(limit);
        EXPECT_FALSE(FString(kWideAbc).writeToStream(&stream)) << limit;
        EXPECT_FALSE(FString("abc").writeToStream(&stream)) << limit;
    }
    EXPECT_FALSE(FString("abc").writeToStream(nullptr));
}

TEST(FStringStream, ReadsBackTheTextInTheWidthItWasWritten) {
    MemoryStream stream;
    FString narrow("abc");
    FString wide(u"Gr\u00FC\u00DFe \u2713");
    ASSERT_TRUE(narrow.writeToStream(&stream));
    ASSERT_TRUE(wide.writeToStream(&stream));
    stream.rewind();
    // Each target starts in the other width, so reading has to replace the width along with the
    // text.
    FString first(u"old");
    FString second("old");
    ASSERT_TRUE(first.readFromStream(&stream));
    ASSERT_TRUE(second.readFromStream(&stream));
    EXPECT_EQ("abc", narrowText(first));
    EXPECT_EQ(3, first.length());
    EXPECT_EQ(u"Gr\u00FC\u00DFe \u2713", wideText(second));
    // Length counts 16-bit units, not the 11 UTF-8 bytes that carry these 7 characters.
    EXPECT_EQ(7, second.length());
}

// The field wide selects which expected text is compared; the other one is left empty.
struct PayloadCase {
    const char* name;
    Bytes stream;
    bool wide;
    std::string narrow;
    std::u16string text16;
};

TEST(FStringStream, ReadsEachPayloadShape) {
    // The mark makes the text wide at either end, but needs text beside it: alone, its three bytes
    // are narrow text. Bytes above 0x7F without a mark are kept as they are, and a negative count
    // reads as empty.
    const PayloadCase cases[] = {
        {"mark first", form(6, {0xEF, 0xBB, 0xBF, 'a', 'b', 0}), true, "", u"ab"},
        {"mark last", form(7, {'a', 'b', 'c', 0, 0xEF, 0xBB, 0xBF}), true, "", u"abc"},
        {"no terminator", form(3, {'a', 'b', 'c'}), false, "abc", u""},
        {"mark alone", form(3, {0xEF, 0xBB, 0xBF}), false, "\xEF\xBB\xBF", u""},
        {"8-bit bytes", form(3, {0xE9, 't', 0}), false, "\xE9t", u""},
        {"empty", form(0, {}), false, "", u""},
        {"negative count", form(-7, {'x', 'y'}), false, "", u""},
    };
    for (const PayloadCase& c : cases) {
        MemoryStream stream(c.stream);
        // Starts as wide text that no case expects, so a read that leaves the string alone fails
        // in every row.
        FString text(u"unchanged?");
        EXPECT_TRUE(text.readFromStream(&stream)) << c.name;
        EXPECT_EQ(c.wide, text.isWideText()) << c.name;
        if (c.wide)
            EXPECT_EQ(c.text16, wideText(text)) << c.name;
        else
            EXPECT_EQ(c.narrow, narrowText(text)) << c.name;
    }
}

TEST(FStringStream, ReadsACountOfFiftyThousandAndSkipsALargerOne) {
    Bytes accepted = form(50000, Bytes(50000, 'a'));
    // The last of the 50000 bytes becomes the terminator, which leaves 49999 letters.
    accepted.back() = 0;
    MemoryStream stream(accepted);
    FString text;
    EXPECT_TRUE(text.readFromStream(&stream));
    EXPECT_EQ(49999, text.length());

    Bytes refused = form(50001, Bytes(50001, 'b'));
    MemoryStream big(refused);
    // Moves behind the refused payload, so that a second, readable string follows it.
    big.seek(0, FStreamer::kSeekEnd);
    FString("z").writeToStream(&big);
    big.rewind();
    EXPECT_FALSE(text.readFromStream(&big));
    // A refused string is still stepped over whole, count and payload. That keeps the stream in
    // step: the next read finds the z.
    EXPECT_EQ(4 + 50001, big.tell());
    // The refusal leaves the text of the earlier read in place.
    EXPECT_EQ(49999, text.length());
    EXPECT_TRUE(text.readFromStream(&big));
    EXPECT_EQ("z", narrowText(text));
}

TEST(FStringStream, RefusesShortStreamsAndPayloadsThatAreNoUtf8) {
    // 0xC3 opens a two-byte UTF-8 character and 0x28 cannot continue it. It is the mark that makes
    // this an error; without one, such bytes would be taken as 8-bit text, like the 0xE9 case
    // above.
    const Bytes cases[] = {
        {0, 0, 0},                                   // no whole count
        form(5, {'a', 'b'}),                         // payload cut short
        form(6, {0xC3, 0x28, 0, 0xEF, 0xBB}),        // cut short in the mark
        form(6, {0xC3, 0x28, 0, 0xEF, 0xBB, 0xBF}),  // mark on invalid UTF-8
    };
    for (const Bytes& bytes : cases) {
        MemoryStream stream(bytes);
        FString text("keep");
        // The size names the failing row, since the four streams are 3, 6, 9 and 10 bytes long.
        EXPECT_FALSE(text.readFromStream(&stream)) << bytes.size();
    }
    FString text;
    EXPECT_FALSE(text.readFromStream(nullptr));
}

TEST(FStringStream, TextsThatLookMarkedOrHoldLoneSurrogatesReadBackAsWritten) {
    // 8-bit texts that begin with the bytes of the mark; 16-bit texts with
    // the units a file name's non-UTF-8 bytes are kept as, and other lone
    // surrogates, between ordinary characters.
    const std::string narrowCases[] = {"\xEF\xBB\xBF", "\xEF\xBB\xBF<skin/>",
                                       "\xEF\xBB\xBF\xFF\x80 bytes"};
    for (const std::string& bytes : narrowCases) {
        FString text(bytes.c_str());
        MemoryStream stream;
        // A payload that begins with the mark can read back as wide text, as the "mark first" case
        // shows, so writing must give these texts a form that reading can tell apart.
        ASSERT_TRUE(text.writeToStream(&stream)) << bytes;
        stream.rewind();
        FString back(u"old");
        ASSERT_TRUE(back.readFromStream(&stream)) << bytes;
        EXPECT_EQ(0, back.compareFrom(0, text, -1, false)) << bytes;
        EXPECT_EQ(bytes, std::string(back.chars8())) << bytes;
    }
    // A lone surrogate has no valid UTF-8 form, yet each unit must come back unchanged. The fourth
    // text is spelled as a list because in a literal the b after \xD800 would be read as one more
    // hex digit. The last text holds a proper pair, which must stay two units.
    const std::u16string wideCases[] = {
        u"caf\xDCE9.txt",
        u"\xDCFF\xDCFE/x\xDCC3",
        u"\xDC80",
        std::u16string{u'a', 0xD800, u'b', 0xDFFF, 0xDBFF},
        u"\xD83D\xDE00 pair kept whole",
    };
    for (const std::u16string& units : wideCases) {
        FString text(units.c_str());
        MemoryStream stream;
        ASSERT_TRUE(text.writeToStream(&stream));
        stream.rewind();
        FString back("old");
        ASSERT_TRUE(back.readFromStream(&stream));
        EXPECT_EQ(units, wideText(back));
    }
    // What was written before (valid UTF-8) is written and read as it was.
    EXPECT_EQ(form(9, {0x63, 0x61, 0x66, 0xC3, 0xA9, 0, 0xEF, 0xBB, 0xBF}),
              written(FString(u"caf\u00E9")));
}

TEST(FStringStream, GoesThroughTheArchiveStream) {
    MemoryStream stream;
    TestArchive writer(stream, FArchive::kWriting);
    EXPECT_TRUE(FString(u"x").writeToArchive(writer));
    stream.rewind();
    TestArchive reader(stream, FArchive::kReading);
    FString text;
    EXPECT_TRUE(text.readFromArchive(reader));
    EXPECT_EQ(u"x", wideText(text));
}

TEST(FStringStream, MakesAnImmutableCFStringInTheEncodingAsked) {
    CFStringRef made = FString("abc").createCFString(kCFStringEncodingMacRoman);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(3, CFStringGetLength(made));
    // A Core Foundation create function hands its result over to the caller, who has to release
    // it.
    CFRelease(made);
}

// --- CmString -----------------------------------------------------------------------

TEST(CmString, IsAnObjectButNotOfTheStringClasses) {
    CmString text("abc");
    EXPECT_STREQ("CmString", text.getClassName());
    EXPECT_TRUE(text.isOfClass("CmObject", true));
    EXPECT_TRUE(text.isOfClass("FObject", true));
    EXPECT_FALSE(text.isOfClass("CmObject", false));
    // CmString can be passed as a ConstString, but its class information follows the object line
    // alone, so a test by class name does not reveal the text side.
    EXPECT_FALSE(text.isOfClass("FString", true));
    EXPECT_FALSE(text.isOfClass("String", true));
    EXPECT_EQ(&CmString::metaClass, text.getMetaClass());

    FObject* made = ClassFactory::instance()->createByName("CmString");
    ASSERT_NE(nullptr, made);
    auto* created = static_cast<CmString*>(made);
    // A default string is empty yet already wide, unlike one built from "".
    EXPECT_TRUE(created->isWideText());
    EXPECT_TRUE(created->isEmpty());
    EXPECT_EQ(1, created->getReferenceCount());
    created->dropReference();
}

TEST(CmString, ConstructsFromEachKindOfText) {
    CmString part("abcdef", 3);
    EXPECT_EQ("abc", narrowText(part));
    CmString wide(u"wide");
    EXPECT_EQ(u"wide", wideText(wide));
    CmString copied(wide, 2);
    // The length limits the copy to two characters, and the width of the source is kept.
    EXPECT_EQ(u"wi", wideText(copied));
    VariantValue number;
    number.setInt(42);
    CmString fromValue(number);
    EXPECT_EQ(u"42", wideText(fromValue));
}

TEST(CmString, EqualsAndOrdersByWholeTextCaseSensitively) {
    CmString abc("abc");
    CmString wideAbc(kWideAbc);
    CmString upper("ABC");
    CmString abcd("abcd");
    EXPECT_TRUE(abc.isEqual(&wideAbc));
    EXPECT_EQ(0, abc.compare(&wideAbc));
    EXPECT_FALSE(abc.isEqual(&upper));
    // The letter a (0x61) ranks above A (0x41), so the lower-case text comes later.
    EXPECT_GT(abc.compare(&upper), 0);
    EXPECT_FALSE(abc.isEqual(&abcd));
    // When one text begins with the other, the shorter one comes first.
    EXPECT_LT(abc.compare(&abcd), 0);
    EXPECT_FALSE(abc.isEqual(nullptr));

    // Another class: identity and address order.
    CmObject other;
    EXPECT_FALSE(abc.isEqual(&other));
    // The qualified call runs the base version, so both must give the same order by address when
    // the other object is no string.
    EXPECT_EQ(abc.CmObject::compare(&other), abc.compare(&other));
}

TEST(CmString, HashesByTextInEitherWidth) {
    CmString narrow("key");
    CmString wide(u"key");
    EXPECT_EQ(ConstString::hashText8("key", 101), narrow.hash(101));
    // Needed because isEqual accepts the same text in either width: equal keys must fall into the
    // same bucket, or a hash table would miss them.
    EXPECT_EQ(narrow.hash(101), wide.hash(101));
    EXPECT_EQ(0u, CmString().hash(101));
    // A table without buckets gives 0 rather than a division by zero.
    EXPECT_EQ(0u, narrow.hash(0));
}

TEST(CmString, ClonesItsTextInItsWidth) {
    CmString wide(u"copy me");
    CmString* copy = wide.clone();
    EXPECT_EQ(u"copy me", wideText(*copy));
    EXPECT_EQ(1, copy->getReferenceCount());
    EXPECT_TRUE(copy->isEqual(&wide));
    copy->dropReference();
}

TEST(CmString, AnswersTheStringInterfacesOnItsOwnCount) {
    auto* text = new CmString("start");
    IString* string = queryInterface<IString>(static_cast<CmObject*>(text));
    IStringResult* result = queryInterface<IStringResult>(static_cast<CmObject*>(text));
    ASSERT_NE(nullptr, string);
    ASSERT_NE(nullptr, result);
    // One reference from new and one for each of the two interfaces. All three share the object's
    // own count.
    EXPECT_EQ(3, text->getReferenceCount());

    result->setText("eight");
    EXPECT_FALSE(string->isWideString());
    // The getter converts the stored text itself: isWideString is false before the call and true
    // after it. Asking for 8-bit text below turns it back.
    EXPECT_EQ(u"eight", std::u16string(string->getText16()));
    EXPECT_TRUE(string->isWideString());
    string->setText16(u"sixteen");
    EXPECT_STREQ("sixteen", string->getText8());
    string->setText8("again");
    EXPECT_EQ("again", narrowText(*text));
    // The buffer comes from malloc and belongs to the string after take, so the test must not free
    // it. Four bytes hold three letters and the terminator.
    char* adopted = static_cast<char*>(std::malloc(4));
    std::memcpy(adopted, "own", 4);
    string->take(adopted, false);
    EXPECT_EQ("own", narrowText(*text));

    void* none = nullptr;
    EXPECT_EQ(kNoInterface, text->getInterface(FUID(9, 9, 9, 9), &none));
    EXPECT_EQ(nullptr, none);
    string->dropReference();
    result->dropReference();
    EXPECT_EQ(1, text->getReferenceCount());
    text->dropReference();
}

TEST(CmString, SavesAndLoadsTheStreamStringForm) {
    MemoryStream stream;
    CmString wide(kWideAbc);
    TestArchive writer(stream, FArchive::kWriting);
    EXPECT_TRUE(wide.save(writer));
    EXPECT_EQ((Bytes{0, 0, 0, 7, 'a', 'b', 'c', 0, 0xEF, 0xBB, 0xBF}), stream.bytes());

    stream.rewind();
    TestArchive reader(stream, FArchive::kReading);
    // Narrow before loading, so the check for wide text below shows that the width came from the
    // stream.
    CmString loaded("old");
    EXPECT_TRUE(loaded.load(reader));
    EXPECT_TRUE(loaded.isEqual(&wide));
    EXPECT_TRUE(loaded.isWideText());
    EXPECT_FALSE(loaded.load(reader));  // nothing more in the stream
}

TEST(CmString, TravelsAsAnObjectRecord) {
    MemoryStream stream;
    CmString text("record");
    TestArchive writer(stream, FArchive::kWriting);
    ASSERT_TRUE(writer.storeObject(&text, true));
    stream.rewind();
    TestArchive reader(stream, FArchive::kReading);
    // The loaded object is a new one that belongs to the caller, who gives its reference back
    // below.
    CmObject* loaded = reader.loadObject("CmString", true);
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(text.isEqual(loaded));
    loaded->dropReference();
}

TEST(CmString, KeepsItsTextUnderSInAnAttributeTree) {
    TestAttributes attributes;
    CmString wide(u"tree");
    EXPECT_TRUE(wide.saveAttributes(attributes));
    ASSERT_NE(nullptr, attributes.textAt("s"));
    EXPECT_EQ(u"tree", wideText(*attributes.textAt("s")));

    CmString loaded("x");
    EXPECT_TRUE(loaded.loadAttributes(attributes));
    EXPECT_EQ(u"tree", wideText(loaded));
    TestAttributes empty;
    EXPECT_FALSE(loaded.loadAttributes(empty));
    // A tree without the key makes loading fail and leaves the earlier text untouched.
    EXPECT_EQ(u"tree", wideText(loaded));
}

// --- Splitting ----------------------------------------------------------------------

struct SplitCase {
    const char* text;
    // Strips blanks and tabs around each part before it is judged empty, so an inner part made of
    // blanks disappears too. Blanks inside a part stay, as in "b c".
    bool trim;
    // Drops the last part if it is empty. Otherwise it is kept: "a::b:" gives a, b and an empty
    // part, though the empty part between the colons is gone either way.
    bool skipEmptyLast;
    std::vector<std::string> parts;
};

std::vector<std::string> partsOf(const CmArray& array) {
    std::vector<std::string> parts;
    for (int32 i = 0; i < array.getCount(); i++) {
        // The unchecked cast relies on the array holding nothing but CmString parts.
        auto* part = static_cast<CmString*>(array.at(i));
        parts.push_back(part->isWideText() ? "<wide>" : part->chars8());
    }
    return parts;
}

TEST(CmStringSplit, DropsEmptyInnerPartsAndKeepsTheLastOneUnlessAsked) {
    // Empty text is one empty last part, so it gives one part or none, depending on skipEmptyLast.
    // With trimming, blanks after the last colon count as an empty last part.
    const SplitCase cases[] = {
        {"a::b:", false, false, {"a", "b", ""}},
        {"a::b:", false, true, {"a", "b"}},
        {"abc", false, false, {"abc"}},
        {"", false, false, {""}},
        {"", false, true, {}},
        {" a : \t: b c ", true, false, {"a", "b c"}},
        {" a : \t: b c :  ", true, false, {"a", "b c", ""}},
        {" a : \t: b c :  ", true, true, {"a", "b c"}},
        {" a :", false, false, {" a ", ""}},
    };
    for (const SplitCase& c : cases) {
        CmArray array;
        EXPECT_EQ(static_cast<int32>(c.parts.size()),
                  CmString::splitToArray(c.text, &array, ':', c.trim, c.skipEmptyLast))
            << c.text;
        EXPECT_EQ(c.parts, partsOf(array)) << c.text;
        // The split creates the parts, so the array has to own them to release them; this holds
        // even for the row that yields none.
        EXPECT_EQ(CmContainer::kOwns, array.getOwnership());
    }
}

TEST(CmStringSplit, AppendsToWhatTheArrayHolds) {
    CmArray array;
    CmString::splitToArray("a,b", &array, ',', false, false);
    // The result is the number of elements now in the array, 2 + 2, not the number added. Without
    // an array it is 0.
    EXPECT_EQ(4, CmString::splitToArray("c,d", &array, ',', false, false));
    EXPECT_EQ(0, CmString::splitToArray("c,d", nullptr, ',', false, false));
}

TEST(CmStringSplit, SplitsWideTextIntoWideParts) {
    CmArray array;
    EXPECT_EQ(
        3, CmString::splitToArrayWide(u"\u00E4\u2713b\u2713 c ", &array, u'\u2713', true, false));
    std::vector<std::u16string> parts;
    for (int32 i = 0; i < array.getCount(); i++)
        parts.push_back(wideText(*static_cast<CmString*>(array.at(i))));
    EXPECT_EQ((std::vector<std::u16string>{u"\u00E4", u"b", u"c"}), parts);
}
