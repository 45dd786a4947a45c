// Switches that show text: UTextSwitch draws its title over the scheme's
// button face, a bitmap strip or a flat rollover face, and lets the user
// rename it in place by a double click ("edit"); UStateTextSwitch draws one
// of two texts by the switch's state.
#pragma once

#include "gui/controls/uswitch.h"
#include "gui/graphics/ufont.h"

namespace Kestrovan {

class UStringValue;
class UTextEdit;

class UTextSwitch : public USwitch {
    FCLASS(UTextSwitch, USwitch)

public:
    // The title lives in a new string value.
    UTextSwitch(const URect& frame, UBitmap* bitmap, const char16* title, int32 style,
                UValue* value);
    // The title value given (a reference added); the title is its text.
    UTextSwitch(const URect& frame, UBitmap* bitmap, int32 style, UValue* value,
                UStringValue* titleValue);
    // With a plain value of its own; the switch modes draw the title in
    // "labelcolor".
    UTextSwitch(const URect& frame, UBitmap* bitmap, const char16* title, int32 style);
    UTextSwitch();
    ~UTextSwitch() override;

    void objectUpdated(CmObject* changed, int32 message) override;
    // "Remove EditControl" ends the inline edit.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    bool onMouseDown(const Point& where) override;
    // Redraws only when the text differs.
    void setTitle(const char16* text) override;
    // Widens (never narrows) the frame to the title without a bitmap.
    void sizeToFit(int32 hMargin = 0, int32 vMargin = 0) override;

    const UFont& getFont() const { return font; }
    void setFont(const UFont& newFont) { font = newFont; }
    const UPoint& getTextOffset() const { return textOffset; }
    void setTextOffset(const UPoint& offset) { textOffset = offset; }
    int32 getAlignment() const { return alignment; }
    void setAlignment(int32 flags) { alignment = flags; }
    UStringValue* getTitleValue() const { return titleValue; }
    UTextEdit* getInlineEditor() const { return inlineEditor; }

protected:
    UTextSwitch(const UTextSwitch& source, ControlCopyTag);
    void endInlineEdit();

    UFont font;
    UPoint textOffset;
    UStringValue* titleValue = nullptr;
    UTextEdit* inlineEditor = nullptr;
    int32 alignment = 0;
};

class UStateTextSwitch : public USwitch {
    FCLASS(UStateTextSwitch, USwitch)

public:
    UStateTextSwitch(const URect& frame, UBitmap* bitmap, const char16* offText,
                     const char16* onText, UValue* value, int32 style);
    UStateTextSwitch(const URect& frame, UBitmap* bitmap, const char16* offText,
                     const char16* onText, int32 style);
    UStateTextSwitch();

    CmObject* clone() const override;
    void drawContent(const URect& region) override;

    // The text drawn now (null for none) and its font.
    const char16* getShownText(const UFont** fontOut = nullptr);

    UFont onFont;
    UFont offFont;
    String onText;
    String offText;
    URect textRect;

protected:
    UStateTextSwitch(const UStateTextSwitch& source, ControlCopyTag);
    void initFonts();
};

}  // namespace Kestrovan
