// ULabel: a static text, a view (not a control: it has no value) that draws
// its title in a font with an alignment and can size itself to the text.
// UBlinkLabel blinks by showing and hiding itself on the idle pass.
#pragma once

#include "gui/graphics/ufont.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class ULabel : public UView {
    FCLASS(ULabel, UView)

public:
    // The alignment flags (as the port's text drawing takes them): neither
    // left nor right centres horizontally, neither top nor bottom
    // vertically.
    enum Alignment : int32 { kLeft = 0x1, kRight = 0x2, kTop = 0x10, kBottom = 0x20 };
    // The fit flags: which sides follow the text.
    enum Fit : int32 { kFitWidth = 1, kFitHeight = 2 };

    // The scheme's font "label" in the colour "labelcolor"; sizes itself at
    // once when fit flags are given.
    ULabel(const URect& frame, const char16* title, int32 alignment, int32 fitFlags);
    ULabel();

    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    // A different text replaces the title, refits and redraws; an equal one
    // changes nothing.
    void setTitle(const char16* text) override;
    void onSizeChanged(const URect& oldBounds) override;
    void sizeToFit(int32 hMargin, int32 vMargin) override;

    // Copies the font; refits with fit flags.
    virtual void setFont(const UFont& font);

    const UFont& getFont() const { return font; }
    int32 getAlignment() const { return alignment; }
    int32 getFitFlags() const { return fitFlags; }

protected:
    ULabel(const ULabel& source, CopyTag);

    UFont font;
    int32 alignment = 0;
    int32 fitFlags = 0;
};

// A label that can blink: while blinking it is an idle receiver of the
// controller and shows itself in the second half of each period. It answers
// the class name of a label and copies to a plain label.
class UBlinkLabel : public ULabel {
public:
    UBlinkLabel(const URect& frame, const char16* title, int32 alignment, int32 fitFlags);
    ~UBlinkLabel() override;

    // "Idle": shown while the tick count modulo the period lies above half
    // the period, hidden otherwise; handled. Nothing else is.
    int32 handleMessage(FMessage& message) override;

    // On: registers with the controller's idle receivers; off: unregisters
    // and shows the label.
    void setBlinking(bool on);
    bool isBlinking() const { return blinking != 0; }
    int32 getPeriod() const { return period; }
    void setPeriod(int32 milliseconds) { period = milliseconds > 0 ? milliseconds : 500; }

private:
    int32 blinking = 0;
    int32 period = 500;
};

}  // namespace Kestrovan
