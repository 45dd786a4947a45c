/*
 * Writes object graphs to a stream and rebuilds them, storing each class name once and a repeated
 * tracked object as a number. Classes and tracked objects share one numbering from 1, in stream
 * order: the writer keeps it in a dictionary by address, the reader as positions in a table. Both
 * sides must therefore register entries in the same order, and an object must be loaded with the
 * tracking setting it was stored with. A record starts with a tag: zero for null, positive for an
 * object already seen, negative for a class, whose object data follows.
 */
#include "storage/fsimplearchive.h"

#include <cstring>
#include <string>

#include "base/classfactory.h"
#include "containers/cmbtreedictionary.h"

namespace Kestrovan {

namespace {

// This name goes into the stream and is what the reader looks the class up by, so changing it
// makes stored records unreadable unless the factory still finds the old name.
const char* persistentNameOf(const MetaClass* metaClass) {
    return metaClass->persistentName ? metaClass->persistentName : metaClass->className;
}

}  // namespace

// --- FPointer -----------------------------------------------------------------------

int32 FPointer::compare(const CmObject* other) const {
    if (!other || !other->isOfClass(kClassName, true))
        return CmObject::compare(other);
    // Compared as integers and not subtracted, since a difference of two addresses need not fit
    // into int32. The dictionary finds its entries by this order.
    auto mine = reinterpret_cast<uintptr_t>(address);
    auto theirs = reinterpret_cast<uintptr_t>(static_cast<const FPointer*>(other)->address);
    return mine > theirs ? 1 : mine < theirs ? -1 : 0;
}

// --- FSimpleArchive -------------------------------------------------------------------

FSimpleArchive::FSimpleArchive(FStream* stream, int32 mode)
    : FArchive(stream, mode), nextNumber(1), written(nullptr), loaded(nullptr) {
    // Mode 0 reads, any other mode writes. Only one of the two tables exists, and the methods test
    // for it to refuse work in the wrong direction.
    if (mode != 0) {
        written = new CmBTreeDictionary(3);
        written->setOwnership(CmContainer::kOwns);
    } else {
        loaded = new TArray<FLoaded>(kLoadedTableStep, kLoadedTableStep);
        // The empty entry takes position 0, so that a number from the stream is directly an index
        // and the first real entry gets 1.
        loaded->add(FLoaded());
    }
}

FSimpleArchive::~FSimpleArchive() {
    if (written)
        written->dropReference();
    if (loaded) {
        // Latest first: an object read later may hold one read before it.
        for (int32 i = loaded->getCount() - 1; i > 0; i--) {
            const FLoaded* entry = loaded->at(i);
            if (!entry->isClass && entry->pointer)
                static_cast<CmObject*>(const_cast<void*>(entry->pointer))->dropReference();
        }
    }
    delete loaded;
}

// Returns 0 for an address not yet written, which is no valid number as numbering starts at 1.
int32 FSimpleArchive::findObjectIndex(const void* address) const {
    if (!written)
        return 0;
    FPointer key(address);
    CmObject* value = written->getValue(&key);
    return value ? static_cast<FIndex*>(value)->getNumber() : 0;
}

void FSimpleArchive::remember(const void* address) {
    written->addEntry(new FPointer(address), new FIndex(nextNumber++));
}

// Writes a class as its number when it was written before, otherwise as tag, name length, name and
// version. The length counts the closing zero: a class named "Shape" is stored with length 6.
bool FSimpleArchive::writeClass(const MetaClass* metaClass) {
    if (!written || !metaClass || !stream)
        return writeFailed();
    int32 number = findObjectIndex(metaClass);
    if (number > 0)
        return stream->writeInt32(
                   static_cast<int32>(static_cast<uint32>(number) | kClassReference)) ||
               writeFailed();
    const char* name = persistentNameOf(metaClass);
    auto length = static_cast<int32>(std::strlen(name) + 1);
    if (!stream->writeInt32(kNewClassTag) || !stream->writeInt32(length) ||
        stream->writeRaw(name, length) != length || !stream->writeInt16(metaClass->version))
        return writeFailed();
    // Numbered only after the whole header went out, matching the reader, which adds the class
    // after reading its version.
    remember(metaClass);
    return true;
}

bool FSimpleArchive::storeObject(CmObject* object, bool tracking) {
    if (!written || !stream)
        return writeFailed();
    if (!object)
        return stream->writeInt32(0) || writeFailed();
    if (tracking) {
        int32 number = findObjectIndex(object);
        if (number > 0)
            return stream->writeInt32(number) || writeFailed();
    }
    if (!writeClass(object->getMetaClass()))
        return false;
    // Numbered after its class and before its data, so an object that refers back to itself while
    // saving writes a number instead of recursing forever. With a new archive, the first object's
    // class gets 1 and the object 2; a second tracked object of that class, stored after it, gets
    // 3 if the first one's data registered nothing.
    if (tracking)
        remember(object);
    // A save that fails leaves a record the reader cannot get past.
    return object->save(*this) || writeFailed();
}

bool FSimpleArchive::readClass(int32 tag, const MetaClass*& metaClass, int32& version) {
    metaClass = nullptr;
    version = 0;
    if (tag == kNewClassTag) {
        int32 length = 0;
        int16 stored = 0;
        // The length is checked against the limit and the bytes left before it is used to allocate
        // the name.
        if (!stream->readInt32(length) || length < 1 || length > kMaxClassNameLength ||
            length > stream->bytesLeft())
            return false;
        std::string name(static_cast<size_t>(length), '\0');
        if (stream->readRaw(name.data(), length) != length || name.back() != 0 ||
            !stream->readInt16(stored))
            return false;
        name.resize(std::strlen(name.c_str()));
        ClassFactory* factory = ClassFactory::instance();
        metaClass = factory ? factory->findByName(name.c_str()) : nullptr;
        version = stored;
        // An unknown class is entered too, with a null pointer, so that later numbers still match;
        // references to it fail below.
        if (!loaded->add({stored, metaClass, true}))
            return false;
        nextNumber++;
        return metaClass != nullptr;
    }
    // A number beyond the table gives the empty entry, which is no class.
    const FLoaded* entry =
        loaded->at(static_cast<int32>(static_cast<uint32>(tag) & ~kClassReference));
    if (!entry->isClass)
        return false;
    metaClass = static_cast<const MetaClass*>(entry->pointer);
    version = entry->number;
    return metaClass != nullptr;
}

const MetaClass* FSimpleArchive::readClassHeader() {
    int32 tag = 0;
    if (!loaded || !stream || !stream->readInt32(tag)) {
        fail(kBadRecord);
        return nullptr;
    }
    const MetaClass* metaClass = nullptr;
    int32 stored = 0;
    // Accepts class tags only; zero and positive tags belong to object records.
    if (tag >= 0 || !readClass(tag, metaClass, stored)) {
        fail(kBadRecord);
        return nullptr;
    }
    return metaClass;
}

CmObject* FSimpleArchive::loadObject(const char* className, bool tracking) {
    if (!loaded || !stream)
        return fail(kBadRecord);
    int32 tag = 0;
    if (!stream->readInt32(tag))
        return fail(kBadRecord);
    // A stored null object is a valid result, so no failure is reported here.
    if (tag == 0)
        return nullptr;
    if (tag > 0) {
        const FLoaded* entry = loaded->at(tag);
        if (entry->isClass || !entry->pointer)
            return fail(kBadRecord);
        auto* object = static_cast<CmObject*>(const_cast<void*>(entry->pointer));
        if (className && !object->isOfClass(className, true))
            return fail(kWrongClass);
        // The caller gets a reference of its own, as for a new object. In a cycle the object may
        // still be in the middle of its load.
        object->addReference();
        return object;
    }
    const MetaClass* metaClass = nullptr;
    int32 classVersion = 0;
    if (!readClass(tag, metaClass, classVersion))
        return fail(kBadRecord);

    // A class the records show to be of another kind is never made; one they
    // cannot place is made and tested. Either way its data stays unread, so
    // nothing after it can be read.
    if (className &&
        metaClass->derivation(className, &CmObject::metaClass) == MetaClass::kNotDerived)
        return fail(kWrongClass);
    FObject* made = metaClass->createFunction ? metaClass->createFunction() : nullptr;
    CmObject* object = nullptr;
    if (made) {
        // The made object and the object behind it each carry a reference. The one of made is
        // dropped below, leaving a single reference for the caller.
        FObject* behind = FObject::unknownToObject(made);
        if (behind && behind->isOfClass(CmObject::kClassName, true))
            object = static_cast<CmObject*>(behind);
        else if (behind)
            behind->dropReference();
        made->dropReference();
    }
    if (object && className && !object->isOfClass(className, true)) {
        object->dropReference();
        return fail(kWrongClass);
    }
    // The position is taken before adding, and the entry is looked up again by it after the load,
    // because nested loads can grow the table.
    int32 entry = loaded->getCount();
    if (tracking && !loaded->add({0, object, false})) {
        if (object)
            object->dropReference();
        return fail(kBadRecord);
    }
    if (!object) {
        // The object's data stays unread: nothing after it can be read.
        return fail(kBadRecord);
    }
    // The table keeps a tracked object alive until the archive goes, since a
    // later record may refer back to it whatever its first holder does with
    // it.
    if (tracking)
        object->addReference();
    // Nested loads set the version of their own class, so the outer one is put back: an object of
    // version 3 still sees 3 after loading a member of version 1.
    int32 saved = version;
    version = classVersion;
    bool read = object->load(*this);
    version = saved;
    if (!read) {
        if (tracking) {
            // The entry is emptied, not removed, so later numbers keep their positions and a
            // reference to this object fails. The table's reference goes here, the caller's below.
            loaded->at(entry)->pointer = nullptr;
            object->dropReference();
        }
        object->dropReference();
        return fail(kObjectFailed);
    }
    return object;
}

// --- Stream records ---------------------------------------------------------------------

bool writePointToStream(FStream* stream, const Point& point) {
    return stream->writeInt32(point.h) && stream->writeInt32(point.v);
}

// The point is changed only when both values were read, in the order the writer used.
bool readPointFromStream(FStream* stream, Point& point) {
    int32 h = 0, v = 0;
    if (!stream->readInt32(h) || !stream->readInt32(v))
        return false;
    point.h = h;
    point.v = v;
    return true;
}

bool writeRectToStream(FStream* stream, const Rect& rect) {
    return stream->writeInt32(rect.left) && stream->writeInt32(rect.top) &&
           stream->writeInt32(rect.right) && stream->writeInt32(rect.bottom);
}

bool readRectFromStream(FStream* stream, Rect& rect) {
    // Read in the order left, top, right, bottom, into a buffer first, so a short stream leaves
    // the rectangle as it was.
    int32 values[4];
    for (int32& value : values) {
        if (!stream->readInt32(value))
            return false;
    }
    rect.left = values[0];
    rect.top = values[1];
    rect.right = values[2];
    rect.bottom = values[3];
    return true;
}

}  // namespace Kestrovan
