/*
 * Moves a single uint32 through the stream of an object archive; an archive without a stream
 * counts as failure both ways.
 */
#include "containers/uint32value.h"

#include "containers/farchive.h"
#include "containers/fstream.h"

namespace Kestrovan {

namespace UInt32Value {

bool save(FArchive& archive, uint32 value) {
    FStream* stream = archive.getStream();
    return stream && stream->writeUInt32(value);
}

bool load(FArchive& archive, uint32& value) {
    FStream* stream = archive.getStream();
    // Read into a local, so value changes only after success.
    uint32 read = 0;
    if (!stream || !stream->readUInt32(read))
        return false;
    value = read;
    return true;
}

}  // namespace UInt32Value

}  // namespace Kestrovan
