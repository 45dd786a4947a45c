// Numbers in text: every reader of 8-bit and 16-bit text, with and without
// scanning to the end, and from an offset.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/fstring.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both data[0] and size - 1 below need at least one byte.
    if (size == 0)
        return 0;
    // One byte carries both settings: bit 0 is the scan flag and the upper seven bits an offset
    // from 0 to 127. 0x07 gives true and 3.
    bool scanToEnd = data[0] & 1;
    int32 offset = data[0] >> 1;
    // The readers get a pointer without a length, so the copy supplies the terminator they must
    // stop at.
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::u16string wide(text.begin(), text.end());
    int64 signedValue = 0;
    uint64 unsignedValue = 0;
    uint8 byte = 0;
    double real = 0;
    ConstString::readInt64Text(text.c_str(), &signedValue, scanToEnd);
    ConstString::readInt64Text16(wide.c_str(), &signedValue, scanToEnd);
    ConstString::readUInt64Text(text.c_str(), &unsignedValue, scanToEnd);
    ConstString::readUInt64Text16(wide.c_str(), &unsignedValue, scanToEnd);
    ConstString::readHexByteText(text.c_str(), &byte, scanToEnd);
    ConstString::readHexByteText16(wide.c_str(), &byte, scanToEnd);
    String narrowString(text.c_str());
    String wideString(wide.c_str());
    // The offset isn't limited to the text's length, so a short text is also read from beyond its
    // end.
    for (const String* string : {&narrowString, &wideString}) {
        string->readInt64At(&signedValue, offset, scanToEnd);
        string->readUInt64At(&unsignedValue, offset, scanToEnd);
        string->readHexByteAt(&byte, offset, scanToEnd);
        string->readDoubleAt(&real, offset, scanToEnd);
    }
    return 0;
}
