// The binary form of attribute trees, read from untrusted bytes; what reads
// is written again.
#include <cstddef>
#include <cstdint>

#include "containers/fattributes.h"
#include "containers/fbinarchive.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream stream;
    if (size > 0)
        stream.writeRaw(data, static_cast<int64>(size));
    stream.rewind();
    Held<FAttributes> tree(new FAttributes);
    FBinArchive reader(&stream, FBinArchive::kReading, nullptr);
    if (reader.read(tree.get())) {
        FMemoryStream out;
        FBinArchive writer(&out, FBinArchive::kWriting, nullptr);
        writer.write(tree.get());
    }
    return 0;
}
