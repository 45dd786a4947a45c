/*
 * Runs a line of text by advancing a position value on timer ticks; the inner scroll view is bound
 * to that value and holds a container with two copies of the text. The second copy starts one
 * period to the right of the first, so going back from the period to 0 shows the same picture.
 * Changes of text, font or gap pass through layout, which measures the text again and sets the
 * period. Timer, mode changes and mouse drags write the same position value, which is why a drag
 * stops the timer first.
 */
#include "gui/controls/uscrolldisplay.h"

#include <algorithm>

#include "components/fmessage.h"
#include "gui/controls/ubitmaptextdisplay.h"
#include "gui/controls/uscrollview.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/core/uelementmakers.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubitmapfont.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The display sets the range of the position itself (see layout).
constexpr uint64 kInnerScrollStyle =
    UScrollView::kTransparent | UScrollView::kNoScreenCopy | UScrollView::kSlaveTargetHorizontal;

}  // namespace

// --- Definitions and the text display -------------------------------------------------------

UView* UScrollDisplayDef::createDisplay(const URect& rect, UValue* value) {
    return new UFullTextDisplay(rect, value, UTextDisplay::kTransparent);
}

int32 UScrollDisplayDef::measureWidth(UView* display) {
    // The class test guards the cast below; another kind of view counts as having no text, so
    // layout gives it width 0.
    if (!display || !display->isOfClass("UTextDisplay", true))
        return 0;
    auto* text = static_cast<UTextDisplay*>(display);
    String shown;
    text->getText(shown);
    return measureStringWidth(text->getTextFont(), shown.chars16());
}

// The font may be null; measureWidth then reports 0 instead of using it.
UBitmapScrollDisplayDef::UBitmapScrollDisplayDef(UBitmapFont* font) : font(font) {
    if (font)
        font->addReference();
}

UBitmapScrollDisplayDef::~UBitmapScrollDisplayDef() {
    if (font)
        font->dropReference();
}

UView* UBitmapScrollDisplayDef::createDisplay(const URect& rect, UValue* value) {
    return new UBitmapTextDisplay(rect, 0, value, font, nullptr);
}

int32 UBitmapScrollDisplayDef::measureWidth(UView* display) {
    if (!font || !display || !display->isOfClass(UBitmapTextDisplay::kClassName, true))
        return 0;
    String shown;
    static_cast<UBitmapTextDisplay*>(display)->getText(shown);
    return font->getStringWidth(shown.chars16());
}

UFullTextDisplay::UFullTextDisplay(const URect& frame, UValue* value, int32 style)
    : UTextDisplay(frame, style, value, nullptr, 0) {}

void UFullTextDisplay::drawText(UDrawPort& port, const URect& rect) {
    String text;
    getText(text);
    // Units are left out only for a disabled value shown with kHideInactive. Otherwise text "12"
    // with units "ms" is drawn as "12 ms".
    if (!units.isEmpty() && (value->isEnabled() || !(style & kHideInactive))) {
        text.appendText8(" ");
        text.appendString(units);
    }
    port.setBrush(getFieldBrush());
    // A copy of the font, so that clearing the underline leaves the display's own font as it was.
    UFont plain(getTextFont());
    plain.clearStyle(UFont::kUnderline);
    port.setFont(plain);
    port.drawStringInRect(text.chars16(), rect, justification, (justification & kLeft) ? 3 : 1);
}

// --- UScrollDisplay ---------------------------------------------------------------------------

UScrollDisplay::UScrollDisplay(const URect& frame, UValue* given, int32 scrollStyle,
                               UScrollDisplayDef* definition, UValue* mode, const char16* title)
    : UControl(frame, title, given, 0) {
    // A given definition gains a reference, while a new one is kept by the reference it was
    // created with. Either way the display owns exactly one, which the destructor drops; the mode
    // value below follows the same rule.
    def = definition ? definition : new UScrollDisplayDef;
    if (definition)
        def->addReference();
    if (mode) {
        modeValue = mode;
        modeValue->addReference();
    } else {
        modeValue = new UIntValue(0, 1);
    }
    modeValue->attachDependent(this);
    if (!given) {
        auto* text = new UStringValue;
        setValue(text);
        text->dropReference();
    }
    URect r(0, 0, frame.getWidth(), frame.getHeight());
    // Both copies bind to the same value, so the value must be in place before they are made.
    firstDisplay = def->createDisplay(r, value);
    secondDisplay = def->createDisplay(r, value);
    container = new UView(r, nullptr);
    container->addView(firstDisplay);
    container->addView(secondDisplay);
    positionValue = new UIntValue(0, kMaxPosition);
    scrollView = new UScrollView(r, uint64(uint32(scrollStyle)) | kInnerScrollStyle, container, 16);
    scrollView->setHorizontalScrollValue(positionValue);
    addView(scrollView);
    // Needs the displays, container, scroll view and position value built above. It also replaces
    // the position's provisional maximum with the real one.
    layout();
    setRunning(true);
    // The fast pass begins with the end of the text in view. Text 200 wide, gap 10 and a view of
    // 100 start at 110 and leave 100 pixels to run to the period of 210.
    if (getMode() == 1)
        positionValue->setValue(firstDisplay->getFrame().getWidth() + gap - getWidth());
}

