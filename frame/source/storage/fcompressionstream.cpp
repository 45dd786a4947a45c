/*
 * Drives an engine's compressor or decompressor behind the stream interface, and builds
 * whole-stream copying and ratio estimation on top of it. A stream is constructed with an engine,
 * opened once in one direction, and then readRaw or writeRaw hands each call to the engine's
 * object while position counts uncompressed bytes. Seeking is reduced to rewinding and reading
 * forward when the decompressor cannot seek. The static helpers create such a stream, pump blocks
 * through it and drop it, which is the step that finishes the compressed data. FDecompressedCopy
 * instead reads everything into memory first.
 */
#include "storage/fcompressionstream.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "containers/fmemorystream.h"
#include "storage/fcompressionengine.h"
#include "storage/uprogresshook.h"

namespace Kestrovan {

namespace {

// The object behind a component the registry made, with the registry's
// reference, when it is a compression engine; else it is released.
FCompressionEngine* engineOf(FUnknown* made) {
    if (!made)
        return nullptr;
    FObject* object = FObject::unknownToObject(made);
    // The code counts on object carrying a reference of its own: the one behind made ends here,
    // and object's goes to the caller or is dropped below.
    made->dropReference();
    if (object && object->isOfClass(FCompressionEngine::kClassName, true))
        return static_cast<FCompressionEngine*>(object);
    if (object)
        object->dropReference();
    return nullptr;
}

// Running byte counts as 31-bit progress values.
int32 progressOf(UProgressHook* hook, int64 total) {
    // The hook's divisor scales large counts down: 3000000000 bytes with a divisor of 1000 report
    // 3000000. A divisor of 0 or less counts as 1.
    int32 divisor = hook->getScaleDivisor();
    return static_cast<int32>(total / (divisor > 0 ? divisor : 1));
}

}  // namespace

FCompressionStream::FCompressionStream(FStream* stream, const FUID& engineClassID) {
    takeStream(stream);
    if (FCompressionEngine::makeByID)
        engine =
            engineOf(FCompressionEngine::makeByID(static_cast<IBStream*>(this), engineClassID));
}

FCompressionStream::FCompressionStream(FStream* stream, FCompressionEngine* given) {
    takeStream(stream);
    if (given) {
        given->addReference();
        engine = given;
    } else {
        // The default engine already comes with a reference for this stream, so none is added,
        // unlike for a given engine.
        engine = createDefaultEngine();
    }
}

FCompressionStream::~FCompressionStream() {
    if (engine)
        engine->dropReference();
    if (compressor) {
        compressor->finish();
        delete compressor;
    }
    if (decompressor) {
        decompressor->finish();
        delete decompressor;
    }
    // The stream is released after finish, because the compressor may still write its last output
    // into it.
    if (stream)
        stream->dropReference();
}

void FCompressionStream::takeStream(FStream* newStream) {
    stream = newStream;
    if (stream) {
        stream->addReference();
        setByteOrder(stream->getByteOrder());
    }
}

bool FCompressionStream::openForWriting(double level) {
    if (!engine || !stream || compressor || decompressor)
        return false;
    compressor = engine->createCompressor();
    return compressor && compressor->init(stream, level);
}

bool FCompressionStream::openForReading(int64 size) {
    expectedSize = size;
    if (!engine || !stream || compressor || decompressor)
        return false;
    decompressor = engine->createDecompressor();
    if (!decompressor)
        return false;
    // Noted before init, which may already read from the stream; rewind returns to this place.
    start = stream->tell();
    if (start < 0)
        start = 0;
    return decompressor->init(stream);
}

bool FCompressionStream::isEngineClass(const FUID& classID) const {
    if (!engine)
        return false;
    FUID own;
    engine->getClassID(own);
    return own == classID;
}

int32 FCompressionStream::readDecompressed(void* buffer, int32 count) {
    if (expectedSize < 0)
        return decompressor->read(buffer, count);
    // A known size is a bound: what inflates beyond it is refused, not read.
    int64 left = expectedSize - position;
    // At the known size one more byte is tried. With 100 bytes expected and 100 read, a further
    // byte gives -1, while a proper end gives 0.
    if (left <= 0) {
        uint8 probe;
        return decompressor->read(&probe, 1) > 0 ? -1 : 0;
    }
    // The request is cut to what is left: at position 90 of 100, asking for 50 bytes reads at most
    // 10.
    return decompressor->read(buffer, static_cast<int32>(std::min<int64>(count, left)));
}

int64 FCompressionStream::readRaw(void* buffer, int64 count) {
    if (!decompressor)
        return 0;
    int32 wanted = static_cast<int32>(count);
    if (wanted <= 0)
        return 0;
    int32 read = readDecompressed(buffer, wanted);
    if (read > 0)
        position += read;
    return read;
}

int64 FCompressionStream::writeRaw(const void* buffer, int64 count) {
    if (!compressor)
        return 0;
    int32 given = static_cast<int32>(count);
    // All or nothing: when the compressor refuses the block, the count stays where it was.
    if (given < 0 || !compressor->write(buffer, given))
        return 0;
    position += given;
    return given;
}

// Going from 0 to 10000 takes reads of 4096, 4096 and 1808 bytes, if each is filled. A read that
// delivers nothing ends the loop, so position may stay short of the target.
void FCompressionStream::skipTo(int64 target) {
    uint8 scrap[4096];
    while (position < target) {
        int32 want = static_cast<int32>(std::min<int64>(sizeof scrap, target - position));
        if (readRaw(scrap, want) <= 0)
            return;
    }
}

int64 FCompressionStream::seek(int64 offset, int32 mode) {
    if (decompressor && decompressor->canSeek()) {
        int64 reached = decompressor->seek(offset, mode);
        if (reached < 0)
            return -1;
        position = reached;
        return position;
    }
    // Otherwise by reading; the answer is the position reached. A
    // compressing stream has nothing to read and keeps its count.
    if (!decompressor)
        return position;
    int64 target;
    if (mode == kSeekSet)
        target = offset;
    else if (mode == kSeekCurrent)
        target = offset > INT64_MAX - position ? INT64_MAX : position + offset;
    else
        return position;
    // A target behind the position is read to from the start again (one
    // before the start stays there).
    if (target < position)
        rewind();
    skipTo(target);
    return position;
}

void FCompressionStream::rewind() {
    if (position == 0)
        return;
    if (decompressor) {
        bool sought = decompressor->canSeek() && decompressor->seek(0, kSeekSet) == 0;
        if (!sought) {
            // A decompressor that cannot go back is restarted on the same compressed data, so the
            // underlying stream must itself be able to seek back to start.
            decompressor->finish();
            stream->seek(start, kSeekSet);
            decompressor->init(stream);
        }
    }
    position = 0;
}

FCompressionEngine* FCompressionStream::createDefaultEngine() {
    if (!FCompressionEngine::countEngines || !FCompressionEngine::makeEngine)
        return nullptr;
    int32 count = FCompressionEngine::countEngines();
    for (int32 index = 0; index < count; index++) {
        FCompressionEngine* candidate = engineOf(FCompressionEngine::makeEngine(nullptr, index));
        if (!candidate)
            continue;
        // Compared for equality, not as a bit: an engine with flags 3, default and enciphering, is
        // passed over.
        if (candidate->getFlags() == FCompressionEngine::kDefaultEngine)
            return candidate;
        candidate->dropReference();
    }
    return nullptr;
}

bool FCompressionStream::compress(FStream* source, FStream* destination, FCompressionEngine* engine,
                                  UProgressHook* hook, double level) {
    if (!source || !destination)
        return false;
    auto* compressing = new FCompressionStream(destination, engine);
    bool done = compressing->openForWriting(level);
    if (done) {
        std::vector<uint8> buffer(kCopyBufferSize);
        int64 total = 0;
        for (;;) {
            int64 read = source->readRaw(buffer.data(), kCopyBufferSize);
            if (read <= 0)
                break;
            total += read;
            if (hook) {
                hook->setValue(progressOf(hook, total));
                if (hook->isCanceled()) {
                    done = false;
                    break;
                }
            }
            if (compressing->writeRaw(buffer.data(), read) != read) {
                done = false;
                break;
            }
        }
    }
    // Destroying the stream finishes the compressor, so the destination is complete only after
    // this line.
    compressing->dropReference();
    return done;
}

bool FCompressionStream::decompress(FStream* source, FStream* destination,
                                    FCompressionEngine* engine, UProgressHook* hook,
                                    int32 blockSize) {
    if (!source || !destination)
        return false;
    auto* decompressing = new FCompressionStream(source, engine);
    // With -1 there is no bound, and the decompressor alone decides where the data ends.
    bool done = decompressing->openForReading(-1);
    if (done) {
        int32 size = blockSize > 0 ? blockSize : kCopyBufferSize;
        std::vector<uint8> buffer(static_cast<size_t>(size));
        int64 total = 0;
        for (;;) {
            int64 read = decompressing->readRaw(buffer.data(), size);
            if (read < 0)
                done = false;  // Damaged data is no success.
            if (read <= 0)
                break;
            int64 written = destination->writeRaw(buffer.data(), read);
            if (written > 0)
                total += written;
            if (hook) {
                hook->setValue(progressOf(hook, total));
                if (hook->isCanceled()) {
                    done = false;
                    break;
                }
            }
            if (written != read) {
                done = false;
                break;
            }
        }
    }
    decompressing->dropReference();
    return done;
}

// The source is read from its current position and left behind the sample. Short reads are
// gathered until at least 8192 bytes were fed; 8192 fed and 2048 counted give 0.25.
float FCompressionStream::estimateRatio(FStream* source, FCompressionEngine* engine, double level) {
    if (!source)
        return 1.0f;
    auto* counter = new FStreamCounter;
    auto* compressing = new FCompressionStream(counter, engine);
    int64 fed = 0;
    bool complete = false;
    if (compressing->openForWriting(level)) {
        std::vector<uint8> buffer(kSampleSize);
        for (;;) {
            int64 read = source->readRaw(buffer.data(), kSampleSize);
            if (read <= 0)
                break;
            complete = compressing->writeRaw(buffer.data(), read) == read;
            fed += read;
            if (!complete || fed >= kSampleSize)
                break;
        }
    }
    // Dropped before the size is taken, since finishing may still add bytes. The counter survives
    // this through the reference its creator holds.
    compressing->dropReference();
    float ratio =
        complete && fed > 0
            ? static_cast<float>(static_cast<double>(counter->getSize()) / static_cast<double>(fed))
            : 1.0f;
    counter->dropReference();
    return ratio;
}

FDecompressedCopy::FDecompressedCopy(FStream* stream) : source(stream) {
    if (!stream || !stream->isOfClass(FCompressionStream::kClassName, true))
        return;
    // Only the low 32 bits decide; an unknown size of -1 ends up negative, and the source is then
    // used directly.
    int32 expected =
        static_cast<int32>(static_cast<FCompressionStream*>(stream)->getExpectedSize());
    if (expected <= 0)
        return;
    // The declared size is a bound, not an allocation: the buffer grows with
    // what is actually read.
    buffer = new Buffer;
    uint8 piece[FStream::kCopyBlockSize * 16];
    for (int32 total = 0; total < expected;) {
        int32 want = std::min<int32>(sizeof piece, expected - total);
        int64 read = stream->readRaw(piece, want);
        if (read <= 0 || !buffer->appendBytes(piece, static_cast<uint32>(read)))
            break;
        total += static_cast<int32>(read);
    }
    // Made only after the last append, because growing the buffer may move its data. If reading
    // stopped early, the memory stream is shorter than the expected size.
    memory = new FMemoryStream(buffer->getData(), static_cast<int32>(buffer->getUsedSize()));
}

FDecompressedCopy::~FDecompressedCopy() {
    // The memory stream was given a pointer into the buffer, so it goes before the buffer does.
    if (memory)
        memory->dropReference();
    delete buffer;
}

// No reference is added for the caller, and none is held on the source: a source handed back here
// must be kept alive by its owner.
FStream* FDecompressedCopy::getStream() const {
    return memory ? static_cast<FStream*>(memory) : source;
}

}  // namespace Kestrovan
