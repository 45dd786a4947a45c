/*
 * Checks the archive's byte format and its reading rules by writing small object graphs to a
 * memory stream, decoding the bytes by hand and reading them back. Node classes defined here
 * supply the cases: shared links, a base class chain, an unregistered class, and loads that fail
 * or stop early. An object is stored as a class record or a reference to one, then a data size,
 * then the data; repeats of a tracked object are stored as a position. The fixture's single stream
 * carries the bytes from writer to reader, so it has to be moved back to the archive's start in
 * between.
 */
#include "storage/fnewarchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "containers/cmstring.h"
#include "containers/ffiletype.h"
#include "containers/fmemorystream.h"
#include "support/countedobject.h"

using namespace Kestrovan;
using KestrovanTest::CountedObject;
using KestrovanTest::CountedObjectTest;
using KestrovanTest::valueOf;

namespace {

// A node of an object graph: a value and a link to another object, which it
// holds a reference on and writes with tracking. Remembers the versions the
// archive reported while it loaded.
class GraphNode : public CmObject {
    CMCLASS(GraphNode, CmObject)

public:
    // Takes over the caller's reference on link instead of adding one. An object given to two
    // nodes therefore needs an addReference before the second, since each destructor drops one.
    explicit GraphNode(int32 value = 0, CmObject* link = nullptr) : value(value), link(link) {}
    ~GraphNode() override {
        if (link)
            link->dropReference();
    }
    bool save(FArchive& archive) override {
        return archive.getStream()->writeInt32(value) && archive.writeObject(link);
    }
    bool load(FArchive& archive) override {
        // The versions are copied here because the archive's current version applies only while an
        // object loads; after the outermost readObject it is 0 again. For a DerivedNode this line
        // gives 2 and the next one 3.
        loadedVersion = archive.getVersion();
        baseVersion = archive.getClassVersion("GraphNode");
        if (!archive.getStream()->readInt32(value))
            return false;
        // Overwrites link without dropping an earlier one, so load relies on a node fresh from
        // create, whose link is null.
        link = archive.readObject(nullptr);
        // A null link is a valid result, so the archive's error, not the pointer, decides whether
        // the load worked.
        return archive.getError() == 0;
    }
    static FObject* create() { return new GraphNode; }

