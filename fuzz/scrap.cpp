// Clipboard text as the Carbon text engine meets it: the Scrap Manager reads
// the clipboard's text as 16-bit text and a service request hands a scrap
// of its own. The input's first byte splits the rest: the bytes before the
// split go onto the clipboard as text (any bytes, valid UTF-8 or not), the
// bytes after into a service scrap as 16-bit text. Both are read back,
// pasted into a text object, searched for and copied out again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "appkit/nspasteboard.h"
#include "carbon/carbontextengine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t split = 1 + (size - 1) * data[0] / 255;
    const std::string text(reinterpret_cast<const char*>(data) + 1, split - 1);
    const std::string wide(reinterpret_cast<const char*>(data) + split, size - split);

    NSPasteboard* board = NSPasteboard::generalPasteboard();
    board->declareTypes({NSStringPboardType}, nullptr);
    board->setString(text, NSStringPboardType);

    ScrapRef current = nullptr, service = nullptr;
    GetCurrentScrap(&current);
    Size length = 0;
    if (GetScrapFlavorSize(current, kScrapFlavorTypeUnicode, &length) == noErr) {
        std::vector<char> bytes(static_cast<std::size_t>(length) + 1);
        Size copied = length;
        GetScrapFlavorData(current, kScrapFlavorTypeUnicode, &copied, bytes.data());
    }
    CarbonCreateScrap(&service);
    PutScrapFlavor(service, kScrapFlavorTypeUnicode, kScrapFlavorMaskNone, Size(wide.size()),
                   wide.data());

    HIViewRef view = nullptr;
    HIRect bounds = CGRectMake(0, 0, 200, 100);
    if (HITextViewCreate(&bounds, 0, 0, &view) == noErr && view) {
        TXNObject object = HITextViewGetTXNObject(view);
        if (TXNIsScrapPastable())
            TXNPaste(object);
        TXNSetData(object, kTXNUnicodeTextData, wide.data(), wide.size() & ~size_t(1),
                   kTXNStartOffset, kTXNEndOffset);
        TXNMatchTextRecord match{wide.data(), SInt32(wide.size() / 2), kTextEncodingUnicodeDefault};
        TXNOffset start = 0, end = 0;
        TXNFind(object, &match, kTXNUnicodeTextData, kTXNIgnoreCaseMask | kTXNEntireWordMask, 0,
                kTXNEndOffset, nullptr, 0, &start, &end);
        Handle out = nullptr;
        if (TXNGetDataEncoded(object, 1, kTXNEndOffset, &out, kTXNUnicodeTextData) == noErr)
            DisposeHandle(out);
        TXNSelectAll(object);
        TXNCopy(object);
        HIObjectRelease(view);
    }
    CarbonReleaseScrap(service);
    return 0;
}
