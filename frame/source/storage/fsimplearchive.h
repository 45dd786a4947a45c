// FSimpleArchive: the compact object archive. The same interface as the
// object-graph archive, without sizes, positions or base-class records:
// classes and objects are numbered in the order they are written, from one
// counter starting at 1, and a repeated class or tracked object is written as
// its number. Network messages travel in this form.
//
// Stored layout of one object reference (int32 and int16 in the stream's byte
// order):
//
//   null                          int32 0
//   tracked object written before int32 N > 0, its number
//   any other object              class record, then the object's own data
//
// Class record: a class written before is int32 (N | 0x80000000); a new one is
// int32 -1, its persistent name (int32 length counting the terminating zero,
// the bytes with the zero) and int16 class version.
//
// A writer and its reader must use the same tracking in the same order, since
// numbers are not stored with the objects. The format cannot skip an object:
// after a class the reader cannot make, the rest of the stream is unusable,
// and the archive reports kBadRecord.
//
// The stream records of points, rectangles and colours: int32 h, v; int32
// left, top, right, bottom; uint16 red, green, blue.
#pragma once

#include "base/rect.h"
#include "base/tarray.h"
#include "containers/cmobject.h"
#include "containers/farchive.h"
#include "containers/fstream.h"

namespace Kestrovan {

class CmBTreeDictionary;

// An address as a dictionary key, ordered as an unsigned number.
class FPointer : public CmObject {
    FCLASS(FPointer, CmObject)

public:
    explicit FPointer(const void* address = nullptr) : address(address) {}
    const MetaClass* getMetaClass() const override { return nullptr; }

    const void* getAddress() const { return address; }
    // 1 when this address is greater, -1 when smaller, 0 when equal.
    int32 compare(const CmObject* other) const override;
    bool isEqual(const CmObject* other) const override { return compare(other) == 0; }
    FPointer* clone() const override { return new FPointer(address); }

private:
    const void* address;
};

// A number as a dictionary value.
class FIndex : public CmObject {
    FCLASS(FIndex, CmObject)

public:
    explicit FIndex(int32 number = 0) : number(number) {}
    const MetaClass* getMetaClass() const override { return nullptr; }

    int32 getNumber() const { return number; }
    FIndex* clone() const override { return new FIndex(number); }

private:
    int32 number;
};

// An entry of the table a reading archive keeps of what it read, found again
// by its number: a class (number: its stored version; pointer: its meta
// class, null when the class factory does not know it) or an object (number
// 0; pointer: the object, whose reference the archive holds). Entries are equal when
// their pointers are; the numbers take no part. The empty entry {0, null}
// stands for the null object and for a number beyond the table. isClass
// tells the two kinds apart, so that a number read from a stream never
// makes a class of an object or an object of a class.
struct FLoaded {
    int32 number = 0;
    const void* pointer = nullptr;
    bool isClass = false;

    bool operator==(const FLoaded& other) const { return pointer == other.pointer; }
};

class FSimpleArchive : public FArchive {
public:
    // The read table's first block, and its growth.
    static constexpr int32 kLoadedTableStep = 4096;
    static constexpr int32 kNewClassTag = -1;
    static constexpr uint32 kClassReference = 0x80000000;
    // The longest class name a reader accepts, with its terminating zero.
    static constexpr int32 kMaxClassNameLength = 1024;

    // A nonzero mode writes, zero reads.
    FSimpleArchive(FStream* stream, int32 mode);
    // Drops the references it held on the tracked objects it read.
    ~FSimpleArchive() override;

    // The number under which the address was written, 0 when not yet.
    int32 findObjectIndex(const void* address) const;

    // False, with kBadRecord set, when the stream does not take the record,
    // the object has no class record or its save fails.
    bool storeObject(CmObject* object, bool tracking) override;
    // Null for a stored null, with the error unchanged. A failed read gives
    // null with the error set: kBadRecord for a tag that cannot be read, a
    // bad back reference, a class that cannot be resolved or made (its data
    // then cannot be skipped); kWrongClass for an object of another class
    // than the one named (a new one of a class the class records show to be
    // of another kind is not made, and its data cannot be skipped either);
    // kObjectFailed when the object's load fails. A tracked object is held
    // by the archive until it goes, so a back reference never reaches an
    // object its first holder has released.
    CmObject* loadObject(const char* className, bool tracking) override;

    bool writeClassHeader(const MetaClass* metaClass) override { return writeClass(metaClass); }
    // The class of a record; the archive's version is not changed.
    const MetaClass* readClassHeader() override;
    int32 getClassVersion(const char*) override { return 0; }

    bool writeClass(const MetaClass* metaClass);

private:
    // Reads a class record after its tag; false when there is none (no
    // entry made for a bad class number). version receives the stored one.
    bool readClass(int32 tag, const MetaClass*& metaClass, int32& version);
    CmObject* fail(int32 code) {
        if (error == 0)
            error = code;
        return nullptr;
    }
    bool writeFailed() {
        if (error == 0)
            error = kBadRecord;
        return false;
    }
    void remember(const void* address);

    int32 nextNumber;
    CmBTreeDictionary* written;
    // While reading: entry 0 is the empty one, then every class and tracked
    // object in the order read.
    TArray<FLoaded>* loaded;
};

// The stream records, each in the stream's byte order; true when every value
// was written or read.
bool writePointToStream(FStream* stream, const Point& point);
bool readPointFromStream(FStream* stream, Point& point);
bool writeRectToStream(FStream* stream, const Rect& rect);
bool readRectFromStream(FStream* stream, Rect& rect);
// Over any colour with uint16 red, green and blue; read stores all three only
// when all three were read.
template <class Color>
bool writeColorToStream(FStream* stream, const Color& color) {
    return stream->writeUInt16(color.red) && stream->writeUInt16(color.green) &&
           stream->writeUInt16(color.blue);
}
template <class Color>
bool readColorFromStream(FStream* stream, Color& color) {
    uint16 red = 0, green = 0, blue = 0;
    if (!stream->readUInt16(red) || !stream->readUInt16(green) || !stream->readUInt16(blue))
        return false;
    color.red = red;
    color.green = green;
    color.blue = blue;
    return true;
}

}  // namespace Kestrovan
