// UShadow: the drop shadow a drawing device adds to what it draws: an offset
// (v growing downwards), a colour with an alpha and a blur, and the CGColor
// made from them, which the shadow owns.
#pragma once

#include "coregraphics/cgcolor.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class UShadow : public CmObject {
    CMCLASS(UShadow, CmObject)

public:
    // Offset (1, 1), black, alpha 0.333, no blur.
    UShadow();
    explicit UShadow(const Point& offset);
    UShadow(const Point& offset, const UColor& colour, float blurFactor, float alpha);
    UShadow(const UShadow& other);
    ~UShadow() override;
    UShadow& operator=(const UShadow& other);
    bool operator==(const UShadow& other) const;

    void setColor(const UColor& colour);
    CGColorRef getPlatformColor() const { return platformColour; }

    // Binary: the offset (int32 h, v), the colour, float32 alpha, float32 blur.
    // Loading leaves the platform colour as it was.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // "Offset" and "Color" (sub-trees), "Alpha", "BlurFactor".
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new UShadow(*this); }
    static FObject* create() { return new UShadow; }

    UPoint offset{1, 1};
    UColor colour;
    float alpha = 0.333f;
    float blurFactor = 0.0f;

private:
    void makePlatformColour();

    CGColorRef platformColour = nullptr;
};

}  // namespace Kestrovan
