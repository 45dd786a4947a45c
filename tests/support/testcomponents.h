// Components for the tests: a component registry that makes the persistent
// test components by class ID, and a module that counts its live instances.
#pragma once

#include <functional>
#include <vector>

#include "components/fcomponentregistry.h"
#include "components/fmodulebase.h"
#include "support/testcomponent.h"

namespace KestrovanTest {

// Installed as the process's registry for its lifetime. Makes a new
// TestComponent for TestComponent::kClassID (through the maker, which tests
// may replace), null for any other ID; remembers the flags it was asked
// with.
class TestComponentRegistry : public Kestrovan::FComponentRegistry {
public:
    TestComponentRegistry() : previous(instance()) { setInstance(this); }
    ~TestComponentRegistry() override { setInstance(previous); }

    Kestrovan::FUnknown* createInstanceOfClass(const Kestrovan::FUID& classID,
                                               int32 flag) override {
        flags.push_back(flag);
        if (classID != TestComponent::kClassID)
            return nullptr;
        return maker();
    }

    std::function<Kestrovan::FUnknown*()> maker = [] {
        return static_cast<Kestrovan::FObject*>(new TestComponent);
    };
    std::vector<int32> flags;

private:
    FComponentRegistry* previous;
};

// Counts its instances as the holders report them.
class TestModule : public Kestrovan::FModuleBase {
public:
    int32 addInstance(Kestrovan::CmDelegatingUnknown*) override { return ++instances; }
    int32 removeInstance(Kestrovan::CmDelegatingUnknown*) override {
        if (instances > 0)
            instances--;
        return instances;
    }

    int32 instances = 0;
};

}  // namespace KestrovanTest
