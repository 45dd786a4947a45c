// ZlibEngine: a small compression engine on zlib for the tests (the product
// registers none).
#pragma once

#include "storage/fcompressionengine.h"

namespace KestrovanTest {

class ZlibEngine : public Kestrovan::FCompressionEngine {
    FCLASS(ZlibEngine, Kestrovan::FCompressionEngine)

public:
    // 6F1D2A4E9B0C4E7DA1F35C28D4E7B690
    static constexpr Kestrovan::FUID kClassID{0x6F1D2A4E, 0x9B0C4E7D, 0xA1F35C28, 0xD4E7B690};

    explicit ZlibEngine(int32 flags = kDefaultEngine) : flags(flags) {}

    Kestrovan::FCompressor* createCompressor() override;
    Kestrovan::FDecompressor* createDecompressor() override;
    void getClassID(Kestrovan::FUID& classID) const override { classID = kClassID; }
    int32 getFlags() const override { return flags; }

    // Engines made and not yet destroyed.
    inline static int32 live = 0;
    ZlibEngine(const ZlibEngine&) = delete;
    ~ZlibEngine() override { live--; }

private:
    int32 flags;
    int32 counted = ++live;
};

}  // namespace KestrovanTest