    int32 value;
    CmObject* link;
    int32 loadedVersion = -1;
    int32 baseVersion = -1;
};
// The last two arguments are the parent, which leads to the base class records in the stream, and
// the version. GraphNode has 3 and DerivedNode 2, so a test can tell which of them was reported.
MetaClass GraphNode::metaClass("GraphNode", &GraphNode::create, nullptr, &CmObject::metaClass, 3);

// Its class record has a parent (GraphNode) and a grandparent (CmObject).
class DerivedNode : public GraphNode {
    CMCLASS(DerivedNode, GraphNode)

public:
    using GraphNode::GraphNode;
    static FObject* create() { return new DerivedNode; }
};
MetaClass DerivedNode::metaClass("DerivedNode", &DerivedNode::create, nullptr,
                                 &GraphNode::metaClass, 2);

// A class the reading program does not know: its record is not registered.
class UnknownNode : public GraphNode {
public:
    using GraphNode::GraphNode;
    // Declared by hand instead of through CMCLASS, together with the getMetaClass override, so
    // that the stream names UnknownNode. save is still GraphNode's, so the data that a reader
    // skips can contain further class records and objects.
    static MetaClass metaClass;
    const MetaClass* getMetaClass() const override { return &metaClass; }
};
MetaClass UnknownNode::metaClass("UnknownNode", nullptr);

// Writes eight bytes; its load reads two of them and fails.
class FailingNode : public CmObject {
    CMCLASS(FailingNode, CmObject)

public:
    bool save(FArchive& archive) override {
        return archive.getStream()->writeInt32(1) && archive.getStream()->writeInt32(2);
    }
    // Six of the eight bytes stay unread. The next object can be found only if the archive itself
    // moves to the end given by the size field.
    bool load(FArchive& archive) override {
        int16 half = 0;
        archive.getStream()->readInt16(half);
        return false;
    }
    static FObject* create() { return new FailingNode; }
};
MetaClass FailingNode::metaClass("FailingNode", &FailingNode::create, nullptr,
                                 &CmObject::metaClass);

// Writes three int32 and reads back only the first.
class ShortReader : public CmObject {
    CMCLASS(ShortReader, CmObject)

public:
    bool save(FArchive& archive) override {
        FStream* stream = archive.getStream();
        return stream->writeInt32(7) && stream->writeInt32(8) && stream->writeInt32(9);
    }
    // Succeeds with eight of its twelve bytes unread, so the archive must move on by the stored
    // size after a good load too, not just after a failed one.
    bool load(FArchive& archive) override {
        int32 first = 0;
        return archive.getStream()->readInt32(first) && first == 7;
    }
    static FObject* create() { return new ShortReader; }
};
MetaClass ShortReader::metaClass("ShortReader", &ShortReader::create, nullptr,
                                 &CmObject::metaClass);

// Decodes the stream with its own helpers rather than with the archive, so a mistake made in the
// same way by writing and reading still shows up. Writing leaves the position at the end, which is
// why tests move it back before they make a reader.
class FNewArchiveTest : public CountedObjectTest {
protected:
    // Reads big-endian, high byte first. The bytes are widened to uint32 before the shift because
    // a uint8 would be promoted to int, and a high byte of 0x80 or more shifted by 24 would not
    // fit there. The offset must leave four bytes in the stream.
    int32 int32At(int64 offset) {
        const uint8* b = stream.getData() + offset;
        return static_cast<int32>((uint32(b[0]) << 24) | (uint32(b[1]) << 16) |
                                  (uint32(b[2]) << 8) | uint32(b[3]));
    }
    int16 int16At(int64 offset) {
        const uint8* b = stream.getData() + offset;
        return static_cast<int16>((b[0] << 8) | b[1]);
    }
    // The length-prefixed name at offset; offset moves past it.
    std::string nameAt(int64& offset) {
        // The length counts the terminating zero: CountedObject has 13 letters, so n is 14 and the
        // whole field takes 18 bytes. The string itself ends at that zero and does not use n.
        int32 n = int32At(offset);
        std::string name(reinterpret_cast<const char*>(stream.getData() + offset + 4));
        offset += 4 + n;
        return name;
    }
    // Expects a class record of the tag, name and version at offset and moves
    // past it.
    void expectRecord(int64& offset, int32 tag, const char* name, int16 version) {
        // The expectations below are shared by many calls, so a failure would not show which
        // record was being checked without this name.
        SCOPED_TRACE(name);
        EXPECT_EQ(tag, int32At(offset));
        offset += 4;
        EXPECT_EQ(name, nameAt(offset));
        EXPECT_EQ(version, int16At(offset));
        offset += 2;
    }

    // Writes the objects, with tracking, through one archive made at the
    // stream's position; false from the first that fails.
    bool writeObjects(std::initializer_list<CmObject*> objects) {
        // The objects must share one archive, as class records and tracked objects are remembered
        // per archive. With an archive for each object, the second copy would be written in full
        // again.
        FNewArchive writer(&stream, FArchive::kWriting);
        for (CmObject* object : objects)
            if (!writer.writeObject(object))
                return false;
        return true;
    }

