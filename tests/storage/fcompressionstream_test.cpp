#include "storage/fcompressionstream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/fmemorystream.h"
#include "storage/fcompressionengine.h"
#include "storage/uprogresshook.h"
#include "support/compressionengines.h"
#include "support/countingstream.h"
#include "support/memorystream.h"

using namespace Kestrovan;
using KestrovanTest::CompressionEngines;
using KestrovanTest::CountingStream;
using KestrovanTest::MemoryStream;
using KestrovanTest::ZlibEngine;

namespace {

std::vector<uint8> sample(size_t count) {
    std::vector<uint8> bytes(count);
    for (size_t i = 0; i < count; i++)
        bytes[i] = static_cast<uint8>("compressible text "[i % 18] + (i / 1000) % 3);
    return bytes;
}

// Keeps the value the operations report and cancels after a number of them.
class CancellingHook : public UProgressHook {
public:
    void setValue(int32 v) override {
        values.push_back(v);
        if (static_cast<int32>(values.size()) >= cancelAfter)
            cancelled = true;
    }
    int32 isCanceled() const override { return cancelled ? 1 : 0; }
    std::vector<int32> values;
    int32 cancelAfter = 1 << 30;
    bool cancelled = false;
};

// A registered object that is not an engine.
class NotAnEngine : public CmObject {
    FCLASS(NotAnEngine, CmObject)
public:
    NotAnEngine() { live++; }
    ~NotAnEngine() override { live--; }
    inline static int32 live = 0;
};

class FCompressionStreamTest : public ::testing::Test {
protected:
    // The data compressed through a compression stream into a new stream,
    // after prefix bytes that are not part of it.
    MemoryStream* compressed(const std::vector<uint8>& data, const std::string& prefix = "") {
        auto* output = new MemoryStream;
        output->writeRaw(prefix.data(), static_cast<int64>(prefix.size()));
        auto* writing = new FCompressionStream(output, ZlibEngine::kClassID);
        EXPECT_TRUE(writing->openForWriting(6));
        EXPECT_EQ(writing->writeRaw(data.data(), static_cast<int64>(data.size())),
                  static_cast<int64>(data.size()));
        EXPECT_EQ(writing->tell(), static_cast<int64>(data.size()));
        writing->dropReference();
        output->seek(static_cast<int64>(prefix.size()), FStreamer::kSeekSet);
        return output;
    }

    void TearDown() override { EXPECT_EQ(ZlibEngine::live, 0); }

    CompressionEngines registry;
};

TEST_F(FCompressionStreamTest, WhatIsWrittenCompressedIsReadBackDecompressed) {
    std::vector<uint8> data = sample(100000);
    MemoryStream* input = compressed(data);
    EXPECT_LT(input->bytes().size(), data.size() / 4);
    auto* reading = new FCompressionStream(input, nullptr);
    ASSERT_TRUE(reading->openForReading(-1));
    EXPECT_EQ(reading->writeRaw("x", 1), 0);
    std::vector<uint8> back(data.size() + 10);
    int64 total = 0;
    for (int64 n; (n = reading->readRaw(back.data() + total, 777)) > 0;) total += n;
    back.resize(static_cast<size_t>(total));
    EXPECT_EQ(back, data);
    EXPECT_EQ(reading->tell(), total);
    reading->dropReference();
    input->dropReference();
}

TEST_F(FCompressionStreamTest, FindsItsEngineByClassIDWithItselfAsContext) {
    auto* output = new MemoryStream;
    auto* stream = new FCompressionStream(output, ZlibEngine::kClassID);
    EXPECT_EQ(registry.lastContext, static_cast<IBStream*>(stream));
    EXPECT_TRUE(stream->isEngineClass(ZlibEngine::kClassID));
    EXPECT_FALSE(stream->isEngineClass(FUID()));
    stream->dropReference();

    // An unknown ID or an object that is no engine: no engine, nothing opens.
    registry.byID = [] { return new NotAnEngine; };
    for (const FUID& id : {ZlibEngine::kClassID, FUID()}) {
        auto* without = new FCompressionStream(output, id);
        EXPECT_EQ(without->getEngine(), nullptr);
        EXPECT_FALSE(without->openForWriting(6));
        EXPECT_FALSE(without->openForReading(10));
        EXPECT_EQ(without->writeRaw("x", 1), 0);
        without->dropReference();
    }
    EXPECT_EQ(NotAnEngine::live, 0);
    output->dropReference();
}

TEST_F(FCompressionStreamTest, TheDefaultEngineIsTheFirstWithFlagsExactlyOne) {
    registry.engines = {[] { return new NotAnEngine; }, [] { return new ZlibEngine(3); },
                        [] { return new ZlibEngine(1); }, [] { return new ZlibEngine(1); }};
    FCompressionEngine* engine = FCompressionStream::createDefaultEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->getFlags(), 1);
    EXPECT_EQ(ZlibEngine::live, 1);
    EXPECT_EQ(NotAnEngine::live, 0);
    engine->dropReference();

