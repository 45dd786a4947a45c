// The seed files of the fuzz targets (fuzz/corpus/<target>/), made by the
// project's own writers. Each seed is checked to read back through the path
// its target takes; with KESTROVAN_FUZZ_SEEDS naming a folder, the seeds are
// also written there, one folder per target:
//
//     KESTROVAN_FUZZ_SEEDS=fuzz/corpus build/tests/storage_tests --gtest_filter='FuzzSeeds.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/classfactory.h"
#include "containers/cmarray.h"
#include "containers/cmdate.h"
#include "containers/cmdictionary.h"
#include "containers/cmhashdictionary.h"
#include "containers/cmilinkedlist.h"
#include "containers/cmstring.h"
#include "containers/fattributevalue.h"
#include "containers/fmemorystream.h"
#include "storage/fnewarchive.h"
#include "storage/fnpath.h"
#include "storage/fresourcearchive.h"
#include "support/compressionengines.h"
#include "support/memorystream.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<uint8> Bytes;

// The object's own data, as FNewArchive::saveToFile writes it; with
// records, the object with its class records instead.
Bytes saved(CmObject& object, bool records = false) {
    // The stream starts empty and the writer only borrows it. A failed write is recorded by
    // EXPECT_TRUE without ending the function, so the caller still gets the bytes written so far
    // and the test goes on, marked as failed.
    FMemoryStream stream;
    FNewArchive writer(&stream, FArchive::kWriting);
    EXPECT_TRUE(records ? writer.writeObject(&object) : object.save(writer));
    return bytesOf(stream);
}

