/*
 * Turns a value's normalised position into a point on a circle and a mouse point back into a
 * position. Drawing goes through getHandlePoint to the virtual drawBody and drawHandle, which the
 * bitmap and film strip knobs replace, and drawHandle records where the handle was put. A press
 * runs onMouseDown, which either resets, opens the popup slider or stays in its own event loop
 * until the buttons are up, writing the value inside one beginEdit and endEdit pair. Geometry,
 * drawing and dragging share the radius and the gap rule, so a change to one angle formula has to
 * be matched in the other.
 */
#include "gui/controls/uknob.h"

#include <cmath>
#include <cstring>

#include "components/fmessage.h"
#include "gui/controls/upopupslider.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/core/uelementmakers.h"
#include "gui/core/uknobmode.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ufilmstrip.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/upen.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A gap knob's travel (3/2 pi) and its start (5/4 pi), as single-precision
// angles.
constexpr float kGapTravel = 4.71238898038469f;
constexpr float kGapStart = 3.9269907f;
constexpr double kFullTravel = 6.283185307179586;
// Drawing angles run clockwise from straight up, so a knob without a gap starts at pi, the bottom,
// and makes one full turn.
constexpr float kFullStart = 3.1415927f;
constexpr int32 kDataFont = 5;

// The view builder makes knobs through these.
const bool registered = [] {
    // Runs during static initialisation, so the makers are in place once this file's statics are
    // set up; the bool exists only to give the lambda a place to run.
    UElementMakers::knob = [](const URect& rect, int32 style, UValue* value) -> UView* {
        return new UKnob(rect, style, value);
    };
    UElementMakers::bitmapKnob = [](const URect& rect, int32 style, UValue* value, UBitmap* handle,
                                    UBitmap* background, const Point& offset) -> UView* {
        return new UBitmapKnob(rect, style, value, handle, background, UPoint(offset));
    };
    UElementMakers::animatedKnob = [](const URect& rect, int32 style, UValue* value,
                                      UFilmStrip* strip) -> UView* {
        return new UAnimatedKnob(rect, style, value, strip);
    };
    return true;
}();

bool processPendingEvents() {
    UController* controller = UController::peekInstance();
    // With no controller there is nothing to process and the answer is true, so a drag loop then
    // ends by the mouse buttons alone.
    return !controller || controller->processPendingEvents() != 0;
}

// The handle bitmap rotated clockwise by the angle about the centres into
// the buffer (nearest pixel); what falls outside the handle stays as it is.
void rotateInto(UDIBitmap* buffer, UBitmap* source, double angle) {
    // Works backwards from each buffer pixel to the handle pixel it comes from, so the rotated
    // picture has no holes, as it could if handle pixels were pushed forward.
    UDIBitmap pixels(source);
    const int32 sw = pixels.getWidth(), sh = pixels.getHeight();
    const int32 dw = buffer->getWidth(), dh = buffer->getHeight();
    const double cosine = std::cos(angle), sine = std::sin(angle);
    const double scx = sw / 2.0, scy = sh / 2.0, dcx = dw / 2.0, dcy = dh / 2.0;
    for (int32 y = 0; y < dh; y++) {
        uint8* to = buffer->getRow(y);
        if (!to)
            return;
        for (int32 x = 0; x < dw; x++) {
            // The half moves the sample to the middle of the pixel, which keeps the rotation
            // symmetric about the centre.
            const double dx = x + 0.5 - dcx, dy = y + 0.5 - dcy;
            // Floor rather than plain truncation: a source position of -0.3 must become -1 and be
            // rejected, not 0 and repeat the edge pixel.
            const auto sx = int32(std::floor(dx * cosine + dy * sine + scx));
            const auto sy = int32(std::floor(-dx * sine + dy * cosine + scy));
            if (sx < 0 || sy < 0 || sx >= sw || sy >= sh)
                continue;
            const uint8* from = pixels.getRow(sy);
            // Pixels are four bytes wide here. One whose first byte is zero is skipped, so the
            // buffer's fill shows through; copied pixels get 0xFF in that byte below.
            if (!from || from[sx * 4] == 0)
                continue;
            std::memcpy(to + x * 4, from + sx * 4, 4);
            to[x * 4] = 0xFF;
        }
    }
    buffer->setChanged();
}

}  // namespace