    registry.engines = {[] { return new ZlibEngine(3); }};
    EXPECT_EQ(FCompressionStream::createDefaultEngine(), nullptr);
}

TEST_F(FCompressionStreamTest, CompressAndDecompressCopyWholeStreamsWithProgress) {
    std::vector<uint8> data = sample(200000);
    auto* source = new MemoryStream(data);
    auto* packed = new MemoryStream;
    CancellingHook hook;
    hook.setScaleDivisor(2);
    ASSERT_TRUE(FCompressionStream::compress(source, packed, nullptr, &hook, 9));
    EXPECT_EQ(hook.values, (std::vector<int32>{32768, 65536, 98304, 100000}));

    packed->rewind();
    auto* unpacked = new MemoryStream;
    CancellingHook second;
    ASSERT_TRUE(FCompressionStream::decompress(packed, unpacked, nullptr, &second, 0));
    EXPECT_EQ(unpacked->bytes(), data);
    EXPECT_EQ(second.values.back(), 200000);
    for (FStream* stream : {static_cast<FStream*>(source), static_cast<FStream*>(packed),
                            static_cast<FStream*>(unpacked)})
        stream->dropReference();
}

TEST_F(FCompressionStreamTest, CompressOfAnEmptySourceWritesTheEnginesEmptyData) {
    auto* source = new MemoryStream;
    auto* packed = new MemoryStream;
    ASSERT_TRUE(FCompressionStream::compress(source, packed, nullptr, nullptr, 6));
    EXPECT_FALSE(packed->bytes().empty());
    packed->rewind();
    auto* unpacked = new MemoryStream;
    EXPECT_TRUE(FCompressionStream::decompress(packed, unpacked, nullptr, nullptr, 16));
    EXPECT_TRUE(unpacked->bytes().empty());
    source->dropReference();
    packed->dropReference();
    unpacked->dropReference();
}

TEST_F(FCompressionStreamTest, FailsOnCancellationShortWritesDamageAndWithoutAnEngine) {
    std::vector<uint8> data = sample(200000);
    auto* source = new MemoryStream(data);
    auto* packed = new MemoryStream;
    CancellingHook hook;
    hook.cancelAfter = 1;
    EXPECT_FALSE(FCompressionStream::compress(source, packed, nullptr, &hook, 6));
    source->rewind();
    packed->dropReference();
    packed = new MemoryStream;
    ASSERT_TRUE(FCompressionStream::compress(source, packed, nullptr, nullptr, 6));

    packed->rewind();
    auto* full = new MemoryStream;
    full->setWriteLimit(1000);
    EXPECT_FALSE(FCompressionStream::decompress(packed, full, nullptr, nullptr, 0));

    // Damaged data is an error, not a success.
    std::vector<uint8> damaged = packed->bytes();
    damaged[damaged.size() / 2] ^= 0x5A;
    damaged[damaged.size() / 2 + 1] ^= 0xA5;
    damaged[2] ^= 0xFF;
    auto* broken = new MemoryStream(damaged);
    auto* sink = new MemoryStream;
    EXPECT_FALSE(FCompressionStream::decompress(broken, sink, nullptr, nullptr, 0));

    registry.engines.clear();
    source->rewind();
    EXPECT_FALSE(FCompressionStream::compress(source, sink, nullptr, nullptr, 6));
    EXPECT_FALSE(FCompressionStream::decompress(packed, sink, nullptr, nullptr, 0));
    EXPECT_EQ(FCompressionStream::estimateRatio(source, nullptr, 6), 1.0f);
    for (FStream* stream :
         {static_cast<FStream*>(source), static_cast<FStream*>(packed), static_cast<FStream*>(full),
          static_cast<FStream*>(broken), static_cast<FStream*>(sink)})
        stream->dropReference();
}

