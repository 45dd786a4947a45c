// UTextDisplay: the control that shows its value as text in a data field,
// with an optional title beside the field. It paints a scheme-coloured field
// with a frame, or LED colours, or nothing behind the text; it can shorten
// the text to fit, append a units text, hide the text of a disabled value,
// colour the value at its default, show its text as tooltip, take dropped
// text and report clicks to the value's target ("TD Mouse Down").
//
// The data field is the view's content area (its bounds); the title is
// drawn beside it in the view's own coordinates.
#pragma once

#include "gui/controls/ucontrol.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"

namespace Kestrovan {

class UDrawPort;
class UScheme;

class UTextDisplay : public UControl {
    FCLASS(UTextDisplay, UControl)

public:
    // The style bits of a text display.
    enum Style : int32 {
        kBorder = 0x1,          // "border"
        kNoTitle = 0x2,         // "no-title"
        kTitleRight = 0x4,      // "title-right"
        kHideInactive = 0x8,    // "hide-inactive"
        kSizeDisplay = 0x10,    // "size-display"
        kLed = 0x20,            // "led"
        kLedMixMap = 0x40,      // "ledmixmap"
        kFitString = 0x80,      // "fit-string"
        kNoNavigation = 0x100,  // "no-navigation" (text edits)
        kTransparent = 0x200,   // "transparent"
        kShowDefault = 0x400,   // "showdefault"
        kDoubleClick = 0x800,   // "double-click" (text edits)
        kAutoTooltip = 0x1000,  // "autotooltip"
        kNoDraw = 0x2000,       // "nodraw"
        kAcceptsDrop = 0x4000,  // (no word) takes dropped text
    };
    // The justification flags.
    enum Justification : uint8 {
        kLeft = 0x1,
        kRight = 0x2,
        kTop = 0x10,
        kBottom = 0x20,
        kWordWrap = 0x40,
    };
    // The own-resource flags.
    enum OwnResources : uint8 { kOwnBackground = 0x1, kOwnFont = 0x2 };

    // Without a value the display binds a new empty string value. A
    // negative display width asks for a computed one, 0 fills the view.
    UTextDisplay(const URect& frame, int32 style, UValue* value, const char16* title,
                 int32 displayWidth);
    UTextDisplay();

    // --- Overrides -------------------------------------------------------------

    // "Wheel" is never handled here.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    bool drawBackground(const URect& region) override;
    const UBrush* getBackgroundColor() override { return &background; }
    bool onMouseDown(const Point& where) override;
    bool onMouseEnter(const Point& where) override;
    void setViewEnabled(bool enable) override;
    bool drawFocus(bool) override { return true; }
    bool onDragEnter(const Point& where, UDragPack* pack) override;
    bool onDragLeave(const Point& where, UDragPack* pack) override;
    bool onDragOver(const Point&, UDragPack*) override { return (style & kAcceptsDrop) != 0; }
    // The text the drag carries becomes the display's text.
    int32 onDrop(const Point& where, UDragPack* pack) override;
    void setTitle(const char16* text) override;
    bool setFrame(const URect& newFrame, bool redraw) override;
    void onSizeChanged(const URect& oldBounds) override;
    void sizeToFit(int32 hMargin, int32 vMargin) override;
    void updateBounds() override;
    bool isUserEditable() override { return false; }

    // --- Added operations ---------------------------------------------------

    virtual void setFont(const UFont& font);
    virtual void setJustification(uint8 flags) { justification = flags; }
    virtual void setBackground(const UBrush& brush);
    virtual void setDisplayWidth(int32 width);
    // Empty while the value is disabled with "hide-inactive", else the
    // value's text.
    virtual void getText(String& text);
    // The text as the screen shows it, in the field and in the automatic
    // tooltip: getText's here; a password display shows only a mask.
    virtual void getScreenText(String& text) { getText(text); }
    // The value's fromString; false while the value is disabled.
    virtual bool setText(const char16* text);
    virtual void setUnits(const char16* text);
    // The font (with its colour) the text is drawn with: one shared object,
    // refilled at every call.
    virtual UFont& getTextFont();
    virtual void drawText(UDrawPort& port, const URect& rect);

    // --- Not virtual ----------------------------------------------------------

    // A drop of text (with kAcceptsDrop): the text goes to setText and the
    // view is redrawn; 2 (copied), or 0 when the display refuses drops.
    int32 dropText(const char16* text);
    void drawTitle(UDrawPort& port) { drawTitle(port, getBounds()); }
    // The title beside the given field (right of it, or left with
    // kTitleRight): controls that draw more than their text area beside it
    // give the whole of what they draw.
    void drawTitle(UDrawPort& port, const URect& field);
    uint8 getJustification() const { return justification; }
    int32 getDisplayWidth() const { return displayWidth; }
    const String& getUnits() const { return units; }
    const UFont& getOwnFont() const { return font; }
    // The colour of the LED-style gadgets of other controls: the skin colour
    // "datafieldledgadget", else that name read as colour text, else named
    // colour 1.
    static UColor getLedGadgetColor(UScheme* scheme);
    // The scheme of the view, or the current main scheme while it has none.
    UScheme* displayScheme();
    // The text margin of drawText: 0 for "transparent" without "border",
    // else 5 when left-justified, else 1.
    int32 getTextMargin() const;

protected:
    UTextDisplay(const UTextDisplay& source, ControlCopyTag tag);
    void initLayout();
    // The title's width in the title font, 0 without a title.
    int32 getTitleWidth();
    UFont getTitleFont();
    // The field's brush: the own background, else the scheme's.
    UBrush getFieldBrush();

    UFont font;
    UBrush background;
    uint8 justification = 0;
    uint8 ownResources = 0;
    int32 displayWidth = 0;
    String units;
};

}  // namespace Kestrovan
