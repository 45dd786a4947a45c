/*
 * Checks FCompressionStream, which compresses what is written to it into another stream or
 * decompresses that stream as it is read, and its static functions, which do the same for whole
 * streams. Engines come from a registry in the fixture, which a test can fill with other
 * factories. Most data takes one path: a writer is opened, filled and released, the output is set
 * back to where the compressed data begins, and a reader is opened on it. Releasing the writer
 * first is part of that order. Counts of live engines show whether the streams let go of what they
 * took.
 */
#include "storage/fcompressionstream.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// The repeated text of 18 characters packs well, and the shift by 0, 1 or 2 that changes every
// 1000 bytes lets data from the wrong place be noticed. Byte 1000, for example, is the 'l' at
// index 10 of the text plus 1, so 'm'.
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
    // 2^30 reports are out of reach here, so a hook cancels only when a test lowers this. With 1
    // it cancels at the first reported value.
    int32 cancelAfter = 1 << 30;
    bool cancelled = false;
};

// A registered object that is not an engine.
class NotAnEngine : public CmObject {
    FCLASS(NotAnEngine, CmObject)
public:
    NotAnEngine() { live++; }
    ~NotAnEngine() override { live--; }
    // Counts the objects that exist, so that a test can see that an object refused as an engine
    // was also released.
    inline static int32 live = 0;
};

// Gives each test a registry of engines and checks at the end that no ZlibEngine is left. A test
// therefore has to release its streams and engines before it returns, or TearDown reports them.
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
        // The writer is released before the output is positioned. Deflate holds data back until it
        // is finished, and nothing else here finishes it, so a reader started earlier would meet a
        // cut stream.
        writing->dropReference();
        // The output is left at the first compressed byte, behind the prefix. The caller releases
        // it.
        output->seek(static_cast<int64>(prefix.size()), FStreamer::kSeekSet);
        return output;
    }

    // A stream that reads the 5000 sample bytes back, compressed after a
    // header of the underlying stream.
    FCompressionStream* readingTheSample(MemoryStream*& input) {
        // The compressed data starts at byte 6 of the input. A reader that rewound its input to 0
        // would take the header for compressed data, so the seek tests also check that the start
        // position is remembered. The caller releases both the reader and the input.
        input = compressed(sample(5000), "HEADER");
        auto* reading = new FCompressionStream(input, nullptr);
        EXPECT_TRUE(reading->openForReading(-1));
        return reading;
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
    // A stream opened for reading takes no bytes and answers 0, not an error.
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
    // The registry was given the stream as an IBStream, and that base can lie at another address
    // than the whole object, so the pointers are compared as that type.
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
    // The objects made for the lookup were released, although no stream kept them as its engine.
    EXPECT_EQ(NotAnEngine::live, 0);
    output->dropReference();
}

TEST_F(FCompressionStreamTest, TheDefaultEngineIsTheFirstWithFlagsExactlyOne) {
    // The candidates to be passed over come first: an object that is no engine, and an engine with
    // flags 3. A check of the lowest bit alone would accept 3, so the list tells it from a check
    // for exactly 1.
    registry.engines = {[] { return new NotAnEngine; }, [] { return new ZlibEngine(3); },
                        [] { return new ZlibEngine(1); }, [] { return new ZlibEngine(1); }};
    FCompressionEngine* engine = FCompressionStream::createDefaultEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->getFlags(), 1);
    // One engine lives, the one answered. Candidates that were made and passed over have been
    // released, and the caller owns the result.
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
    // The values are the source bytes copied so far, divided by 2. Pieces of 65536 give 32768,
    // 65536 and 98304; the remaining 200000 - 3 * 65536 = 3392 bytes bring the last value to
    // 100000.
    EXPECT_EQ(hook.values, (std::vector<int32>{32768, 65536, 98304, 100000}));

    // Compressing leaves the output at its end, so it has to go back to the start before it can be
    // the source.
    packed->rewind();
    auto* unpacked = new MemoryStream;
    CancellingHook second;
    ASSERT_TRUE(FCompressionStream::decompress(packed, unpacked, nullptr, &second, 0));
    EXPECT_EQ(unpacked->bytes(), data);
    // Without a divisor the value is the plain count, and it counts decompressed bytes: 200000 at
    // the end.
    EXPECT_EQ(second.values.back(), 200000);
    for (FStream* stream : {static_cast<FStream*>(source), static_cast<FStream*>(packed),
                            static_cast<FStream*>(unpacked)})
        stream->dropReference();
}