UScrollDisplay::~UScrollDisplay() {
    // The timer goes first, so that no tick reaches a display whose parts are being released.
    stopTimer();
    if (def)
        def->dropReference();
    // The inner scroll view goes with the children; it lets go of the
    // position value then.
    if (positionValue)
        positionValue->dropReference();
    if (modeValue) {
        // The mode value may be shared with a clone or the caller and outlive this display, so it
        // must stop notifying it.
        modeValue->detachDependent(this);
        modeValue->dropReference();
    }
}

CmObject* UScrollDisplay::clone() const {
    def->addReference();
    auto* copy = new UScrollDisplay(frame, value, 0, def, modeValue, getTitle());
    def->dropReference();
    copy->step = step;
    copy->rate = rate;
    copy->setGap(gap);
    copy->setAttachFlags(getAttachFlags());
    // Comes after the rate is copied: the constructor has already started a timer at the default
    // rate, and this call replaces or stops it.
    copy->setRunning(running != 0);
    return copy;
}

int32 UScrollDisplay::getMode() const {
    return modeValue ? modeValue->getValue() : 0;
}

int32 UScrollDisplay::getPosition() const {
    return positionValue ? positionValue->getValue() : 0;
}

int32 UScrollDisplay::getPeriod() const {
    return secondDisplay ? secondDisplay->getFrame().left : 0;
}

void UScrollDisplay::layout() {
    // Does nothing until both text displays exist.
    if (!firstDisplay || !secondDisplay)
        return;
    int32 w = def->measureWidth(firstDisplay);
    int32 width = getWidth(), height = getHeight();
    firstDisplay->setFrame(URect(0, 0, w, height), true);
    // The second copy starts after text and gap, but not inside the view at position 0. With gap
    // 10 and a view of 100, text 200 wide gives offset 210 and a container of 410; text 50 wide
    // gives max(60, 100) = 100.
    int32 offset = std::max(w + gap, width);
    secondDisplay->setFrame(URect(offset, 0, offset + w, height), true);
    container->setFrame(URect(0, 0, offset + w, height), true);
    scrollView->updateScrollRanges();
    // The run must reach the second copy's left edge to wrap: the range
    // stays at the container's width, whatever the scroll view computed.
    positionValue->setMax(offset + w);
}

void UScrollDisplay::startTimer() {
    stopTimer();
    // A rate of 150 ticks every 150 ms in mode 0 and every 15 ms in mode 1. An interval of 0 or
    // less creates no timer.
    timerInterval = getMode() == 1 ? rate / 10 : rate;
    if (timerInterval > 0)
        timer = Timer::create(this, uint32(timerInterval));
}

void UScrollDisplay::stopTimer() {
    if (Timer* stopped = timer) {
        // The field is cleared before the timer is stopped, so a nested call finds no timer and
        // cannot release it twice.
        timer = nullptr;
        stopped->stop();
        stopped->dropReference();
    }
}

void UScrollDisplay::onTimer(Timer*) {
    FMessage tick("Timer");
    // Moving the position notifies others, so this reference keeps the display alive until the
    // tick has been handled.
    addReference();
    handleMessage(tick);
    dropReference();
}

void UScrollDisplay::setRunning(bool run) {
    running = run ? 1 : 0;
    stopTimer();
    if (run)
        startTimer();
}

void UScrollDisplay::setMode(int32 mode) {
    if (!modeValue || modeValue->getValue() == mode)
        return;
    // Only the value is written here. Position and timer follow in objectUpdated, as they do when
    // someone else changes a shared mode value.
    modeValue->setValue(mode);
}

void UScrollDisplay::setGap(int32 pixels) {
    gap = pixels;
    layout();
}

void UScrollDisplay::setRate(int32 milliseconds) {
    rate = milliseconds;
    // A stopped display only stores the rate; the next startTimer uses it.
    if (timer)
        startTimer();
}

void UScrollDisplay::setFont(const UFont& font) {
    for (UView* display : {firstDisplay, secondDisplay})
        if (display && display->isOfClass("UTextDisplay", true))
            static_cast<UTextDisplay*>(display)->setFont(font);
    // A new font changes the measured width, and with it the period.
    layout();
}

void UScrollDisplay::setBackgroundBrush(const UBrush& brush) {
    if (scrollView)
        scrollView->setBackgroundBrush(brush);
    for (UView* display : {firstDisplay, secondDisplay})
        if (display && display->isOfClass("UTextDisplay", true))
            static_cast<UTextDisplay*>(display)->setBackground(brush);
}

