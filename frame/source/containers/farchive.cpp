/*
 * Supplies the default behaviour of archives: object reads and writes are passed to loadObject and
 * storeObject, and several queries give fixed answers. Separately, it keeps a list of plain
 * functions that are registered one at a time and called together.
 */
#include "containers/farchive.h"

#include "base/tlinkedlist.h"
#include "containers/fstream.h"

namespace Kestrovan {

CmObject* FArchive::readObject(const char* className) {
    return loadObject(className, true);
}

CmObject* FArchive::readUnsharedObject(const char* className) {
    return loadObject(className, true);
}

bool FArchive::writeObject(CmObject* object) {
    return storeObject(object, true);
}

int32 FArchive::getVersion() {
    return version;
}

int64 FArchive::getObjectBytesLeft() {
    return -1;
}

int32 FArchive::getClassVersion(const char*) {
    return 0;
}

bool FArchive::addObjectReference(CmObject*) {
    return false;
}

int32 FArchive::getError() {
    // The first error sticks: once set, it is returned without looking at the stream again. An
    // archive without a stream reports no error from here.
    if (error != 0)
        return error;
    if (stream && !stream->isValid())
        error = kStreamFailed;
    return error;
}

namespace {

typedef void (*GlobalFunction)();

TLinkedList<GlobalFunction> globalFunctionList;

}  // namespace

void addGlobalFunction(GlobalFunction function) {
    globalFunctionList.add(function);
}

void callGlobalFunctions() {
    for (TLinkedListIterator<GlobalFunction> iterator(&globalFunctionList); !iterator.done();) {
        // next takes the successor before the function runs.
        GlobalFunction function = *iterator.next();
        // A null entry may be registered and is skipped.
        if (function)
            function();
    }
}

}  // namespace Kestrovan