    FMemoryStream stream;
};

TEST_F(FNewArchiveTest, SameTrackedObjectTwiceIsOneCopyThenItsSizeFieldPosition) {
    CountedObject object(41);
    ASSERT_TRUE(writeObjects({&object, &object}));
    int64 offset = 0;
    expectRecord(offset, FNewArchive::kBaseClassTag, "CmObject", 0);
    expectRecord(offset, FNewArchive::kClassTag, "CountedObject", 0);
    // The two records take 19 and 24 bytes, so the size field is at 43, the value at 47 and the
    // second write at 51. That second write is just the number 43, and the stream ends at 55.
    int64 sizeField = offset;
    EXPECT_EQ(4, int32At(sizeField));
    EXPECT_EQ(41, int32At(sizeField + 4));
    EXPECT_EQ(sizeField, int32At(sizeField + 8));
    EXPECT_EQ(sizeField + 12, stream.getSize());

    stream.rewind();
    FNewArchive reader(&stream, FArchive::kReading);
    CmObject* first = reader.readObject("CountedObject");
    CmObject* second = reader.readObject("CountedObject");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(41, valueOf(first));
    // One for each read, and the archive's own until it goes.
    EXPECT_EQ(3, first->getReferenceCount());
    EXPECT_EQ(0, reader.getError());
    first->dropReference();
    second->dropReference();
}

TEST_F(FNewArchiveTest, UntrackedObjectIsWrittenInFullEachTime) {
    CountedObject object(5);
    FNewArchive writer(&stream, FArchive::kWriting);
    // Leaves the class records known to the archive but not the object. The next write then needs
    // a class reference, a size and a value, 12 bytes; the one after it needs only a position, 4
    // more, which makes 16.
    ASSERT_TRUE(writer.storeObject(&object, false));
    int64 first = stream.getSize();
    ASSERT_TRUE(writer.storeObject(&object, true));
    // The tracked write after it writes the object in full again; only the
    // third is a reference.
    EXPECT_EQ(first + 12, stream.getSize());
    ASSERT_TRUE(writer.storeObject(&object, true));
    EXPECT_EQ(first + 16, stream.getSize());
}

TEST_F(FNewArchiveTest, FirstObjectOfAClassNamesItsBasesThenLaterOnesReferToTheRecord) {
    DerivedNode first(1), second(2);
    GraphNode base(3);
    int64 secondAt = 0, baseAt = 0;
    {
        FNewArchive writer(&stream, FArchive::kWriting);
        ASSERT_TRUE(writer.writeObject(&first));
        secondAt = stream.getSize();
        ASSERT_TRUE(writer.writeObject(&second));
        baseAt = stream.getSize();
        ASSERT_TRUE(writer.writeObject(&base));
    }
    int64 offset = 0;
    // The base records come first, nearest parent before grandparent, and the object's own class
    // comes last under a different tag.
    expectRecord(offset, FNewArchive::kBaseClassTag, "GraphNode", 3);
    expectRecord(offset, FNewArchive::kBaseClassTag, "CmObject", 0);
    int64 derivedRecord = offset;
    expectRecord(offset, FNewArchive::kClassTag, "DerivedNode", 2);
    EXPECT_EQ(8, int32At(offset));  // the value and a null link
    EXPECT_EQ(secondAt, offset + 12);
    // One int32 with the high bit set, then the size.
    EXPECT_EQ(static_cast<int32>(0x80000000u | derivedRecord), int32At(secondAt));
    EXPECT_EQ(8, int32At(secondAt + 4));
    // The base class refers to its own record, the first one.
    EXPECT_EQ(static_cast<int32>(0x80000000u), int32At(baseAt));

    stream.rewind();
    FNewArchive reader(&stream, FArchive::kReading);
    // The value 3 belongs to the one plain GraphNode, so the checks below use it to tell that
    // object from the two DerivedNodes. Asking for GraphNode accepts all three, as the derived
    // class has GraphNode among its base records.
    for (int32 expected : {1, 2, 3}) {
        CmObject* object = reader.readObject("GraphNode");
        auto* node = dynamic_cast<GraphNode*>(object);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(expected, node->value);
        EXPECT_EQ(expected == 3 ? 3 : 2, node->loadedVersion);
        EXPECT_EQ(3, node->baseVersion);
        EXPECT_EQ(expected == 3, std::strcmp(node->getClassName(), "GraphNode") == 0);
        object->dropReference();
    }
    EXPECT_EQ(0, reader.getError());
    // No object is loading any more, so there is no current version, while versions of classes met
    // in the stream can still be asked for by name. A class without a record, or a null name,
    // gives 0.
    EXPECT_EQ(0, reader.getVersion());
    EXPECT_EQ(2, reader.getClassVersion("DerivedNode"));
    EXPECT_EQ(0, reader.getClassVersion("ShortReader"));
    EXPECT_EQ(0, reader.getClassVersion(nullptr));
}

TEST_F(FNewArchiveTest, ObjectGraphWithSharedNodesReadsBackShared) {
    auto* shared = new CountedObject(9);
    GraphNode root(1, new GraphNode(2, shared));
    // The first reference went to the inner node, so the second holder needs its own.
    shared->addReference();
    GraphNode other(3, shared);
    ASSERT_TRUE(writeObjects({&root, &other}));
    stream.rewind();
    FNewArchive reader(&stream, FArchive::kReading);
    auto* readRoot = static_cast<GraphNode*>(reader.readObject("GraphNode"));
    auto* readOther = static_cast<GraphNode*>(reader.readObject("GraphNode"));
    ASSERT_NE(nullptr, readRoot);
    ASSERT_NE(nullptr, readOther);
    auto* inner = static_cast<GraphNode*>(readRoot->link);
    EXPECT_EQ(2, inner->value);
    EXPECT_EQ(9, valueOf(inner->link));
    // The shared object was stored inside root's data, and other refers to it there. Positions of
    // nested objects must therefore count from the archive's start, not from the enclosing object.
    EXPECT_EQ(inner->link, readOther->link);
    readRoot->dropReference();
    readOther->dropReference();
}

TEST_F(FNewArchiveTest, UnknownClassIsSkippedAndReadsAsNull) {
    // The linked object is stored inside this one's data, so the first CountedObject record lies
    // in bytes that the reader skips. The later CountedObject has to find its class there.
    UnknownNode unknown(1, new CountedObject(2));
    UnknownNode again(3);
    CountedObject next(4);
    ASSERT_TRUE(writeObjects({&unknown, &again, &next, &unknown}));
    stream.rewind();
    FNewArchive reader(&stream, FArchive::kReading);
    // A null result with no error is also what a stored null gives, so a caller cannot tell a
    // skipped unknown object from a null one by these two.
    EXPECT_EQ(nullptr, reader.readObject(nullptr));
    EXPECT_EQ(0, reader.getError());
    // A second object of the class refers to the unknown record.
    EXPECT_EQ(nullptr, reader.readObject(nullptr));
    EXPECT_EQ(0, reader.getError());
    CmObject* read = reader.readObject("CountedObject");
    EXPECT_EQ(4, valueOf(read));
    EXPECT_EQ(0, reader.getError());
    // A reference back to the skipped object finds no object.
    EXPECT_EQ(nullptr, reader.readObject(nullptr));
    EXPECT_EQ(FArchive::kBadRecord, reader.getError());
    if (read)
        read->dropReference();
}

TEST_F(FNewArchiveTest, ClassRecordInsideSkippedDataIsReadFromItsPosition) {
    // The unknown object's data holds the first DerivedNode, and so the class
    // records that the second one refers to.
    UnknownNode unknown(1, new DerivedNode(2));
    DerivedNode outside(3);
    ASSERT_TRUE(writeObjects({&unknown, &outside}));
    stream.rewind();
    FNewArchive reader(&stream, FArchive::kReading);
    EXPECT_EQ(nullptr, reader.readObject(nullptr));
    auto* node = static_cast<GraphNode*>(reader.readObject("DerivedNode"));
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(3, node->value);
    EXPECT_EQ(2, node->loadedVersion);
    // To use the record inside the skipped data the reader has to go back to it. Ending at the
    // stream's end shows that it returned to the object afterwards.
    EXPECT_EQ(stream.getSize(), stream.tell());
    EXPECT_EQ(0, reader.getError());
    node->dropReference();
}

TEST_F(FNewArchiveTest, ObjectsAreReadToTheEndOfTheirData) {
    ShortReader shortReader;
    FailingNode failing;
    CountedObject after(6);
    // The second write of after is only a back reference, and it directly follows the failing
    // object's data. It reads correctly only if the position after the failure is exact.
    ASSERT_TRUE(writeObjects({&shortReader, &after, &failing, &after}));
    stream.rewind();
    FNewArchive reader(&stream, FArchive::kReading);
    CmObject* first = reader.readObject(nullptr);
    ASSERT_NE(nullptr, first);
    CmObject* counted = reader.readObject(nullptr);
    EXPECT_EQ(6, valueOf(counted));
    EXPECT_EQ(0, reader.getError());

    EXPECT_EQ(nullptr, reader.readObject(nullptr));
    EXPECT_EQ(FArchive::kObjectFailed, reader.getError());
    // The stream goes on after the failed object's data: the back reference
    // to the counted object is read there.
    CmObject* again = reader.readObject(nullptr);
    EXPECT_EQ(counted, again);
    EXPECT_EQ(stream.getSize(), stream.tell());
    // counted and again are the same object, yet each read added a reference, so it is dropped
    // twice. The archive still holds its own.
    for (CmObject* object : {first, counted, again})
        if (object)
            object->dropReference();
}

TEST_F(FNewArchiveTest, ObjectOfAnotherClassIsRefused) {
    CountedObject object(1);
    ASSERT_TRUE(writeObjects({&object, &object}));
    stream.rewind();
    {
        FNewArchive reader(&stream, FArchive::kReading);
        // CmString is neither the stored class nor one of its bases, so the read is refused. The
        // second half starts with a new reader, which has no record of this attempt.
        EXPECT_EQ(nullptr, reader.readObject(CmString::kClassName));
        EXPECT_EQ(FArchive::kWrongClass, reader.getError());
    }
    stream.rewind();
    FNewArchive reader(&stream, FArchive::kReading);
    CmObject* read = reader.readObject(CmObject::kClassName);
    ASSERT_NE(nullptr, read);
    // A back reference to an object of another class: refused, and the
    // reference it would have had is not added.
    EXPECT_EQ(nullptr, reader.readObject(CmString::kClassName));
    EXPECT_EQ(FArchive::kWrongClass, reader.getError());
    // One reference is the caller's from the successful read and one is the archive's. A count of
    // 3 would mean that the refused read had leaked one.
    EXPECT_EQ(2, read->getReferenceCount());
    read->dropReference();
}

TEST_F(FNewArchiveTest, ARecordOfAnotherClassIsSkippedWithoutBeingMade) {
    CountedObject object(1), next(2);
    ASSERT_TRUE(writeObjects({&object, &next}));
    // made is the number of CountedObjects constructed by the read. GraphNode and CmString can be
    // ruled out from the class records, so nothing is constructed; CmObject is accepted through
    // its base record.
    const struct {
        const char* expected;
        int32 error;
        int32 made;
    } cases[] = {
        {"GraphNode", FArchive::kWrongClass, 0},
        {CmString::kClassName, FArchive::kWrongClass, 0},
        {"CountedObject", 0, 1},
        {CmObject::kClassName, 0, 1},
        // No record names the class: only the object made can tell.
        {"FObject", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        stream.rewind();
        FNewArchive reader(&stream, FArchive::kReading);
        // Taken anew in each round because the count keeps growing over the rows; only the
        // difference belongs to this read.
        int32 before = CountedObject::madeCount();
        CmObject* read = reader.readObject(c.expected);
        EXPECT_EQ(c.made, CountedObject::madeCount() - before);
        EXPECT_EQ(c.error, reader.getError());
        EXPECT_EQ(c.error == 0 ? 1 : -1, valueOf(read));
        // Skipped by its size: the next record reads on.
        reader.clearError();
        // The second object refers to the class record of the first, so that record must be
        // remembered even when its object was refused.
        CmObject* after = reader.readObject(nullptr);
        EXPECT_EQ(2, valueOf(after));
        for (CmObject* o : {read, after})
            if (o)
                o->dropReference();
    }
}

TEST_F(FNewArchiveTest, NullObjectIsZero) {
    ASSERT_TRUE(writeObjects({nullptr}));
    EXPECT_EQ(4, stream.getSize());
    EXPECT_EQ(0, int32At(0));
    stream.rewind();
    FNewArchive reader(&stream, FArchive::kReading);
    EXPECT_EQ(nullptr, reader.readObject(nullptr));
    EXPECT_EQ(0, reader.getError());
    // Nothing more to read.
    EXPECT_EQ(nullptr, reader.readObject(nullptr));
    // The end of the stream also returns null, so only the error separates it from a stored null.
    EXPECT_EQ(FArchive::kBadRecord, reader.getError());
}

TEST_F(FNewArchiveTest, PositionsCountFromWhereTheArchiveStarted) {
    stream.writeInt32(0x12345678);
    CountedObject object(8);
    ASSERT_TRUE(writeObjects({&object, &object}));
    int64 offset = 4;
    expectRecord(offset, FNewArchive::kBaseClassTag, "CmObject", 0);
    expectRecord(offset, FNewArchive::kClassTag, "CountedObject", 0);
    // Here offset is the size field's place in the stream, and the back reference lies 8 bytes on,
    // after the size and the value. It holds 4 less than offset because the archive began at 4.
    EXPECT_EQ(offset - 4, int32At(offset + 8));

    // The reader counts positions from where the stream stands when it is made, so the seek has to
    // come before the constructor and go to the place where the writer began.
    stream.seek(4, FStreamer::kSeekSet);
    FNewArchive reader(&stream, FArchive::kReading);
    CmObject* first = reader.readObject(nullptr);
    CmObject* second = reader.readObject(nullptr);
    EXPECT_EQ(8, valueOf(first));
    EXPECT_EQ(first, second);
    first->dropReference();
    second->dropReference();
}

TEST_F(FNewArchiveTest, KeptObjectsLiveAsLongAsTheArchive) {
    CountedObject object(3);
    ASSERT_TRUE(writeObjects({&object}));
    int32 liveBefore = CountedObject::liveCount();
    stream.rewind();
    {
        FNewArchive reader(&stream, FArchive::kReading);
        CmObject* read = reader.readObject(nullptr);
        ASSERT_NE(nullptr, read);
        // On success the archive takes over the caller's reference, so there is no dropReference
        // for read in this test. An object the archive did not read is refused, and its reference
        // stays with the caller.
        EXPECT_TRUE(reader.addObjectReference(read));
        CountedObject stranger;
        EXPECT_FALSE(reader.addObjectReference(&stranger));
        EXPECT_FALSE(reader.addObjectReference(nullptr));
        // The caller's reference went to the archive.
        EXPECT_EQ(liveBefore + 2, CountedObject::liveCount());
    }
    EXPECT_EQ(liveBefore, CountedObject::liveCount());
}

TEST_F(FNewArchiveTest, ClassHeaderRoundTripSetsTheVersion) {
    {
        FNewArchive writer(&stream, FArchive::kWriting);
        ASSERT_TRUE(writer.writeClassHeader(&DerivedNode::metaClass));
        // The second header is written as a reference to the first record, and reading it must
        // give the same class and leave the stream just past it.
        ASSERT_TRUE(writer.writeClassHeader(&DerivedNode::metaClass));
        EXPECT_FALSE(writer.writeClassHeader(nullptr));
    }
    stream.rewind();
    FNewArchive reader(&stream, FArchive::kReading);
    EXPECT_EQ(&DerivedNode::metaClass, reader.readClassHeader());
    // Unlike readObject, which puts the version back to 0, reading a header leaves it set for the
    // caller to use.
    EXPECT_EQ(2, reader.getVersion());
    EXPECT_EQ(&DerivedNode::metaClass, reader.readClassHeader());
    EXPECT_EQ(stream.getSize(), stream.tell());
    EXPECT_EQ(3, reader.getClassVersion("GraphNode"));
}

TEST_F(FNewArchiveTest, FailedSaveSetsTheErrorAndStopsFurtherWrites) {
    class Refusing : public CountedObject {
    public:
        bool save(FArchive&) override { return false; }
    } refusing;
    CountedObject fine(1);
    FNewArchive writer(&stream, FArchive::kWriting);
    EXPECT_FALSE(writer.writeObject(&refusing));
    EXPECT_EQ(FArchive::kBadRecord, writer.getError());
    // Measured after the failure, since the class records and part of the object may already be in
    // the stream. What matters is that nothing is added from here on, not even the four bytes of a
    // null.
    int64 size = stream.getSize();
    EXPECT_FALSE(writer.writeObject(&fine));
    EXPECT_FALSE(writer.writeObject(nullptr));
    EXPECT_EQ(size, stream.getSize());
}

TEST_F(FNewArchiveTest, StreamThatCannotTakeTheWritesFailsTheArchive) {
    // Ten bytes hold the first record's tag and name length, 8 together, but not the name
    // CmObject, so the writing breaks off inside the first record.
    uint8 block[10] = {};
    FMemoryStream small(block, sizeof block);
    FNewArchive writer(&small, FArchive::kWriting);
    CountedObject object(1);
    EXPECT_FALSE(writer.writeObject(&object));
    EXPECT_EQ(FArchive::kStreamFailed, writer.getError());
}

TEST_F(FNewArchiveTest, ArchivesWorkOneWayOnly) {
    CountedObject object(1);
    FNewArchive reader(&stream, FArchive::kReading);
    EXPECT_FALSE(reader.writeObject(&object));
    EXPECT_FALSE(reader.writeClassHeader(&CountedObject::metaClass));
    FNewArchive writer(&stream, FArchive::kWriting);
    EXPECT_EQ(nullptr, writer.readObject(nullptr));
    EXPECT_EQ(nullptr, writer.readClassHeader());
    EXPECT_FALSE(writer.addObjectReference(&object));
    // Reader and writer share this stream, so an unchanged size shows that the refused calls wrote
    // nothing.
    EXPECT_EQ(0, stream.getSize());
    FNewArchive noStream(nullptr, FArchive::kWriting);
    EXPECT_FALSE(noStream.writeObject(&object));
}

// Streams that lie: reading refuses what does not fit instead of following it.
struct CorruptCase {
    // The name labels a failure, write fills an empty stream, and error is what the reader must
    // report at the end. The lambdas capture nothing, which is what lets them convert to a plain
    // function pointer.
    const char* name;
    void (*write)(FStream& stream);
    int32 error;
};

// Takes 24 bytes: tag 4, length 4, name with its zero 14, version 2. A size field after it is
// therefore at 24 and the data at 28, which the positions in the table depend on.
void writeCountedRecord(FStream& stream) {
    stream.writeInt32(FNewArchive::kClassTag);
    stream.writeLengthPrefixed("CountedObject");
    stream.writeInt16(0);
}

const CorruptCase kCorruptCases[] = {
    {"negative size",
     [](FStream& s) {
         writeCountedRecord(s);
         s.writeInt32(-4);
         s.writeInt32(1);
     },
     FArchive::kBadRecord},
    {"size past the end",
     [](FStream& s) {
         writeCountedRecord(s);
         // Claims 8 bytes where only 4 follow.
         s.writeInt32(8);
         s.writeInt32(1);
     },
     FArchive::kBadRecord},
    {"size past the end of an unknown class",
     [](FStream& s) {
         s.writeInt32(FNewArchive::kClassTag);
         s.writeLengthPrefixed("NoSuchClass");
         s.writeInt16(0);
         // The data would start at 26, and 26 plus this size is 2147483658, more than an int32 can
         // hold. A sum taken in 32 bits would turn negative and pass as lying before the end.
         s.writeInt32(0x7FFFFFF0);
     },
     FArchive::kBadRecord},
    {"class reference to its own position",
     [](FStream& s) {
         // The reference stands at position 0 and points to 0, so following it would lead back to
         // itself.
         s.writeInt32(static_cast<int32>(0x80000000u));
         s.writeInt32(0);
     },
     FArchive::kBadRecord},
    {"class reference forward",
     [](FStream& s) {
         // Position 12 does hold a proper record, after the three int32 values, so the only thing
         // wrong is that it comes later than the reference.
         s.writeInt32(static_cast<int32>(0x80000000u | 12));
         s.writeInt32(0);
         s.writeInt32(0);
         writeCountedRecord(s);
     },
     FArchive::kBadRecord},
    {"class reference to another reference",
     [](FStream& s) {
         // The skipped data of an unknown object holds what looks like a
         // class reference (at 26); a reference to it must not be followed.
         s.writeInt32(FNewArchive::kClassTag);
         s.writeLengthPrefixed("NoSuchClass");
         s.writeInt16(0);
         s.writeInt32(4);
         s.writeInt32(static_cast<int32>(0x80000000u));
         s.writeInt32(static_cast<int32>(0x80000000u | 26));
         s.writeInt32(0);
     },
     FArchive::kBadRecord},
    {"class reference to object data",
     [](FStream& s) {
         writeCountedRecord(s);
         s.writeInt32(4);
         s.writeInt32(-1);  // data that looks like a tag
         // The first object reads normally with the value -1 at position 28. This reference points
         // to that value, so matching the tag there is not enough to accept it as a class record.
         s.writeInt32(static_cast<int32>(0x80000000u | 28));
         s.writeInt32(4);
         s.writeInt32(1);
     },
     FArchive::kBadRecord},
    {"unreadable base class name",
     [](FStream& s) {
         // The same kind of damage gives kWrongClass in a base record and kBadRecord in an
         // object's own class record, as the next case shows.
         s.writeInt32(FNewArchive::kBaseClassTag);
         s.writeInt32(100);
     },
     FArchive::kWrongClass},
    {"unreadable class name",
     [](FStream& s) {
         s.writeInt32(FNewArchive::kClassTag);
         s.writeInt32(-3);
     },
     FArchive::kBadRecord},
    {"back reference to nothing", [](FStream& s) { s.writeInt32(16); }, FArchive::kBadRecord},
    {"missing size", [](FStream& s) { writeCountedRecord(s); }, FArchive::kBadRecord},
};

TEST_F(FNewArchiveTest, ReadingRefusesRecordsThatDoNotFitTheStream) {
    for (const CorruptCase& c : kCorruptCases) {
        SCOPED_TRACE(c.name);
        FMemoryStream corrupt;
        c.write(corrupt);
        corrupt.rewind();
        FNewArchive reader(&corrupt, FArchive::kReading);
        // Good records before the bad one read normally.
        for (int32 i = 0; i < 3 && reader.getError() == 0; i++) {
            if (CmObject* object = reader.readObject(nullptr))
                object->dropReference();
        }
        EXPECT_EQ(c.error, reader.getError());
    }
}

TEST(FNewArchiveFileType, BinFilesAreKnownToTheArchiveButNotRegistered) {
    FFileType& type = FNewArchive::getFileType();
    EXPECT_STREQ("Kestrovan BIN File", type.getName().chars8());
    EXPECT_EQ(FFileType::macTypeFromText("DATA"), type.getMacType());
    const char16 bin[] = u"bin";
    // The type can be had from the archive itself, but a lookup by its extension must not find it.
    EXPECT_EQ(nullptr, FFileType::findByExtension(bin));
}

}  // namespace
