// UPoint: a point of the drawing layer, a column (h) and a line (v). So far
// only what the consoles need of it; the header needs no library.
#pragma once

#include "containers/cmobject.h"

namespace Kestrovan {

class UPoint : public CmObject {
    FCLASS(UPoint, CmObject)

public:
    explicit UPoint(int32 h = 0, int32 v = 0) : h(h), v(v) {}
    UPoint(const UPoint& other) : CmObject(), h(other.h), v(other.v) {}
    UPoint& operator=(const UPoint& other) {
        h = other.h;
        v = other.v;
        return *this;
    }

    int32 h;
    int32 v;
};

}  // namespace Kestrovan
