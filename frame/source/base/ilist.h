// IList: a list of interface references, as the host offers it to components
// through the class registry: created by class ID, the class ID being the
// interface's own ID. The list holds one reference per element. The host's
// implementation (UHostList) comes with the platform layer; a program without
// it gets null when it creates by this ID.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IList : public FUnknown {
public:
    static constexpr FUID iid{0x5C0B3E71, 0x92A4466D, 0xA1F7D208, 0x3E6B49C5};

    virtual int32 getCount() = 0;
    // Null outside 0 .. count - 1; no reference added.
    virtual FUnknown* at(int32 index) = 0;
    // Appends the object with a reference of the list's own; null is ignored.
    virtual void add(FUnknown* object) = 0;
    // Takes out the first element identical to the object and drops its
    // reference; an object that is not in the list is left alone.
    virtual void remove(FUnknown* object) = 0;

protected:
    ~IList() = default;
};

}  // namespace Kestrovan
