// UComparer: the host's comparer of objects (IComparer). One static object
// serves every component that creates it through the class registry; its
// reference counting does nothing.
#pragma once

#include "base/fobject.h"
#include "base/icomparer.h"

namespace Kestrovan {

class UComparer : public FObject, public IComparer {
    FCLASS(UComparer, FObject)

public:
    UComparer() = default;
    UComparer(const UComparer&) = delete;
    UComparer& operator=(const UComparer&) = delete;

    // The one comparer of the process.
    static UComparer& shared();

    // FUnknown: FUnknown and IComparer with the object itself; the counting
    // answers 1 and does nothing.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }

    // IComparer. Two CmObjects are the same when they are one object; other
    // objects when their FUnknown answers are one pointer (null and null
    // too).
    int32 isSame(FUnknown* a, FUnknown* b) override;
    // CmObject::compare of a with b.
    int32 compare(FUnknown* a, FUnknown* b, int32* result) override;

    // The create function of the registration: the shared comparer.
    static FObject* create();
};

}  // namespace Kestrovan
