// TestComponentMaker: makes the persistent test components where a holder of
// a component recreates its instance by class ID, in place of a component
// registry: while it lives it holds the holder's hooks, making a new
// TestComponent for TestComponent::kClassID and nothing for any other ID,
// and a made instance goes with its last reference. It puts back the hooks
// it found when it goes.
#pragma once

#include "containers/cmdelegatingunknown.h"
#include "support/testcomponent.h"

namespace KestrovanTest {

class TestComponentMaker {
public:
    using Holder = Kestrovan::CmDelegatingUnknown;

    TestComponentMaker()
        : previousMake(Holder::makeFromRegistry), previousRelease(Holder::releaseToRegistry) {
        Holder::makeFromRegistry = [](const Kestrovan::FUID& classID) -> Kestrovan::FUnknown* {
            if (classID != TestComponent::kClassID)
                return nullptr;
            return static_cast<Kestrovan::FObject*>(new TestComponent);
        };
        Holder::releaseToRegistry = nullptr;
    }
    ~TestComponentMaker() {
        Holder::makeFromRegistry = previousMake;
        Holder::releaseToRegistry = previousRelease;
    }
    TestComponentMaker(const TestComponentMaker&) = delete;
    TestComponentMaker& operator=(const TestComponentMaker&) = delete;

private:
    Holder::MakeFromRegistry previousMake;
    Holder::ReleaseToRegistry previousRelease;
};

}  // namespace KestrovanTest
