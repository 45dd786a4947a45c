// What the fuzz targets share: the input as a memory stream, and a reader
// that takes leading parts of the input off as choices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ftypes.h"
#include "containers/fmemorystream.h"

namespace KestrovanFuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data(data), size(size) {}

    // Whether the whole input has been taken.
    bool atEnd() const { return at >= size; }
    // The next byte, 0 at the end.
    uint8 byte() { return at < size ? data[at++] : 0; }
    // Up to the next 0 byte (or the end) as text; the 0 is passed over.
    std::string text() {
        std::string out;
        while (at < size && data[at] != 0) out += static_cast<char>(data[at++]);
        if (at < size)
            at++;
        return out;
    }
    // The rest as 16-bit units, two bytes each (most significant first),
    // stopping at a 0 unit.
    std::u16string text16() {
        std::u16string out;
        while (at + 1 < size) {
            char16_t unit = static_cast<char16_t>((data[at] << 8) | data[at + 1]);
            at += 2;
            if (unit == 0)
                break;
            out += unit;
        }
        return out;
    }
    // The rest in a memory stream at its start.
    void rest(Kestrovan::FMemoryStream& stream) {
        if (at < size)
            stream.writeRaw(data + at, static_cast<int64>(size - at));
        stream.rewind();
        at = size;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

}  // namespace KestrovanFuzz
