/*
 * Drives FSimpleArchive over memory streams in both directions and compares the bytes with records
 * built by hand. The writing side stores small tracked objects; the reading side wraps a byte
 * vector in a Reading and calls loadObject until it gives null or a wanted object. Classes and
 * objects share one running number, so a record's meaning depends on what came before it in the
 * same archive. A null result is ambiguous, as a null record gives it too, which is why the tests
 * look at getError() beside it. Counted objects show who holds a reference and whether a refused
 * object was made at all.
 */
#include "storage/fsimplearchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/classfactory.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "support/countedobject.h"
#include "support/memorystream.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::CountedObject;
using KestrovanTest::valueOf;

namespace {

// A value with a link to another object, written with tracking; its load
// fails on request.
class SimpleCell : public CmObject {
    CMCLASS(SimpleCell, CmObject)

public:
    // Takes over the caller's reference to link and adds none of its own; the destructor drops it.
    explicit SimpleCell(int16 value = 0, CmObject* link = nullptr) : value(value), link(link) {}
    ~SimpleCell() override {
        if (link)
            link->dropReference();
    }
    // The value goes before the link, and load must read them in that order. A failed value write
    // stops the record before the link is stored.
    bool save(FArchive& archive) override {
        return archive.getStream()->writeInt16(value) && archive.storeObject(link, true);
    }
    // Value 666 is the agreed way to make a load fail. It returns before the link is read, so link
    // stays null and the destructor has nothing to drop. Otherwise the reference loadObject gives
    // belongs to this cell.
    bool load(FArchive& archive) override {
        version = archive.getVersion();
        if (!archive.getStream()->readInt16(value) || value == 666)
            return false;
        link = archive.loadObject(nullptr, true);
        return archive.getError() == 0;
    }
    static FObject* create() { return new SimpleCell; }

