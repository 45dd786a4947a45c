// Components for the tests: a persistent component whose state is one
// integer, a component registry that makes such components by class ID, and a
// module that counts its live instances.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "base/fobject.h"
#include "base/ipersistent.h"
#include "components/fcomponentregistry.h"
#include "components/fmodulebase.h"
#include "containers/fattributes.h"

namespace KestrovanTest {

// Saves and loads its value under "value". Each answer can be made to fail;
// without the persistent flag it does not answer IPersistent at all.
class TestComponent : public Kestrovan::FObject, public Kestrovan::IPersistent {
public:
    static constexpr Kestrovan::FUID kClassID{0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F};
    // An interface the component answers besides IPersistent.
    static constexpr Kestrovan::FUID kOtherInterface{0x7E57C0DE, 1, 2, 3};

    explicit TestComponent(int64 value = 0, bool persistent = true)
        : value(value), persistent(persistent) {
        live++;
    }
    ~TestComponent() override { live--; }

    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        if (persistent && Kestrovan::supplyInterface<IPersistent>(this, iid, obj))
            return Kestrovan::kResultOk;
        if (iid == kOtherInterface) {
            addReference();
            *obj = static_cast<FObject*>(this);
            return Kestrovan::kResultOk;
        }
        return FObject::getInterface(iid, obj);
    }
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }

    int32 getClassID(uint8* classID) override {
        for (int i = 0; i < 16; i++) classID[i] = kClassID.bytes()[i];
        return classIDAnswer;
    }
    int32 saveState(Kestrovan::IAttributes* attributes) override {
        if (saveAnswer != Kestrovan::kResultOk)
            return saveAnswer;
        Kestrovan::VariantValue holder;
        holder.setInt(value);
        return attributes->set("value", holder);
    }
    int32 loadState(Kestrovan::IAttributes* attributes) override {
        Kestrovan::VariantValue holder;
        if (loadAnswer != Kestrovan::kResultOk || attributes->get("value", holder) != 0)
            return Kestrovan::kResultFalse;
        value = holder.intValue;
        return Kestrovan::kResultOk;
    }

    int64 value;
    bool persistent;
    int32 classIDAnswer = Kestrovan::kResultOk;
    int32 saveAnswer = Kestrovan::kResultOk;
    int32 loadAnswer = Kestrovan::kResultOk;
    // Components constructed and not yet destroyed.
    inline static int32 live = 0;
};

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
