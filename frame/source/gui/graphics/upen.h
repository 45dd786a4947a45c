// UPen: how lines are stroked: colour, width, alpha, a no-line style (2), a
// dotted flag and antialiasing.
#pragma once

#include "gui/graphics/ucolor.h"

namespace Kestrovan {

class UPen : public CmObject {
    CMCLASS(UPen, CmObject)

public:
    static constexpr int16 kNoLine = 2;

    UPen() = default;
    explicit UPen(int32 colorIndex) : color(colorIndex) {}
    explicit UPen(const UColor& color) : color(color) {}
    UPen(const UPen& other);
    // Copies every field but the reference count.
    UPen& operator=(const UPen& other);

    // Binary: the colour, int16 style, int16 dotted, int32 width, float32
    // alpha, antialias as 16 bits.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    CmObject* clone() const override { return new UPen(*this); }
    static FObject* create() { return new UPen; }

    int16 style = 0;
    int16 dotted = 0;
    int32 width = 1;
    UColor color;
    float alpha = 1.0f;
    int32 antialias = 0;
};

}  // namespace Kestrovan
