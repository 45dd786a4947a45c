/*
 * Maps a value's normalised position to pixels and back, and builds the slider's drawing, key and
 * mouse handling on that mapping. getHandleRect and positionToNormalized are its two halves and
 * must agree on travel, reversal and end zones. Drawing uses cachedPosition, which attached and
 * redrawRect take from the value, while input asks the value itself. A press that is not given to
 * the popup picks a mode in onMouseDown, which opens an edit on the value and polls in
 * trackPointer or rampTowards until the buttons are up; both loops process pending events
 * themselves.
 */
#include "gui/controls/uslider.h"

#include <cmath>
#include <cstring>

#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "gui/controls/upopupslider.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/core/uslidermode.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ugeometry.h"
#include "gui/graphics/upen.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The initialiser runs for its side effect: it enters the factory for control kind 5 during static
// initialisation.
const bool registered = registerSchemeControl(5, &USlider::createSchemeControl);

// Called on each round of the mouse loops, which hold on to control until the button is released.
// Does nothing while no controller exists.
void processPendingEvents() {
    if (UController* controller = UController::peekInstance())
        controller->processPendingEvents();
}

// The skin colour of the name, else named colour 15.
UColor skinColor(UScheme* scheme, const char* name) {
    // Colour 15 is set first so that the result is defined even without a scheme.
    UColor colour(int32(15));
    if (scheme)
        scheme->getNamedColor(name, 15, colour);
    return colour;
}

// The virtual key of a key name of the key table; 0 when none is called so.
uint8 keyNamed(const char* name) {
    // Codes without a name yield null and are skipped. The search starts at 1 because 0 is the
    // answer for "not found".
    for (int32 code = 1; code <= UKeyCode::kNamedKeyCount; code++)
        if (const char* known = UKeyCode::getKeyName(uint8(code)))
            if (std::strcmp(known, name) == 0)
                return uint8(code);
    return 0;
}

void fillAndFrame(UDrawPort& port, const UPolygon& polygon, const UColor& colour) {
    port.setPen(UPen(colour));
    port.setBrush(UBrush(colour));
    port.fillPolygon(polygon);
    port.framePolygon(polygon);
}

// A value made by the slider tells nobody of its initial setting.
void forgetInitialChange(UValue* made) {
    // During shutdown the update handler is left alone.
    if (FObject::isTerminating())
        return;
    if (UpdateHandler* handler = UpdateHandler::instance(true))
        handler->cancelDeferredChanges(static_cast<FObject*>(made));
}

}  // namespace

USlider::USlider(const URect& frame, int32 style, UValue* value)
    : UControl(frame, nullptr, value, style) {
    resetGeometry();
}

USlider::USlider(const URect& frame, int32 style, int32 initial, int32 min, int32 max)
    : UControl(frame, nullptr, nullptr, style) {
    // The reference from new is dropped once setValue has bound the value. The slider's own
    // reference then keeps it alive, which the call after the drop relies on.
    auto* own = new UIntValue(min, max);
    own->setValue(initial);
    setValue(own);
    own->dropReference();
    forgetInitialChange(own);
    resetGeometry();
}

USlider::USlider(const URect& frame, int32 style, int32 initial, int32 min, int32 max,
                 int32 defaultValue)
    : UControl(frame, nullptr, nullptr, style) {
    auto* own = new UIntDefValue(min, max, defaultValue);
    own->setValue(initial);
    setValue(own);
    own->dropReference();
    // Has to follow setValue on the value, since that is the change whose pending notification is
    // cancelled.
    forgetInitialChange(own);
    resetGeometry();
}

// Size and position are copied rather than recomputed by resetGeometry, so a handle size set
// through setHandleSize survives cloning.
USlider::USlider(const USlider& source, ControlCopyTag tag)
    : UControl(source, tag), handleSize(source.handleSize), cachedPosition(source.cachedPosition) {}

CmObject* USlider::clone() const {
    return new USlider(*this, ControlCopyTag());
}

UView* USlider::createSchemeControl(const URect& frame, int32 style, UValue* value, const char16*) {
    return new USlider(frame, style, value);
}

// --- Geometry -------------------------------------------------------------------------

