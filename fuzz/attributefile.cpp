// The reader of attribute files, over untrusted bytes: single-root and
// multi-root reading; what reads is written again.
#include <cstddef>
#include <cstdint>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "storage/fxmlarchive.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each pass fills its own stream and reader, so pass 1 starts at the first byte however far
    // pass 0 got.
    for (int pass = 0; pass < 2; pass++) {
        FMemoryStream stream;
        if (size > 0)
            stream.writeRaw(data, static_cast<int64>(size));
        // Writing leaves the position behind the last byte; without this the reader would start at
        // the end of the input.
        stream.rewind();
        FXmlArchive reader(&stream, FXmlArchive::kReading);
        if (pass == 0) {
            Held<FAttributes> tree(new FAttributes);
            if (reader.read("Settings", tree.get())) {
                VariantValue value;
                // The result is ignored: the lookup runs just to walk whatever tree the input
                // produced.
                tree->findValueByPath("Window|Title", value);
                FMemoryStream out;
                FXmlArchive writer(&out, FXmlArchive::kWriting);
                writer.write("Settings", tree.get());
            }
        } else if (reader.readRootObjects("Settings", nullptr, false)) {
            Held<CmObject> root(reader.getReferencedRoot("Main", nullptr));
        }
    }
    return 0;
}