// --- UKnob ------------------------------------------------------------------------------

UKnob::UKnob(const URect& frame, int32 style, UValue* value)
    : UControl(frame, nullptr, value, style), radius((frame.right - frame.left) / 2) {}

UKnob::UKnob() = default;

UKnob::UKnob(const UKnob& source, ControlCopyTag tag)
    : UControl(source, tag), radius(source.radius), handlePosition(source.handlePosition) {}

CmObject* UKnob::clone() const {
    return new UKnob(*this, ControlCopyTag());
}

bool UKnob::hasGap() {
    return !(style & kAlphaDial) && !value->isWrapping();
}

double UKnob::getShownPosition() {
    const double n = value->getNormalized();
    return (style & kInvert) ? 1.0 - n : n;
}

void UKnob::getHandlePoint(UPoint& point) {
    const double p = getShownPosition();
    // With a gap, position 0 lies at the lower left, 0.5 straight up and 1 at the lower right. For
    // radius 20, position 0 gives the point (6, 34) and position 0.5 gives (20, 0).
    const float angle =
        hasGap() ? float(p) * kGapTravel + kGapStart : float(p * kFullTravel + kFullStart);
    const double r = radius;
    point.h = int32(std::sin(angle) * r + r + 0.5);
    point.v = int32(r - std::cos(angle) * r + 0.5);
}

float UKnob::valueFromPoint(const UPoint& point) {
    // The vertical difference is flipped so that up is positive. The angle then runs
    // counter-clockwise from the right through 0 to 2 pi, unlike the clockwise angles used for
    // drawing.
    const double dx = point.h - radius, dy = radius - point.v;
    double angle;
    if (dy != 0) {
        // atan covers only half a turn, so points below the centre get pi added. A point level
        // with the centre is handled apart to avoid dividing by zero, and the centre itself counts
        // as left.
        angle = kPi / 2 - std::atan(dx / dy);
        if (dy < 0)
            angle += kPi;
    } else
        angle = dx > 0 ? 0.0 : kPi;
    const double f = angle / (2 * kPi);
    if (hasGap()) {
        // The dead sector is the quarter turn around the bottom at 0.75. Its left half snaps to 0
        // and its right half to 1.
        if (f > 0.625 && f < 0.875)
            return f < 0.75 ? 0.0f : 1.0f;
        // Measures the turn from the lower right end backwards and stretches three quarters of a
        // circle to the full range. Straight up, f is 0.25, so 0.375 times 4/3 is 0.5 and the
        // result is 0.5.
        return float(1.0 - (f >= 0.875 ? f - 0.875 : f + 0.125) * 1.3333333333333333);
    }
    // Without a gap both ends meet at the bottom: straight down yields 1, and a point just left of
    // it yields nearly 0.
    return float(1.0 - (f >= 0.75 ? f - 0.75 : f + 0.25));
}

bool UKnob::hitTest(const Point& p) {
    const int32 half = getWidth() / 2;
    const int32 dx = p.h - getWidth() / 2, dy = p.v - getHeight() / 2;
    // The squares are taken in 64 bits so that large coordinates cannot overflow. Half the width
    // is the radius even if the view is taller than wide.
    return int64(dx) * dx + int64(dy) * dy <= int64(half) * half;
}

int32 UKnob::handleMessage(FMessage& message) {
    if (message.isMessage("Wheel")) {
        int64 axis = 0, distance = 0;
        message.getInt("Axis", axis);
        message.getInt("Distance", distance);
        if (axis == 2) {
            // The base class gets a fresh message with axis 2 renamed to axis 1 and the same
            // distance, so both axes take one path.
            FMessage turned("Wheel");
            turned.setInt("Distance", distance);
            turned.setInt("Axis", 1);
            return UControl::handleMessage(turned);
        }
    }
    return UControl::handleMessage(message);
}