    int16 value;
    CmObject* link;
    // Stays -1 until load runs, so a test can tell a version that was read from one never set.
    int32 version = -1;
};
// The last argument is the class version. The writer puts it after the class name, and load gets
// it back from getVersion(), so changing the 2 breaks the byte lists below.
MetaClass SimpleCell::metaClass("SimpleCell", &SimpleCell::create, nullptr, &CmObject::metaClass,
                                2);

// A class the factory knows but cannot make.
class Uncreatable : public CmObject {
    CMCLASS(Uncreatable, CmObject)
};
// The null create function is the point here: the name is found, but no object can come of it.
MetaClass Uncreatable::metaClass("SimpleUncreatable", nullptr, nullptr, &CmObject::metaClass);

// High byte first, as a new memory stream is big-endian. 0x80000001 becomes 80 00 00 01.
std::vector<uint8> int32Bytes(uint32 value) {
    return {static_cast<uint8>(value >> 24), static_cast<uint8>(value >> 16),
            static_cast<uint8>(value >> 8), static_cast<uint8>(value)};
}

// The two arguments must be different vectors, since inserting a vector's own range into itself is
// not allowed.
void append(std::vector<uint8>& to, const std::vector<uint8>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// The reader over the bytes.
struct Reading {
    // Both members exist by the time this body runs, so the archive is built over a still empty
    // stream. Without the rewind it would start reading at the end.
    explicit Reading(const std::vector<uint8>& bytes) {
        stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
        stream.rewind();
    }
    // Must stay declared before archive, which is given its address; this order also lets the
    // archive be destroyed while the stream still lives.
    FMemoryStream stream;
    FSimpleArchive archive{&stream, FArchive::kReading};
};

// Checks the exact layout, then reads the same bytes back. The first cell needs 27 bytes with its
// class record, the second 10, and the repeated object and the null 4 each: 45 in all.
TEST(FSimpleArchive, NumbersClassesAndObjectsFromOneCounter) {
    FMemoryStream stream;
    Held<SimpleCell> first(new SimpleCell(1));
    Held<SimpleCell> second(new SimpleCell(2));
    {
        FSimpleArchive archive(&stream, FArchive::kWriting);
        ASSERT_TRUE(archive.storeObject(first.get(), true));
        EXPECT_EQ(2, archive.findObjectIndex(first.get())) << "its class took 1";
        ASSERT_TRUE(archive.storeObject(second.get(), true));
        ASSERT_TRUE(archive.storeObject(first.get(), true));
        ASSERT_TRUE(archive.storeObject(nullptr, true));
    }
    // A tag of all ones announces a class not seen before: name length, name, closing zero and a
    // two-byte version follow. The length 11 is the ten letters of SimpleCell plus the zero.
    std::vector<uint8> expected = int32Bytes(0xFFFFFFFF);
    append(expected, int32Bytes(11));
    for (char c : std::string("SimpleCell")) expected.push_back(static_cast<uint8>(c));
    append(expected, {0, 0, 2, 0, 1});         // zero, version 2, value 1
    append(expected, int32Bytes(0));           // its null link
    // The high bit marks a class number, here class 1, and the object's data follows directly. A
    // tag without that bit names an object already in the table.
    append(expected, int32Bytes(0x80000001));  // the class again
    append(expected, {0, 2});
    append(expected, int32Bytes(0));
    append(expected, int32Bytes(2));  // the first object again
    append(expected, int32Bytes(0));
    EXPECT_EQ(expected, bytesOf(stream));

    Reading reading(expected);
    Held<CmObject> one(reading.archive.loadObject("SimpleCell", true));
    Held<CmObject> two(reading.archive.loadObject(nullptr, true));
    // The third record is just the number 2, so this must give the very object read first and not
    // a copy; the pointers are compared below.
    Held<CmObject> again(reading.archive.loadObject("SimpleCell", true));
    ASSERT_TRUE(one && two);
    EXPECT_EQ(1, static_cast<SimpleCell*>(one.get())->value);
    EXPECT_EQ(2, static_cast<SimpleCell*>(one.get())->version);
    EXPECT_EQ(2, static_cast<SimpleCell*>(two.get())->value);
    EXPECT_EQ(one.get(), again.get());
    EXPECT_EQ(nullptr, reading.archive.loadObject(nullptr, true));
    EXPECT_EQ(0, reading.archive.getError());
}

// Damaged records must end in null with the right error. Each case is read by an archive of its
// own, so neither numbers nor errors carry over.
TEST(FSimpleArchive, ReportsEveryRecordItCannotReadAsFailure) {
    std::vector<uint8> nullRecord = int32Bytes(0);
    Reading nothing(nullRecord);
    EXPECT_EQ(nullptr, nothing.archive.loadObject(nullptr, true));
    EXPECT_EQ(0, nothing.archive.getError());

    // The common start of several cases: a new class record up to its version. What a case appends
    // first is therefore the value of object 2, then its link.
    std::vector<uint8> cell = int32Bytes(0xFFFFFFFF);
    append(cell, int32Bytes(11));
    for (char c : std::string("SimpleCell")) cell.push_back(static_cast<uint8>(c));
    append(cell, {0, 0, 2});

    struct Case {
        const char* what;
        std::vector<uint8> bytes;
        int32 error;
    };
    std::vector<Case> cases;
    // Four entries exist (the empty one, the class, two objects; null links
    // are none): a tag of 5 points past them.
    std::vector<uint8> beyond = cell;
    append(beyond, {0, 1});
    append(beyond, int32Bytes(0));
    append(beyond, int32Bytes(0x80000001));
    append(beyond, {0, 2});
    append(beyond, int32Bytes(0));
    append(beyond, int32Bytes(5));
    cases.push_back({"a number beyond the table", beyond, FArchive::kBadRecord});
    std::vector<uint8> classAsObject = cell;
    append(classAsObject, {0, 1});
    append(classAsObject, int32Bytes(0));
    // Number 1 is in the table but belongs to the class, so being within range is not enough.
    append(classAsObject, int32Bytes(1));
    cases.push_back({"a class number as an object", classAsObject, FArchive::kBadRecord});
    std::vector<uint8> objectAsClass = cell;
    append(objectAsClass, {0, 1});
    append(objectAsClass, int32Bytes(0));
    // The reverse mix-up: with the high bit set, number 2 is looked up as a class, though the
    // first cell holds it.
    append(objectAsClass, int32Bytes(0x80000002));
    cases.push_back({"an object number as a class", objectAsClass, FArchive::kBadRecord});
    std::vector<uint8> unknown = int32Bytes(0xFFFFFFFF);
    append(unknown, int32Bytes(6));
    for (char c : std::string("Nope!")) unknown.push_back(static_cast<uint8>(c));
    append(unknown, {0, 0, 0});
    cases.push_back({"an unknown class", unknown, FArchive::kBadRecord});
    std::vector<uint8> uncreatable = int32Bytes(0xFFFFFFFF);
    append(uncreatable, int32Bytes(18));
    for (char c : std::string("SimpleUncreatable")) uncreatable.push_back(static_cast<uint8>(c));
    append(uncreatable, {0, 0, 0});
    cases.push_back({"a class that makes no object", uncreatable, FArchive::kBadRecord});
    std::vector<uint8> failing = cell;
    append(failing, {0x02, 0x9A});  // 666
    cases.push_back({"an object whose load fails", failing, FArchive::kObjectFailed});
    std::vector<uint8> longName = int32Bytes(0xFFFFFFFF);
    // The length claims far more than the stream holds, and must be refused as a bad record.
    append(longName, int32Bytes(0x7FFFFFFF));
    cases.push_back({"a name longer than the stream", longName, FArchive::kBadRecord});
    cases.push_back({"a cut tag", {0, 0}, FArchive::kBadRecord});
    std::vector<uint8> badClass = int32Bytes(0x80000007);
    cases.push_back({"a bad class number", badClass, FArchive::kBadRecord});

    for (const Case& each : cases) {
        Reading reading(each.bytes);
        // The cells before the bad record read; the bad one gives null.
        std::vector<Held<CmObject>> read;
        CmObject* object;
        // Null links inside the cells are read by their load and do not end this loop; the first
        // null at the top level does.
        while ((object = reading.archive.loadObject(nullptr, true)) != nullptr)
            read.emplace_back(object);
        EXPECT_LE(read.size(), 2u) << each.what;
        EXPECT_EQ(each.error, reading.archive.getError()) << each.what;
    }

    std::vector<uint8> wrongClass = cell;
    append(wrongClass, {0, 1});
    append(wrongClass, int32Bytes(0));
    // Refers back to the first cell. The class check must cover objects from the table as well as
    // new ones.
    append(wrongClass, int32Bytes(2));
    Reading reading(wrongClass);
    Held<CmObject> first(reading.archive.loadObject(nullptr, true));
    EXPECT_EQ(nullptr, reading.archive.loadObject("FString", true));
    EXPECT_EQ(FArchive::kWrongClass, reading.archive.getError());
}

class FSimpleArchiveTest : public KestrovanTest::CountedObjectTest {};

// The counted object written with tracking, then referred to again.
std::vector<uint8> countedTwice() {
    // The counted object and the writer are both gone when this returns, so callers take their
    // live and made counts afterwards.
    FMemoryStream stream;
    Held<CountedObject> counted(new CountedObject(5));
    FSimpleArchive writer(&stream, FArchive::kWriting);
    EXPECT_TRUE(writer.storeObject(counted.get(), true));
    EXPECT_TRUE(writer.storeObject(counted.get(), true));
    return bytesOf(stream);
}

// A back reference still reaches an object its first reader released.
TEST_F(FSimpleArchiveTest, KeepsWhatItReadUntilItGoes) {
    Reading reading(countedTwice());
    // Taken before the first load, so the later live + 1 is the object this archive read.
    int32 live = CountedObject::liveCount();
    CmObject* first = reading.archive.loadObject(nullptr, true);
    ASSERT_EQ(5, valueOf(first));
    // Gives up the reference loadObject handed out. The object lives on because the archive holds
    // one of its own.
    first->dropReference();
    EXPECT_EQ(live + 1, CountedObject::liveCount());
    Held<CmObject> again(reading.archive.loadObject("CountedObject", true));
    EXPECT_EQ(first, again.get());
    EXPECT_EQ(5, valueOf(again.get()));
}

// A class of another kind than the one asked for is not made, and one the
// class records cannot place is made and then refused.
TEST_F(FSimpleArchiveTest, ANewObjectOfAnotherClassIsRefused) {
    const struct {
        const char* expected;
        int32 error;
        int32 made;
    } cases[] = {
        {"SimpleCell", FArchive::kWrongClass, 0},
        {"CmString", FArchive::kWrongClass, 0},
        {"NoSuchClass", FArchive::kWrongClass, 1},
        {"CountedObject", 0, 1},
        {CmObject::kClassName, 0, 1},
        {nullptr, 0, 1},
        // No record names the class: only the object made can tell.
        {"FObject", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "any");
        Reading reading(countedTwice());
        // countedTwice() has already made an object, so counting must start after it or each row
        // would be off by one.
        int32 before = CountedObject::madeCount();
        Held<CmObject> read(reading.archive.loadObject(c.expected, true));
        EXPECT_EQ(c.made, CountedObject::madeCount() - before);
        EXPECT_EQ(c.error, reading.archive.getError());
        // A refused read gives null, for which valueOf is expected to answer -1.
        EXPECT_EQ(c.error == 0 ? 5 : -1, valueOf(read.get()));
    }
}

TEST(FSimpleArchive, AFailedSaveIsReportedAsFailure) {
    class Refusing : public SimpleCell {
    public:
        bool save(FArchive&) override { return false; }
    };
    Held<Refusing> refusing(new Refusing);
    FMemoryStream stream;
    FSimpleArchive archive(&stream, FArchive::kWriting);
    // The refusal in save must come out of storeObject as false and also stay on the archive as an
    // error.
    EXPECT_FALSE(archive.storeObject(refusing.get(), true));
    EXPECT_EQ(FArchive::kBadRecord, archive.getError());
}

TEST(FSimpleArchive, WritesPointsRectanglesAndColoursInTheStreamOrder) {
    // A local type of its own: the colour functions need just the members red, green and blue.
    struct Colour {
        uint16 red, green, blue;
    } colour{0x1234, 0x5678, 0x9ABC};
    FMemoryStream big;
    ASSERT_TRUE(writeColorToStream(&big, colour));
    EXPECT_EQ((std::vector<uint8>{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}), bytesOf(big));
    big.rewind();
    Colour back{};
    ASSERT_TRUE(readColorFromStream(&big, back));
    EXPECT_EQ(0x9ABC, back.blue);

    FMemoryStream little;
    little.setByteOrder(FStreamer::kLittleEndian);
    ASSERT_TRUE(writePointToStream(&little, Point(1, 2)));
    ASSERT_TRUE(writeRectToStream(&little, Rect(3, 4, 5, 6)));
    // Each coordinate takes four bytes, low byte first, so the point alone fills the first eight.
    EXPECT_EQ((std::vector<uint8>{1, 0, 0, 0, 2, 0, 0, 0}),
              std::vector<uint8>(little.getData(), little.getData() + 8));
    little.rewind();
    Point point;
    Rect rect;
    ASSERT_TRUE(readPointFromStream(&little, point));
    ASSERT_TRUE(readRectFromStream(&little, rect));
    EXPECT_EQ(2, point.v);
    EXPECT_EQ(6, rect.bottom);
    Colour untouched{7, 7, 7};
    // Point and rectangle have used up the stream, so this read finds nothing.
    EXPECT_FALSE(readColorFromStream(&little, untouched));
    EXPECT_EQ(7, untouched.red) << "nothing stored from a short read";
}

}  // namespace
