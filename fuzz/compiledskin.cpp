// A compiled-skin cache file from the disk: the description with its four
// sections and nested nodes, and a bitmap's pixel record. A damaged or
// oversized file gives null; nothing is read outside the input and nothing
// is allocated beyond the bounds of a record.
#include <cstddef>
#include <cstdint>

#include "containers/fmemorystream.h"
#include "gui/descriptions/fcompiledskin.h"
#include "gui/descriptions/uidescription.h"
#include "gui/graphics/udibitmap.h"

using namespace Kestrovan;

namespace {

void fill(FMemoryStream& stream, const uint8_t* data, size_t size) {
    if (size > 0)
        stream.writeRaw(data, static_cast<int64>(size));
    stream.rewind();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool headerOnly : {false, true}) {
        FMemoryStream stream;
        fill(stream, data, size);
        CompiledSkin::Context context;
        context.stream = &stream;
        delete CompiledSkin::readCompiledSkin(context, headerOnly);
    }
    FMemoryStream stream;
    fill(stream, data, size);
    if (UDIBitmap* bitmap = CompiledSkin::readBitmap(&stream))
        bitmap->dropReference();
    return 0;
}
