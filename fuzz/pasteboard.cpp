// Clipboard and drag data as the pasteboard reader meets it: the data of
// each pasteboard type, written by whatever program put it there. The input
// is a series of blocks, each a type number (0 text, 1 rich text, 2 TIFF
// picture, 3 file names separated by zero bytes, 4 the private object
// type), a 4-byte length (most significant first) and that many bytes.
// File-name blocks are also read as a URI list, picture blocks also as PNG. Every kind is read
// through the data package and the data converter, and what was read is put on a clipboard again
// and produced in every type.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "appkit/nsbitmapimagerep.h"
#include "appkit/nspasteboard.h"
#include "appkit/nsx11clipboard.h"
#include "frame/mac/macpasteboard.h"
#include "gui/graphics/ubitmap.h"
#include "gui/values/udataconverter.h"
#include "storage/fpath.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static NSPasteboard* board = NSPasteboard::pasteboardWithUniqueName();
    static NSPasteboard* copy = NSPasteboard::pasteboardWithUniqueName();
    const std::string types[] = {NSStringPboardType, NSRTFPboardType, NSTIFFPboardType,
                                 NSFilenamesPboardType, getPasteboardTypeName()};
    struct Block {
        int kind;
        std::string bytes;
    };
    std::vector<Block> blocks;
    std::vector<std::string> declared;
    size_t at = 0;
    while (at + 5 <= size) {
        int kind = data[at] % 5;
        uint32_t length = uint32_t(data[at + 1]) << 24 | uint32_t(data[at + 2]) << 16 |
                          uint32_t(data[at + 3]) << 8 | uint32_t(data[at + 4]);
        at += 5;
        size_t take = length < size - at ? length : size - at;
        blocks.push_back({kind, std::string(reinterpret_cast<const char*>(data) + at, take)});
        declared.push_back(types[kind]);
        at += take;
    }
    board->declareTypes(declared, nullptr);
    for (const Block& block : blocks) {
        if (block.kind == 3) {
            // File names from another program come as a URI list.
            NSX11Clipboard::uriListOf(NSX11Clipboard::namesOfUriList(block.bytes));
            std::vector<std::string> names;
            size_t start = 0;
            while (start <= block.bytes.size()) {
                size_t end = block.bytes.find('\0', start);
                if (end == std::string::npos)
                    end = block.bytes.size();
                names.push_back(block.bytes.substr(start, end - start));
                start = end + 1;
            }
            board->setPropertyList(names, types[3]);
        } else {
            board->setData(block.bytes, types[block.kind]);
        }
        if (block.kind == 2)
            if (NSBitmapImageRep* rep =
                    NSBitmapImageRep::imageRepWithPNGData(block.bytes.data(), block.bytes.size())) {
                rep->TIFFRepresentation();
                rep->release();
            }
    }

    auto* package = new PasteboardDataPackage(board);
    auto* source = new UDataConverter(package, false);
    package->dropReference();
    String text;
    source->getText(text);
    source->getRTF(text);
    for (int32 i = 0; i < source->countPaths() && i < 64; i++) {
        String full;
        if (FPath* path = source->getPath(i))
            path->getFullPath(full);
    }
    if (UBitmap* bitmap = source->getBitmap())
        bitmap->getWidth();
    for (int32 i = 0; i < source->countObjects(); i++) source->getObject(i);

    // What was read goes out again in every type.
    auto* clipboard = new MacPasteboard(copy);
    clipboard->setData(source);  // takes the converter's reference
    for (const std::string& type : types) copy->dataForType(type);
    copy->propertyListForType(types[3]);
    clipboard->setData(nullptr);
    clipboard->dropReference();
    return 0;
}
