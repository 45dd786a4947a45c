// The switches: controls that turn presses and the Return and Enter keys
// into value changes by the mode in the low byte of their style word, show
// their state through the pressed and mouse-over flags, and can fire a
// command or send a message to the value's target. USwitch draws a bitmap
// strip (a group of frames per state) and can be hit only on opaque pixels.
#pragma once

#include "base/fslotregistry.h"
#include "gui/controls/ucontrol.h"

namespace Kestrovan {

class UBitmap;
class UDIBitmap;
class UDrawPort;

// What a library above the switches completes: the value's menu popped up
// under a "menu" switch (screen point, value, 1, no entry marked). Until it
// is registered a menu switch shows its press and pops up nothing.
struct USwitchHooks {
    typedef bool (*PopupValueMenu)(const Point& where, UValue* value, int32 kind, bool noMark);
    static inline PopupValueMenu popupValueMenu = nullptr;
    static inline const FSlot popupValueMenuSlot{&popupValueMenu, "USwitchHooks::popupValueMenu",
                                                 "kestrovan_gui_controls",
                                                 FSlot::filledBy("kestrovan_gui_popups")};
};

class USwitchBase : public UControl {
    FCLASS(USwitchBase, UControl)

public:
    // The modes (low byte) and the style bits, in one enumeration so that
    // they combine.
    enum : int32 {
        kPush = 0,
        kOnOff = 1,
        kOn = 2,
        kOff = 3,
        kButton = 4,
        kMenu = 5,
        kCommandMenu = 6,
        kRepeat = 7,
        kMultiple = 8,
        kNotify = 9,
        kPostMessage = 10,
        kImmediate = 0x100,
        kHideInactive = 0x200,
        kRollover = 0x400,
        kNoDraw = 0x800,
        kModifiedClick = 0x1000,
        kClickThrough = 0x2000,
        kEdit = 0x2000,
        kShaped = 0x4000,
        kScheme = 0x8000,
        kFireCommand = 0x10000,
        kToggle = 0x20000,
        kRespectWidth = 0x40000,
        kInvert = 0x80000,
    };
    // Virtual keys handled; the hold time of a key press; the repeat delays.
    static constexpr uint8 kReturnKey = 4;
    static constexpr uint8 kEnterKey = 19;
    static constexpr int32 kKeyHoldTime = 130;
    static constexpr int32 kFirstRepeat = 650;
    static constexpr int32 kNextRepeat = 50;

    // Without a value the switch makes a plain on/off value of its own.
    // Keeps the bitmap with a reference.
    USwitchBase(const URect& frame, UValue* value, UBitmap* bitmap, int32 style);
    USwitchBase(const URect& frame, UBitmap* bitmap, int32 style);
    USwitchBase();
    ~USwitchBase() override;

    void objectUpdated(CmObject* changed, int32 message) override;
    CmObject* clone() const override;
    bool onMouseDown(const Point& where) override;
    bool onMouseMove(const Point& where) override;
    bool onMouseEnter(const Point& where) override;
    bool onMouseExit(const Point& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool drawFocus(bool hasFocus) override;

    // Drops the old bitmap, keeps the new one (null allowed), invalidates.
    virtual void setBitmap(UBitmap* bitmap);
    // Replaces a pixel bitmap by a copy of the given opacity (255 opaque).
    virtual void setBitmapAlpha(int16 alpha);

    UBitmap* getBitmap() const { return bitmap; }
    int32 getMode() const { return style & 0xFF; }
    bool isPressed() const { return (flags & kPressed) != 0; }
    bool isMouseOver() const { return (flags & kMouseOver) != 0; }

    // The frame selection of the strip.
    int32 getStateIndex();
    int32 getSubFrame();
    int32 getFrameIndex();
    int32 getFrameHeight();
    int32 getFramesPerState() const { return (style & kRollover) ? 3 : 2; }
    int32 getStateCount();
    void drawBitmapFrame(UDrawPort& port, int16 mode);
    // Fits the frame to the strip (or, without a bitmap, an empty frame to
    // the scheme's button size).
    void sizeToBitmap();
    // "Switch Mouse Down" to the value's target: at once ("notify") or
    // posted ("postmessage"); false when nothing was sent.
    bool sendMouseDownMessage();

    // The style word of a description's style words ("onoff immediate
    // rollover", ...): a mode word sets the low byte, the others their bit.
    // What the view builder's "switch" and "button" elements give to the
    // constructors.
    static int32 parseStyle(const char* words);

    // The pixel bitmap behind the switch's bitmap (itself, or a skin
    // bitmap's image), else null.
    UDIBitmap* getPixelBitmap() const;

protected:
    USwitchBase(const USwitchBase& source, ControlCopyTag);
    void redrawSwitch();
    // Runs one tracking pass; false when the controller asked to stop.
    bool trackingPass();
    void waitForRelease();
    void act(UValue* value, bool& stepped);
    void fireSwitchEvent(int32 index);

    UBitmap* bitmap = nullptr;
};

class USwitch : public USwitchBase {
    FCLASS(USwitch, USwitchBase)

public:
    USwitch(const URect& frame, UValue* value, UBitmap* bitmap, int32 style);
    USwitch(const URect& frame, UBitmap* bitmap, int32 style);
    USwitch();

    // "Wheel" is refused; "GetOpticalClientRect" answers the opaque bounds.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    bool onMouseDown(const Point& where) override;
    bool onMouseMove(const Point& where) override;
    bool onMouseEnter(const Point& where) override;

    // "shaped" with a pixel bitmap that holds pixels.
    virtual bool isShaped();
    // False only on a transparent pixel of the current frame.
    virtual bool hitTestShape(const Point& p);

protected:
    USwitch(const USwitch& source, ControlCopyTag) : USwitchBase(source, ControlCopyTag()) {}
};

}  // namespace Kestrovan
