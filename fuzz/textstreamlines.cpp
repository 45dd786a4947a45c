// The line index of the text stream viewer over untrusted bytes (any file
// the user opens is shown): every start is checked against the bytes it
// was read from and against a plain second reading.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "gui/views/utextstreamviewer.h"

using namespace Kestrovan;

namespace {

bool isEnd(uint8_t c) {
    return c == '\r' || c == '\n';
}

// A line end is CR, LF, CR LF or LF CR; a line starts after it when a byte
// follows.
std::vector<int64> plainStarts(const uint8_t* data, size_t size) {
    std::vector<int64> starts{0};
    size_t i = 0;
    while (i < size) {
        if (!isEnd(data[i])) {
            i++;
            continue;
        }
        size_t next = i + 1;
        if (next < size && isEnd(data[next]) && data[next] != data[i])
            next++;
        if (next < size)
            starts.push_back(int64(next));
        i = next;
    }
    return starts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> copy(data, data + size);
    Held<FMemoryStream> stream(new FMemoryStream(copy.data(), int32(size)));
    std::vector<int64> starts;
    UTextStreamViewer::collectLineStarts(stream.get(), starts);
    if (starts.empty() || starts[0] != 0)
        __builtin_trap();
    for (size_t i = 1; i < starts.size(); i++) {
        if (starts[i] <= starts[i - 1] || starts[i] >= int64(size) || !isEnd(data[starts[i] - 1]))
            __builtin_trap();
    }
    if (starts != plainStarts(data, size))
        __builtin_trap();
    return 0;
}