TEST_F(FCompressionStreamTest, EstimatesTheRatioOfTheFirstEightKilobytes) {
    auto* empty = new CountingStream;
    EXPECT_EQ(FCompressionStream::estimateRatio(empty, nullptr, 6), 1.0f);
    auto* source = new CountingStream(sample(20000));
    float ratio = FCompressionStream::estimateRatio(source, nullptr, 6);
    EXPECT_EQ(source->reads, (std::vector<int64>{8192}));
    EXPECT_GT(ratio, 0.0f);
    EXPECT_LT(ratio, 0.5f);
    empty->dropReference();
    source->dropReference();
}

TEST_F(FCompressionStreamTest, SeeksReachTheirTargetOrFail) {
    std::vector<uint8> data = sample(5000);
    // The compressed data starts after a header of the underlying stream.
    MemoryStream* input = compressed(data, "HEADER");
    auto* reading = new FCompressionStream(input, nullptr);
    ASSERT_TRUE(reading->openForReading(-1));
    auto byteAtPosition = [&] {
        uint8 byte = 0;
        EXPECT_EQ(reading->readRaw(&byte, 1), 1);
        return byte;
    };
    EXPECT_EQ(reading->seek(100, FStreamer::kSeekSet), 100);
    EXPECT_EQ(reading->seek(50, FStreamer::kSeekCurrent), 150);
    EXPECT_EQ(byteAtPosition(), data[150]);
    // Backwards: from the start again, on to the target.
    EXPECT_EQ(reading->seek(40, FStreamer::kSeekSet), 40);
    EXPECT_EQ(byteAtPosition(), data[40]);
    EXPECT_EQ(reading->seek(0, FStreamer::kSeekSet), 0);
    EXPECT_EQ(byteAtPosition(), data[0]);
    EXPECT_EQ(reading->seek(-5, FStreamer::kSeekSet), -1);
    EXPECT_EQ(reading->seek(0, FStreamer::kSeekEnd), -1);
    EXPECT_EQ(reading->seek(6000, FStreamer::kSeekSet), -1);
    reading->rewind();
    EXPECT_EQ(reading->tell(), 0);
    EXPECT_EQ(byteAtPosition(), data[0]);
    reading->dropReference();
    input->dropReference();
}

TEST_F(FCompressionStreamTest, DataInflatingBeyondItsDeclaredSizeIsRefused) {
    std::vector<uint8> data(1 << 20, 0);  // one megabyte of zeros: about 1 KB packed
    MemoryStream* input = compressed(data);
    auto* reading = new FCompressionStream(input, nullptr);
    ASSERT_TRUE(reading->openForReading(1000));
    std::vector<uint8> back(4096);
    EXPECT_EQ(reading->readRaw(back.data(), 4096), 1000);
    EXPECT_EQ(reading->readRaw(back.data(), 4096), -1);
    reading->dropReference();
    input->dropReference();
}

TEST_F(FCompressionStreamTest, ADecompressedCopyHoldsUpToTheExpectedSize) {
    std::vector<uint8> data = sample(3000);
    struct Case {
        int64 expected;
        size_t held;
    };
    // A declared size far beyond the data allocates no more than the data.
    for (Case c : {Case{1000, 1000}, Case{3000, 3000}, Case{0x7FFFFFFF, 3000}}) {
        SCOPED_TRACE(c.expected);
        MemoryStream* input = compressed(data);
        auto* reading = new FCompressionStream(input, nullptr);
        ASSERT_TRUE(reading->openForReading(c.expected));
        {
            FDecompressedCopy copy(reading);
            ASSERT_NE(copy.getStream(), reading);
            auto* memory = static_cast<FMemoryStream*>(copy.getStream());
            ASSERT_EQ(memory->getSize(), static_cast<int64>(c.held));
            EXPECT_EQ(std::vector<uint8>(memory->getData(), memory->getData() + c.held),
                      std::vector<uint8>(data.begin(), data.begin() + c.held));
        }
        reading->dropReference();
        input->dropReference();
    }
    // Unknown size: the stream itself.
    MemoryStream* input = compressed(data);
    auto* reading = new FCompressionStream(input, nullptr);
    reading->openForReading(-1);
    {
        FDecompressedCopy copy(reading);
        EXPECT_EQ(copy.getStream(), reading);
    }
    reading->dropReference();
    input->dropReference();
}

}  // namespace
