// FArchive: the base of the object archives, which write and read object
// graphs through a stream. Objects write and read their own fields through
// the archive's stream; the archive writes the records that name their
// classes and, with tracking, refers to an object written before instead of
// writing it again.
//
// The source of the archive base also keeps the global function list: a
// list of functions without arguments that callGlobalFunctions calls in the
// order of their addition.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

class CmObject;
class FStream;
struct MetaClass;

class FArchive {
public:
    enum Mode : int32 { kReading = 0, kWriting = 1 };

    // The errors an archive reports. The first one stays set (a later failure
    // may replace its code).
    // An object's own load failed.
    static constexpr int32 kObjectFailed = -97;
    // A record cannot be read or resolved, the stream ended, a size does not
    // fit the stream, an object's save failed or its class cannot make one.
    static constexpr int32 kBadRecord = -98;
    // The stream reports itself invalid.
    static constexpr int32 kStreamFailed = -99;
    // A class name cannot be read, or an object is not of the class asked for.
    static constexpr int32 kWrongClass = -100;

    // The archive uses the stream for its lifetime without holding a
    // reference on it.
    FArchive(FStream* stream, int32 mode) : stream(stream), mode(mode), error(0), version(0) {}
    virtual ~FArchive() = default;

    FArchive(const FArchive&) = delete;
    FArchive& operator=(const FArchive&) = delete;

    // loadObject with tracking.
    virtual CmObject* readObject(const char* className);
    // storeObject with tracking.
    virtual bool writeObject(CmObject* object);

    // Writes one object record: a null object as int32 0; with tracking, an
    // object written before as a reference to its record; otherwise the
    // object's class record and then its own data (its save). False, with
    // nothing written, when the archive already has an error.
    virtual bool storeObject(CmObject* object, bool tracking) = 0;
    // Reads one record written by storeObject: null for a stored null; with
    // tracking, an object read before again (one reference added); otherwise
    // a new object of the recorded class, filled by its load. The object must
    // be of the named class or one derived from it. The caller receives one
    // reference. On failure null, and the archive's error is set.
    virtual CmObject* loadObject(const char* className, bool tracking) = 0;

    // loadObject with tracking for an element that can have one holder only
    // (a dictionary's association, the link of an intrusive list): an
    // archive that knows its back references refuses one here. The base
    // reads as readObject.
    virtual CmObject* readUnsharedObject(const char* className);

    // The class version of the object being read.
    virtual int32 getVersion();
    // The bytes of the object being read that its load has not read yet, for
    // an archive that records each object's size; -1 for one that does not
    // (the base).
    virtual int64 getObjectBytesLeft();
    // The stored version of a class read before; the base knows none (0).
    virtual int32 getClassVersion(const char* className);
    // Counts one more holder of an object read before; true when the archive
    // knows the object. The base knows none.
    virtual bool addObjectReference(CmObject* object);

    // Writes the record of a class as for an object of it, with an empty
    // object after it; for classes that write class headers of their own.
    virtual bool writeClassHeader(const MetaClass* metaClass) = 0;
    // Reads such a record and answers its class, or null; the class's stored
    // version becomes the archive's version.
    virtual const MetaClass* readClassHeader() = 0;

    // The error set by the archive; otherwise kStreamFailed (kept from then
    // on) when the stream reports itself invalid; otherwise 0.
    int32 getError();
    // Forgets the error, for readers that skip a record that failed and go
    // on with the next.
    void clearError() { error = 0; }

    FStream* getStream() const { return stream; }
    int32 getMode() const { return mode; }

protected:
    FStream* stream;
    int32 mode;
    int32 error;
    // The class version of the object being read.
    int32 version;
};

// The global function list. Functions are held once per addition.
void addGlobalFunction(void (*function)());
// Calls every function from the first added to the last. A function added
// while the functions run is called in the same pass unless the one running
// is the last.
void callGlobalFunctions();

}  // namespace Kestrovan
