// The text editor buffer's attribute form over untrusted bytes: an archived
// attribute tree (from defaults, presets and documents) is read and applied
// to a buffer, which must then write and read back alike.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "gui/values/utexteditorbuffer.h"
#include "storage/fnewarchive.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Held<FMemoryStream> stream(new FMemoryStream);
    if (size > 0)
        stream->writeRaw(data, static_cast<int64>(size));
    stream->rewind();
    FNewArchive archive(stream.get(), FArchive::kReading);
    Held<CmObject> read(archive.readObject(FAttributes::kClassName));
    if (!read)
        return 0;
    Held<UTextEditorBuffer> buffer(new UTextEditorBuffer(1));
    if (!buffer->loadAttributes(*static_cast<FAttributes*>(read.get())))
        return 0;
    if (buffer->isWide() && buffer->getUsedSize() % 2 != 0)
        __builtin_trap();
    buffer->detectEncoding();
    Held<FAttributes> tree(new FAttributes);
    buffer->saveAttributes(*tree);
    Held<UTextEditorBuffer> again(new UTextEditorBuffer(0));
    if (!again->loadAttributes(*tree) || again->isWide() != buffer->isWide() ||
        again->getCursor() != buffer->getCursor())
        __builtin_trap();
    // Text of either width comes back whole, zero characters included.
    if (again->getUsedSize() != buffer->getUsedSize() ||
        (buffer->getUsedSize() > 0 &&
         std::memcmp(again->getData(), buffer->getData(), buffer->getUsedSize()) != 0))
        __builtin_trap();
    return 0;
}
