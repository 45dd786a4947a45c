// ArchiveRoundTrip: writes objects into a memory stream through a TestArchive
// and reads them back, for the tests of the persistent forms.
#pragma once

#include "containers/cmobject.h"
#include "support/memorystream.h"
#include "support/testarchive.h"

namespace KestrovanTest {

class ArchiveRoundTrip {
public:
    // The object's own data (its save), from the start of the stream; the
    // stream is rewound afterwards.
    bool save(Kestrovan::CmObject& object) {
        stream.memory.bytes.clear();
        stream.rewind();
        TestArchive writer(stream, Kestrovan::FArchive::kWriting);
        bool saved = object.save(writer);
        stream.rewind();
        return saved;
    }
    // The object's own load from the start of the stream.
    bool load(Kestrovan::CmObject& object) {
        stream.rewind();
        TestArchive reader(stream, Kestrovan::FArchive::kReading);
        return object.load(reader);
    }
    // One object record (class and data), from the start of the stream.
    bool store(Kestrovan::CmObject* object) {
        stream.memory.bytes.clear();
        stream.rewind();
        TestArchive writer(stream, Kestrovan::FArchive::kWriting);
        bool stored = writer.storeObject(object, true);
        stream.rewind();
        return stored;
    }
    // The object record at the start of the stream, with one reference for
    // the caller; null when it cannot be read.
    Kestrovan::CmObject* restore() {
        stream.rewind();
        TestArchive reader(stream, Kestrovan::FArchive::kReading);
        return reader.loadObject(Kestrovan::CmObject::kClassName, true);
    }

    MemoryStream stream;
};

}  // namespace KestrovanTest