bool USlider::isSmall() const {
    return (style & (kVerticalSmall | kVerticalSmallReversed | kHorizontalSmall |
                     kHorizontalSmallReversed)) != 0;
}

// Reversal comes from the style or from the value's kind. kNoReverse overrules only the kind; the
// two reversed small styles return before it is looked at.
bool USlider::isReversed() const {
    if (style & (kVerticalSmallReversed | kHorizontalSmallReversed))
        return true;
    return !(style & kNoReverse) &&
           (uint32(value->getKindCode()) & UValue::kInvertedWheelKind) != 0;
}

// Needs kRamp together with one of the three listed small styles. Drawing, hit testing and both
// halves of the pixel mapping depend on this one answer.
bool USlider::hasRampEndZones() const {
    return (style & kRamp) &&
           (style & (kVerticalSmall | kVerticalSmallReversed | kHorizontalSmall)) != 0;
}

// A popup bar's handle is as long as the shorter side of the frame, for example 20 for a frame of
// 120 by 20.
void USlider::applyHandleSizeRule() {
    if (style & kPopup)
        handleSize = std::min(frame.getWidth(), frame.getHeight());
    else
        handleSize = isSmall() ? 10 : 16;
}

// The position stays 0 until attached or redrawRect reads the value.
bool USlider::resetGeometry() {
    applyHandleSizeRule();
    updateBounds();
    cachedPosition = 0.0f;
    return true;
}

// A border takes 2 pixels on every side: a frame of 100 by 20 leaves bounds of 2, 2, 98, 18.
void USlider::updateBounds() {
    const int32 i = (style & kBorder) ? 2 : 0;
    bounds = URect(i, i, frame.getWidth() - i, frame.getHeight() - i);
}

void USlider::getHandleRect(URect& rect, float normalized, int32* travel) {
    const bool vertical = isVertical();
    const bool zones = hasRampEndZones();
    const int32 length = vertical ? getHeight() : getWidth();
    // The handle's leading edge moves over the length less the handle itself and both end zones. A
    // small ramp slider 134 long has 134 - 10 - 24 = 100 pixels of travel.
    const int32 run = length - handleSize - (zones ? 2 * kEndZone : 0);
    const float t = float(run);
    int32 start;
    // Equal flags mean that the position grows with the pixel coordinate: horizontal normal or
    // vertical reversed. With a travel of 100, position 0.25 starts at 25 there and at 75 in the
    // other two cases, where 1 lies at the left or top.
    if (vertical == isReversed())
        start = int32(std::floor(t * normalized));
    else
        start = int32(std::floor(t - normalized * t));
    if (zones)
        start += kEndZone;
    if (vertical)
        rect = URect(0, start, getWidth(), start + handleSize);
    else
        rect = URect(start, 0, start + handleSize, getHeight());
    if (travel)
        *travel = run;
}

// The inverse of getHandleRect. The offset must hold the grabbed distance within the handle plus
// the leading end zone, if there is one.
float USlider::positionToNormalized(const UPoint& p, int32 travel, bool fine, float reference,
                                    int32 offset) {
    float n = isVertical() ? 1.0f - float(p.v - offset) / float(travel)
                           : float(p.h - offset) / float(travel);
    if (isReversed())
        n = 1.0f - n;
    // With reference 0.5, a pointer at 0.7 gives 0.52 in fine movement.
    if (fine)
        n = reference + (n - reference) / 10.0f;
    // A travel of 0 can divide 0 by 0. The NaN would pass both comparisons of the clamp below, so
    // it is caught first; infinities are clamped.
    if (std::isnan(n))
        return 0.0f;
    return n < 0.0f ? 0.0f : n > 1.0f ? 1.0f : n;
}

// --- Drawing --------------------------------------------------------------------------

bool USlider::redrawRect(const URect& rect) {
    if (!isOpen())
        return true;
    // A disabled value leaves the cached position as it was; drawContent draws no handle for it.
    if (value->isEnabled())
        cachedPosition = value->getNormalized();
    invalidRect(rect);
    // Paints at once instead of waiting for the next paint, unless updates are being deferred.
    if (!isUpdateDeferred())
        if (UWindow* window = getWindow())
            window->updateNow();
    return true;
}

