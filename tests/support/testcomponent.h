// A component for the tests: persistent, its state one integer; it counts
// its live instances.
#pragma once

#include "base/fobject.h"
#include "base/ipersistent.h"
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

}  // namespace KestrovanTest
