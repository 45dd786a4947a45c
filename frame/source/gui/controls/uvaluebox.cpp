/*
 * Turns mouse, wheel and key input into steps, text entry or a popup slider on a bound value, and
 * paints the arrows, value bar and title around the text. updateBounds carves the text area out of
 * the frame, and hit testing and painting both measure from that area, so it has to run after a
 * change of frame or style. Input handlers open an edit, change the value through step or
 * increment and decrement, then close the edit; the value's change message comes back through
 * objectUpdated, which repaints the bar. ValueBoxGlobals::mouseMode is shared by the boxes and
 * decides what a click does. A second control shows a fraction as a text field between two arrow
 * boxes, and its objectUpdated keeps the three in step.
 */
#include "gui/controls/uvaluebox.h"

#include <algorithm>
#include <cmath>

#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "containers/translatedstring.h"
#include "gui/controls/upopupslider.h"
#include "gui/controls/uupdownbox.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/core/uelementmakers.h"
#include "gui/core/uslidermode.h"
#include "gui/graphics/upen.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/ufurthervalues.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalue.h"
#include "gui/values/uvalueproxy.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr uint8 kUpKey = 12, kDownKey = 14, kPageUpKey = 15, kPageDownKey = 16;
// Bits of one mask. Comparing with == asks for that button alone, while & also accepts it together
// with others.
constexpr int32 kLeftButton = 1, kMiddleButton = 2, kRightButton = 4;
constexpr int32 kFieldElement = 7, kInactiveFieldElement = 8;
constexpr int32 kButtonFace = 9, kPressedButtonFace = 10;
constexpr int32 kButtonFaceBrush = 0, kInactiveLabelColour = 21;

// The index is the mode number: getMouseModeName looks names up by it, and registerPreference
// fills its list in the same order, so reordering the entries would change what a chosen list
// entry means.
TranslatedString modeNames[3] = {{u"Text Input on Left-Click", {}},
                                 {u"Increment/Decrement on Left/Right-Click", {}},
                                 {u"Increment/Decrement on Left-Click and Drag", {}}};
TranslatedString preferenceTitle{u"Value Box/Time Control Mode", {}};

// The view builder makes value boxes through this.
const bool registered = [] {
    // The hook passes style and value before the text, the constructor wants the text first, so
    // the arguments are reordered here.
    UElementMakers::valueBox = [](const URect& rect, int32 style, UValue* value, const char16* text,
                                  int32 displayWidth) -> UView* {
        return new UValueBox(rect, text, value, style, displayWidth);
    };
    UElementMakers::rationalValueBox = [](const URect& rect, int32 style, const char16* title,
                                          UValue* value) -> UView* {
        return new URationalValueBox(rect, title, style, value);
    };
    // The result only gives the constant an initialiser, which makes the lambda run during static
    // initialisation.
    return true;
}();

UController* controllerOrNull() {
    return UController::peekInstance();
}

// One tracking pass; false when the application is quitting.
bool trackingPass() {
    // Without a controller there are no events to process and the pass counts as a success, so the
    // tracking loops then end on the button release alone.
    UController* controller = controllerOrNull();
    return !controller || controller->processPendingEvents() != 0;
}

// Without a controller a press is treated as a plain left click.
int32 pressButtons() {
    UController* controller = controllerOrNull();
    return controller ? controller->getMouseButtons() : kLeftButton;
}

uint32 modifiers() {
    return UController::getKeyModifiers();
}

int32 schemeMetric(UScheme* scheme, const char* name) {
    return scheme ? scheme->getMetric(UScheme::findMetric(name)) : 0;
}

// The skin colour of the name, else named colour 15.
UColor skinColour(UScheme* scheme, const char* name) {
    // Set up front, so a missing scheme still gives a usable colour.
    UColor colour(int32(15));
    if (scheme)
        scheme->getNamedColor(name, 15, colour);
    return colour;
}