TEST_F(FCompressionStreamTest, CompressOfAnEmptySourceWritesTheEnginesEmptyData) {
    auto* source = new MemoryStream;
    auto* packed = new MemoryStream;
    ASSERT_TRUE(FCompressionStream::compress(source, packed, nullptr, nullptr, 6));
    // Even without any data the engine writes its own framing, and the decompression below needs
    // that to succeed with an empty result.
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
    // The hook cancels at the first report, so the copy has to stop there and answer false with
    // most of the 200000 bytes not yet taken.
    hook.cancelAfter = 1;
    EXPECT_FALSE(FCompressionStream::compress(source, packed, nullptr, &hook, 6));
    // The cancelled copy has moved the source and left partial data in the output. The source goes
    // back and the output is replaced, so that the next copy starts afresh.
    source->rewind();
    packed->dropReference();
    packed = new MemoryStream;
    ASSERT_TRUE(FCompressionStream::compress(source, packed, nullptr, nullptr, 6));

    packed->rewind();
    auto* full = new MemoryStream;
    // The target takes 1000 of the 200000 bytes. A short write has to end the copy with false, or
    // the caller would take a cut file for a whole one.
    full->setWriteLimit(1000);
    EXPECT_FALSE(FCompressionStream::decompress(packed, full, nullptr, nullptr, 0));

    // Damaged data is an error, not a success.
    std::vector<uint8> damaged = packed->bytes();
    // Each of the three bytes is combined with a value other than zero, so each surely changes,
    // whatever the engine had written there.
    damaged[damaged.size() / 2] ^= 0x5A;
    damaged[damaged.size() / 2 + 1] ^= 0xA5;
    damaged[2] ^= 0xFF;
    auto* broken = new MemoryStream(damaged);
    auto* sink = new MemoryStream;
    EXPECT_FALSE(FCompressionStream::decompress(broken, sink, nullptr, nullptr, 0));

    // With no factories left there is no default engine. Both copies then fail, while the estimate
    // still answers a usable 1.0, meaning no gain.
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
    // No bytes means no size to divide by, so the answer for an empty stream is fixed at 1.
    EXPECT_EQ(FCompressionStream::estimateRatio(empty, nullptr, 6), 1.0f);
    auto* source = new CountingStream(sample(20000));
    float ratio = FCompressionStream::estimateRatio(source, nullptr, 6);
    // One read of 8192 bytes is the whole cost of an estimate, although the source holds 20000.
    EXPECT_EQ(source->reads, (std::vector<int64>{8192}));
    EXPECT_GT(ratio, 0.0f);
    EXPECT_LT(ratio, 0.5f);
    empty->dropReference();
    source->dropReference();
}

