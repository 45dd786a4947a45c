// TestArchive: an object archive for the tests, writing object records in a
// simple format of its own (int32 fields in the stream's byte order):
//
//   null object          int32 0
//   new object           int32 1, the class name (length-prefixed form),
//                        then the object's own data (its save)
//   object written before (tracking on)
//                        int32 2, int32 number of its new-object record,
//                        counted from 0 in the order of writing
//
// Reading creates new objects by class name through the class registry.
// Objects read before are returned again with a reference added; the archive
// itself holds no references.
#pragma once

#include <vector>

#include "containers/farchive.h"

namespace KestrovanTest {

class TestArchive : public Kestrovan::FArchive {
public:
    enum Tag : int32 { kNull = 0, kNewObject = 1, kReference = 2 };

    TestArchive(Kestrovan::FStream& stream, int32 mode) : FArchive(&stream, mode) {}

    bool storeObject(Kestrovan::CmObject* object, bool tracking) override;
    Kestrovan::CmObject* loadObject(const char* className, bool tracking) override;
    // A class header is the class name in the length-prefixed form.
    bool writeClassHeader(const Kestrovan::MetaClass* metaClass) override;
    const Kestrovan::MetaClass* readClassHeader() override;

    // The number of storeObject or loadObject calls.
    int32 getCallCount() const { return calls; }
    // Stores fail (and set the error) after this many calls; none when
    // negative.
    void setStoreLimit(int32 limit) { storeLimit = limit; }

    static constexpr int32 kStreamError = -1;
    static constexpr int32 kUnknownClass = -2;
    static constexpr int32 kWrongClass = -3;
    static constexpr int32 kBadReference = -4;
    static constexpr int32 kObjectFailed = -5;

private:
    Kestrovan::CmObject* fail(int32 code);

    std::vector<Kestrovan::CmObject*> objects;
    int32 calls = 0;
    int32 storeLimit = -1;
};

}  // namespace KestrovanTest
