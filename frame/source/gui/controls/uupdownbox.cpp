/*
 * Implements a box that changes a value by mouse, either as a stepper with two arrow halves or as
 * a single button that is on while held. A press runs its own loop inside onMouseDown, polling the
 * mouse button and processing pending events until release. The stepper moves the value by
 * increments, while the single button switches it between maximum and minimum. getHalves supplies
 * the same split to hit testing, pressed feedback and drawing, so the three agree. A transparent
 * box draws nothing but still reacts to the mouse.
 */
#include "gui/controls/uupdownbox.h"

#include <algorithm>

#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/core/uelementmakers.h"
#include "gui/graphics/ugeometry.h"
#include "gui/graphics/upen.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"

namespace Kestrovan {

namespace {

constexpr int32 kRaisedButton = 9;
constexpr int32 kPressedButton = 10;
constexpr int32 kLedBrush = 38;

// The view builder makes up-down boxes through this.
const bool registered = [] {
    // Runs during static initialisation; the bool exists to give this assignment an initialiser to
    // run in.
    UElementMakers::upDownBox = [](const URect& rect, int32 style, UValue* value,
                                   const char16* title) -> UView* {
        return new UUpDownBox(rect, style, value, title);
    };
    return true;
}();

bool processPendingEvents() {
    UController* controller = UController::peekInstance();
    // Without a controller the answer is true, so a press loop then ends on the button's release
    // alone. A zero from the controller ends the loop early.
    return !controller || controller->processPendingEvents() != 0;
}

// The LED arrows' colour: looked up once and kept for the process.
const UColor& ledArrowColor() {
    static const UColor colour = [] {
        // Colour 1 remains if there is no main scheme at the first call, and a scheme set later
        // does not change it.
        UColor found(int32(1));
        if (UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme))
            scheme->getNamedColor("datafieldledgadget", 1, found);
        return found;
    }();
    return colour;
}

// Holds an object for the length of a scope.
struct Held {
    // Events processed during a press can run code that gives up other references to the box, so
    // the press keeps one of its own. The object must not be null. Copying is disabled because a
    // copy would drop the reference a second time.
    explicit Held(CmObject* object) : object(object) { object->addReference(); }
    ~Held() { object->dropReference(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    CmObject* object;
};

// An arrow of size s pointing in the direction (a style bit), its bounding
// box's top-left at the origin.
UPolygon arrow(int32 direction, int32 s) {
    // The long side is 2 * s and the depth is s. For s = 4 the up arrow has its tip at (4, 0) and
    // its base from (0, 4) to (8, 4). Any direction other than up, down or left gives the right
    // arrow.
    UPolygon polygon;
    switch (direction) {
        case UUpDownBox::kUp:
            polygon.addPoint(Point(s, 0));
            polygon.addPoint(Point(2 * s, s));
            polygon.addPoint(Point(0, s));
            break;
        case UUpDownBox::kDown:
            polygon.addPoint(Point(s, s));
            polygon.addPoint(Point(2 * s, 0));
            polygon.addPoint(Point(0, 0));
            break;
        case UUpDownBox::kLeft:
            polygon.addPoint(Point(0, s));
            polygon.addPoint(Point(s, 0));
            polygon.addPoint(Point(s, 2 * s));
            break;
        default:
            polygon.addPoint(Point(0, 0));
            polygon.addPoint(Point(s, s));
            polygon.addPoint(Point(0, 2 * s));
            break;
    }
    return polygon;
}

// Must match the extents of the polygons built by arrow, since centring relies on it.
Point arrowSize(int32 direction, int32 s) {
    return (direction == UUpDownBox::kUp || direction == UUpDownBox::kDown) ? Point(2 * s, s)
                                                                            : Point(s, 2 * s);
}

void drawArrow(UDrawPort& port, int32 direction, int32 s, const Point& at, const UColor& colour) {
    UPolygon polygon = arrow(direction, s);
    polygon.offset(at.h, at.v);
    port.setPen(UPen(colour));
    port.setBrush(UBrush(colour));
    port.fillPolygon(polygon);
    port.framePolygon(polygon);
}

// The top-left that centres an arrow of the size in the rectangle.
Point centred(const URect& r, const Point& size) {
    // Integer division rounds the margins: an 8 x 4 arrow in a 31 x 12 rectangle is placed 11 from
    // the left and 4 from the top.
    return Point(r.left + (r.getWidth() - size.h) / 2, r.top + (r.getHeight() - size.v) / 2);
}

}  // namespace

UUpDownBox::UUpDownBox(const URect& frame, int32 style, UValue* value, const char16* title)
    : UControl(frame, title, value, style), arrowColor(int32(0)), boxBrush(int32(1)) {
    updateBounds();
    if (style & kLed)
        arrowColor.setRGB(ledArrowColor().getRGB());
}

UUpDownBox::UUpDownBox(const UUpDownBox& source, ControlCopyTag tag)
    : UControl(source, tag), arrowColor(source.arrowColor), boxBrush(source.boxBrush) {}

CmObject* UUpDownBox::clone() const {
    return new UUpDownBox(*this, ControlCopyTag());
}

void UUpDownBox::stepDown() {
    value->decrement();
}

void UUpDownBox::stepUp() {
    value->increment();
}

void UUpDownBox::getHalves(URect& down, URect& up) const {
    const int32 w = getWidth(), h = getHeight();
    // Stacked halves have up on top, side by side ones have up on the right. An odd size gives the
    // extra pixel to the second half: a height of 21 splits into 0 to 10 for up and 10 to 21 for
    // down.
    if (style & kUpDown) {
        up = URect(0, 0, w, h / 2);
        down = URect(0, h / 2, w, h);
    } else {
        down = URect(0, 0, w / 2, h);
        up = URect(w / 2, 0, w, h);
    }
}

int32 UUpDownBox::getDirectionAt(const Point& p) const {
    // The sign is the direction of the step, and 0 means no step, either outside both halves or
    // for a box that is no stepper.
    if (!isStepper())
        return 0;
    URect down, up;
    getHalves(down, up);
    if (up.containsPoint(p))
        return 1;
    if (down.containsPoint(p))
        return -1;
    return 0;
}

bool UUpDownBox::redrawRect(const URect& rect) {
    // Reports the redraw as done, as there is nothing to paint.
    if (style & kTransparent)
        return true;
    return UControl::redrawRect(rect);
}

void UUpDownBox::drawPressed(const URect& rect) {
    UDrawPort port(this);
    if (UScheme* scheme = schemeOf(this))
        scheme->drawElement(port, rect, kPressedButton, nullptr);
}

bool UUpDownBox::onMouseDown(const Point& where) {
    Held hold(this);
    if (isStepper())
        pressStepper(where);
    else
        pressSingle();
    return true;
}

void UUpDownBox::pressSingle() {
    if (!(style & kTransparent))
        drawPressed(getLocalRect());
    // The value is at its maximum while the button is held. For a range of 0 to 1, pressing sets
    // 1, a repeat sets 0 and then 1, and releasing sets 0.
    value->setValueAndPerform(value->getMax());
    uint32 deadline = UController::readTicks() + kFirstRepeat;
    while (heldMouseButtons() != 0 && processPendingEvents()) {
        const uint32 now = UController::readTicks();
        // The signed difference stays right when the 32-bit tick counter wraps: now = 5 and a
        // deadline of 0xFFFFFFF0 give 21, which is due.
        if ((style & kRepeat) && int32(now - deadline) >= 0) {
            // Going through the minimum makes every repeat a new off and on, and leaves the value
            // at maximum for the rest of the hold.
            value->setValueAndPerform(value->getMin());
            value->setValueAndPerform(value->getMax());
            deadline = now + kRepeatInterval;
        }
    }
    // Also reached when event processing ends the loop, so the value does not stay at its maximum.
    value->setValueAndPerform(value->getMin());
}

void UUpDownBox::pressStepper(const Point& where) {
    UPoint point(where);
    int32 delay = kFirstStep;
    // The deadline is the current time, so the first pass steps at once. The second step waits
    // kFirstStep and later ones kRepeatInterval.
    uint32 deadline = UController::readTicks();
    URect down, up;
    getHalves(down, up);
    const bool showPress = !(style & kTransparent) && !((style & kUpDown) && (style & kLed));
    // The body runs before the button is tested, so even a click already released makes one step.
    do {
        // Uses the latest mouse position: sliding to the other half reverses the steps, and
        // leaving the box pauses them while the timing goes on.
        const int32 direction = getDirectionAt(point);
        if (direction != 0 && showPress)
            drawPressed(direction > 0 ? up : down);
        const uint32 now = UController::readTicks();
        if (int32(now - deadline) >= 0) {
            if (direction > 0)
                stepUp();
            else if (direction < 0)
                stepDown();
            deadline = now + uint32(delay);
            delay = kRepeatInterval;
        }
        getMousePosition(point);
    } while (heldMouseButtons() != 0 && processPendingEvents());
    // Replaces the pressed look that was painted directly during the loop.
    if (!(style & kTransparent))
        invalidate();
}

void UUpDownBox::drawContent(const URect&) {
    if (style & kTransparent)
        return;
    UDrawPort port(this);
    UScheme* scheme = schemeOf(this);
    const bool led = (style & kLed) != 0;
    if (!isStepper()) {
        const URect r = getLocalRect();
        if (scheme) {
            port.setBrush(scheme->getBrush(led ? kLedBrush : 0));
            port.paintRect(r);
            if (!led)
                scheme->drawElement(
                    port, r, value->getValue() == 0 ? kRaisedButton : kPressedButton, nullptr);
        }
        int32 direction = 0;
        // The first bit found in this order wins if the style has several, and with none the box
        // keeps a plain face.
        for (int32 bit : {kUp, kDown, kLeft, kRight})
            if (style & bit) {
                direction = bit;
                break;
            }
        if (!direction)
            return;
        // In a 50 x 30 box s is min(10, 6) = 6, so an up arrow measures 12 x 6 and is centred at
        // (19, 12). At value 0 it is drawn at (19, 11), otherwise at (20, 12), which makes the
        // press visible.
        const int32 s = std::min(r.getWidth() / 5, r.getHeight() / 5);
        Point at = centred(r, arrowSize(direction, s));
        if (value->getValue() == 0)
            at.v -= 1;
        else
            at.h += 1;
        drawArrow(port, direction, s, at, arrowColor);
        return;
    }
    URect down, up;
    getHalves(down, up);
    for (const URect* half : {&down, &up}) {
        if (led)
            port.setBrush(boxBrush);
        else if (scheme)
            port.setBrush(scheme->getBrush(0));
        port.paintRect(*half);
        if (!led && scheme)
            scheme->drawElement(port, *half, kRaisedButton, nullptr);
    }
    // One half sets the size for both arrows, so they match even if the halves differ by a pixel.
    // A stacked 20 x 30 box has halves of 20 x 15, giving s = min(6, 5) = 5. The lower limit k
    // keeps the arrows from vanishing in a tiny box.
    const URect& first = (style & kUpDown) ? up : down;
    const int32 k = led ? 2 : 1;
    const int32 s = std::min(std::max(first.getWidth() / 3, k), std::max(first.getHeight() / 3, k));
    const int32 upward = (style & kUpDown) ? kUp : kRight;
    const int32 downward = (style & kUpDown) ? kDown : kLeft;
    Point upAt = centred(up, arrowSize(upward, s));
    Point downAt = centred(down, arrowSize(downward, s));
    if (!led) {
        upAt.h -= 1;
        upAt.v -= 1;
        downAt.h -= 1;
        downAt.v -= 1;
    } else if (style & kUpDown) {
        // Stacked LED arrows are pinned to the outer edges instead of centred vertically: the
        // upper starts 3 below the top, and the lower one's box ends 4 above the bottom.
        upAt.v = up.top + 3;
        downAt.v = down.bottom - 4 - s;
    } else {
        // Side by side, the left arrow touches the left edge and the right one ends 2 before the
        // right edge, as a sideways arrow is s wide.
        downAt.h = down.left;
        upAt.h = up.right - 2 - s;
    }
    drawArrow(port, upward, s, upAt, arrowColor);
    drawArrow(port, downward, s, downAt, arrowColor);
}

}  // namespace Kestrovan
