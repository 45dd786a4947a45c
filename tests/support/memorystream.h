// MemoryStream: an FStream over a byte vector for the tests (writes can be
// made to stop at a position, as on a full disk).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "containers/fmemorystream.h"
#include "containers/fstream.h"
#include "support/memorystreamer.h"

namespace KestrovanTest {

// The bytes of a text, for streams made of or compared with it.
inline std::vector<uint8> bytesOf(const std::string& text) {
    return std::vector<uint8>(text.begin(), text.end());
}

// The bytes written to a memory stream so far.
inline std::vector<uint8> bytesOf(const Kestrovan::FMemoryStream& stream) {
    return std::vector<uint8>(stream.getData(), stream.getData() + stream.getSize());
}

class MemoryStream : public Kestrovan::FStream {
    FCLASS(MemoryStream, Kestrovan::FStream)

public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8> initial) : memory(std::move(initial)) {}

    int64 readRaw(void* buffer, int64 size) override { return memory.read(buffer, size); }
    int64 writeRaw(const void* buffer, int64 size) override { return memory.write(buffer, size); }
    int64 seek(int64 position, int32 mode) override { return memory.seek(position, mode); }
    int64 tell() override { return memory.position; }

    MemoryStream* clone() const override {
        auto* copy = new MemoryStream(memory.bytes);
        copy->memory.position = memory.position;
        copy->setByteOrder(getByteOrder());
        return copy;
    }

    const std::vector<uint8>& bytes() const { return memory.bytes; }
    void rewind() { memory.position = 0; }
    // Writes stop at this position (none when negative).
    void setWriteLimit(int64 limit) { memory.writeLimit = limit; }

    Kestrovan::MemoryBytes memory;
};

}  // namespace KestrovanTest
