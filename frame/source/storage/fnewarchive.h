// FNewArchive: the object-graph archive, and the format of "Kestrovan BIN
// File" files. Each object is written with the records of its class (name
// and class version, its base classes the first time), its size and its own
// data; an object or class met again is written as the position of its first
// record. Readers create objects by class name, let them read their own data
// and skip, by its size, every object whose class they do not know.
//
// Stored layout (int32 and int16 in the stream's byte order); positions are
// relative to the stream position at which the archive was made:
//
//   null object          int32 0
//   object written before (tracking on)
//                        int32 P > 0, the position of its size field
//   full object          class records, int32 size, size bytes of data
//
// Class records: a class written before is int32 (Q | 0x80000000), Q the
// position of its record. Otherwise each base class not written before,
// nearest first, as int32 -2, its name (length-prefixed), int16 version; then
// the class itself as int32 -1, name, int16 version.
//
// Reading trusts nothing in the stream: a size that is negative or runs past
// the end of the stream, a class reference that does not point back to a
// class record, or one that would lead on to another reference, is refused
// with kBadRecord.
#pragma once

#include "base/thashtable.h"
#include "base/torderedarray.h"
#include "containers/farchive.h"

namespace Kestrovan {

class FFileType;
class ConstString;

// An object read by the archive, at the position of its size field. The
// archive holds one reference on it until the archive goes, and one more as
// often as kept says. Only an object whose load has finished well can be read
// again through a back reference.
struct FLoadedCmObject {
    enum State : int8 { kLoading, kLoaded, kFailed };

    int32 position = 0;
    CmObject* object = nullptr;
    int32 kept = 0;
    State state = kLoading;

    bool operator<(const FLoadedCmObject& other) const { return position < other.position; }
    bool operator==(const FLoadedCmObject& other) const { return position == other.position; }
};

// A class record read by the archive: the class (null when the class factory
// does not know it) and its stored version (-1 for an unknown class).
struct FLoadedFClass {
    int32 position = 0;
    const MetaClass* metaClass = nullptr;
    int16 version = 0;

    bool operator<(const FLoadedFClass& other) const { return position < other.position; }
    bool operator==(const FLoadedFClass& other) const { return position == other.position; }
};

class FNewArchive : public FArchive {
public:
    // While writing: the items written so far, each with the position of its
    // record; the same address is the same item.
    typedef THashDictionary<const void*, int32> WrittenItems;
    static constexpr int32 kWrittenBuckets = 1000;
    // The address shifted right by 4, modulo the bucket count (0 for none).
    static int32 hashAddress(const WrittenItems::Association& item, int32 size);

    // Class record tags.
    static constexpr int32 kClassTag = -1;
    static constexpr int32 kBaseClassTag = -2;
    static constexpr uint32 kClassReference = 0x80000000;

    // The type of BIN files: "Kestrovan BIN File", type "DATA", extension
    // "bin"; registered with the file types.
    static FFileType& getFileType();

    // Mode kWriting or kReading; positions count from the stream's current
    // position.
    FNewArchive(FStream* stream, int32 mode);
    // Drops the references it held on the objects it read, and those handed
    // to it by addObjectReference.
    ~FNewArchive() override;

    bool storeObject(CmObject* object, bool tracking) override;
    // A back reference to an object whose load has not finished (an object
    // reaching itself), or whose load failed, is refused with kBadRecord.
    CmObject* loadObject(const char* className, bool tracking) override;
    CmObject* readUnsharedObject(const char* className) override;
    // What is left of the size recorded for the object being read; -1 when
    // no object is being read.
    int64 getObjectBytesLeft() override;

    // The stored version of the first class read whose class name is the
    // given one; 0 when none is.
    int32 getClassVersion(const char* className) override;
    // Hands one reference of an object read before to the archive, which
    // drops it when it goes; false when the archive did not read the object.
    bool addObjectReference(CmObject* object) override;

    bool writeClassHeader(const MetaClass* metaClass) override;
    const MetaClass* readClassHeader() override;

    // The position, relative to the archive's start, at which the next
    // record will be written or read.
    int32 getPosition() const;

    // BIN files by bare name. The name (no folder, no '/', not "." or "..")
    // is placed in the application's preferences folder (standard folder 1)
    // with the BIN file type, and gets the extension "bin" unless it has it.
    // Every operation answers false for a name that is not bare and before
    // the application has its standard folders.
    static bool fileExists(const ConstString& name);
    static bool removeFile(const ConstString& name);
    // Renames the file to a second bare name, placed the same way; false when
    // a file of the new name exists already (it is not overwritten).
    static bool renameFile(const ConstString& name, const ConstString& newName);
    // Writes the object's own data (its save, with no class record before
    // it) into the file. The data go to a temporary file in the same folder
    // that replaces the old file only once everything is written, so a
    // failed save leaves the old file as it was and no partial file behind.
    static bool saveToFile(const ConstString& name, CmObject* object);
    // Reads the object's own data (its load) from the file in the
    // preferences folder, else from the application's folder (standard
    // folder 3). False when neither has the file, or the load or the archive
    // failed.
    static bool loadFromFile(const ConstString& name, CmObject* object);

private:
    // What readClass found besides the class.
    struct ClassRead {
        int32 tag = 0;
        int16 version = 0;
        int32 size = 0;
        // Set when reading them set the archive's error.
        bool failed = false;
    };

    // The position of an item written before, or -1.
    int32 writtenPosition(const void* item);
    bool writeClassRecords(const MetaClass* metaClass);
    bool writeClassRecord(int32 tag, const MetaClass* metaClass);

    // Reads class records up to the object they stand for; see the source.
    const MetaClass* readClass(ClassRead& read);
    const MetaClass* readClassRecords(ClassRead& read);
    // Reads the name and version of a -1 or -2 record whose tag was read at
    // position and enters it in the class table; false (with the error set)
    // when they cannot be read.
    bool readClassRecord(int32 position, int32 tag, FLoadedFClass& entry);
    // The class record at position, which must lie before the reference at
    // referencePosition and be a -1 or -2 record itself; the stream is left
    // where it was.
    bool readClassRecordAt(int32 position, int32 referencePosition, FLoadedFClass& entry);
    // Reads the int32 size of an object and checks it against the stream.
    bool readSize(int32& size);
    // Moves past size bytes of object data.
    bool skip(int32 size);
    FLoadedCmObject* findLoaded(int32 position);

    void setError(int32 code) { error = code; }
    CmObject* fail(int32 code) {
        setError(code);
        return nullptr;
    }

    int64 base;
    // The stream position at which the object being read ends, or -1.
    int64 objectEnd = -1;
    WrittenItems* written;
    TOrderedArray<FLoadedCmObject>* objects;
    TOrderedArray<FLoadedFClass>* classes;
};

}  // namespace Kestrovan