void UKnob::drawContent(const URect&) {
    UDrawPort port(this);
    drawBody(port, false);
    UPoint point;
    getHandlePoint(point);
    drawHandle(port, point, false);
}

void UKnob::eraseHandle(UDrawPort& port, bool) {
    UKnob::drawBody(port, true);
}

void UKnob::drawBody(UDrawPort& port, bool) {
    UPen pen(int32(9));
    pen.width = 3;
    pen.antialias = 1;
    port.setPen(pen);
    URect circle = getLocalRect();
    circle.inset(1);
    port.frameEllipse(circle, 0.0f, float(kFullTravel));
}

void UKnob::drawHandle(UDrawPort& port, const UPoint& position, bool) {
    UPen pen(int32(9));
    pen.width = 3;
    pen.antialias = 1;
    port.setPen(pen);
    port.moveTo(UPoint(getWidth() / 2, getHeight() / 2));
    port.lineTo(position);
    handlePosition = position;
}

bool UKnob::onMouseDown(const Point& where) {
    if (checkResetToDefault())
        return true;
    const uint32 modifiers = UController::getKeyModifiers();
    UController* controller = UController::peekInstance();
    // Option must be the only modifier to open the slider; Option with Shift goes on to a drag.
    // This path returns before beginEdit, so no edit is left open here.
    if (((style & kPopupSlider) && controller && controller->getMouseButtons() == 1) ||
        modifiers == UKeyCode::kOption) {
        Point anchor(getWidth() + 1, getHeight() / 2 + bounds.top);
        localToScreenPoint(anchor);
        UPopupSlider::run(this, UPoint(anchor), value, UPopupSlider::kVertical);
        return true;
    }
    value->beginEdit();

    enum Kind { kAbsolute, kRelative, kLinearDrag } kind;
    const int16 mode = KnobGlobals::knobMode;
    const Kind circular = mode == kRelativeCircularMode ? kRelative : kAbsolute;
    kind = (mode == kLinearMode || (style & kLinear)) ? kLinearDrag : circular;
    // Option alone has already left above, so this applies to Option combined with another
    // modifier. It swaps linear and circular dragging, while Shift without Option swaps the two
    // circular kinds.
    if (modifiers & UKeyCode::kOption)
        kind = kind == kLinearDrag ? circular : kLinearDrag;
    else if (modifiers & UKeyCode::kShift) {
        if (kind == kAbsolute && mode == kCircularMode)
            kind = kRelative;
        else if (kind == kRelative && mode == kRelativeCircularMode)
            kind = kAbsolute;
    }
    if ((style & kAlphaDial) && kind == kLinearDrag)
        kind = circular;

    float cur = float(getShownPosition());
    bool shift = (modifiers & UKeyCode::kShift) != 0;
    // A linear drag needs 200 pixels for the full range, or 350 with Shift held.
    float sensitivity = shift ? 1.0f / 350.0f : 1.0f / 200.0f;
    UPoint anchor(where);
    float anchorValue = cur;
    // An absolute drag starts its gap check from the pressed spot, not from the old value, so a
    // first click far from the handle is not mistaken for a jump across the gap.
    float last = kind == kAbsolute ? valueFromPoint(UPoint(where)) : cur;
    bool turnTaken = false;
    double turnCos = 1.0, turnSin = 0.0;
    const bool gap = hasGap();

    UDesktop* desktop = UDesktop::instance();
    UWindow* previous = desktop->getActiveWindow();
    UWindow* window = getWindow();
    if (window)
        desktop->setActiveWindowEx(window, true);

    // An impossible position, so the first one read always counts as new. An absolute drag
    // therefore follows the press even if the mouse never moves.
    UPoint before(INT32_MIN, INT32_MIN);
    while (processPendingEvents() && heldMouseButtons() != 0) {
        UPoint p;
        if (!getMousePosition(p) || (p.h == before.h && p.v == before.v))
            continue;
        before = p;
        float next = cur;
        if (kind == kLinearDrag) {
            const bool shiftNow = (UController::getKeyModifiers() & UKeyCode::kShift) != 0;
            if (shiftNow != shift) {
                // When Shift changes, the drag starts afresh from the present point and value.
                // Otherwise the distance already covered would be rescaled and the knob would
                // jump: 100 pixels are 0.5 at one rate but about 0.29 at the other.
                shift = shiftNow;
                anchor = p;
                anchorValue = cur;
                sensitivity = shift ? 1.0f / 350.0f : 1.0f / 200.0f;
            }
            // Up and right both raise the value: 10 pixels up and 10 right add 20/200, or 0.1.
            next = anchorValue + float((anchor.v - p.v) + (p.h - anchor.h)) * sensitivity;
        } else {
            if (kind == kAbsolute)
                next = valueFromPoint(p);
            else if (!turnTaken) {
                // The turn that brings the press point onto the handle.
                UPoint handlePoint;
                getHandlePoint(handlePoint);
                // This first pass only stores the angle between press and handle and leaves the
                // value alone. Later passes turn the mouse point by that angle before reading it,
                // so the handle moves with the mouse instead of jumping to it.
                const double pressAngle = std::atan2(radius - where.v, where.h - radius);
                const double handleAngle =
                    std::atan2(radius - handlePoint.v, handlePoint.h - radius);
                const double d = handleAngle - pressAngle;
                turnCos = std::cos(d);
                turnSin = std::sin(d);
                turnTaken = true;
            } else {
                const double dx = p.h - radius, dy = radius - p.v;
                const UPoint turned(int32(radius + dx * turnCos - dy * turnSin),
                                    int32(radius - (dx * turnSin + dy * turnCos)));
                next = valueFromPoint(turned);
            }
            if (gap) {
                // A step of more than half the range means the mouse crossed the gap, so the value
                // is held at the end it came from. Going from 0.9 to 0.1 gives 1, and as last
                // stays 0.9, the end holds until the mouse is back at 0.4 or above.
                if (last - next > 0.5f)
                    next = 1.0f;
                else if (next - last > 0.5f)
                    next = 0.0f;
                else
                    last = next;
            }
        }
        if (next != cur) {
            // cur and next are shown positions, so an inverted knob is turned back before storing:
            // shown 0.25 is stored as 0.75.
            value->setNormalized((style & kInvert) ? 1.0f - next : next, true);
            cur = next;
        }
    }
    value->endEdit(true);
    if (window && previous)
        desktop->setActiveWindowEx(previous, true);
    return true;
}

