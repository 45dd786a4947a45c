// ZlibEngine: a small compression engine on zlib for the tests (the product
// registers none), and CompressionRegistry, a component registry installed
// for its lifetime that offers engines under the category "Compression
// Engine" and by class ID.
#pragma once

#include <functional>
#include <vector>

#include "components/fcomponentregistry.h"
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

class CompressionRegistry : public Kestrovan::FComponentRegistry {
public:
    CompressionRegistry() : previous(instance()) { setInstance(this); }
    ~CompressionRegistry() override { setInstance(previous); }

    Kestrovan::FUnknown* createInstanceOfClass(const Kestrovan::FUID& classID, int32) override {
        return createInstanceByID(nullptr, classID);
    }
    Kestrovan::FUnknown* createInstanceByID(Kestrovan::FUnknown* context,
                                            const Kestrovan::FUID& classID) override;
    Kestrovan::FUnknown* createInstance(Kestrovan::FUnknown* context, const char* category,
                                        int32 index) override;
    int32 countComponents(const char* category) override;

    // The members of the category, in order; each makes a new object. By
    // default one ZlibEngine with flags 1.
    std::vector<std::function<Kestrovan::FObject*()>> engines{[] { return new ZlibEngine; }};
    // What the class ID of ZlibEngine makes.
    std::function<Kestrovan::FObject*()> byID = [] { return new ZlibEngine; };
    // The context of the last creation by ID.
    Kestrovan::FUnknown* lastContext = nullptr;

private:
    FComponentRegistry* previous;
};

}  // namespace KestrovanTest