void USlider::attached(UView* parent) {
    // Set before the base class attaches the view, so that the position is ready for whatever
    // happens there. -1 marks a disabled value.
    cachedPosition = value->isEnabled() ? value->getNormalized() : -1.0f;
    UControl::attached(parent);
}

// The track goes first because the handle is painted over it through the same port.
void USlider::drawContent(const URect& region) {
    UDrawPort port(this);
    drawTrack(port, region, false);
    if (value->isEnabled()) {
        URect handle;
        getHandleRect(handle, cachedPosition, nullptr);
        drawHandle(port, handle, false);
    }
}

bool USlider::drawBackground(const URect&) {
    if (!(style & kBorder))
        return true;
    UDrawPort port(this);
    // The border lies outside the bounds, so it is drawn in frame coordinates, without the content
    // offset.
    port.ignoreContentOffset();
    const URect whole(0, 0, frame.getWidth(), frame.getHeight());
    if (const UBrush* background = getBackgroundColor()) {
        port.setBrush(*background);
        port.paintRect(whole);
    }
    if (UScheme* scheme = schemeOf(this))
        scheme->drawFrame(port, whole, 0);
    return true;
}

void USlider::drawTrack(UDrawPort& port, const URect& updateRect, bool) {
    UScheme* scheme = schemeOf(this);
    const URect local = getLocalRect();
    if (style & kPopup) {
        // The outline runs around the whole frame and needs the offset off; the fill after it
        // covers the local rectangle and needs the offset back.
        port.ignoreContentOffset();
        UPen pen(scheme ? scheme->getColor(12) : UColor(int32(0)));
        port.setPen(pen);
        port.frameRect(URect(0, 0, frame.getWidth(), frame.getHeight()));
        port.restoreContentOffset();
        port.setBrush(UBrush(skinColor(scheme, "valuebarback")));
        port.paintRect(local);
        return;
    }
    if (style & kVolume) {
        // The wedge is a right triangle, low at the left and full height at the right. One colour
        // edges its bottom and right sides, another its slope. This look returns before any
        // background or groove is drawn.
        URect r(local);
        r.insetXY(3, 2);
        r.offset(0, -1);
        UPolygon wedge;
        wedge.addPoint(Point(r.left, r.bottom));
        wedge.addPoint(Point(r.right, r.bottom));
        wedge.addPoint(Point(r.right, r.top));
        port.setBrush(UBrush(int32(5)));
        port.setPen(UPen(int32(5)));
        port.fillPolygon(wedge);
        port.setPen(UPen(int32(4)));
        port.moveTo(UPoint(r.left, r.bottom));
        port.lineTo(UPoint(r.right, r.bottom));
        port.lineTo(UPoint(r.right, r.top));
        port.setPen(UPen(int32(10)));
        port.lineTo(UPoint(r.left, r.bottom));
        return;
    }
    // Without a background of its own the slider's parent shows through.
    if (const UBrush* background = getBackgroundColor()) {
        port.setBrush(*background);
        port.paintRect(updateRect);
    }
    port.setClipRect(updateRect);
    // The groove is a thin line along the middle: a vertical slider 20 wide is inset by 9 on both
    // sides, leaving 2 pixels. Its ends lie half a handle in, so that without end zones the
    // handle's centre meets them at the extremes.
    URect groove(local);
    const bool zones = hasRampEndZones();
    if (isVertical()) {
        groove.insetXY(getWidth() / 2 - 1, handleSize / 2);
        if (zones) {
            groove.insetXY(0, 6);
            groove.bottom -= 1;
        }
    } else {
        groove.insetXY(handleSize / 2, getHeight() / 2 - 1);
        if (zones) {
            groove.insetXY(6, 0);
            groove.right -= 1;
        }
    }
    if (scheme)
        scheme->drawGroove(port, groove, 0);
    // Widens the clip from the update rectangle to the whole slider, for the arrows and also for
    // the handle that drawContent draws next through this port.
    port.setClipRect(local);
    if (zones)
        drawEndZoneArrows(port);
}

