// FCompressionEngine: what a compression algorithm offers the compression
// stream. Engines are components of the category "Compression Engine" found
// in the component registry; the system registers none of its own. An engine
// makes compressors, which write compressed data into an output stream, and
// decompressors, which read it back from an input stream.
#pragma once

#include "base/fslotregistry.h"
#include "base/fuid.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class FEncryptionKey;
class FStream;

// Compresses what it is given into its output stream.
class FCompressor {
public:
    virtual ~FCompressor() = default;
    // Starts compressing into the stream at the level (engine's own scale).
    virtual bool init(FStream* output, double level) = 0;
    // True when all count bytes were consumed.
    virtual bool write(const void* bytes, int32 count) = 0;
    // Completes the compressed data in the output stream.
    virtual void finish() = 0;
};

// Decompresses what it reads from its input stream.
class FDecompressor {
public:
    virtual ~FDecompressor() = default;
    virtual bool init(FStream* input) = 0;
    // The bytes delivered into the buffer: 0 at the end, negative on error.
    virtual int32 read(void* buffer, int32 count) = 0;
    // Ends decompressing.
    virtual void finish() = 0;
    virtual bool canSeek() { return false; }
    // The new position; only called when canSeek answers true.
    virtual int64 seek(int64 /*position*/, int32 /*mode*/) { return -1; }
};

class FCompressionEngine : public CmObject {
    FCLASS(FCompressionEngine, CmObject)

public:
    // The category of engines in the component registry.
    static constexpr const char* kCategory = "Compression Engine";
    // The value of getFlags that marks the default engine.
    static constexpr int32 kDefaultEngine = 1;
    // The flag of an engine that enciphers every entry.
    static constexpr int32 kEnciphers = 2;

    // The engines are components of the registry of the components library,
    // which sets these when it is loaded: the count of kCategory, the engine
    // of kCategory at an index and an instance of a class ID, each made one
    // with one reference for the caller, null when it cannot be made. While
    // they are unset there is no engine.
    using CountEngines = int32 (*)();
    using MakeEngine = FUnknown* (*)(FUnknown* context, int32 index);
    using MakeByID = FUnknown* (*)(FUnknown* context, const FUID& classID);
    static inline CountEngines countEngines = nullptr;
    static inline const FSlot countEnginesSlot{&countEngines, "FCompressionEngine::countEngines",
                                               "kestrovan_storage",
                                               FSlot::filledBy("kestrovan_components")};
    static inline MakeEngine makeEngine = nullptr;
    static inline const FSlot makeEngineSlot{&makeEngine, "FCompressionEngine::makeEngine",
                                             "kestrovan_storage",
                                             FSlot::filledBy("kestrovan_components")};
    static inline MakeByID makeByID = nullptr;
    static inline const FSlot makeByIDSlot{&makeByID, "FCompressionEngine::makeByID",
                                           "kestrovan_storage",
                                           FSlot::filledBy("kestrovan_components")};

    // New objects for the caller, or null.
    virtual FCompressor* createCompressor() = 0;
    virtual FDecompressor* createDecompressor() = 0;
    virtual void getClassID(FUID& classID) const = 0;
    // kEnciphers: the engine transforms every entry and holds a key.
    virtual int32 getFlags() const = 0;
    // An enciphering engine's key; the others keep none (false).
    virtual bool setKey(const FEncryptionKey& /*key*/) { return false; }
    virtual bool getKey(FEncryptionKey& /*key*/) const { return false; }
};

}  // namespace Kestrovan
