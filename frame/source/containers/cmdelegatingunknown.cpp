/*
 * Wraps one component so that it can be cloned, compared and stored as a CmObject. Interface
 * queries go straight to the component, and both stored forms hold its class ID and the state it
 * writes into an attribute tree. Loading reads the ID, replaces the component through recreate and
 * then hands it the state. The hooks tellOwner, makeFromRegistry and releaseToRegistry may be
 * null, though loading fails without makeFromRegistry.
 */
#include "containers/cmdelegatingunknown.h"

#include "base/ipersistent.h"
#include "containers/cmuid.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"

namespace Kestrovan {

namespace {

const char* const kStateKey = "ObjData";

}  // namespace

MetaClass CmDelegatingUnknown::metaClass("CmDelegatingUnknown", &CmDelegatingUnknown::create,
                                         nullptr, &CmObject::metaClass);

FObject* CmDelegatingUnknown::create() {
    return new CmDelegatingUnknown;
}

CmDelegatingUnknown::CmDelegatingUnknown(FUnknown* instance, FModuleBase* owner)
    : instance(instance), owner(owner) {
    if (instance)
        instance->addReference();
    if (owner && tellOwner)
        tellOwner(owner, this, true);
}

CmDelegatingUnknown::~CmDelegatingUnknown() {
    releaseInstance();
    if (owner && tellOwner)
        tellOwner(owner, this, false);
}

CmDelegatingUnknown* CmDelegatingUnknown::clone() const {
    // The copy shares the same component under its own reference and reports to no owner.
    return new CmDelegatingUnknown(instance, nullptr);
}

int32 CmDelegatingUnknown::getInterface(const FUID& iid, void** obj) {
    if (instance)
        return instance->getInterface(iid, obj);
    *obj = nullptr;
    return kNoInterface;
}

bool CmDelegatingUnknown::isEqual(const CmObject* other) const {
    // Compares the wrapped pointers, not the components' contents, so two empty wrappers are
    // equal.
    if (other && other->isOfClass(kClassName, true))
        return static_cast<const CmDelegatingUnknown*>(other)->instance == instance;
    return CmObject::isEqual(other);
}

IPersistent* CmDelegatingUnknown::persistent() const {
    return queryInterface<IPersistent>(instance);
}

void CmDelegatingUnknown::releaseInstance() {
    // The member is cleared before the reference goes, so code that runs during the release finds
    // no component here.
    FUnknown* released = instance;
    instance = nullptr;
    if (!released)
        return;
    bool registryMade = fromRegistry;
    fromRegistry = false;
    // A true answer from releaseToRegistry means the registry took the component back; otherwise
    // the reference is dropped here.
    if (!registryMade || !releaseToRegistry || !releaseToRegistry(released))
        released->dropReference();
}

IPersistent* CmDelegatingUnknown::recreate(const FUID& classID) {
    // The old component goes first, so a failed creation leaves the wrapper empty. Unlike the
    // constructor, this adds no reference to the new one.
    releaseInstance();
    instance = makeFromRegistry ? makeFromRegistry(classID) : nullptr;
    fromRegistry = instance != nullptr;
    return persistent();
}

bool CmDelegatingUnknown::save(FArchive& archive) {
    Held<IPersistent> component(persistent());
    if (!component)
        return false;
    Held<FAttributes> state(FAttributes::newTree());
    if (!state || component->saveState(state->asInterface()) != kResultOk)
        return false;
    CmUID classID;
    if (component->getClassID(classID.bytes()) != kResultOk)
        return false;
    // Nothing is written until the component has given both state and ID. The ID goes first
    // because load needs it to create the component that receives the state.
    return classID.save(archive) && state->save(archive);
}

bool CmDelegatingUnknown::load(FArchive& archive) {
    CmUID classID;
    if (!classID.load(archive))
        return false;
    Held<IPersistent> component(recreate(classID));
    if (!component)
        return false;
    Held<FAttributes> state(FAttributes::newTree());
    if (!state || !state->load(archive))
        return false;
    return component->loadState(state->asInterface()) == kResultOk;
}

bool CmDelegatingUnknown::saveAttributes(FAttributes& attributes) {
    Held<IPersistent> component(persistent());
    if (!component)
        return false;
    CmUID classID;
    if (component->getClassID(classID.bytes()) != kResultOk || !classID.saveAttributes(attributes))
        return false;
    FAttributes* state = FAttributes::newTree();
    if (!state)
        return false;
    // On success the tree takes over the reference to state, so only the failure path drops it.
    if (component->saveState(state->asInterface()) != kResultOk ||
        !attributes.setObject(kStateKey, state, FAttributes::kOwn)) {
        state->dropReference();
        return false;
    }
    return true;
}

bool CmDelegatingUnknown::loadAttributes(FAttributes& attributes) {
    CmUID classID;
    if (!classID.loadAttributes(attributes))
        return false;
    Held<IPersistent> component(recreate(classID));
    if (!component)
        return false;
    FAttributes* state = attributes.getAttributes(kStateKey);
    return state && component->loadState(state->asInterface()) == kResultOk;
}

}  // namespace Kestrovan
