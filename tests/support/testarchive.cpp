/*
 * Writes and reads object records on the archive's stream. Both directions number objects by their
 * position in one shared list, so loading has to meet the records in the order they were stored.
 * Saving or loading an object may come back into this archive for its parts, and each nested
 * object takes the next position.
 */
#include "support/testarchive.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "base/classfactory.h"
#include "containers/cmobject.h"
#include "containers/fstream.h"

namespace KestrovanTest {

using Kestrovan::ClassFactory;
using Kestrovan::CmObject;
using Kestrovan::FObject;

bool TestArchive::storeObject(CmObject* object, bool tracking) {
    // With a limit of 2 the third call fails; the error then stays set, so later stores are
    // refused too.
    if (storeLimit >= 0 && calls >= storeLimit)
        error = kStreamError;
    calls++;
    if (error != 0)
        return false;
    bool written;
    if (!object) {
        written = stream->writeInt32(kNull);
    } else {
        auto earlier = std::find(objects.begin(), objects.end(), object);
        if (tracking && earlier != objects.end()) {
            written = stream->writeInt32(kReference) &&
                      stream->writeInt32(static_cast<int32>(earlier - objects.begin()));
        } else {
            // Entered before save runs, so a cycle back to this object becomes a reference.
            // Storing A, B, A with tracking writes two new records, then reference 0.
            objects.push_back(object);
            written = stream->writeInt32(kNewObject) &&
                      stream->writeLengthPrefixed(object->getClassName()) && object->save(*this);
        }
    }
    if (!written)
        error = kStreamError;
    return written;
}

CmObject* TestArchive::fail(int32 code) {
    error = code;
    return nullptr;
}

CmObject* TestArchive::loadObject(const char* className, bool tracking) {
    calls++;
    int32 tag = 0;
    if (!stream->readInt32(tag))
        return fail(kStreamError);
    // A stored null leaves the error alone, which tells it from a failure.
    if (tag == kNull)
        return nullptr;
    if (tag == kReference) {
        int32 index = -1;
        stream->readInt32(index);
        if (!tracking || index < 0 || index >= static_cast<int32>(objects.size()) ||
            !objects[index])
            return fail(kBadReference);
        objects[index]->addReference();
        return objects[index];
    }
    if (tag != kNewObject)
        return fail(kStreamError);
    std::unique_ptr<char, void (*)(void*)> name(stream->readLengthPrefixed(), &std::free);
    if (!name)
        return fail(kStreamError);
    FObject* made = ClassFactory::instance()->createByName(name.get());
    if (!made)
        return fail(kUnknownClass);
    if (!made->isOfClass(CmObject::kClassName, true) || !made->isOfClass(className, true)) {
        made->dropReference();
        return fail(kWrongClass);
    }
    auto* object = static_cast<CmObject*>(made);
    // Nested loads append to the list, so this position is kept.
    size_t slot = objects.size();
    objects.push_back(object);
    if (!object->load(*this)) {
        // Emptied but not removed: later numbers stay right, and a reference to it gives
        // kBadReference.
        objects[slot] = nullptr;
        object->dropReference();
        return fail(kObjectFailed);
    }
    return object;
}

bool TestArchive::writeClassHeader(const Kestrovan::MetaClass* metaClass) {
    return metaClass && stream->writeLengthPrefixed(metaClass->className);
}

const Kestrovan::MetaClass* TestArchive::readClassHeader() {
    std::unique_ptr<char, void (*)(void*)> name(stream->readLengthPrefixed(), &std::free);
    return name ? ClassFactory::instance()->findByName(name.get()) : nullptr;
}

}  // namespace KestrovanTest
