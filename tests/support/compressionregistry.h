// CompressionRegistry: a component registry for the tests, installed for its
// lifetime, that offers its engines under the category "Compression Engine"
// and by class ID.
#pragma once

#include "components/fcomponentregistry.h"
#include "support/compressionengines.h"

namespace KestrovanTest {

class CompressionRegistry : public Kestrovan::FComponentRegistry, public EngineOffers {
public:
    CompressionRegistry() : previous(instance()) { setInstance(this); }
    ~CompressionRegistry() override { setInstance(previous); }

    Kestrovan::FUnknown* createInstanceOfClass(const Kestrovan::FUID& classID, int32) override {
        return createInstanceByID(nullptr, classID);
    }
    Kestrovan::FUnknown* createInstanceByID(Kestrovan::FUnknown* context,
                                            const Kestrovan::FUID& classID) override {
        return makeOfferedByID(context, classID);
    }
    Kestrovan::FUnknown* createInstance(Kestrovan::FUnknown*, const char* category,
                                        int32 index) override {
        return makeOffered(category, index);
    }
    int32 countComponents(const char* category) override { return countOffered(category); }

private:
    FComponentRegistry* previous;
};

}  // namespace KestrovanTest