// The left operand is taken by value and grown, so a chain such as Bytes{1} + a + b builds up from
// left to right in one order: Bytes{1} + Bytes{0, 0x61} gives 1, 0, 0x61. The seeds rely on this
// to put their leading bytes in front of the data.
Bytes operator+(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Loads the bytes into a new object of the class and answers whether it
// read.
bool loadsAs(const char* className, const Bytes& bytes) {
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    // Writing leaves the stream at its end; the reader has to start at the first byte.
    stream.rewind();
    // The class name must be that of a class derived from CmObject, since the cast is not checked
    // at run time. A name the factory does not know gives null and counts as not read.
    auto* object = static_cast<CmObject*>(ClassFactory::instance()->createByName(className));
    if (!object)
        return false;
    bool loaded;
    {
        // The reader lives in a scope of its own, so it is gone before the object is released
        // below. Both answers are needed: the load must return true and the archive must hold no
        // error afterwards.
        FNewArchive reader(&stream, FArchive::kReading);
        loaded = object->load(reader) && reader.getError() == 0;
    }
    object->dropReference();
    return loaded;
}

// Writes the seed when asked to.
void keep(const char* target, const char* name, const Bytes& bytes) {
    // Without the variable nothing is written, so an ordinary test run only checks the seeds and
    // leaves the source tree alone.
    const char* folder = std::getenv("KESTROVAN_FUZZ_SEEDS");
    if (!folder)
        return;
    std::filesystem::path dir = std::filesystem::path(folder) / target;
    // Folders already there are no error; one that cannot be made throws and so fails the test. A
    // seed of the same name is replaced below, which lets the seeds be made again in place.
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// One small container of each kind the archive test saves. Ownership is set before the first add,
// so that the strings and links made with new belong to their container and need no release in the
// tests.
struct Objects {
    Objects() {
        array.setOwnership(CmContainer::kOwns);
        array.add(new CmString("a"));
        // One text of 8-bit characters and one of 16-bit characters, so that the array's seed
        // holds both kinds of string.
        array.add(new CmString(u"\u00e9t\u00e9"));
        dictionary.setOwnership(CmContainer::kOwns);
        dictionary.addEntry(new CmString("key"), new CmString("value"));
        hashDictionary.setOwnership(CmContainer::kOwns);
        hashDictionary.addEntry(new CmString("k"), new CmString("v"));
        links.setOwnership(CmContainer::kOwns);
        links.add(new CmILink);
        links.add(new CmILink);
    }

    CmArray array;
    CmDictionary dictionary;
    CmHashDictionary hashDictionary{10};
    CmILinkedList links;
};

TEST(FuzzSeeds, ArchiveAndContainerSeedsLoad) {
    Objects objects;
    // The choice is the byte that leads the "containers" seed. It has to stay in step with the
    // class on the same row, since the data after it is that class's own.
    const struct {
        const char* className;
        CmContainer* container;
        uint8 containerChoice;
    } kSeeds[] = {{"CmArray", &objects.array, 0},
                  {"CmDictionary", &objects.dictionary, 6},
                  {"CmHashDictionary", &objects.hashDictionary, 8},
                  {"CmILinkedList", &objects.links, 4}};
    for (const auto& seed : kSeeds) {
        SCOPED_TRACE(seed.className);
        Bytes data = saved(*seed.container);
        EXPECT_TRUE(loadsAs(seed.className, data));
        // The same data serves two targets with different heads. For "archive" the class name and
        // a zero byte come first, so the array's seed starts with the seven letters of CmArray and
        // a 0; for "containers" a single choice byte comes first.
        keep("archive", seed.className, bytesOf(std::string(seed.className)) + Bytes{0} + data);
        keep("containers", seed.className, Bytes{seed.containerChoice} + data);
    }
    // Object records with their class records: an empty class name.
    FMemoryStream stream;
    {
        FNewArchive writer(&stream, FArchive::kWriting);
        ASSERT_TRUE(writer.writeObject(&objects.dictionary));
        ASSERT_TRUE(writer.writeObject(&objects.array));
        // The array is written a second time on purpose: the third read below must give an object
        // for one the archive has already met.
        ASSERT_TRUE(writer.writeObject(&objects.array));
    }
    keep("archive", "records", Bytes{0} + bytesOf(stream));
    stream.rewind();
    FNewArchive reader(&stream, FArchive::kReading);
    // The records are read in the order they were written, each asked for by its class. Each
    // object read is released once, the repeated array too.
    for (const char* className : {"CmDictionary", "CmArray", "CmArray"}) {
        CmObject* object = reader.readObject(className);
        ASSERT_NE(nullptr, object) << className;
        object->dropReference();
    }
}

TEST(FuzzSeeds, ValueAndPathSeedsLoad) {
    // The values cover an integer, a 16-bit text, a float and an owned object, under string keys,
    // a number key and no key. The choice in the table below leads each seed and goes with the
    // class on its row.
    FStringIDAttribute number("n");
    number.setInt64(-42);
    FStringIDAttribute text("t");
    text.setString16(u"\u00e9t\u00e9");
    FIntIDAttribute real(7);
    real.setFloat(2.5);
    FAttributeValue object;
    object.setObject(new CmString("o"), FAttributeValue::kOwned);
    const struct {
        const char* name;
        const char* className;
        CmObject* value;
        uint8 choice;
    } kValues[] = {{"int", "FStringIDAttribute", &number, 1},
                   {"text", "FStringIDAttribute", &text, 1},
                   {"float", "FIntIDAttribute", &real, 2},
                   {"object", "FAttributeValue", &object, 0}};
    for (const auto& value : kValues) {
        SCOPED_TRACE(value.name);
        Bytes data = saved(*value.value);
        EXPECT_TRUE(loadsAs(value.className, data));
        keep("attributevalue", value.name, Bytes{value.choice} + data);
    }

    FNPath path(u"/home/user/settings.bin", FPath::kFile);
    Bytes data = saved(path);
    EXPECT_TRUE(loadsAs("FNPath", data));
    // Both seeds hold the same path data and differ in their first byte alone, 0 or 1.
    keep("path", "file", Bytes{0} + data);
    keep("path", "japanese", Bytes{1} + data);
}

TEST(FuzzSeeds, StreamSeedsReadBack) {
    FMemoryStream strings;
    ASSERT_TRUE(FString("narrow").writeToStream(&strings));
    ASSERT_TRUE(FString(u"\u00e9\u4e00").writeToStream(&strings));
    strings.rewind();
    // One string takes both reads, so the second read also shows that a string already holding a
    // text can be read into.
    FString read;
    ASSERT_TRUE(read.readFromStream(&strings));
    EXPECT_STREQ("narrow", read.chars8());
    ASSERT_TRUE(read.readFromStream(&strings));
    keep("stringform", "two", bytesOf(strings));

    // Int32, int64, double and a length-prefixed text, big-endian; then the
    // same int32 read little-endian.
    FMemoryStream typed;
    // The writes run in this order and stop at the first that fails, so a seed is kept only when
    // all four values are in the stream.
    ASSERT_TRUE(typed.writeInt32(0x01020304) && typed.writeInt64(-5) && typed.writeDouble(1.5) &&
                typed.writeLengthPrefixed("name"));
    typed.rewind();
    int32 first = 0;
    ASSERT_TRUE(typed.readInt32(first));
    // Four different bytes make the order visible: read the other way round, the value would be
    // 0x04030201.
    EXPECT_EQ(0x01020304, first);
    keep("streamer", "typed", Bytes{1, 2, 3, 11, 0x81, 0} + bytesOf(typed));
}

// Texts as the project writes them: numbers and dates formatted by the
// strings and the calendar, code-page bytes narrowed by the strings.
TEST(FuzzSeeds, TextSeedsAreWhatTheWritersWrite) {
    String number;
    number.assignInt64(-1234567);
    EXPECT_STREQ("-1234567", number.chars8());
    // The number stands behind spaces and a letter, so the seed is a leading 1 and then the text "
    // x -1234567".
    keep("numbers", "int", Bytes{1} + bytesOf(std::string("  x ") + number.chars8()));
    keep("numbers", "real", Bytes{0} + bytesOf(std::string("3,25")));

    String roman(u"caf\u00e9 \u00fc");
    ASSERT_TRUE(roman.narrow(2));
    keep("codepage", "macroman", Bytes{1} + bytesOf(std::string(roman.chars8())));
    String japanese(u"\u8868\u793a");
    // The string is converted in place, and chars8 then gives the code-page bytes. In code page
    // 932 the two characters become 95 5C 8E A6: the second byte of the first one equals a
    // backslash, a case that code reading byte by byte can trip over.
    ASSERT_TRUE(japanese.narrow(932));
    keep("codepage", "shiftjis", Bytes{2} + bytesOf(std::string(japanese.chars8())));

    // Writes each 16-bit unit as two bytes, the high one first, whatever the machine's own order:
    // "a" becomes 00 61 and U+0100 becomes 01 00.
    auto units = [](const std::u16string& text) {
        Bytes out;
        for (char16_t unit : text) {
            out.push_back(static_cast<uint8>(unit >> 8));
            out.push_back(static_cast<uint8>(unit));
        }
        return out;
    };
    // The two zero bytes are one zero unit, which parts the first text from the second. The
    // wildcard seeds use the same separator between pattern and text, after a leading byte of 1 or
    // 0.
    keep("tokens", "csv", units(u"\u0100\u0002") + Bytes{0, 0} + units(u"a, b;c\tname=value"));
    keep("wildcard", "star", Bytes{1} + units(u"*.txt") + Bytes{0, 0} + units(u"notes.txt"));
    keep("wildcard", "plain", Bytes{0} + units(u"A?c*") + Bytes{0, 0} + units(u"abcdef"));
    keep("expression", "mixed", bytesOf(std::string("(a + 2) * 3 =~ \"*.txt\" && flag")));

    CmDate date(14, 7, 2026);
    String dateText;
    ASSERT_TRUE(date.toString(dateText, 0));
    // The text is read into a fresh date and compared, so the seed holds a text the calendar can
    // turn back into the same day.
    CmDate readDate;
    EXPECT_TRUE(readDate.fromString(dateText.chars16()));
    EXPECT_TRUE(readDate.isEqual(&date));
    // The twelve leading bytes are the date above as three big-endian 32-bit numbers: 14, 7 and
    // 2026, the last being 7 * 256 + 0xEA (234). A change of the date has to be made here as well.
    keep("datetime", "short",
         Bytes{0, 0, 0, 14, 0, 0, 0, 7, 0, 0, 7, 0xEA} + units(std::u16string(dateText.chars16())));
}

}  // namespace

// Resource archives as the archive writes them: a folder tree of plain
// members, and one member packed by the test engine (version 3).
TEST(FuzzSeeds, ResourceArchiveSeedsOpen) {
    KestrovanTest::TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid() && folder.makeFolder("in") && folder.makeFolder("in/sub"));
    ASSERT_TRUE(folder.write("in/a.txt", "first member") && folder.write("in/sub/b", "second"));
    // Declared ahead of the loop so that it lives through the building and the opening of both
    // archives; the "packed" one needs its engine.
    KestrovanTest::CompressionEngines registry;
    const struct {
        const char* name;
        int32 flags;
    } seeds[] = {{"tree", FResourceArchive::kSubFolders}, {"packed", FResourceArchive::kUseEngine}};
    for (const auto& seed : seeds) {
        // The archive is written beside the folder "in", not inside it, so it cannot become a
        // member of itself.
        KestrovanTest::PathPtr out = KestrovanTest::nativePath(folder / seed.name);
        KestrovanTest::PathPtr in = KestrovanTest::nativePath(folder / "in", FPath::kFolder);
        auto* writer = new FResourceArchive(*out);
        ASSERT_TRUE(writer->buildFromFolder(in.get(), seed.flags, nullptr, nullptr));
        // The archive is closed and released before its file is read back, so that the bytes are
        // those of the finished file.
        writer->close();
        writer->dropReference();
        Bytes bytes = bytesOf(folder.read(seed.name));
        auto* stream = new FMemoryStream;
        stream->writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
        auto* reader = new FResourceArchive(stream);
        // The test gives up its reference as soon as the reader has the stream; from here the
        // stream lives as long as the reader holds it.
        stream->dropReference();
        EXPECT_TRUE(reader->open());
        // An archive could open and still be empty, so the seed must also show at least one
        // member.
        EXPECT_GT(reader->getRoot()->countMembers(true, true, nullptr), 0);
        reader->dropReference();
        keep("resourcearchive", seed.name, bytes);
    }
}