int32 UScrollDisplay::handleMessage(FMessage& message) {
    if (!message.isMessage("Timer"))
        return 0;
    // Mode 1 moves three steps per tick. With the default step and rate that is 3 pixels every 15
    // ms against 1 pixel every 150 ms, thirty times as fast.
    int32 next = getPosition() + step + (getMode() == 1 ? 2 * step : 0);
    // Reaching the period counts as the wrap, and any overshoot is dropped: with period 210 and
    // step 4, 208 goes to 0 rather than 2. In mode 1 the wrap also ends the pass.
    if (next < getPeriod()) {
        positionValue->setValue(next);
    } else {
        positionValue->setValue(0);
        if (getMode() == 1)
            setRunning(false);
    }
    return 1;
}

void UScrollDisplay::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed == value && message == UValue::kChanged) {
        // New text changes the period, so layout comes before the position returns to 0. The run
        // starts again even if a click had stopped it.
        layout();
        positionValue->setValue(0);
        setRunning(true);
    } else if (changed && changed == modeValue && message == UValue::kChanged) {
        if (getMode() == 1)
            positionValue->setValue(firstDisplay->getFrame().getWidth() + gap - getWidth());
        // Restarting picks up the new mode's interval; a stopped display stays stopped.
        if (timer)
            startTimer();
        return;
    }
    UControl::objectUpdated(changed, message);
}

bool UScrollDisplay::redrawRect(const URect& rect) {
    UWindow* window = getWindow();
    if (!window || !isOpen() || !isWindowOpen())
        return false;
    // Unless the window defers updates, the whole display is redrawn at once, not just the rect.
    if (!window->isUpdateDeferred()) {
        invalidate();
        window->updateNow();
        return true;
    }
    return invalidRect(rect);
}

int32 UScrollDisplay::scrubbedPosition(int32 start, int32 dx, int32 period) {
    // A period of 0 leaves nothing to wrap around: the position stays.
    if (period <= 0)
        return start;
    // Dragging right lowers the position, so the text follows the mouse. Start 20, dx 50 and
    // period 210 give -30, then 209970 after the shift, and 180 as the remainder. The 64-bit sum
    // keeps the shift from overflowing.
    int64 p = int64(start) - dx;
    if (p < 0)
        p += int64(1000) * period;
    p %= period;
    // A drag of more than a thousand periods is still negative here, and the remainder keeps that
    // sign.
    if (p < 0)
        p += period;
    return int32(p);
}

bool UScrollDisplay::onMouseDown(const Point& where) {
    UController* controller = UController::peekInstance();
    if (!controller || !controller->detectDrag()) {
        setRunning(running == 0);
        return true;
    }
    // The loop below processes events that may release the display; this reference holds it until
    // the end.
    addReference();
    bool wasRunning = running != 0;
    setRunning(false);
    int32 start = getPosition();
    int32 period = getPeriod();
    positionValue->beginEdit();
    int32 last = start;
    UPoint mouse(where.h, where.v);
    while (true) {
        // Computed from the start of the drag rather than the last position, so skipped mouse
        // moves leave no error behind.
        int32 next = scrubbedPosition(start, mouse.h - where.h, period);
        if (next != last) {
            positionValue->setValueAndPerform(next);
            last = next;
        }
        getMousePosition(mouse);
        if (controller->processPendingEvents() == 0 || heldMouseButtons() == 0)
            break;
    }
    // Closes the edit opened before the loop. The former running state is restored next, and the
    // reference goes last because dropping it may delete the display.
    positionValue->endEdit(true);
    setRunning(wasRunning);
    dropReference();
    return true;
}

}  // namespace Kestrovan

namespace Kestrovan {

namespace {

// The view builder's scrolling-display element: with a bitmap font the
// bitmap definition (and, for a font whose glyphs are not transparent, the
// scheme's brush 28 behind the text), else the enclosing font.
const bool registeredScrollDisplayMaker = [] {
    UElementMakers::scrollDisplay = [](const URect& rect, UValue* value, CmObject* bitmapFont,
                                       UValue* modeValue, const char16* title, const UFont* font,
                                       int32 step, int32 distance, int32 rate) -> UView* {
        UBitmapFont* glyphs = bitmapFont && bitmapFont->isOfClass(UBitmapFont::kClassName, true)
                                  ? static_cast<UBitmapFont*>(bitmapFont)
                                  : nullptr;
        // A null definition makes the display create its plain one.
        UScrollDisplayDef* def = glyphs ? new UBitmapScrollDisplayDef(glyphs) : nullptr;
        auto* display = new UScrollDisplay(rect, value, 0, def, modeValue, title);
        if (def)
            def->dropReference();  // the display holds its own
        if (glyphs) {
            UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
            if (scheme && glyphs->getBitmap() && !glyphs->getBitmap()->hasTransparency())
                display->setBackgroundBrush(scheme->getBrush(28));
        } else if (font)
            display->setFont(*font);
        display->setStep(step);
        display->setGap(distance);
        // The display is already running here, so this restarts its timer at the requested rate.
        display->setRate(rate);
        return display;
    };
    return true;
}();

}  // namespace

}  // namespace Kestrovan
