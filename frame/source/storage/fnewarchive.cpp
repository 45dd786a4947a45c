/*
 * Writes and reads graphs of objects as class records, a size field and the object's own data,
 * with positions counted from where the stream stood at the start. A writing archive keeps one
 * table from address to position, so that an item met again becomes a reference; a reading archive
 * finds objects and classes again by those positions. storeObject and loadObject call the object's
 * save and load, which may call back into the archive for nested objects, so the tables serve
 * every level of the nesting.
 */
#include "storage/fnewarchive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/classfactory.h"
#include "containers/cmobject.h"
#include "containers/ffiletype.h"
#include "containers/fstream.h"

namespace Kestrovan {

namespace {

// The reading tables grow in these steps.
const int32 kObjectTableStep = 4096;
const int32 kClassTableStep = 100;

// The name that goes into the record and that the reader hands to the class factory;
// persistentName wins over className where it is set.
const char* storedName(const MetaClass* metaClass) {
    return metaClass->persistentName ? metaClass->persistentName : metaClass->className;
}

}  // namespace

FFileType& FNewArchive::getFileType() {
    static FFileType binType("Kestrovan BIN File", "DATA", "bin", "bin");
    return binType;
}

FNewArchive::FNewArchive(FStream* stream, int32 mode)
    : FArchive(stream, mode),
      base(stream ? stream->tell() : 0),
      written(nullptr),
      objects(nullptr),
      classes(nullptr) {
    // Without a stream the archive has no tables and reads and writes
    // nothing.
    if (!stream)
        return;
    // Just one side gets its tables, and the other methods test these pointers to refuse a call
    // made in the wrong mode.
    if (mode != kReading) {
        written = new WrittenItems(kWrittenBuckets, &hashAddress);
    } else {
        objects = new TOrderedArray<FLoadedCmObject>(kObjectTableStep, kObjectTableStep);
        classes = new TOrderedArray<FLoadedFClass>(kClassTableStep, kClassTableStep);
    }
}

FNewArchive::~FNewArchive() {
    delete written;
    if (objects) {
        // Latest first: an object read later may hold one read before it.
        for (int32 i = objects->getCount() - 1; i >= 0; i--) {
            FLoadedCmObject* entry = objects->at(i);
            // The references taken over by addObjectReference go first, the archive's own last.
            for (; entry->kept > 0; entry->kept--) entry->object->dropReference();
            entry->object->dropReference();
        }
    }
    delete objects;
    delete classes;
}

// The low four bits are dropped because aligned addresses hardly differ there: 0x1230 becomes
// 0x123, or 291, and falls into bucket 291 of 1000.
int32 FNewArchive::hashAddress(const WrittenItems::Association& item, int32 size) {
    if (size <= 0)
        return 0;
    return static_cast<int32>((reinterpret_cast<uintptr_t>(item.key) >> 4) %
                              static_cast<uintptr_t>(size));
}

int32 FNewArchive::getPosition() const {
    return static_cast<int32>(stream->tell() - base);
}

// Answers -1 for an item not written, since 0 is a real position: that of a class record at the
// very start.
int32 FNewArchive::writtenPosition(const void* item) {
    WrittenItems::Association key(item);
    // find answers the empty association for a missing key.
    return written->contains(key) ? written->find(key)->value : -1;
}

// Writing

bool FNewArchive::writeClassRecord(int32 tag, const MetaClass* metaClass) {
    // Entered before the tag is written, so the position is that of the tag itself, which is where
    // readClassRecordAt looks for it.
    written->addEntry(metaClass, getPosition());
    return stream->writeInt32(tag) && stream->writeLengthPrefixed(storedName(metaClass)) &&
           stream->writeInt16(metaClass->version);
}

bool FNewArchive::writeClassRecords(const MetaClass* metaClass) {
    int32 position = writtenPosition(metaClass);
    // A record at 12 is referred to as 0x8000000C. The high bit makes the tag negative, which
    // tells it from an object's back reference.
    if (position >= 0)
        return stream->writeInt32(
            static_cast<int32>(static_cast<uint32>(position) | kClassReference));
    // The walk can stop at the first base already written, because that base's own bases were
    // written along with it.
    for (const MetaClass* baseClass = metaClass->parent;
         baseClass && writtenPosition(baseClass) < 0; baseClass = baseClass->parent) {
        if (!writeClassRecord(kBaseClassTag, baseClass))
            return false;
    }
    return writeClassRecord(kClassTag, metaClass);
}

// Writes the class records, a size of 0, then the data, and goes back to fill in the size. Once an
// error is set nothing more is stored.
bool FNewArchive::storeObject(CmObject* object, bool tracking) {
    if (!written || getError() != 0)
        return false;
    // A write the stream does not take fails the archive; a stream that
    // reports itself invalid gives kStreamFailed.
    auto failed = [this] {
        if (getError() == 0)
            setError(kBadRecord);
        return false;
    };
    if (!object)
        return stream->writeInt32(0) || failed();
    if (tracking) {
        int32 position = writtenPosition(object);
        if (position >= 0)
            return stream->writeInt32(position) || failed();
    }
    const MetaClass* metaClass = object->getMetaClass();
    if (!metaClass || !writeClassRecords(metaClass))
        return failed();
    // Kept twice: sizeField is the absolute stream position for seeking, sizePosition the one
    // relative to base that back references carry. It is never 0, as class records come before it,
    // so 0 is free to mean null.
    int64 sizeField = stream->tell();
    int32 sizePosition = static_cast<int32>(sizeField - base);
    if (!stream->writeInt32(0))
        return failed();
    // Entered before save runs, so an object that reaches itself while saving is written as a
    // reference instead of recursing without end.
    if (tracking)
        written->addEntry(object, sizePosition);
    if (!object->save(*this)) {
        setError(kBadRecord);
        return false;
    }
    int64 end = stream->tell();
    // The size leaves out its own four bytes: a field at 20 with data ending at 54 stores 30. The
    // stream must then return to the end, or the next record would overwrite the data.
    if (stream->seek(sizeField, FStreamer::kSeekSet) != sizeField ||
        !stream->writeInt32(static_cast<int32>(end - sizeField - 4)) ||
        stream->seek(end, FStreamer::kSeekSet) != end)
        return failed();
    return true;
}

// Written like an object without data: the size of 0 is needed because readClassHeader reads a
// size after every class record or reference.
bool FNewArchive::writeClassHeader(const MetaClass* metaClass) {
    if (!written || !metaClass || getError() != 0)
        return false;
    if (writeClassRecords(metaClass) && stream->writeInt32(0))
        return true;
    if (getError() == 0)
        setError(kBadRecord);
    return false;
}

// Reading

bool FNewArchive::readSize(int32& size) {
    // A stream that cannot tell what it holds (-1) fits no size.
    if (stream->readInt32(size) && size >= 0 && size <= stream->bytesLeft())
        return true;
    setError(kBadRecord);
    return false;
}

bool FNewArchive::skip(int32 size) {
    int64 target = stream->tell() + size;
    return stream->seek(target, FStreamer::kSeekSet) == target;
}

// Enters unknown classes too, with a null metaClass, so that later references to them are found in
// the table and their objects skipped.
bool FNewArchive::readClassRecord(int32 position, int32 tag, FLoadedFClass& entry) {
    std::unique_ptr<char, void (*)(void*)> name(stream->readLengthPrefixed(), &std::free);
    if (!name) {
        // An unreadable base class name is a class error; the caller turns an
        // unreadable class name into a bad record.
        if (tag == kBaseClassTag)
            setError(kWrongClass);
        return false;
    }
    int16 version = 0;
    if (!stream->readInt16(version)) {
        setError(kBadRecord);
        return false;
    }
    ClassFactory* factory = ClassFactory::instance();
    entry.position = position;
    entry.metaClass = factory ? factory->findByName(name.get()) : nullptr;
    entry.version = entry.metaClass ? version : -1;
    classes->add(entry);
    return true;
}

// Needed for a record that lies inside the skipped data of an unknown class and so never entered
// the table. Only a target before the reference is taken, and it must be a record itself, so
// references cannot form a chain or a loop.
bool FNewArchive::readClassRecordAt(int32 position, int32 referencePosition, FLoadedFClass& entry) {
    if (position >= referencePosition) {
        setError(kBadRecord);
        return false;
    }
    int64 back = stream->tell();
    int64 target = base + position;
    entry = FLoadedFClass();
    bool read = true;
    if (stream->seek(target, FStreamer::kSeekSet) == target) {
        int32 tag = 0;
        read = stream->readInt32(tag) && (tag == kClassTag || tag == kBaseClassTag) &&
               readClassRecord(position, tag, entry);
        if (!read && error == 0)
            setError(kBadRecord);
    }
    // When the record cannot be reached the object is skipped as one of an
    // unknown class.
    stream->seek(back, FStreamer::kSeekSet);
    return read;
}

// Clears the error for the time of the read, so that failed tells of this read alone; an older
// error is put back when nothing new went wrong.
const MetaClass* FNewArchive::readClass(ClassRead& read) {
    read = ClassRead();
    int32 errorBefore = error;
    error = 0;
    const MetaClass* metaClass = readClassRecords(read);
    read.failed = error != 0;
    if (!read.failed)
        error = errorBefore;
    return metaClass;
}

// Enters base class records in the table and reads on until a tag that stands for an object. The
// answer is null for a null object, a back reference, an unknown class or a failure; read.tag and
// the error tell these apart.
const MetaClass* FNewArchive::readClassRecords(ClassRead& read) {
    for (;;) {
        int32 position = getPosition();
        if (!stream->readInt32(read.tag)) {
            setError(kBadRecord);
            return nullptr;
        }
        FLoadedFClass entry;
        if (read.tag == kBaseClassTag) {
            if (!readClassRecord(position, read.tag, entry))
                return nullptr;
            continue;
        }
        // 0 is no object, a positive tag an object read before.
        if (read.tag >= 0)
            return nullptr;
        if (read.tag == kClassTag) {
            if (!readClassRecord(position, read.tag, entry) || !readSize(read.size))
                return nullptr;
        } else {
            // The size directly follows the reference, so it is read before any jump to the
            // record; readClassRecordAt then returns the stream to the start of the data.
            if (!readSize(read.size))
                return nullptr;
            FLoadedFClass key;
            // Takes the high bit off again: 0x8000000C gives position 12.
            key.position = read.tag & 0x7FFFFFFF;
            int32 index = classes->indexOf(key);
            if (index >= 0)
                entry = *classes->at(index);
            else if (!readClassRecordAt(key.position, position, entry))
                return nullptr;
        }
        if (!entry.metaClass) {
            // A class this program does not know: its object reads as null.
            if (!skip(read.size))
                setError(kBadRecord);
            // With the tag at 0 loadObject answers null without an error, just as for a stored
            // null object.
            read.tag = 0;
            return nullptr;
        }
        read.version = entry.version;
        return entry.metaClass;
    }
}

FLoadedCmObject* FNewArchive::findLoaded(int32 position) {
    FLoadedCmObject key;
    key.position = position;
    int32 index = objects->indexOf(key);
    return index >= 0 ? objects->at(index) : nullptr;
}

CmObject* FNewArchive::loadObject(const char* className, bool tracking) {
    if (!objects)
        return nullptr;
    ClassRead read;
    const MetaClass* metaClass = readClass(read);
    if (!metaClass) {
        if (read.failed || read.tag == 0)
            return nullptr;
        // Reached when the name in a -1 record could not be read, which sets no error of its own.
        if (read.tag < 0)
            return fail(kBadRecord);
        // An object still loading would reach itself; one that failed holds
        // what its load left.
        FLoadedCmObject* loaded = findLoaded(read.tag);
        if (!loaded || loaded->state != FLoadedCmObject::kLoaded)
            return fail(kBadRecord);
        if (className && !loaded->object->isOfClass(className, true))
            return fail(kWrongClass);
        // The caller gets its own reference, as it does for a newly made object.
        loaded->object->addReference();
        return loaded->object;
    }

    // The stream stands just behind the size field: at position 24 the field began at 20, the
    // number storeObject uses for back references.
    int32 sizePosition = getPosition() - 4;
    int64 end = stream->tell() + read.size;
    // Moves to the end of the object's data before failing, so the stream stands at the next
    // record.
    auto refuse = [&](int32 code) {
        stream->seek(end, FStreamer::kSeekSet);
        return fail(code);
    };
    if (!metaClass->createFunction)
        return refuse(kBadRecord);
    // A class the records show to be of another kind is never made; one they
    // cannot place is made and tested below.
    if (className && metaClass->derivation(className, &CmObject::metaClass) == MetaClass::kNotDerived)
        return refuse(kWrongClass);
    FObject* made = metaClass->createFunction();
    if (!made)
        return refuse(kBadRecord);
    // The cast to CmObject below relies on this test.
    if (!made->isOfClass(CmObject::kClassName, true)) {
        made->dropReference();
        return refuse(kBadRecord);
    }
    auto* object = static_cast<CmObject*>(made);
    if (className && !object->isOfClass(className, true)) {
        object->dropReference();
        return refuse(kWrongClass);
    }
    if (tracking) {
        // Kept alive until the archive goes, whatever the objects that take
        // it do with it.
        FLoadedCmObject entry;
        entry.position = sizePosition;
        entry.object = object;
        object->addReference();
        objects->add(entry);
    }

    // load may read nested objects through this same method, so the outer object's version and end
    // are put back afterwards.
    int32 savedVersion = version;
    int64 savedEnd = objectEnd;
    version = read.version;
    objectEnd = end;
    bool loaded = object->load(*this);
    version = savedVersion;
    objectEnd = savedEnd;
    // The table may have moved while the object read others.
    FLoadedCmObject* entry = tracking ? findLoaded(sizePosition) : nullptr;
    if (entry)
        entry->state = loaded ? FLoadedCmObject::kLoaded : FLoadedCmObject::kFailed;
    // Only the caller's reference is dropped here; a tracked object stays in the table as kFailed
    // until the archive goes.
    if (!loaded) {
        object->dropReference();
        return refuse(kObjectFailed);
    }
    // A load that read less or more than its recorded size must not shift the records that follow.
    if (stream->tell() != end)
        stream->seek(end, FStreamer::kSeekSet);
    return object;
}

// Never below 0 while an object is read: an end of 120 with the stream at 128 gives 0.
int64 FNewArchive::getObjectBytesLeft() {
    if (objectEnd < 0)
        return -1;
    int64 position = stream->tell();
    return position < 0 ? -1 : std::max<int64>(objectEnd - position, 0);
}

// Looks at the tag first and refuses a back reference, then returns to the start so that
// loadObject reads the record whole. The object is tracked, so later records may still refer to
// it.
CmObject* FNewArchive::readUnsharedObject(const char* className) {
    if (!objects)
        return nullptr;
    // A positive tag is a back reference.
    int64 start = stream->tell();
    int32 tag = 0;
    if (stream->readInt32(tag) && tag > 0)
        return fail(kBadRecord);
    stream->seek(start, FStreamer::kSeekSet);
    return loadObject(className, true);
}

// The stored version stays in version after the call, unlike in loadObject, which restores the
// former one.
const MetaClass* FNewArchive::readClassHeader() {
    if (!classes)
        return nullptr;
    ClassRead read;
    const MetaClass* metaClass = readClass(read);
    if (metaClass)
        version = read.version;
    return metaClass;
}

// Compares with className, not with the stored name, and passes over records of unknown classes.
int32 FNewArchive::getClassVersion(const char* className) {
    if (!className || !classes)
        return 0;
    for (int32 i = 0; i < classes->getCount(); i++) {
        const MetaClass* metaClass = classes->at(i)->metaClass;
        if (metaClass && metaClass->className && std::strcmp(metaClass->className, className) == 0)
            return classes->at(i)->version;
    }
    return 0;
}

// Counts the caller's reference without adding one; the destructor drops it. An object loaded
// without tracking is not in the table and gives false.
bool FNewArchive::addObjectReference(CmObject* object) {
    if (!objects || !object)
        return false;
    for (int32 i = objects->getCount() - 1; i >= 0; i--) {
        FLoadedCmObject* entry = objects->at(i);
        if (entry->object == object) {
            entry->kept++;
            return true;
        }
    }
    return false;
}

}  // namespace Kestrovan