// Colour 0 is used on a bright background, colour 1 on a darker one or when there is none. Arrow
// size follows the slider's thickness: at a width of 20, s is 4 and the upper arrow has its tip at
// (9, 2) and its base from 5 to 13 at height 6.
void USlider::drawEndZoneArrows(UDrawPort& port) {
    const UBrush* background = getBackgroundColor();
    const bool bright = background && background->color.isBrighterThan(110);
    const UColor colour(int32(bright ? 0 : 1));
    const int32 w = getWidth(), h = getHeight();
    UPolygon first, second;
    if (isVertical()) {
        const int32 s = w / 5, c = w / 2 - 1;
        first.addPoint(Point(c, 2));
        first.addPoint(Point(c + s, 2 + s));
        first.addPoint(Point(c - s, 2 + s));
        second.addPoint(Point(c, h - 4));
        second.addPoint(Point(c - s, h - 4 - s));
        second.addPoint(Point(c + s, h - 4 - s));
    } else {
        const int32 s = h / 5, c = h / 2 - 1;
        first.addPoint(Point(3, c));
        first.addPoint(Point(3 + s, c - s));
        first.addPoint(Point(3 + s, c + s));
        second.addPoint(Point(w - 4, c));
        second.addPoint(Point(w - 4 - s, c + s));
        second.addPoint(Point(w - 4 - s, c - s));
    }
    fillAndFrame(port, first, colour);
    fillAndFrame(port, second, colour);
}

void USlider::drawHandle(UDrawPort& port, URect& handleRect, bool) {
    UScheme* scheme = schemeOf(this);
    if (style & kPopup) {
        const URect local = getLocalRect();
        // The filled part of the value bar: below the handle when vertical, left of it when
        // horizontal. It is empty when the handle touches that end.
        URect before(local);
        if (isVertical())
            before.top = handleRect.bottom;
        else
            before.right = handleRect.left;
        if (!before.isEmpty()) {
            port.setBrush(UBrush(skinColor(scheme, "valuebar")));
            port.paintRect(before);
        }
        port.setBrush(UBrush(skinColor(scheme, "valuebarhandle")));
        port.paintRect(handleRect);
        return;
    }
    if (scheme) {
        port.setBrush(scheme->getBrush(0));
        port.paintRect(handleRect);
        scheme->drawElement(port, handleRect, 4, nullptr);
    } else
        port.paintRect(handleRect);
}

// --- Input ----------------------------------------------------------------------------

int32 USlider::handleMessage(FMessage& message) {
    if (!message.isMessage("Wheel"))
        return UControl::handleMessage(message);
    int64 axis = 0, distance = 0;
    message.getInt("Axis", axis);
    message.getInt("Distance", distance);
    if (axis == 2 && !isVertical()) {
        // The substitute message carries only distance and axis; other attributes of the original
        // do not reach the base class.
        FMessage turned("Wheel");
        turned.setInt("Distance", distance);
        turned.setInt("Axis", 1);
        return UControl::handleMessage(turned);
    }
    if ((style & (kVerticalSmallReversed | kHorizontalSmallReversed)) && !(style & kNoReverse)) {
        FMessage turned("Wheel");
        turned.setInt("Distance", -distance);
        turned.setInt("Axis", axis);
        return UControl::handleMessage(turned);
    }
    return UControl::handleMessage(message);
}

// A disabled slider swallows the key. A key with modifiers is refused, so that it stays available
// to others.
bool USlider::onKeyDown(const UKeyCode& key) {
    if (!value->isEnabled())
        return true;
    if (!wantsFocus() || key.modifiers != 0)
        return false;
    // The names are looked up once, on the first key that gets this far, and shared by all
    // sliders.
    static const uint8 space = keyNamed("Space"), end = keyNamed("End"), home = keyNamed("Home"),
                       left = keyNamed("Left Arrow"), down = keyNamed("Down Arrow"),
                       up = keyNamed("Up Arrow"), right = keyNamed("Right Arrow"),
                       pageUp = keyNamed("PgUp"), pageDown = keyNamed("PgDown");
    const uint8 code = key.virtualKey;
    // keyNamed gives 0 for an unknown name, so a key without a virtual code would otherwise match
    // such an entry.
    if (code == 0)
        return false;
    // Keys act on the value and ignore reversal: End sets the minimum and Home the maximum,
    // wherever these lie on screen. A page key makes ten single steps.
    if (code == space)
        value->resetToDefault();
    else if (code == end)
        value->setValueAndPerform(value->getMin());
    else if (code == home)
        value->setValueAndPerform(value->getMax());
    else if (code == left || code == down)
        value->decrement();
    else if (code == up || code == right)
        value->increment();
    else if (code == pageUp)
        for (int32 i = 0; i < 10; i++) value->increment();
    else if (code == pageDown)
        for (int32 i = 0; i < 10; i++) value->decrement();
    else
        return false;
    return true;
}

