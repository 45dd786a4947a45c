// FCompressionStream: a filter stream that compresses what is written to it
// into an underlying stream, or decompresses what is read from it out of an
// underlying stream, through a compression engine of the component registry
// (FCompressionEngine). It writes no framing of its own: the underlying
// stream holds exactly what the engine's compressor produces. Opened for
// writing or for reading, never both; the compressed data is complete only
// when the stream is destroyed.
//
// FDecompressedCopy turns a compression stream of known size into a memory
// stream that can be sought in.
#pragma once

#include "base/fbuffer.h"
#include "containers/fstream.h"

namespace Kestrovan {

class FCompressionEngine;
class FCompressor;
class FDecompressor;
class FMemoryStream;
class UProgressHook;

class FCompressionStream : public FStream {
    FCLASS(FCompressionStream, FStream)

public:
    // The buffer of compress and the default one of decompress.
    static constexpr int32 kCopyBufferSize = 65536;
    // The sample estimateRatio compresses.
    static constexpr int32 kSampleSize = 8192;

    // The engine made by the registry under the class ID, with this stream
    // as context; none when it is missing or not an engine.
    FCompressionStream(FStream* stream, const FUID& engineClassID);
    // The engine with a reference of its own; null: the default engine.
    FCompressionStream(FStream* stream, FCompressionEngine* engine);
    // Releases the engine, finishes and deletes the compressor or the
    // decompressor, releases the stream.
    ~FCompressionStream() override;

    FCompressionStream(const FCompressionStream&) = delete;
    FCompressionStream& operator=(const FCompressionStream&) = delete;

    // False without an engine, when it makes no compressor, when the stream
    // is already open, or when the compressor's init fails.
    bool openForWriting(double level);
    // The same for reading; expectedSize is the size of the decompressed data
    // when known, else -1. Reading stops at a known size: data that goes on
    // beyond it is refused (-1).
    bool openForReading(int64 expectedSize);

    FCompressionEngine* getEngine() const { return engine; }
    // The stream the compressed data is read from or written to.
    FStream* getTargetStream() const { return stream; }
    int64 getExpectedSize() const { return expectedSize; }
    // Whether the engine's class ID is the one given.
    bool isEngineClass(const FUID& classID) const;

    // The first engine of the category "Compression Engine" whose flags are
    // exactly 1, with the caller's reference; null when there is none.
    static FCompressionEngine* createDefaultEngine();
    // Compresses the source from its position into the destination. False
    // without an engine, on a short write or on cancellation.
    static bool compress(FStream* source, FStream* destination, FCompressionEngine* engine,
                         UProgressHook* hook, double level);
    // Decompresses the source into the destination in blocks of blockSize
    // bytes (65536 when not positive). False without an engine, on a
    // decompression error, a short write or cancellation.
    static bool decompress(FStream* source, FStream* destination, FCompressionEngine* engine,
                           UProgressHook* hook, int32 blockSize);
    // Compressed size / fed size of the first 8 KB of the source; 1.0 when
    // nothing could be compressed.
    static float estimateRatio(FStream* source, FCompressionEngine* engine, double level);

    // Decompressed bytes; 0 without a decompressor, negative on an error.
    int64 readRaw(void* buffer, int64 count) override;
    // The count when the compressor took it all, else 0.
    int64 writeRaw(const void* buffer, int64 count) override;
    // The decompressor's own seek when it can; otherwise mode 0 and 1 read
    // forward to the target (from the start again when it lies behind) and
    // stop where the data ends; any other mode, and a stream opened for
    // writing, do not move. The answer is the position reached.
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override { return position; }
    using FStream::seek;
    using FStream::tell;

    // Nothing clones a compression stream: null.
    FCompressionStream* clone() const override { return nullptr; }
    // Back to the start of the data (a compressing stream resets its count).
    void rewind() override;

private:
    void takeStream(FStream* newStream);
    // Reads and discards until the position reaches the target, or the data
    // ends or fails first.
    void skipTo(int64 target);
    int32 readDecompressed(void* buffer, int32 count);

    FStream* stream = nullptr;
    FCompressionEngine* engine = nullptr;
    FCompressor* compressor = nullptr;
    FDecompressor* decompressor = nullptr;
    int64 expectedSize = -1;
    int64 position = 0;
    // Where the compressed data starts in the underlying stream.
    int64 start = 0;
};

class FDecompressedCopy {
public:
    // Over a compression stream whose expected size has positive low 32 bits
    // n: up to n bytes read into a memory stream. Any other stream is used as
    // it is.
    explicit FDecompressedCopy(FStream* stream);
    ~FDecompressedCopy();

    FDecompressedCopy(const FDecompressedCopy&) = delete;
    FDecompressedCopy& operator=(const FDecompressedCopy&) = delete;

    // The memory stream when one was made, else the stream given.
    FStream* getStream() const;

private:
    FStream* source;
    FMemoryStream* memory = nullptr;
    Buffer* buffer = nullptr;
};

}  // namespace Kestrovan
