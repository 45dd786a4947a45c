// UBrush: how areas are filled: a colour with an opacity, antialiasing, a
// fill mode (2 fills nothing) and an optional pattern bitmap held with one
// reference.
#pragma once

#include "gui/graphics/ucolor.h"

namespace Kestrovan {

class UBitmap;

class UBrush : public CmObject {
    CMCLASS(UBrush, CmObject)

public:
    static constexpr int16 kClassVersion = 2;

    // White.
    UBrush();
    explicit UBrush(int32 colorIndex);
    explicit UBrush(const UColor& color);
    // Black, with the pattern bitmap (a reference taken).
    explicit UBrush(UBitmap* pattern);
    UBrush(const UBrush& other);
    ~UBrush() override;
    // Copies every field; takes a reference to the other's pattern bitmap and
    // drops the old one.
    UBrush& operator=(const UBrush& other);
    // Pattern bitmaps are not compared.
    bool operator==(const UBrush& other) const;

    UColor& getColor() { return color; }
    const UColor& getColor() const { return color; }
    void setPattern(UBitmap* bitmap);
    UBitmap* getPattern() const { return patternBitmap; }

    // Binary: colour, int16 mode, int16 pattern, float32 alpha, antialias as
    // 16 bits (read only from class version 2 on).
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // "Color" (a sub-tree), "Mode", "Pattern", "Alpha", "Antialias".
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    CmObject* clone() const override;
    static FObject* create();

    int16 mode = 0;
    int16 pattern = 1;
    UColor color;
    UBitmap* patternBitmap = nullptr;
    float alpha = 1.0f;
    int32 antialias = 0;
};

}  // namespace Kestrovan