// --- UBitmapKnob ------------------------------------------------------------------------

UBitmapKnob::UBitmapKnob(const URect& frame, int32 style, UValue* value, UBitmap* handle,
                         UBitmap* background, const UPoint& offset)
    : UKnob(frame, style, value), handle(handle), background(background), backgroundOffset(offset) {
    if (handle) {
        handle->addReference();
        // The handle's point is its top left corner, so the circle shrinks by the handle's width.
        // A 10 wide handle in a 60 wide frame gives radius 25 and corners from 0 to 50, which
        // keeps it inside.
        radius = (frame.getWidth() - handle->getWidth()) / 2;
        if (style & kRotateHandle)
            rotationBuffer = new UDIBitmap(Point(handle->getWidth(), handle->getHeight()), 24);
    }
    if (background)
        background->addReference();
}

UBitmapKnob::UBitmapKnob(const UBitmapKnob& source, ControlCopyTag tag)
    : UKnob(source, tag),
      handle(source.handle),
      background(source.background),
      backgroundOffset(source.backgroundOffset) {
    if (handle)
        handle->addReference();
    if (background)
        background->addReference();
    // A buffer exists only where a handle does, so the handle can be used here unchecked. The copy
    // gets a buffer of its own because drawHandle overwrites it on each rotated draw.
    if (source.rotationBuffer)
        rotationBuffer = new UDIBitmap(Point(handle->getWidth(), handle->getHeight()), 24);
}

UBitmapKnob::~UBitmapKnob() {
    if (rotationBuffer)
        rotationBuffer->dropReference();
    if (handle)
        handle->dropReference();
    if (background)
        background->dropReference();
}

CmObject* UBitmapKnob::clone() const {
    return new UBitmapKnob(*this, ControlCopyTag());
}