bool USlider::onMouseDown(const Point& where) {
    if (!value->isEnabled())
        return true;
    // Comes before every mode, so a press that resets the value starts neither a popup nor a drag.
    if (checkResetToDefault())
        return true;
    const uint32 modifiers = UController::getKeyModifiers();
    const bool vertical = isVertical();
    if (style & kPopup) {
        Point anchor = vertical ? Point(bounds.right + 10, bounds.top + getHeight() / 2)
                                : Point(bounds.left + getWidth() / 2, bounds.bottom + 5);
        localToScreenPoint(anchor);
        UPopupSlider::run(this, UPoint(anchor), value,
                          vertical ? UPopupSlider::kVertical : UPopupSlider::kHorizontal);
        return true;
    }
    URect handle;
    int32 travel = 0;
    // Uses the value's present position, not the cached one. The travel found here serves the
    // whole drag.
    getHandleRect(handle, value->getNormalized(), &travel);
    bool onHandle = handle.containsPoint(where);
    if ((style & kMouseTransparent) && !onHandle)
        return false;

    const bool zones = hasRampEndZones();
    // The first style word found wins, in the order jump, touch, relative, ramp; without one the
    // global mode applies.
    int32 mode;
    if (style & kJump)
        mode = kJumpMode;
    else if (style & kTouch)
        mode = kTouchMode;
    else if (style & kRelative)
        mode = kRelativeMode;
    else if (style & kRamp) {
        mode = kRampMode;
        // Only the arrows ramp; between them a press jumps. On a track 134 long, that is the
        // stretch from 12 to 122.
        if (zones) {
            URect inner(getLocalRect());
            if (vertical)
                inner.insetXY(0, kEndZone);
            else
                inner.insetXY(kEndZone, 0);
            if (inner.containsPoint(where))
                mode = kJumpMode;
        }
    } else
        mode = SliderGlobals::sliderMode;

    // Option forces dragging in any mode, even for a press off the handle in touch mode, which is
    // otherwise consumed without effect.
    const bool force = (modifiers & UKeyCode::kOption) != 0;
    if (!force && mode == kTouchMode && !onHandle)
        return true;

    const int32 pressOffset = vertical ? where.v - handle.top : where.h - handle.left;
    // On the handle, the grabbed pixel stays under the pointer; elsewhere the handle is centred on
    // it.
    int32 grab = onHandle ? pressOffset : (vertical ? handleSize / 2 : handleSize / 2 - 1);
    Point shift;
    // Off the handle, the first round must set the value even if the pointer has not moved. On the
    // handle, a click without movement leaves the value alone.
    bool trackAlways = !onHandle;
    if (mode == kRelativeMode) {
        if (!onHandle) {
            // The handle keeps its distance to the pointer: every pointer
            // position is moved back by the press's distance from the
            // handle's centre, which the pointer then holds.
            const int32 by = pressOffset - handleSize / 2;
            // For a handle at 40 to 56 and a press at 90, the shift is 50 - 8 = 42. The pointer
            // then counts as 48, and less the grab of 8 this gives 40, the handle's present start.
            shift = Point(by, by);
            grab = handleSize / 2;
            onHandle = true;
            trackAlways = false;
        }
        // Switched only after the touch test above, which would otherwise drop a relative press
        // off the handle. From here on the mode only has to differ from kRampMode.
        mode = kTouchMode;
    }
    // getHandleRect adds the leading zone to the handle's start, so the way back has to subtract
    // it too.
    if (zones)
        grab += kEndZone;

    const float start = value->getNormalized();
    // All changes of one press lie between beginEdit and endEdit; both branches return here when
    // the button is released.
    value->beginEdit();
    if (force || mode != kRampMode || handle.containsPoint(where))
        trackPointer(where, trackAlways, grab, shift, travel, start);
    else
        rampTowards(where, handle, grab);
    value->endEdit(true);
    return true;
}

