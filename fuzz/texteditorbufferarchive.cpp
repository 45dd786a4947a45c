// The text editor buffer read from an object archive over untrusted bytes
// (documents and presets are user files). The first byte picks the form: 0
// the old form (class version 0), else an archived object record in the
// current form. Whatever is read is written and read back alike.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "gui/values/utexteditorbuffer.h"
#include "storage/fnewarchive.h"

using namespace Kestrovan;

namespace {

struct OldFormArchive : FNewArchive {
    using FNewArchive::FNewArchive;
    int32 getVersion() override { return 0; }
};

void readsBack(UTextEditorBuffer& buffer) {
    Held<FMemoryStream> written(new FMemoryStream);
    {
        FNewArchive archive(written.get(), FArchive::kWriting);
        if (!archive.writeObject(&buffer))
            __builtin_trap();
    }
    written->rewind();
    FNewArchive archive(written.get(), FArchive::kReading);
    Held<CmObject> again(archive.readObject(UTextEditorBuffer::kClassName));
    if (!again)
        __builtin_trap();
    auto* copy = static_cast<UTextEditorBuffer*>(again.get());
    if (copy->getCursor() != buffer.getCursor())
        __builtin_trap();
    // 8-bit text whose first bytes are those of the UTF-8 mark is stored in
    // the 16-bit form (else it would read back as UTF-8): it comes back wide.
    const bool marked = !buffer.isWide() && buffer.getUsedSize() >= 3 &&
                        std::memcmp(buffer.getData(), "\xEF\xBB\xBF", 3) == 0;
    if (copy->isWide() != (buffer.isWide() || marked))
        __builtin_trap();
    // 8-bit text is kept up to its first zero (it is stored as a text).
    if (buffer.isWide() &&
        (copy->getUsedSize() != buffer.getUsedSize() ||
         (buffer.getUsedSize() > 0 &&
          std::memcmp(copy->getData(), buffer.getData(), buffer.getUsedSize()) != 0)))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    Held<FMemoryStream> stream(new FMemoryStream);
    if (size > 1)
        stream->writeRaw(data + 1, static_cast<int64>(size - 1));
    stream->rewind();
    if (data[0] == 0) {
        OldFormArchive archive(stream.get(), FArchive::kReading);
        Held<UTextEditorBuffer> buffer(new UTextEditorBuffer(1));
        if (buffer->load(archive)) {
            if (!buffer->isWide() || buffer->getUsedSize() % 2 != 0)
                __builtin_trap();
            readsBack(*buffer);
        }
        return 0;
    }
    FNewArchive archive(stream.get(), FArchive::kReading);
    Held<CmObject> read(archive.readObject(UTextEditorBuffer::kClassName));
    if (!read)
        return 0;
    auto* buffer = static_cast<UTextEditorBuffer*>(read.get());
    buffer->detectEncoding();
    String preview;
    buffer->getPreviewText(preview, 40);
    buffer->containsAlphanumeric();
    readsBack(*buffer);
    return 0;
}
