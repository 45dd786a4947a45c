/*
 * Compares two objects given as interface pointers, first by finding the CmObject behind each.
 * When both have one, those objects are compared; otherwise isSame falls back to the FUnknown
 * pointers they answer, while compare gives up with 2. The helpers return referenced pointers, so
 * each path ends by dropping what it obtained.
 */
#include "frame/mac/plugin/ucomparer.h"

#include "containers/cmobject.h"

namespace Kestrovan {

namespace {

// The CmObject behind an interface pointer with one reference added, or null.
CmObject* cmObjectOf(FUnknown* unknown) {
    FObject* object = unknown ? FObject::unknownToObject(unknown) : nullptr;
    // An object of another class is of no use here, so the reference just gained is given back
    // before answering null.
    if (object && !object->isOfClass(CmObject::kClassName, true)) {
        object->dropReference();
        return nullptr;
    }
    return static_cast<CmObject*>(object);
}

// The FUnknown answer of an interface pointer with one reference added, or
// null.
FUnknown* identityOf(FUnknown* unknown) {
    void* answer = nullptr;
    if (unknown && unknown->getInterface(FUnknown::iid, &answer) != kResultOk)
        answer = nullptr;
    return static_cast<FUnknown*>(answer);
}

void drop(FUnknown* unknown) {
    if (unknown)
        unknown->dropReference();
}

}  // namespace

UComparer& UComparer::shared() {
    static UComparer comparer;
    return comparer;
}

int32 UComparer::getInterface(const FUID& iid, void** obj) {
    if (iid == FUnknown::iid) {
        *obj = static_cast<FUnknown*>(static_cast<IComparer*>(this));
        return kResultOk;
    }
    if (iid == IComparer::iid) {
        *obj = static_cast<IComparer*>(this);
        return kResultOk;
    }
    return FObject::getInterface(iid, obj);
}

int32 UComparer::isSame(FUnknown* a, FUnknown* b) {
    CmObject* objectA = cmObjectOf(a);
    CmObject* objectB = cmObjectOf(b);
    int32 answer;
    if (objectA && objectB) {
        answer = objectA == objectB ? 0 : 1;
    } else {
        FUnknown* identityA = identityOf(a);
        FUnknown* identityB = identityOf(b);
        // The comparison comes before the drops, while both references still keep the objects
        // alive.
        answer = identityA == identityB ? 0 : 1;
        drop(identityA);
        drop(identityB);
    }
    drop(objectA);
    drop(objectB);
    return answer;
}

// The return value tells whether a comparison took place, and the ordering itself goes into
// result, which stays untouched when the answer is 2.
int32 UComparer::compare(FUnknown* a, FUnknown* b, int32* result) {
    if (!result)
        return 2;
    CmObject* objectA = cmObjectOf(a);
    CmObject* objectB = cmObjectOf(b);
    int32 answer = 2;
    if (objectA && objectB) {
        *result = objectA->compare(objectB);
        answer = 0;
    }
    drop(objectA);
    drop(objectB);
    return answer;
}

FObject* UComparer::create() {
    return &shared();
}

}  // namespace Kestrovan
