// CmDelegatingUnknown: a holder of a component instance. Every interface
// request goes to the instance, so to its users the holder is the component;
// yet it is a CmObject that containers hold and archives store. It saves the
// instance as its class ID and the state the instance writes into an
// attribute tree, and loads by having the component registry make a new
// instance of that class and handing it the stored state.
//
// Binary form: the class ID as a CmUID (int32 33, 32 hexadecimal digits, a 0
// byte), then the state tree in its binary form. Attribute form: the class ID
// under "GUID" and the state tree under "ObjData".
#pragma once

#include "base/fslotregistry.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class FModuleBase;
class IPersistent;

class CmDelegatingUnknown : public CmObject {
    CMCLASS(CmDelegatingUnknown, CmObject)

public:
    // Holds a reference on a non-null instance; tells a non-null owner that
    // one more of its instances lives.
    explicit CmDelegatingUnknown(FUnknown* instance = nullptr, FModuleBase* owner = nullptr);
    // Releases the instance and tells the owner.
    ~CmDelegatingUnknown() override;

    // Answered by the instance, with its own result; without an instance,
    // as for an absent interface (null and kNoInterface).
    int32 getInterface(const FUID& iid, void** obj) override;

    FUnknown* getInstance() const { return instance; }
    FModuleBase* getOwner() const { return owner; }

    // Another holder of the same instance; otherwise CmObject's identity.
    bool isEqual(const CmObject* other) const override;

    // False without an instance, when the instance does not answer
    // IPersistent or refuses its class ID or state, and when the stream or
    // tree fails. Loading replaces the instance (the owner is not told) even
    // when the new one cannot be made; a binary load that fails before the
    // state tree leaves the tree unread.
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

    // A new holder on the same instance, without owner.
    CmDelegatingUnknown* clone() const override;
    static FObject* create();

    // Set by the components library when it is loaded: tells an owner module
    // that a holder of one of its instances comes (added) or goes; hands an
    // instance that the component registry made back to the registry (false,
    // with the instance untouched, while no registry is installed); makes an
    // instance of a class through the registry (one reference, or null).
    using TellOwner = void (*)(FModuleBase* owner, CmDelegatingUnknown* holder, bool added);
    using ReleaseToRegistry = bool (*)(FUnknown* instance);
    using MakeFromRegistry = FUnknown* (*)(const FUID& classID);
    static inline TellOwner tellOwner = nullptr;
    static inline const FSlot tellOwnerSlot{&tellOwner, "CmDelegatingUnknown::tellOwner",
                                            "kestrovan_containers",
                                            FSlot::filledBy("kestrovan_components")};
    static inline ReleaseToRegistry releaseToRegistry = nullptr;
    static inline const FSlot releaseToRegistrySlot{
        &releaseToRegistry, "CmDelegatingUnknown::releaseToRegistry", "kestrovan_containers",
        FSlot::filledBy("kestrovan_components")};
    static inline MakeFromRegistry makeFromRegistry = nullptr;
    static inline const FSlot makeFromRegistrySlot{
        &makeFromRegistry, "CmDelegatingUnknown::makeFromRegistry", "kestrovan_containers",
        FSlot::filledBy("kestrovan_components")};

private:
    // IPersistent of the instance (one reference), or null.
    IPersistent* persistent() const;
    // Releases the instance and makes a new one of the class through the
    // component registry; answers the new one's IPersistent (one reference),
    // or null.
    IPersistent* recreate(const FUID& classID);
    // Lets go of the instance: one made by recreate goes back to the
    // registry, which also gives back the module use a plug-in class counts
    // for it; any other loses the holder's reference.
    void releaseInstance();

    FUnknown* instance;
    FModuleBase* owner;
    // The instance is the registry's plain form, made by recreate.
    bool fromRegistry = false;
};

}  // namespace Kestrovan