void UBitmapKnob::drawBody(UDrawPort& port, bool force) {
    if ((flags & kLayoutLocked) && !force)
        return;
    if (!background)
        return;
    URect source = getLocalRect();
    source.offset(backgroundOffset.h, backgroundOffset.v);
    port.drawBitmapRect(background, source, getLocalRect(), 4);
}

void UBitmapKnob::eraseHandle(UDrawPort& port, bool force) {
    if ((flags & kLayoutLocked) && !force)
        return;
    // The position starts at (-1, -1), so a negative one means there is no drawn handle whose spot
    // could be restored.
    if (!handle || handlePosition.h < 0 || handlePosition.v < 0) {
        UKnob::drawBody(port, force);
        return;
    }
    if (!background)
        return;
    // One pixel wider and taller than the handle. The same spot, shifted by the background offset,
    // is copied back from the background.
    const URect spot(handlePosition.h, handlePosition.v, handlePosition.h + 1 + handle->getWidth(),
                     handlePosition.v + 1 + handle->getHeight());
    URect source(spot);
    source.offset(backgroundOffset.h, backgroundOffset.v);
    port.drawBitmapRect(background, source, spot, 4);
}

bool UBitmapKnob::getRotationAngle(double& angle) {
    const float min = value->getFloatMin(), max = value->getFloatMax();
    if (max == min)
        return false;
    // Uses the raw value and not the shown position, so an inverted knob moves its handle the
    // other way but does not invert this angle. The middle of the range gives a full turn, that is
    // upright.
    angle = double(kGapTravel / (max - min) * (value->getFloatValue() - min) + kGapStart);
    return true;
}

void UBitmapKnob::drawHandle(UDrawPort& port, const UPoint& position, bool force) {
    if (!handle) {
        UKnob::drawHandle(port, position, force);
        return;
    }
    double angle = 0;
    if ((style & kRotateHandle) && rotationBuffer && getRotationAngle(angle)) {
        const UColor white(int32(1));
        // The transparent colour is lifted while the buffer is filled and set again after the
        // rotation, so that pixels the handle did not cover are left out when drawing.
        rotationBuffer->clearTransparentColor();
        rotationBuffer->fill(white);
        rotateInto(rotationBuffer, handle, angle);
        rotationBuffer->setTransparentColor(white);
        port.drawBitmap(rotationBuffer, position, 3);
    } else
        port.drawBitmap(handle, position, 3);
    handlePosition = position;
    if (style & kShowValue) {
        UFont font;
        if (UScheme* scheme = schemeOf(this))
            font = scheme->getFont(kDataFont);
        font.setColor(UColor(int32(1)));
        port.setFont(font);
        String text;
        value->toString(text);
        port.drawStringInRect(text.chars16(), URect(2, 1, getWidth(), getHeight()), 0, 0);
    }
}

// --- UAnimatedKnob ----------------------------------------------------------------------

UAnimatedKnob::UAnimatedKnob(const URect& frame, int32 style, UValue* value, UFilmStrip* filmStrip)
    : UKnob(frame, style, value), filmStrip(filmStrip) {
    if (filmStrip)
        filmStrip->addReference();
}

UAnimatedKnob::UAnimatedKnob(const UAnimatedKnob& source, ControlCopyTag tag)
    : UKnob(source, tag), filmStrip(source.filmStrip) {
    if (filmStrip)
        filmStrip->addReference();
}

UAnimatedKnob::~UAnimatedKnob() {
    if (filmStrip)
        filmStrip->dropReference();
}

CmObject* UAnimatedKnob::clone() const {
    return new UAnimatedKnob(*this, ControlCopyTag());
}

void UAnimatedKnob::drawHandle(UDrawPort& port, const UPoint& position, bool) {
    // The film strip frame covers the whole view and stands for body and handle together. The
    // position only gets remembered; the frame follows from the shown position.
    if (filmStrip)
        filmStrip->drawFrameAt(&port, getShownPosition(), URect(0, 0, getWidth(), getHeight()), 4);
    handlePosition = position;
}

}  // namespace Kestrovan
