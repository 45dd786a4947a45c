// UScrollDisplay: a control that shows its value's text as a running line:
// the text moves sideways one step per timer tick and wraps around without
// a visible jump. Two text displays show the same value side by side in a
// container, the content of an inner scroll view whose horizontal value is
// the running position. A mode value switches between a continuous slow run
// (0) and a single fast pass (1). A click starts and stops the run; a drag
// scrubs the text by hand.
//
// UScrollDisplayDef: makes the two text displays and measures their text;
// UBitmapScrollDisplayDef does so with a bitmap font.
// UFullTextDisplay: the text display it makes.
#pragma once

#include "base/ftimer.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/utextdisplay.h"

namespace Kestrovan {

class UBrush;
class UFont;
class UIntValue;
class UScrollView;

class UScrollDisplayDef : public CmObject {
    FCLASS(UScrollDisplayDef, CmObject)

public:
    UScrollDisplayDef() = default;
    UScrollDisplayDef(const UScrollDisplayDef&) = delete;
    UScrollDisplayDef& operator=(const UScrollDisplayDef&) = delete;
    CmObject* clone() const override { return new UScrollDisplayDef; }

    // A UFullTextDisplay of the rect showing the value (one reference for
    // the caller).
    virtual UView* createDisplay(const URect& rect, UValue* value);
    // The pixel width of a text display's text in its font; 0 for other
    // views.
    virtual int32 measureWidth(UView* display);
};

class UBitmapFont;

// The definition for skins with bitmap fonts: UBitmapTextDisplays drawing
// with the font, measured by it.
class UBitmapScrollDisplayDef : public UScrollDisplayDef {
    FCLASS(UBitmapScrollDisplayDef, UScrollDisplayDef)

public:
    // Holds the font (a reference).
    explicit UBitmapScrollDisplayDef(UBitmapFont* font);
    ~UBitmapScrollDisplayDef() override;
    // A definition over the same font, with a reference of its own.
    CmObject* clone() const override { return new UBitmapScrollDisplayDef(font); }

    // A UBitmapTextDisplay of the rect showing the value in the font.
    UView* createDisplay(const URect& rect, UValue* value) override;
    // The font's width of a bitmap text display's text; 0 for other views.
    int32 measureWidth(UView* display) override;

    UBitmapFont* getFont() const { return font; }

private:
    UBitmapFont* font = nullptr;
};

class UFullTextDisplay : public UTextDisplay {
    FCLASS(UFullTextDisplay, UTextDisplay)

public:
    UFullTextDisplay(const URect& frame, UValue* value, int32 style);
    // The display's text in its font and colour, never underlined, inset 3
    // when left-justified, else 1.
    void drawText(UDrawPort& port, const URect& rect) override;
};

class UScrollDisplay : public UControl, public ITimerCallback {
    FCLASS(UScrollDisplay, UControl)

public:
    static constexpr int32 kMaxPosition = 0x7fffffff;

    // Without a def a plain one is made, without a mode value a new one
    // 0..1, without a value an empty text value. Starts running.
    UScrollDisplay(const URect& frame, UValue* value, int32 style, UScrollDisplayDef* def,
                   UValue* modeValue, const char16* title);
    ~UScrollDisplay() override;

    void objectUpdated(CmObject* changed, int32 message) override;
    // "Timer" advances the run.
    int32 handleMessage(FMessage& message) override;
    // A display with the same settings, value and mode, its own parts.
    CmObject* clone() const override;
    // The inner parts are always redrawn together.
    bool redrawRect(const URect& rect) override;
    // A click starts or stops; a drag scrubs. Always true.
    bool onMouseDown(const Point& where) override;
    bool isUserEditable() override { return false; }

    void setRunning(bool run);
    bool isRunning() const { return running != 0; }
    void setMode(int32 mode);
    int32 getMode() const;
    void setFont(const UFont& font);
    void setBackgroundBrush(const UBrush& brush);
    void setStep(int32 pixels) { step = pixels; }
    void setGap(int32 pixels);
    void setRate(int32 milliseconds);
    int32 getStep() const { return step; }
    int32 getGap() const { return gap; }
    int32 getRate() const { return rate; }
    // The timer's interval now: the rate, a tenth of it in mode 1; 0 when
    // stopped.
    int32 getTimerInterval() const { return timer ? timerInterval : 0; }
    int32 getPosition() const;
    // The second copy's left edge: the position wraps there.
    int32 getPeriod() const;
    UView* getFirstDisplay() const { return firstDisplay; }
    UView* getSecondDisplay() const { return secondDisplay; }
    UScrollView* getScrollView() const { return scrollView; }
    UIntValue* getPositionValue() const { return positionValue; }
    UValue* getModeValue() const { return modeValue; }

    // The position scrubbed by a drag of dx pixels from start, wrapped into
    // [0, period); start for a period of 0.
    static int32 scrubbedPosition(int32 start, int32 dx, int32 period);

private:
    void layout();
    void startTimer();
    void stopTimer();
    void onTimer(Timer* timer) override;

    int32 gap = 10;
    int32 step = 1;
    int32 rate = 150;
    int32 running = 0;
    int32 timerInterval = 0;
    UValue* modeValue = nullptr;
    UScrollView* scrollView = nullptr;
    UIntValue* positionValue = nullptr;
    UView* container = nullptr;
    UView* firstDisplay = nullptr;
    UView* secondDisplay = nullptr;
    Timer* timer = nullptr;
    UScrollDisplayDef* def = nullptr;
};

}  // namespace Kestrovan