void USlider::trackPointer(const Point& where, bool trackAlways, int32 grab, const Point& shift,
                           int32 travel, float start) {
    float snap = 0.0f;
    bool hasSnap = false;
    float defaultValue = 0.0f;
    const int32 min = getMin();
    const int64 span = value->getSpan();
    // The default becomes a normalised position: 50 with minimum 0 and span 100 gives 0.5. A span
    // of 0 would divide by zero, so it gets no snapping.
    if (value->getFloatDefault(&defaultValue) && span > 0) {
        snap = (defaultValue - float(min)) / float(span);
        hasSnap = true;
    }
    const bool vertical = isVertical();
    float reference = start, lastSet = start;
    // Shifted like every later pointer position, so that an unmoved pointer compares equal.
    Point last(where.h - shift.h, where.v - shift.v);
    while (heldMouseButtons() != 0) {
        UPoint p;
        if (getMousePosition(p)) {
            p.h -= shift.h;
            p.v -= shift.v;
            if (trackAlways || (vertical ? p.v != last.v : p.h != last.h)) {
                last = p;
                const bool fine = (UController::getKeyModifiers() & UKeyCode::kShift) != 0;
                float n = positionToNormalized(p, travel, fine, reference, grab);
                if (hasSnap) {
                    // One pixel covers a range of positions, from n to the next pixel's m. A
                    // default strictly inside it would be unreachable, so it is taken exactly:
                    // with a travel of 75, pixels 37 and 38 give 0.493 and 0.507, and 0.5 is set.
                    // Both orders are tested because m is smaller than n when positions fall with
                    // the coordinate.
                    const float m = positionToNormalized(UPoint(p.h + 1, p.v + 1), travel, fine,
                                                         reference, grab);
                    if ((snap > n && snap < m) || (snap > m && snap < n))
                        n = snap;
                }
                // While Shift is held the reference stands still at the last normal position, and
                // fine movement is measured from there.
                if (!fine)
                    reference = n;
                if (n != lastSet) {
                    value->setNormalized(n, true);
                    lastSet = n;
                }
            }
        }
        processPendingEvents();
    }
}

void USlider::rampTowards(const Point& where, URect handle, int32 grab) {
    const bool vertical = isVertical();
    const bool reversed = isReversed();
    float q = value->getNormalized();
    // q counts in screen direction, rightwards or upwards, so that direction needs no reversal; it
    // is turned back when the value is set.
    if (reversed)
        q = 1.0f - q;
    int32 direction;
    if (vertical)
        direction = where.v > handle.bottom ? -1 : 1;
    else
        direction = where.h >= handle.left ? 1 : -1;
    int32 interval = 500;
    uint32 lastStep = UController::readTicks();
    int32 steps = 0;
    UPoint pointer(where);
    while (heldMouseButtons() != 0) {
        const uint32 now = UController::readTicks();
        // The first step comes at once, the second after more than 500 ticks, later ones after
        // more than 50. The unsigned difference stays right when the tick counter wraps.
        if (steps == 0 || int32(now - lastStep) > interval) {
            // Stops once the handle has reached the pointer or the pointer has moved back past it.
            // The pointer is read again after each step, so the ramp follows it.
            bool stop;
            if (vertical)
                stop = direction > 0 ? pointer.v > handle.bottom - grab
                                     : pointer.v <= handle.bottom - grab;
            else
                stop = direction > 0 ? pointer.h < handle.left + grab
                                     : pointer.h >= handle.left + grab;
            if (stop)
                break;
            const float step =
                (UController::getKeyModifiers() & UKeyCode::kShift) ? 1.0f / 300.0f : 0.01f;
            // q is a running sum and is not read back from the value, so a value that rounds to
            // coarse steps cannot swallow the small increments. Crossing the whole range takes 100
            // steps, or 300 with Shift.
            q += float(direction) * step;
            value->setNormalized(reversed ? 1.0f - q : q, true);
            getMousePosition(pointer);
            if (++steps == 2)
                interval = 50;
            lastStep = now;
            // The next stop test needs the handle where the value really put it, not where q
            // would.
            getHandleRect(handle, value->getNormalized(), nullptr);
        }
        processPendingEvents();
    }
}

}  // namespace Kestrovan
