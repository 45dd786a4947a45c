// The check boxes and radio buttons that the framework draws itself: a small
// box (a scheme frame, a circle or a bitmap frame) at the left edge with the
// title to its right. A control is on while its value differs from the
// value's minimum; a click sets the maximum or, back, the minimum. The kinds
// differ only in how they draw the box and how wide it is.
#pragma once

#include "gui/controls/ucontrol.h"
#include "gui/graphics/ufont.h"

namespace Kestrovan {

class UBitmap;
class UDrawPort;

class UCheckBoxBase : public UControl {
    FCLASS(UCheckBoxBase, UControl)

public:
    enum Flags : uint16 {
        // A click (or Space) only turns the control on.
        kRadio = 0x1,
        // The title is drawn in the control's own font.
        kOwnFont = 0x2,
        // A click sets the maximum and at once the minimum again.
        kPush = 0x4,
    };
    // Space between the box and the title.
    static constexpr int32 kTitleGap = 5;

    // Without a value the control binds its own integer value 0..100. Wants
    // the focus and fits its width to the box and the title.
    UCheckBoxBase(const URect& frame, UValue* value, const char16* title);
    UCheckBoxBase();

    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    bool onMouseDown(const Point& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onFocus() override;
    void onLooseFocus() override;
    bool drawFocus(bool hasFocus) override;
    // Replaces the title, then fits the width.
    void setTitle(const char16* text) override;
    // The box width + 1, plus 25 and the title's width when there is a title.
    void sizeToFit(int32 hMargin = 0, int32 vMargin = 0) override;

    // The title's own font; no redraw.
    virtual void setFont(const UFont& newFont);
    virtual void drawBox(UDrawPort& port);
    virtual int32 getBoxWidth();

    // Registers the scheme's check box (kind 2) and radio button (kind 3);
    // the start-up procedure "UCheckBoxBase" calls it.
    static bool registerSchemeControls();

    uint16 getCheckFlags() const { return checkFlags; }
    void setCheckFlags(uint16 bits, bool on) {
        checkFlags = on ? uint16(checkFlags | bits) : uint16(checkFlags & ~bits);
    }
    // On while the value differs from its minimum.
    bool isOn() const;
    bool isPressed() const { return (flags & kPressed) != 0; }

protected:
    UCheckBoxBase(const UCheckBoxBase& source, ControlCopyTag);
    // The box of the 13-pixel kinds: (0, top, 13, top + 13), vertically centred.
    URect getBoxRect() const;
    // The title font: the scheme's "label", or the own font.
    UFont getTitleFont();
    void redrawControl();
    // Sets the maximum when at the minimum, else the minimum.
    void toggle();

    UFont font;
    uint16 checkFlags = 0;
};

// A 13 x 13 scheme frame with a check mark: the scheme's check box (kind 2).
class UCustomCheckBox : public UCheckBoxBase {
    FCLASS(UCustomCheckBox, UCheckBoxBase)

public:
    UCustomCheckBox(const URect& frame, UValue* value, const char16* title);
    CmObject* clone() const override;
    void drawBox(UDrawPort& port) override;
    int32 getBoxWidth() override { return 13; }

protected:
    UCustomCheckBox(const UCustomCheckBox& source, ControlCopyTag)
        : UCheckBoxBase(source, ControlCopyTag()) {}
};

// A 13 x 13 scheme frame with a cross. Answers the class name of its base.
class UCrossBox : public UCheckBoxBase {
public:
    UCrossBox(const URect& frame, UValue* value, const char16* title);
    CmObject* clone() const override;
    void drawBox(UDrawPort& port) override;
    int32 getBoxWidth() override { return 13; }

protected:
    UCrossBox(const UCrossBox& source, ControlCopyTag) : UCheckBoxBase(source, ControlCopyTag()) {}
};

// A 13 x 13 circle with a dot, with radio behaviour: the scheme's radio
// button (kind 3).
class UCustomRadioButton : public UCheckBoxBase {
    FCLASS(UCustomRadioButton, UCheckBoxBase)

public:
    UCustomRadioButton(const URect& frame, UValue* value, const char16* title);
    CmObject* clone() const override;
    void drawBox(UDrawPort& port) override;
    int32 getBoxWidth() override { return 13; }

protected:
    UCustomRadioButton(const UCustomRadioButton& source, ControlCopyTag)
        : UCheckBoxBase(source, ControlCopyTag()) {}
};

// The box is one of six frames of a bitmap stacked from the top: off, off
// pressed, off disabled, on, on pressed, on disabled. Answers the class name
// of its base.
class UBitmapCheckBox : public UCheckBoxBase {
public:
    // Keeps the bitmap with a reference of its own (none for null).
    UBitmapCheckBox(const URect& frame, UValue* value, const char16* title, UBitmap* bitmap);
    ~UBitmapCheckBox() override;
    CmObject* clone() const override;
    void drawBox(UDrawPort& port) override;
    // The bitmap's width; 0 without a bitmap.
    int32 getBoxWidth() override;
    UBitmap* getBitmap() const { return bitmap; }

protected:
    UBitmapCheckBox(const UBitmapCheckBox& source, ControlCopyTag);

    UBitmap* bitmap = nullptr;
};

// A bitmap check box with radio behaviour.
class UBitmapRadioButton : public UBitmapCheckBox {
public:
    UBitmapRadioButton(const URect& frame, UValue* value, const char16* title, UBitmap* bitmap);
    CmObject* clone() const override;

protected:
    UBitmapRadioButton(const UBitmapRadioButton& source, ControlCopyTag)
        : UBitmapCheckBox(source, ControlCopyTag()) {}
};

}  // namespace Kestrovan
