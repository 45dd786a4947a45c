// Small members of the switch family that change how a switch draws or
// when it lights: an icon over the strip, blinking while a second value is
// at its minimum, drawing by a function of the creator.
#pragma once

#include "gui/controls/uswitch.h"

namespace Kestrovan {

// A strip switch with an icon centred over it (moved by the icon offset).
class UIconSwitch : public USwitch {
    FCLASS(UIconSwitch, USwitch)

public:
    UIconSwitch(const URect& frame, UBitmap* bitmap, UBitmap* icon, int32 style, UValue* value);
    UIconSwitch(const URect& frame, UBitmap* bitmap, UBitmap* icon, int32 style);
    UIconSwitch();
    ~UIconSwitch() override;

    CmObject* clone() const override;
    void drawContent(const URect& region) override;

    // Keeps the icon (null allowed); redraws when shown.
    virtual void setIcon(UBitmap* icon);
    virtual UBitmap* getIcon() { return icon; }

    const UPoint& getIconOffset() const { return iconOffset; }
    void setIconOffset(const UPoint& offset) { iconOffset = offset; }

protected:
    UIconSwitch(const UIconSwitch& source, ControlCopyTag);

    UPoint iconOffset;
    UBitmap* icon = nullptr;
};

// An on/off switch that blinks (alternating its normal and pressed frame)
// while its value is on and the blink value is at its minimum.
class UBlinkSwitch : public USwitch {
    FCLASS(UBlinkSwitch, USwitch)

public:
    static constexpr uint32 kBlinking = 0x10000;
    static constexpr int32 kPeriod = 500;
    static constexpr int32 kDarkPart = 251;

    UBlinkSwitch(const URect& frame, UBitmap* bitmap, UValue* value, UValue* blinkValue);
    UBlinkSwitch();
    ~UBlinkSwitch() override;

    void objectUpdated(CmObject* changed, int32 message) override;
    // "Idle": the pressed look by the clock.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;

    bool isBlinking() const { return (flags & kBlinking) != 0; }
    UValue* getBlinkValue() const { return blinkValue; }

protected:
    UBlinkSwitch(const UBlinkSwitch& source, ControlCopyTag);
    bool ruleHolds() const;
    void stopBlinking();

    UValue* blinkValue = nullptr;
};

// A switch drawn by a function (after the strip, when there is one).
class UCustomSwitch : public USwitch {
    FCLASS(UCustomSwitch, USwitch)

public:
    typedef void (*DrawFunction)(UDrawPort& port, const URect& rect, bool pressed, UValue* value);

    UCustomSwitch(const URect& frame, UValue* value, DrawFunction draw, int32 style,
                  UBitmap* bitmap);
    UCustomSwitch(const URect& frame, DrawFunction draw, int32 style, UBitmap* bitmap);
    UCustomSwitch();

    CmObject* clone() const override;
    void drawContent(const URect& region) override;

    DrawFunction getDrawFunction() const { return drawFunction; }

protected:
    UCustomSwitch(const UCustomSwitch& source, ControlCopyTag)
        : USwitch(source, ControlCopyTag()), drawFunction(source.drawFunction) {}

    DrawFunction drawFunction = nullptr;
};

}  // namespace Kestrovan
