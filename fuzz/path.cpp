// The stored form of paths: the first byte chooses the default text encoding
// (Japanese or not), the rest is a path's own data in a BIN file. A loaded
// path is asked for its texts.
#include <cstddef>
#include <cstdint>

#include "corefoundation/cfstring.h"
#include "fuzzinput.h"
#include "storage/fnewarchive.h"
#include "storage/fnpath.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    uint32 encoding = defaultTextEncoding;
    if (input.byte() & 1)
        defaultTextEncoding = kCFStringEncodingShiftJIS_X0213;
    FMemoryStream stream;
    input.rest(stream);
    {
        FNewArchive reader(&stream, FArchive::kReading);
        FNPath path;
        if (path.load(reader)) {
            String full;
            path.getFullPath(full);
            String extension;
            path.getExtension(extension);
            path.getNameWithoutExtension(extension, true);
            path.isRoot();
            path.isAbsolute();
        }
    }
    defaultTextEncoding = encoding;
    return 0;
}