// Without a decompressor that seeks, a seek reads forward and answers the
// position it reached: the end of the data when that comes first, where it
// was for a mode it does not take.
TEST_F(FCompressionStreamTest, SeeksByReadingAnswerThePositionTheyReach) {
    std::vector<uint8> data = sample(5000);
    MemoryStream* input = nullptr;
    FCompressionStream* reading = readingTheSample(input);
    struct Case {
        int64 from;
        int64 offset;
        int32 mode;
        int64 reached;
    };
    // The row with INT64_MAX counts from position 100, and that sum does not fit into an int64. A
    // target that wrapped to a negative number would send the stream to the start; the expected
    // answer is 5000, the end of the data.
    const Case cases[] = {
        {100, 50, FStreamer::kSeekCurrent, 150},  // reads 50 bytes
        {100, 150, FStreamer::kSeekSet, 150},
        {100, 100, FStreamer::kSeekSet, 100},
        {100, 0, FStreamer::kSeekCurrent, 100},
        {100, 6000, FStreamer::kSeekSet, 5000},  // the data ends first
        {100, INT64_MAX, FStreamer::kSeekCurrent, 5000},
        {100, 0, FStreamer::kSeekEnd, 100},  // not taken: no move
        {100, 3, 7, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.offset << " " << c.mode);
        // Each case begins from the start, so the position left by the one before has no effect.
        reading->rewind();
        ASSERT_EQ(reading->seek(c.from, FStreamer::kSeekSet), c.from);
        EXPECT_EQ(reading->seek(c.offset, c.mode), c.reached);
        EXPECT_EQ(reading->tell(), c.reached);
        uint8 byte = 0;
        // The next byte is compared as well as the position, because a stream could count
        // correctly and still stand elsewhere in the data. At 5000 there is no next byte and the
        // read has to answer 0.
        if (c.reached < 5000) {
            ASSERT_EQ(reading->readRaw(&byte, 1), 1);
            EXPECT_EQ(byte, data[size_t(c.reached)]);
        } else {
            EXPECT_EQ(reading->readRaw(&byte, 1), 0);
        }
    }
    reading->dropReference();
    input->dropReference();

    // A compressing stream has nothing to read: it keeps its count.
    auto* output = new MemoryStream;
    auto* writing = new FCompressionStream(output, ZlibEngine::kClassID);
    ASSERT_TRUE(writing->openForWriting(6));
    ASSERT_EQ(writing->writeRaw(data.data(), 10), 10);
    EXPECT_EQ(writing->seek(0, FStreamer::kSeekSet), 10);
    EXPECT_EQ(writing->seek(20, FStreamer::kSeekSet), 10);
    EXPECT_EQ(writing->tell(), 10);
    writing->dropReference();
    output->dropReference();
}

// A target behind the position is not left at the start: the stream rewinds
// and reads on to the target. One before the start stops at the start.
TEST_F(FCompressionStreamTest, ASeekBehindThePositionRewindsAndReadsOnToItsTarget) {
    std::vector<uint8> data = sample(5000);
    MemoryStream* input = nullptr;
    FCompressionStream* reading = readingTheSample(input);
    struct Case {
        int64 offset;
        int32 mode;
        int64 reached;
    };
    // The cases start at 150: -110 from there is 40, and -200 would be -50, which stops at 0 just
    // as the absolute -5 does.
    const Case cases[] = {
        {40, FStreamer::kSeekSet, 40},      {-110, FStreamer::kSeekCurrent, 40},
        {0, FStreamer::kSeekSet, 0},        {-5, FStreamer::kSeekSet, 0},
        {-200, FStreamer::kSeekCurrent, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.mode);
        // The case before has left the stream one byte behind its target, at 41 or 1, so this seek
        // only reads forward.
        ASSERT_EQ(reading->seek(150, FStreamer::kSeekSet), 150);
        EXPECT_EQ(reading->seek(c.offset, c.mode), c.reached);
        uint8 byte = 0;
        ASSERT_EQ(reading->readRaw(&byte, 1), 1);
        EXPECT_EQ(byte, data[size_t(c.reached)]);
    }
    reading->dropReference();
    input->dropReference();
}

TEST_F(FCompressionStreamTest, DataInflatingBeyondItsDeclaredSizeIsRefused) {
    std::vector<uint8> data(1 << 20, 0);  // one megabyte of zeros: about 1 KB packed
    MemoryStream* input = compressed(data);
    auto* reading = new FCompressionStream(input, nullptr);
    ASSERT_TRUE(reading->openForReading(1000));
    std::vector<uint8> back(4096);
    // The first read gives exactly the declared 1000 bytes of the 1048576. The next one finds more
    // data and answers -1 instead of 0, so that a wrong size is not mistaken for a normal end.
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
            // The copy lives in its own scope, so it is gone before the stream it was made from is
            // released.
            FDecompressedCopy copy(reading);
            ASSERT_NE(copy.getStream(), reading);
            // The cast relies on the check before it. With an unknown size getStream answers the
            // original stream, which is no FMemoryStream.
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
