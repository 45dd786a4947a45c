// FStream: the base of every byte stream. A CmObject whose typed reads and
// writes are those of FStreamer, in big-endian order unless a stream sets
// another; each concrete stream supplies FStreamer's four raw operations.
#pragma once

#include "base/fstreamer.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class FStream : public CmObject, public FStreamer {
    FCLASS(FStream, CmObject)

public:
    // Reference count 1, byte order 1 (big-endian).
    FStream() : FStreamer(kBigEndian) {}

    // Every concrete stream copies itself.
    CmObject* clone() const override = 0;
};

}  // namespace Kestrovan
