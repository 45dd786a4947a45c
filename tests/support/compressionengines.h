// The compression engines a test offers: EngineOffers holds the members of
// the category "Compression Engine" and what a class ID makes;
// CompressionEngines offers them through the compression engine's own hooks
// for its lifetime, in place of a component registry, and puts back the
// hooks it found when it goes.
#pragma once

#include <cstring>
#include <functional>
#include <vector>

#include "storage/fcompressionengine.h"
#include "support/zlibengine.h"

namespace KestrovanTest {

struct EngineOffers {
    // The members of the category, in order; each makes a new object. By
    // default one ZlibEngine with flags 1.
    std::vector<std::function<Kestrovan::FObject*()>> engines{[] { return new ZlibEngine; }};
    // What the class ID of ZlibEngine makes.
    std::function<Kestrovan::FObject*()> byID = [] { return new ZlibEngine; };
    // The context of the last creation by ID.
    Kestrovan::FUnknown* lastContext = nullptr;

    int32 countOffered(const char* category) const {
        if (!category || std::strcmp(category, Kestrovan::FCompressionEngine::kCategory) != 0)
            return 0;
        return static_cast<int32>(engines.size());
    }
    Kestrovan::FUnknown* makeOffered(const char* category, int32 index) const {
        if (countOffered(category) <= index || index < 0)
            return nullptr;
        return engines[static_cast<size_t>(index)]();
    }
    Kestrovan::FUnknown* makeOfferedByID(Kestrovan::FUnknown* context,
                                         const Kestrovan::FUID& classID) {
        lastContext = context;
        if (classID != ZlibEngine::kClassID || !byID)
            return nullptr;
        return byID();
    }
};

class CompressionEngines : public EngineOffers {
public:
    using Engine = Kestrovan::FCompressionEngine;

    CompressionEngines()
        : previous(current),
          previousCount(Engine::countEngines),
          previousMake(Engine::makeEngine),
          previousByID(Engine::makeByID) {
        current = this;
        Engine::countEngines = [] { return current->countOffered(Engine::kCategory); };
        Engine::makeEngine = [](Kestrovan::FUnknown*, int32 index) {
            return current->makeOffered(Engine::kCategory, index);
        };
        Engine::makeByID = [](Kestrovan::FUnknown* context, const Kestrovan::FUID& classID) {
            return current->makeOfferedByID(context, classID);
        };
    }
    ~CompressionEngines() {
        current = previous;
        Engine::countEngines = previousCount;
        Engine::makeEngine = previousMake;
        Engine::makeByID = previousByID;
    }
    CompressionEngines(const CompressionEngines&) = delete;
    CompressionEngines& operator=(const CompressionEngines&) = delete;

private:
    inline static CompressionEngines* current = nullptr;
    CompressionEngines* previous;
    Engine::CountEngines previousCount;
    Engine::MakeEngine previousMake;
    Engine::MakeByID previousByID;
};

}  // namespace KestrovanTest
