// Clipboard and drag data from other programs: blocks of bytes named by
// MIME types, as the X selections and drops hand them over. The input is a
// series of blocks, each its type, a zero byte, a 4-byte length (most
// significant first) and that many bytes. Every kind is read, derived
// through the data converter and written back. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gui/graphics/ubitmap.h"
#include "gui/values/udataconverter.h"
#include "gui/values/umimedata.h"
#include "storage/fpath.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* source = new UMimeDataSource;
    size_t at = 0;
    while (at < size) {
        std::string type;
        while (at < size && data[at] != 0) type += char(data[at++]);
        at++;
        if (at + 4 > size)
            break;
        uint32_t length = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
                          uint32_t(data[at + 2]) << 8 | uint32_t(data[at + 3]);
        at += 4;
        size_t take = length < size - at ? length : size - at;
        source->addData(type.c_str(), data + at, take);
        at += take;
    }
    String text;
    source->getText(text);
    source->getRTF(text);
    for (int32 i = 0; i < source->countPaths(); i++) {
        String full;
        if (FPath* path = source->getPath(i))
            path->getFullPath(full);
    }
    if (UBitmap* bitmap = source->getBitmap())
        bitmap->getRow(0);
    auto* converter = new UDataConverter(source, false);
    for (int32 i = 0; i < converter->countObjects(); i++) converter->getObject(i);
    for (const std::string& type : UMimeDataWriter::offeredTypes(converter)) {
        std::string bytes;
        UMimeDataWriter::write(converter, type.c_str(), bytes);
    }
    converter->dropReference();
    source->dropReference();
    return 0;
}
