// BIN files from outside: damaged or hostile archives load with an error
// result, never a crash, a hang, a leak or an unbounded allocation. Each file
// below once showed a fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/classfactory.h"
#include "containers/cmarray.h"
#include "containers/cmassociation.h"
#include "containers/cmdictionary.h"
#include "containers/cmhashdictionary.h"
#include "containers/cmidlinkedlist.h"
#include "containers/cmilinkedlist.h"
#include "containers/cmstring.h"
#include "containers/fmemorystream.h"
#include "storage/fnewarchive.h"
#include "support/countedobject.h"

using namespace Kestrovan;
using KestrovanTest::CountedObject;
using KestrovanTest::CountedObjectTest;

namespace {

std::vector<uint8> fromHex(const std::string& hex) {
    std::vector<uint8> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

struct Loaded {
    bool loaded = false;
    int32 error = 0;
};

// Loads the bytes as the own data of a new object of the class, as
// FNewArchive::loadFromFile does; inspect sees the object before the archive
// goes.
template <class Inspect>
Loaded loadAs(const char* className, const std::vector<uint8>& bytes, Inspect inspect) {
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    stream.rewind();
    FObject* made = ClassFactory::instance()->createByName(className);
    EXPECT_NE(nullptr, made) << className;
    Loaded result;
    if (!made)
        return result;
    auto* object = static_cast<CmObject*>(made);
    {
        FNewArchive reader(&stream, FArchive::kReading);
        result.loaded = object->load(reader);
        result.error = reader.getError();
        inspect(object);
    }
    object->dropReference();
    return result;
}

Loaded loadAs(const char* className, const std::vector<uint8>& bytes) {
    return loadAs(className, bytes, [](CmObject*) {});
}

struct HostileFile {
    const char* what;
    const char* className;
    const char* hex;
};

// Each of these must be refused; the sanitizer build checks that nothing is
// used after it is freed and nothing leaks.
const HostileFile kHostileFiles[] = {
    {"a refused element read again through a back reference", "CmDictionary",
     "000000000002ffffffff00000009436d537472696e670000000000000600000002610000000019"},
    {"an association whose key is itself", "CmHashDictionary",
     "000100000001ffffffff0000000e436d4173736f63696174696f6e000000000000210000001effffffff00000009"
     "436d537472696e6700000000000006000000027600"},
    {"the same intrusive link twice", "CmILinkedList",
     "000100000002ffffffff00000008436d494c696e6b0000000000000000000018"},
    {"the same doubly linked link twice", "CmIDLinkedList",
     "000100000002ffffffff00000009436d49444c696e6b000000000000000000000019"},
    {"an unknown ownership mode: nobody released the elements", "CmArray",
     "01ffffffff0000000001ffffffff00000009436d537472696e6700000000000000000000010000"},
    {"an array holding itself", "CmArray",
     "0000000a000100000001ffffffff00000008436d41727261790000000000000e0000000a00010000000100"
     "00001c"},
};

TEST(HostileArchive, RefusesFilesThatOnceCrashedTheReader) {
    for (const HostileFile& file : kHostileFiles) {
        SCOPED_TRACE(file.what);
        Loaded result = loadAs(file.className, fromHex(file.hex));
        EXPECT_FALSE(result.loaded && result.error == 0);
    }
}

TEST(HostileArchive, BackReferenceToAnObjectStillLoadingIsRefused) {
    // The association's key names the association: refused, so the
    // association fails, and the dictionary with it.
    Loaded result = loadAs("CmHashDictionary", fromHex(kHostileFiles[1].hex));
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(FArchive::kObjectFailed, result.error);
}

TEST(HostileArchive, FinishedObjectsAreSharedThroughBackReferences) {
    // What a back reference may name still reads as before: an object whose
    // load has finished.
    FMemoryStream stream;
    {
        FNewArchive writer(&stream, FArchive::kWriting);
        CmString text("a");
        CmArray array;
        array.add(&text);
        array.add(&text);
        ASSERT_TRUE(writer.writeObject(&array));
    }
    stream.rewind();
    FNewArchive reader(&stream, FArchive::kReading);
    CmObject* array = reader.readObject("CmArray");
    ASSERT_NE(nullptr, array);
    auto* loaded = static_cast<CmArray*>(array);
    ASSERT_EQ(2, loaded->getCount());
    EXPECT_EQ(loaded->at(0), loaded->at(1));
    array->dropReference();
}

// Writes archive records by hand: class records, sizes patched at the end of
// each object, back references by position.
class RecordWriter {
public:
    // Starts an object of the class; answers the position of its size field,
    // which back references name.
    int32 begin(const char* className) {
        stream.writeInt32(FNewArchive::kClassTag);
        stream.writeLengthPrefixed(className);
        stream.writeInt16(0);
        int32 sizeField = static_cast<int32>(stream.tell());
        stream.writeInt32(0);
        open.push_back(sizeField);
        return sizeField;
    }
    void end() {
        int32 sizeField = open.back();
        open.pop_back();
        int64 here = stream.tell();
        stream.seek(sizeField, FStreamer::kSeekSet);
        stream.writeInt32(static_cast<int32>(here - sizeField - 4));
        stream.seek(here, FStreamer::kSeekSet);
    }
    void string(const char* className, const char* text) {
        begin(className);
        stream.writeLengthPrefixed(text);
        end();
    }
    std::vector<uint8> bytes() {
        return std::vector<uint8>(stream.getData(), stream.getData() + stream.getSize());
    }

    FMemoryStream stream;

private:
    std::vector<int32> open;
};

TEST(HostileArchive, AssociationSharedByTwoDictionariesIsRefused) {
    // An array of two owning dictionaries; the second one's association is a
    // back reference to the first one's.
    RecordWriter file;
    file.stream.writeInt32(10);  // delta
    file.stream.writeInt16(CmContainer::kOwns);
    file.stream.writeInt32(2);
    int32 association = 0;
    for (int32 d = 0; d < 2; d++) {
        file.begin("CmDictionary");
        file.stream.writeInt16(CmContainer::kOwns);
        file.stream.writeInt32(1);
        if (d == 0) {
            association = file.begin("CmAssociation");
            file.string("CmString", "key");
            file.string("CmString", "value");
            file.end();
        } else {
            file.stream.writeInt32(association);
        }
        file.end();
    }
    Loaded result = loadAs("CmArray", file.bytes());
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(FArchive::kObjectFailed, result.error);
}

TEST(HostileArchive, ArrayGrowthDeltaIsBounded) {
    // Delta 0x10000000: the first insertion took 2 GB.
    Loaded result = loadAs(
        "CmArray",
        fromHex("10000000000100000001ffffffff00000009436d537472696e6700000000000006000000026100"),
        [](CmObject* object) {
            auto* array = static_cast<CmArray*>(object);
            EXPECT_EQ(1, array->getCount());
            EXPECT_LE(array->getSize(), CmArray::kLoadedDeltaLimit);
            EXPECT_LE(array->getDelta(), CmArray::kLoadedDeltaLimit);
        });
    EXPECT_TRUE(result.loaded);
    EXPECT_EQ(0, result.error);
}

TEST(HostileArchive, CountsBeyondTheBytesLeftAreRefused) {
    // Ownership 0, then a count of a billion objects in eight bytes.
    Loaded result = loadAs("CmDLinkedList", fromHex("00003b9aca000000000000000000"));
    EXPECT_FALSE(result.loaded);
    result = loadAs("CmDLinkedList", fromHex("0000ffffffff"));
    EXPECT_FALSE(result.loaded);
}

// What a load reads carries one reference each; whoever ends up with it
// releases it (the fixture counts the objects read back).
class ArchiveReferences : public CountedObjectTest {
protected:
    CmObject* roundTrip(CmObject* object) {
        {
            FNewArchive writer(&stream, FArchive::kWriting);
            EXPECT_TRUE(writer.writeObject(object));
        }
        stream.rewind();
        FNewArchive reader(&stream, FArchive::kReading);
        return reader.readObject(nullptr);
    }

    FMemoryStream stream;
};

TEST_F(ArchiveReferences, ContainerReadInModeZeroReleasesItsElements) {
    CountedObject one(1), two(2);
    CmArray pointing;
    pointing.add(&one);
    pointing.add(&two);
    pointing.add(&one);
    CmObject* loaded = roundTrip(&pointing);
    ASSERT_NE(nullptr, loaded);
    auto* array = static_cast<CmArray*>(loaded);
    EXPECT_EQ(CmContainer::kShares, array->getOwnership());
    EXPECT_EQ(array->at(0), array->at(2));
    EXPECT_EQ(2, array->at(0)->getReferenceCount());
    loaded->dropReference();
}

TEST_F(ArchiveReferences, AssociationOutsideADictionaryReleasesItsKeyAndValue) {
    CountedObject key(1), value(2);
    CmAssociation pair(&key, &value);
    CmObject* loaded = roundTrip(&pair);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(1, KestrovanTest::valueOf(static_cast<CmAssociation*>(loaded)->getKey()));
    loaded->dropReference();
}

TEST_F(ArchiveReferences, DictionaryReadInModeZeroReleasesItsEntries) {
    CountedObject key(1), value(2);
    CmDictionary pointing;
    pointing.addEntry(&key, &value);
    CmObject* loaded = roundTrip(&pointing);
    ASSERT_NE(nullptr, loaded);
    auto* dictionary = static_cast<CmDictionary*>(loaded);
    EXPECT_EQ(CmContainer::kShares, dictionary->getOwnership());
    EXPECT_EQ(2, KestrovanTest::valueOf(dictionary->getValue(&key)));
    loaded->dropReference();
}

}  // namespace
