// UColor: the colour value of the whole system, an RGB triple of 16-bit
// channels (8-bit values sit in the high byte), with the table of 33 named
// colours, the colour text forms ("black", "#RRGGBB", "$h,s,v"), the HSV and
// HSL views and the persistent forms.
#pragma once

#include "base/fstring.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class UColor : public CmObject {
    CMCLASS(UColor, CmObject)

public:
    static constexpr int32 kNamedColorCount = 33;

    // Named colour 0, black.
    UColor();
    // From 0xRRGGBB.
    explicit UColor(uint32 rgb);
    // The named colour of the index (0 to 32).
    explicit UColor(int32 index);
    // The colour that the default builder's description defines under the
    // name in its scheme, else the colour text (fromText) of the name, else
    // the named colour of the fallback index.
    UColor(const char* name, int32 fallbackIndex);
    UColor(const UColor& other);
    // Copies the channels; the reference count stays.
    UColor& operator=(const UColor& other);

    void setRGB(uint32 rgb);
    // An index outside 0 to 32 leaves the colour unchanged.
    void setNamedColor(int32 index);
    void setChannels(uint16 r, uint16 g, uint16 b);
    // 0x00RRGGBB from the high bytes.
    uint32 getRGB() const;
    bool operator==(const UColor& other) const;
    bool operator!=(const UColor& other) const { return !(*this == other); }

    // The keyword of the first named colour of this value, else "#RRGGBB".
    void getName(String& out) const;
    // Parses colour text; false (colour unchanged) when it is none.
    static bool fromText(const char* text, UColor& colour);
    // The translated display name; "Unknown Color" outside 0 to 32.
    static const char16* getColorName(int32 index);
    // The keyword of a named colour; null outside 0 to 32.
    static const char* getKeyword(int32 index);

    void getHSV(int32& hue, int32& saturation, int32& value) const;
    int32 getHue() const;
    int32 getSaturation() const;
    void getHSL(int32& hue, int32& saturation, int32& lightness) const;
    int32 getHSLSaturation() const;
    void setHSL(int32 hue, int32 saturation, int32 lightness);
    void setHue(int32 hue);
    void setSaturation(int32 saturation);
    void setLightness(int32 lightness);
    UColor& adjustBrightness(double factor);
    UColor& rotateLightness(double factor);
    bool isBrighterThan(int32 level) const;
    static void toDegreesPercent(int32& hue, int32& saturation, int32& value);
    static void fromDegreesPercent(int32& hue, int32& saturation, int32& value);

    // Binary: uint16 red, blue, green (in that order).
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // "Red", "Green", "Blue": the 16-bit channels.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    CmObject* clone() const override;
    static FObject* create();

    uint16 red = 0;
    uint16 green = 0;
    uint16 blue = 0;

    // Sets the channels from 8-bit HSV values (0..255 each).
    void setHSV(int32 hue, int32 saturation, int32 value);
};

}  // namespace Kestrovan