// Holds an object for the length of a scope.
struct Held {
    // The press loops process pending events, which may drop the last outside reference to the
    // view; this one keeps it alive until the handler returns. Copying is deleted because a copy
    // would drop a reference it never took.
    explicit Held(CmObject* object) : object(object) { object->addReference(); }
    ~Held() { object->dropReference(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    CmObject* object;
};

// Three centred lines of 1, 3 and 5 pixels, tip up or down.
void drawArrow(UDrawPort& port, const URect& half, bool up) {
    const int32 centre = half.left + half.getWidth() / 2;
    const int32 middle = half.top + half.getHeight() / 2;
    for (int32 i = 0; i < 3; i++) {
        // With middle = 10 an upward arrow uses rows 9, 10 and 11 for the widths 1, 3 and 5; a
        // downward one uses 11, 10 and 9.
        const int32 v = up ? middle - 1 + i : middle + 1 - i;
        port.moveTo(UPoint(centre - i, v));
        port.lineTo(UPoint(centre + i + 1, v));
    }
}

}  // namespace

// --- UValueBox ---------------------------------------------------------------------

UValueBox::UValueBox(const URect& frame, const char16* title, UValue* value, int32 style,
                     int32 displayWidth)
    : UTextEdit(frame, style, value, title, displayWidth) {
    // A box without a value gets its own, from 0 to 100. The reference from new is given up once
    // setValue has taken the object, which leaves the control as its holder.
    if (!value) {
        auto* made = new UIntValue(0, 100);
        setValue(made);
        made->dropReference();
    }
    init();
}

UValueBox::UValueBox(const URect& frame, const char16* title, int32 initial, int32 min, int32 max,
                     int32 style, int32 displayWidth)
    : UTextEdit(frame, style, nullptr, title, displayWidth) {
    auto* made = new UIntValue(min, max);
    setValue(made);
    made->setValue(initial);
    made->dropReference();
    // Setting the initial number may have queued a change message; cancelling it keeps
    // construction from being reported as a change. The handler is left alone while the program is
    // terminating.
    if (!FObject::isTerminating())
        if (UpdateHandler* handler = UpdateHandler::instance(true))
            handler->cancelDeferredChanges(static_cast<FObject*>(made));
    init();
}

// Sizing comes first because it can change the frame; updateBounds then takes the step zone and
// bar margins out of the final frame. Right clicks have to be requested since they step the value
// up in click mode and open the text in drag mode.
void UValueBox::init() {
    if (!title.isEmpty() && !(style & kNoSizeToTitle))
        sizeToFit(0, 0);
    updateBounds();
    setFlag(kWantsFocus, true);
    setFlag(kWantsRightClicks, true);
}

CmObject* UValueBox::clone() const {
    return new UValueBox(*this, ControlCopyTag());
}

// Flips the direction of the wheel, click steps, drags and the step zone. Keys and the
// middle-button repeat do not ask for it and keep their plain direction.
bool UValueBox::isReversed() const {
    return uint32(value->getKindCode()) == UValue::kInvertedWheelKind;
}

// How far the arrows (up and down) and the bar (left and right) reach beyond the text area into
// the large frame's border: a border of 3 gives 2.
int32 UValueBox::ledWidening() {
    if ((style & kFramed) && !(style & kSmall))
        return schemeMetric(displayScheme(), "datafieldborder") - 1;
    return 0;
}

// --- Steps ---------------------------------------------------------------------------

void UValueBox::step(int32 n) {
    // A continuous value with a span over 149 moves by a hundredth of its normalized range per
    // step, or by 0.01 * 0.05 = 0.0005 with fine steps. The sum is clamped, so 0.995 plus one step
    // ends at 1, and performed() follows by hand. Other values take n single increments or
    // decrements.
    if (!value->isStepped() && value->getSpan() > 149) {
        float d = float(n) * 0.01f;
        if (value->hasFineSteps())
            d *= 0.05f;
        float next = value->getNormalized() + d;
        next = std::clamp(next, 0.0f, 1.0f);
        value->setNormalized(next);
        value->performed();
        return;
    }
    if (n < 0)
        for (int32 i = 0; i < -n; i++) value->decrement();
    else
        for (int32 i = 0; i < n; i++) value->increment();
}

// Opens the edit for values that want one; pair it with finishEdit on the same path, which makes
// the same test before closing it.
void UValueBox::beginEditIfBracketed() {
    if (value->isEditBracketed())
        value->beginEdit();
}

// Closes the edit and, with kCloseAfterChange, asks the window to close. Because trackStepZone
// calls this after every step, such a window gets its request at the first step, not at the
// release.
void UValueBox::finishEdit() {
    if (value->isEditBracketed())
        value->endEdit(false);
    if (style & kCloseAfterChange)
        if (UWindow* window = getWindow())
            window->postClose();
}

void UValueBox::openPopupSlider(bool below) {
    const int32 w = getWidth(), h = getHeight();
    // Local coordinates, converted to screen ones on the next line. A box of 60 by 18 opens the
    // slider at (30, 23) below or at (70, 9) beside.
    Point at = below ? Point(w / 2, h + 5) : Point(w + 10, h / 2);
    localToScreenPoint(at);
    UPopupSlider::run(this, UPoint(at), value,
                      below ? UPopupSlider::kHorizontal : UPopupSlider::kVertical);
}

// --- Wheel and keys --------------------------------------------------------------------

int32 UValueBox::handleMessage(FMessage& message) {
    if (!message.isMessage("Wheel"))
        return UTextEdit::handleMessage(message);
    int64 axis = 0, distance = 0;
    message.getInt("Axis", axis);
    message.getInt("Distance", distance);
    // A disabled value or axis 2 still counts as handled, so the message does not go on to
    // UTextEdit.
    if (!value->isEnabled() || axis == 2)
        return 1;
    if (isReversed())
        distance = -distance;
    // Only the sign of the distance matters: one message is one step, however far the wheel
    // turned. The edit is opened without asking isEditBracketed and finishEdit is not used, so the
    // wheel never triggers kCloseAfterChange.
    value->beginEdit();
    step(distance > 0 ? 1 : -1);
    value->endEdit(false);
    return 1;
}

bool UValueBox::onKeyDown(const UKeyCode& key) {
    int32 n = 0;
    if (key.modifiers == UKeyCode::kCommand && key.character == u'+')
        n = 1;
    else if (key.modifiers == UKeyCode::kCommand && key.character == u'-')
        n = -1;
    else if (key.modifiers == 0 && key.virtualKey == kUpKey)
        n = 1;
    else if (key.modifiers == 0 && key.virtualKey == kDownKey)
        n = -1;
    else if (key.modifiers == 0 && key.virtualKey == kPageUpKey)
        n = 10;
    else if (key.modifiers == 0 && key.virtualKey == kPageDownKey)
        n = -10;
    // Other keys belong to the text field. The step keys call increment and decrement directly
    // instead of step, so a wide continuous value moves by its own increment here, not by a
    // hundredth of its range; the page keys do that ten times.
    if (n == 0)
        return UTextEdit::onKeyDown(key);
    beginEditIfBracketed();
    if (n > 0)
        for (int32 i = 0; i < n; i++) value->increment();
    else
        for (int32 i = 0; i < -n; i++) value->decrement();
    finishEdit();
    return true;
}

// --- Mouse -------------------------------------------------------------------------------

bool UValueBox::wantsFocus() {
    // Focus starts text entry, so it is refused in the stepping modes and for boxes whose click
    // opens a popup slider.
    if (!UView::wantsFocus() || ValueBoxGlobals::mouseMode != kTextInput ||
        (style & (kPopupBelow | kPopupBeside)))
        return false;
    if (!(style & kValueBar))
        return true;
    // A left press in the bar strip at the bottom must not start text entry, since it is meant for
    // the slider. With no controller or another button state, the position does not matter and
    // focus is accepted.
    UController* controller = controllerOrNull();
    if (!controller || controller->getMouseButtons() != kLeftButton)
        return true;
    Point pressed;
    controller->getMouseEventPosition(pressed);
    windowToLocalPoint(pressed);
    return pressed.v <= getHeight() - kValueBarHeight;
}

// The order of the tests sets the priority: a disabled value swallows the press, then come reset
// to default, the value bar and the middle button, and only then the mouse mode.
bool UValueBox::onMouseDown(const Point& where) {
    if (!value->isEnabled())
        return true;
    if (checkResetToDefault())
        return true;
    // Needed because the slider and the repeat loops below can run events while this method is
    // still active.
    Held hold(this);
    const int32 buttons = pressButtons();
    const uint32 keys = modifiers();
    const bool optionOnly = keys == UKeyCode::kOption;
    // A left press in the lowest 6 pixels goes to the bar in any mouse mode. In slider mode 1 it
    // is declined here, and onMouseDownOutsideShape then accepts only the bar's handle.
    if ((style & kValueBar) && buttons == kLeftButton && where.v >= getHeight() - 6) {
        if (SliderGlobals::sliderMode == 1)
            return false;
        openPopupSlider(true);
        return true;
    }
    if (buttons == kMiddleButton) {
        repeatByPosition(where);
        return true;
    }
    const int32 mode = ValueBoxGlobals::mouseMode;
    if (mode == kTextInput) {
        // With a popup style a plain click opens the slider and Option gives access to the text;
        // without one it is the other way round, unless kNoOptionSlider blocks the slider.
        if (style & (kPopupBelow | kPopupBeside)) {
            if (optionOnly)
                return UTextEdit::onMouseDown(where);
            openPopupSlider((style & kPopupBelow) != 0);
            return true;
        }
        if (optionOnly && !(style & kNoOptionSlider)) {
            openPopupSlider(false);
            return true;
        }
        return UTextEdit::onMouseDown(where);
    }
    if (mode != kClickSteps && mode != kDragSteps)
        return false;
    if (optionOnly && !(style & kNoOptionSlider)) {
        openPopupSlider(false);
        return true;
    }
    // Since the left button drags in this mode, the right one is the way into the text.
    if (mode == kDragSteps && buttons == kRightButton)
        return UTextEdit::onMouseDown(where);
    UController* controller = controllerOrNull();
    // The second press of a double click gives the box the focus instead of stepping again.
    if (controller && controller->isDoubleClick()) {
        if (UDesktop* desktop = UDesktop::instance())
            if (desktop->getFocusView() != this)
                desktop->setFocusView(this);
        return true;
    }
    if (mode == kClickSteps) {
        repeatClicks(buttons);
        return true;
    }
    if (buttons == kLeftButton) {
        dragSteps();
        return true;
    }
    return false;
}

void UValueBox::repeatByPosition(const Point& start) {
    // One step at once, then at the step zone's pace, while a button is
    // held: up above the press point, down below it, the last direction at
    // its height.
    beginEditIfBracketed();
    // Up is the starting direction, so a press without movement raises the value. A pointer at
    // exactly the press height keeps the last direction, as does a failed position query.
    int32 direction = 1;
    int32 delay = kZoneFirstRepeat;
    uint32 deadline = UController::readTicks();
    do {
        const uint32 now = UController::readTicks();
        // The signed difference stays right when the 32-bit tick counter wraps: a deadline of
        // 0xFFFFFFFB and a time of 5 give 10, which is due. As the deadline starts at the current
        // time, even a very short click steps once.
        if (int32(now - deadline) >= 0) {
            UPoint p(start.h, start.v);
            if (getMousePosition(p)) {
                if (p.v < start.v)
                    direction = 1;
                else if (p.v > start.v)
                    direction = -1;
            }
            // Shift is read again at each repeat, so it can double the pace during the press.
            const int32 times = (modifiers() & UKeyCode::kShift) ? 2 : 1;
            for (int32 i = 0; i < times; i++) {
                if (direction > 0)
                    value->increment();
                else
                    value->decrement();
            }
            // The longer first delay is used once; later repeats run at kZoneRepeat.
            deadline = now + uint32(delay);
            delay = kZoneRepeat;
        }
    } while (heldMouseButtons() != 0 && trackingPass());
    finishEdit();
}

// The right button steps up and the left one down, with the right one winning if both are held.
// One edit spans the whole press, so its repeats form a single change.
void UValueBox::repeatClicks(int32 buttons) {
    beginEditIfBracketed();
    int32 n = (buttons & kRightButton) ? 1 : -1;
    if (isReversed())
        n = -n;
    int32 steps = 0;
    uint32 deadline = UController::readTicks();
    do {
        const uint32 now = UController::readTicks();
        if (int32(now - deadline) >= 0) {
            step(n);
            // The pause depends on the steps already made: entry 0 after the first, entry 1 after
            // the second, entry 2 from then on.
            deadline = now + uint32(kClickPauses[std::min(steps, 2)]);
            steps++;
        }
    } while (heldMouseButtons() != 0 && trackingPass());
    finishEdit();
}

void UValueBox::dragSteps() {
    UDesktop* desktop = UDesktop::instance();
    UWindow* window = getWindow();
    UWindow* previous = nullptr;
    // The box's window is made active for the drag and the previously active one is put back at
    // the end, so both calls share the same condition.
    if (desktop && window) {
        previous = desktop->getActiveWindow();
        desktop->setActiveWindowEx(window, true);
    }
    beginEditIfBracketed();
    IPlatformEventHandler* platform = getPlatformEventHandler();
    Point last;
    if (platform)
        platform->getMouseLocation(last);
    int32 accumulator = 0;
    bool first = true;
    const int32 sign = isReversed() ? -1 : 1;
    while (heldMouseButtons() != 0 && trackingPass()) {
        Point now;
        // Without vertical movement the loop just goes round; its condition still processes events
        // and notices the release.
        if (!platform || !platform->getMouseLocation(now) || now.v == last.v)
            continue;
        accumulator += last.v - now.v;
        last = now;
        // The first movement gives exactly one step, whatever its length, so a drag responds at
        // once. Its pixels stay in the accumulator: 1 pixel up steps once, and 2 more make 3 and
        // step again.
        if (first) {
            first = false;
            const int32 n = accumulator > 0 ? 1 : accumulator < 0 ? -1 : 0;
            if (n != 0)
                step(sign * n);
            continue;
        }
        // From here 3 pixels make a step. Division truncates towards zero and the remainder keeps
        // its sign, so -7 gives -2 steps and leaves -1 for the next movement, and no pixels are
        // lost in either direction.
        const int32 n = accumulator / 3;
        if (n != 0) {
            step(sign * n);
            accumulator %= 3;
        }
    }
    finishEdit();
    if (desktop && window)
        desktop->setActiveWindowEx(previous, true);
}

// --- Step zone and value bar ------------------------------------------------------------

URect UValueBox::getStepZone() const {
    // The empty rectangle tells callers that there is no zone to hit.
    if (style & kNoStepZone)
        return URect();
    // Begins where updateBounds ended the text area and spans the full frame height, in the
    // coordinates of a press on the control.
    return URect(bounds.right, 0, bounds.right + kStepZoneWidth, frame.getHeight());
}

// The area that accepts a press, below the text area. With text from 0 to 60 and a widening of 2
// it runs from -1 to 61; the painted track comes from barTrack instead.
URect UValueBox::getValueBarRect() {
    const int32 widen = ledWidening();
    return URect(bounds.left + 1 - widen, bounds.bottom, bounds.right - 1 + widen,
                 bounds.bottom + kValueBarHeight);
}

namespace {

// The drawn bar's track: the bar (the text area's width, widened in the
// framed look and one pixel shorter on the right there) inset by 1 left,
// right and top and by 4 at the bottom.
URect barTrack(const URect& textArea, int32 widen) {
    // With text from 0 to 60 and a widening of 2 the bar is -2 to 62, loses one pixel on the
    // right, and the track ends up as -1 to 60.
    URect bar(textArea.left - widen, textArea.bottom, textArea.right + widen,
              textArea.bottom + UValueBox::kValueBarHeight);
    if (widen > 0)
        bar.right -= 1;
    return URect(bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 4);
}

// The 3-pixel handle is taken off the width so that it stays inside the track for values from 0 to
// 1. A track of 63 leaves 60: 0.49 gives 29.4, rounded to 29, and 1 gives 60, with the handle
// ending at the track's right edge.
int32 handleLeftIn(const URect& track, float normalized) {
    const int32 w = track.getWidth() - 3;
    return track.left + int32(float(w) * normalized + 0.5f);
}

}  // namespace

// Uses the same helpers as drawValueBar, so the area that can be hit follows the painted handle; a
// change to one has to go through them.
URect UValueBox::getBarHandleRect() {
    const URect track = barTrack(bounds, ledWidening());
    const int32 left = handleLeftIn(track, value->getNormalized());
    return URect(left, track.top, left + 3, track.bottom);
}

bool UValueBox::onMouseDownOutsideShape(const Point& where) {
    if (!value->isEnabled())
        return true;
    if (checkResetToDefault())
        return false;
    Held hold(this);
    // The step zone is tested before the bar, so it works without kValueBar as well.
    const URect zone = getStepZone();
    if (!zone.isEmpty() && zone.containsPoint(where)) {
        trackStepZone(where);
        return true;
    }
    if (!(style & kValueBar))
        return false;
    URect bar = getValueBarRect();
    // In slider mode 1 the press must be on the handle, though anywhere over the bar's height;
    // otherwise the whole bar opens the slider.
    if (SliderGlobals::sliderMode == 1) {
        URect handle = getBarHandleRect();
        handle.top = bar.top;
        handle.bottom = bar.bottom;
        if (!handle.containsPoint(where))
            return false;
    } else if (!bar.containsPoint(where))
        return false;
    openPopupSlider(true);
    return true;
}

void UValueBox::trackStepZone(const Point& where) {
    const URect zone = getStepZone();
    // The upper half ends just before the middle: a zone 21 high splits at 10, so row 9 steps up
    // and row 10 down.
    const int32 middle = zone.top + zone.getHeight() / 2;
    const bool showPress = !(style & kSmall);
    // 0 matches neither half, which forces the pressed look to be drawn on the first pass. Later
    // passes draw only when the pointer changes halves.
    int32 shown = 0;
    Point point(where);
    int32 delay = kZoneFirstRepeat;
    uint32 deadline = UController::readTicks();
    do {
        const int32 half = point.v < middle ? 1 : 2;
        if (half != shown && showPress && isOpen()) {
            UDrawPort port(this);
            port.ignoreContentOffset();
            drawStepArrows(port, half);
        }
        shown = half;
        const uint32 now = UController::readTicks();
        if (int32(now - deadline) >= 0) {
            int32 n = half == 1 ? 1 : -1;
            if (isReversed())
                n = -n;
            // Each repeat is an edit of its own, unlike repeatClicks and dragSteps, where one edit
            // covers the whole press.
            beginEditIfBracketed();
            step(n);
            finishEdit();
            deadline = now + uint32(delay);
            delay = kZoneRepeat;
        }
        UPoint content;
        // The pointer position is relative to the text area, so its origin is added before
        // comparing with the zone. If the query fails, the last known half keeps repeating.
        if (getMousePosition(content))
            point = Point(content.h + bounds.left, content.v + bounds.top);
    } while (heldMouseButtons() != 0 && trackingPass());
    // Puts the released look back after the loop, however it ended.
    if (showPress && isOpen()) {
        UDrawPort port(this);
        port.ignoreContentOffset();
        drawStepArrows(port, 0);
    }
}

// --- Geometry ----------------------------------------------------------------------------

void UValueBox::updateBounds() {
    // The base has to go first: the lines below take their margins from its fresh bounds and would
    // otherwise cut into already reduced ones.
    UTextEdit::updateBounds();
    if (!(style & kNoStepZone))
        bounds.right -= zoneWidth();
    if (style & kValueBar) {
        // With a bar, an area from 0 to 20 becomes 2 to 16. drawValueBar clears the same 2 and 4
        // pixels, so these numbers must change together.
        bounds.top += 2;
        bounds.bottom -= 4;
    }
}

// Ignores the suggested size and makes room for the title beside the text. A text area 50 wide and
// a title of 40 need 50 + 6 + 40 = 96 plus the step zone and, in the large look, both borders.
void UValueBox::sizeToFit(int32, int32) {
    if (title.isEmpty())
        return;
    UScheme* scheme = displayScheme();
    UFont label;
    if (scheme)
        label =
            UFont(scheme->getFont(UScheme::findFont((style & kSmall) ? "smalllabel" : "label")));
    int32 width = bounds.getWidth() + 6 + measureStringWidth(label, getTitle());
    if (style & kSmall)
        width += kSmallStepZoneWidth;
    else
        width += kStepZoneWidth + 2 * schemeMetric(scheme, "datafieldborder");
    int32 height = frame.getHeight() + ((style & kValueBar) ? kValueBarHeight : 0);
    if (width == frame.getWidth() && height == frame.getHeight())
        return;
    // The top left corner stays put. A parent is asked, so that it can arrange the change itself;
    // without one the frame is set directly.
    URect fitted(frame.left, frame.top, frame.left + width, frame.top + height);
    if (UView* owner = getParent())
        owner->onChildSizeRequest(this, fitted, isOpen());
    else
        setFrame(fitted, false);
}

// --- Drawing -----------------------------------------------------------------------------

void UValueBox::objectUpdated(CmObject* changed, int32 message) {
    // The bar is repainted before the base sees the message, because drawValueBar also clears the
    // text area when kNoBarClear is not set.
    if (changed == value && message == 1 && (style & kValueBar) && isOpen()) {
        UDrawPort port(this);
        port.ignoreContentOffset();
        drawValueBar(port);
    }
    UTextEdit::objectUpdated(changed, message);
}

bool UValueBox::drawBackground(const URect&) {
    // With no arrows, frame, bar or title there is nothing to paint, and no port is opened.
    if ((style & kNoStepZone) && !(style & kFramed) && !(style & kValueBar) && title.isEmpty())
        return true;
    UDrawPort port(this);
    port.ignoreContentOffset();
    URect field(bounds);
    if (style & kValueBar)
        field.bottom += kValueBarHeight;
    UScheme* scheme = displayScheme();
    // In the small look the arrows come before the frame, since clearing their zone could paint
    // over its lines. In the large look they follow the field element, which would cover them.
    if ((style & kSmall) && !(style & kNoStepZone))
        drawStepArrows(port, 0);
    if (style & kFramed) {
        if (style & kSmall) {
            port.setPen(UPen(getTextFont().getColor()));
            port.frameRect(URect(field.left - 1, field.top - 1,
                                 field.right + kSmallStepZoneWidth + 1, field.bottom + 1));
        } else if (scheme) {
            const int32 border = schemeMetric(scheme, "datafieldborder");
            // The frame encloses text, bar and step zone together; without a zone it ends right
            // after the text area.
            URect framed(field.left - border, field.top - border,
                         field.right + ((style & kNoStepZone) ? 0 : kStepZoneWidth) + border,
                         field.bottom + border);
            scheme->drawElement(
                port, framed, value->isEnabled() ? kFieldElement : kInactiveFieldElement, nullptr);
        }
    }
    if (!(style & kNoStepZone) && !(style & kSmall))
        drawStepArrows(port, 0);
    if (style & kValueBar)
        drawValueBar(port);
    if (!title.isEmpty())
        drawTitle(port);
    return true;
}

// pressed is 0 for none, 1 for the upper and 2 for the lower half, the numbering trackStepZone
// uses.
void UValueBox::drawStepArrows(UDrawPort& port, int32 pressed) {
    if (style & kNoStepZone)
        return;
    const bool small = (style & kSmall) != 0;
    const int32 widen = ledWidening();
    // The large look leaves 3 pixels between text and buttons; the small one starts right at the
    // text.
    URect zone(bounds.right + (small ? 0 : 3), bounds.top - widen, bounds.right + zoneWidth(),
               bounds.bottom + widen);
    const int32 split = zone.top + zone.getHeight() / 2;
    URect upper(zone.left, zone.top, zone.right, split);
    URect lower(zone.left, split, zone.right, zone.bottom);
    UScheme* scheme = displayScheme();
    UColor arrows(int32(0));
    if (!small) {
        if (scheme) {
            port.setBrush(scheme->getBrush(kButtonFaceBrush));
            port.paintRect(zone);
            scheme->drawElement(port, upper, pressed == 1 ? kPressedButtonFace : kButtonFace,
                                nullptr);
            scheme->drawElement(port, lower, pressed == 2 ? kPressedButtonFace : kButtonFace,
                                nullptr);
            if (!value->isEnabled())
                arrows = scheme->getColor(kInactiveLabelColour);
        }
    } else {
        if (!(style & kNoBarClear)) {
            // The small look has no button faces, so the old arrows are cleared with the field's
            // brush, and with a bar also over the 4 pixels above and below.
            URect painted(zone);
            if (style & kValueBar) {
                painted.top -= 4;
                painted.bottom += 4;
            }
            port.setBrush(getFieldBrush());
            port.paintRect(painted);
        }
        arrows = getLedGadgetColor(scheme);
    }
    port.setPen(UPen(arrows));
    drawArrow(port, upper, true);
    drawArrow(port, lower, false);
}

void UValueBox::drawValueBar(UDrawPort& port) {
    if (!(style & kValueBar))
        return;
    UScheme* scheme = displayScheme();
    if (!(style & kNoBarClear)) {
        // This strip covers the text area too, so the text has to be drawn after the bar, never
        // before it.
        URect strip(bounds.left, bounds.top - 2, bounds.right, bounds.bottom + 4);
        port.setBrush(getFieldBrush());
        port.paintRect(strip);
    }
    const URect track = barTrack(bounds, ledWidening());
    port.setBrush(UBrush(skinColour(scheme, "valuebarback")));
    port.paintRect(track);
    const int32 w = track.getWidth() - 3;
    const int32 handleLeft = handleLeftIn(track, value->getNormalized());
    URect handle(handleLeft, track.top, handleLeft + 3, track.bottom);
    URect filled(track.left, track.top, handleLeft, track.bottom);
    // The fill joins the handle and the centre. With the centre at 30, a handle at 10 fills 13 to
    // 30 and one at 45 fills 30 to 45. A handle at 29 would give 32 to 30, a negative width that
    // the test below skips.
    if (style & kBarFromCentre) {
        const int32 centre = track.left + w / 2;
        if (handleLeft <= centre)
            filled = URect(handle.right, track.top, centre, track.bottom);
        else
            filled = URect(centre, track.top, handleLeft, track.bottom);
    }
    if (filled.getWidth() > 0) {
        port.setBrush(UBrush(skinColour(scheme, "valuebar")));
        port.paintRect(filled);
    }
    // Drawn last so that it stays on top of the track and the fill.
    port.setBrush(UBrush(skinColour(scheme, "valuebarhandle")));
    port.paintRect(handle);
}

// --- Preference --------------------------------------------------------------------------

const char16* UValueBox::getMouseModeName(int32 mode) {
    // Other mode numbers give an empty text instead of reading past the table.
    if (mode < 0 || mode > 2)
        return u"";
    return TranslatedString::get(modeNames[mode]);
}

void UValueBox::registerPreference() {
    // Without a host for preferences nothing is registered and the mode keeps its current value.
    if (!ValueBoxGlobals::addPreference)
        return;
    auto* list = new UStringListValue();
    for (int32 mode = 0; mode < 3; mode++) list->addString(getMouseModeName(mode));
    list->setValue(ValueBoxGlobals::mouseMode);
    ValueBoxGlobals::addPreference(kPreferenceSection, kPreferenceKey,
                                   TranslatedString::get(preferenceTitle), kPreferenceId, list,
                                   &UValueBox::onMouseModeChanged, "Editing", "Controls");
    list->dropReference();
}

// Works both ways: direction 1 takes the list's choice over as the shared mode, any other
// direction loads the current mode into the list. The tag test ignores lists that belong to other
// preferences.
void UValueBox::onMouseModeChanged(UValue* list, int32 direction) {
    if (!list || list->getTag() != kPreferenceId)
        return;
    if (direction == 1) {
        if (list->getValue() != ValueBoxGlobals::mouseMode)
            ValueBoxGlobals::mouseMode = list->getValue();
    } else
        list->setValue(ValueBoxGlobals::mouseMode);
}

// --- URationalValueBox -------------------------------------------------------------

URationalValueBox::URationalValueBox(const URect& frame, const char16* title, int32 style,
                                     UValue* value)
    : UTextDisplay(frame, style, value, title, 0) {
    // As with the value box, a missing value is replaced before createChildren, which hands it to
    // the text field and reads the fraction from it.
    if (!value) {
        auto* made = new URationalValue();
        setValue(made);
        made->dropReference();
    }
    createChildren();
}

URationalValueBox::URationalValueBox(const URationalValueBox& source, ControlCopyTag tag)
    : UTextDisplay(source, tag),
      textField(source.textField),
      leftBox(source.leftBox),
      rightBox(source.rightBox) {}

CmObject* URationalValueBox::clone() const {
    return new URationalValueBox(*this, ControlCopyTag());
}

// Looks through a proxy to the fraction behind it. The result is null for any other kind of value,
// so callers have to test it.
URationalValue* URationalValueBox::getRational() const {
    UValue* bound = value;
    if (bound && bound->isOfClass("UValueProxy", true))
        bound = static_cast<UValueProxy*>(bound)->getSubject();
    if (bound && bound->isOfClass(URationalValue::kClassName, true))
        return static_cast<URationalValue*>(bound);
    return nullptr;
}

void URationalValueBox::createChildren() {
    updateBounds();
    const bool small = (style & UValueBox::kSmall) != 0;
    // The width of the side boxes. At a width of 80 the small look gives 0 to 7, 7 to 73 and 73 to
    // 80. In the large look the left box is 0 to 10 and the field 9 to 71, so they overlap by a
    // pixel, and the right box runs one pixel past the frame.
    const int32 k = small ? 7 : 9;
    const int32 w = frame.getWidth(), h = frame.getHeight();
    textField =
        new UTextEdit(URect(k, 0, w - k, h), style & ~UValueBox::kFramed, value, getTitle(), 0);
    textField->setAttachFlags(kAttachAll);
    textField->setJustification(0);

    const int32 boxStyle = small ? (UUpDownBox::kUpDown | UUpDownBox::kLed) : UUpDownBox::kUpDown;
    URationalValue* rational = getRational();
    rightBox = new UUpDownBox(small ? URect(w - 7, 0, w, h) : URect(w - 9, 0, w + 1, h + 1),
                              boxStyle, nullptr, nullptr);
    leftBox = new UUpDownBox(small ? URect(0, 0, 7, h) : URect(0, 0, 10, h + 1), boxStyle, nullptr,
                             nullptr);
    // The right box steps the denominator, whose minimum of 1 keeps it from reaching zero; the
    // left box steps the numerator from 0. Without a fraction both start at 1.
    struct Part {
        UUpDownBox* box;
        int32 tag;
        int32 min;
        int32 shown;
        uint32 attach;
    } parts[] = {
        {rightBox, kDenominatorTag, 1, rational ? rational->getDenominator() : 1,
         kAttachRight | kAttachTop | kAttachBottom},
        {leftBox, kNumeratorTag, 0, rational ? rational->getNumerator() : 1,
         kAttachLeft | kAttachTop | kAttachBottom},
    };
    for (const Part& part : parts) {
        part.box->setBoxBrush(background);
        // The boxes were made without a value and so own a private one from 0 to 100. It reports
        // to this control, and the tag tells objectUpdated which half changed. The limits are set
        // before the number, so that a part above 100 is already in range.
        UValue* stepped = part.box->getValue();
        stepped->setTarget(this, part.tag, false);
        stepped->setMin(part.min);
        stepped->setMax(10000);
        stepped->setStepped(true);
        stepped->setValue(part.shown);
        part.box->setAttachFlags(part.attach);
    }
    addView(rightBox);
    addView(leftBox);
    addView(textField);
    setFlag(kWantsFocus, true);
}

void URationalValueBox::objectUpdated(CmObject* changed, int32 message) {
    URationalValue* rational = getRational();
    // A change of the fraction, direct or through a proxy, is copied into both arrow boxes. The
    // messages this causes find equal numbers in the branch below and stop there, so the updates
    // cannot circle.
    if (rational && message == 1 && (changed == rational || changed == value)) {
        setViewEnabled(rational->isEnabled());
        if (!rational->isEnabled())
            return;
        leftBox->getValue()->setValue(rational->getNumerator());
        rightBox->getValue()->setValue(rational->getDenominator());
        return;
    }
    if (changed && changed != value && changed->isOfClass(UValue::kClassName, true)) {
        auto* edited = static_cast<UValue*>(changed);
        const int32 tag = edited->getTag();
        // A change from an arrow box: 3/4 with the left box stepped up asks for 4/4, while the
        // other part is passed on as it is.
        if (tag == kNumeratorTag || tag == kDenominatorTag) {
            if (!rational)
                return;
            const int32 n = edited->getValue();
            if (tag == kNumeratorTag) {
                if (n != rational->getNumerator())
                    rational->setRationalAndPerform(n, rational->getDenominator());
                // Read back from the fraction, so that the box shows what was kept even if that
                // differs from the number requested.
                leftBox->getValue()->setValue(rational->getNumerator());
            } else {
                if (n != rational->getDenominator())
                    rational->setRationalAndPerform(rational->getNumerator(), n);
                rightBox->getValue()->setValue(rational->getDenominator());
            }
            return;
        }
    }
    UTextDisplay::objectUpdated(changed, message);
}

void URationalValueBox::setStyle(int32 newStyle) {
    UTextDisplay::setStyle(newStyle);
    // The child is null until createChildren has run. The frame style is removed again, as at its
    // creation.
    if (textField)
        textField->setStyle(newStyle & ~UValueBox::kFramed);
}

// Passes the font to the text field alone; the arrow boxes have no text to set in it.
void URationalValueBox::setFont(const UFont& newFont) {
    if (textField)
        textField->setFont(newFont);
}

void URationalValueBox::setJustification(uint8 flags) {
    if (textField)
        textField->setJustification(flags);
}

void URationalValueBox::setBackground(const UBrush& brush) {
    if (textField)
        textField->setBackground(brush);
    // The arrow halves take the same brush as the field, so the three parts keep one background.
    for (UUpDownBox* box : {leftBox, rightBox})
        if (box)
            box->setBoxBrush(brush);
}

}  // namespace Kestrovan
