// UMacPoint: the point the Carbon mouse handlers of plug-in views hand to
// the framework; a UPoint with a class identity of its own.
#pragma once

#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class UMacPoint : public UPoint {
    CMCLASS(UMacPoint, UPoint)

public:
    UMacPoint() = default;
    UMacPoint(int32 h, int32 v) : UPoint(h, v) {}
    UMacPoint(const UMacPoint& p) : UPoint(p) {}
    UMacPoint& operator=(const UMacPoint&) = delete;
    CmObject* clone() const override { return new UMacPoint(*this); }
    static FObject* create() { return new UMacPoint; }
};

}  // namespace Kestrovan
