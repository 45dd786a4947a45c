// BMP files: the bitmap file handler reads the bytes as a stream, header only
// and whole, and a picture that loads is written back and read again. Nothing
// may crash, leak or allocate beyond what the input can fill.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/fmemorystream.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ugraphicfilehandler.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20))
        return 0;
    std::vector<uint8> bytes(data, data + size);
    UBitmapFileHandler handler;
    FIntAttributeList formats;
    {
        FMemoryStream stream(bytes.data(), int32(bytes.size()));
        UDIBitmap header;
        handler.load(&header, &stream, 32, UGraphicFileHandler::kHeaderOnly, &formats);
    }
    FMemoryStream stream(bytes.data(), int32(bytes.size()));
    auto* bitmap = new UDIBitmap(&stream, 32);
    if (bitmap->getRow(0)) {
        FMemoryStream written;
        if (UDIBitmap::saveToStream(bitmap, &written, false, nullptr)) {
            written.rewind();
            UDIBitmap again;
            handler.load(&again, &written, 32, 0, nullptr);
        }
    }
    bitmap->dropReference();
    return 0;
}
