// CountingStream: a test memory stream that records the size of every read
// and write it is asked for, so that a filter's underlying transfers can be
// checked.
#pragma once

#include <vector>

#include "support/memorystream.h"

namespace KestrovanTest {

class CountingStream : public MemoryStream {
public:
    using MemoryStream::MemoryStream;
    int64 readRaw(void* buffer, int64 size) override {
        reads.push_back(size);
        return MemoryStream::readRaw(buffer, size);
    }
    int64 writeRaw(const void* buffer, int64 size) override {
        writes.push_back(size);
        return MemoryStream::writeRaw(buffer, size);
    }

    std::vector<int64> reads;
    std::vector<int64> writes;
};

}  // namespace KestrovanTest
