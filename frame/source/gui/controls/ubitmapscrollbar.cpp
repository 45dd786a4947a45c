/*
 * Runs a scroll bar drawn from the pictures of a collection. The constructor takes thickness and
 * arrow length from an arrow picture and the steps from the value's span. Drawing and pressing
 * both work out the track length anew before computeThumb turns the value into a thumb rectangle,
 * because that method relies on it. A press stays in a loop inside onMouseDown, which writes the
 * value, recomputes the thumb and records the pressed part for drawBar, until the button is
 * released. The wheel changes the value without using the thumb's geometry.
 */
#include "gui/controls/ubitmapscrollbar.h"

#include <algorithm>
#include <cmath>

#include "base/rect.h"
#include "components/fmessage.h"
#include "gui/core/ucontroller.h"
#include "gui/core/uelementmakers.h"
#include "gui/core/ukeycode.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubitmapcollection.h"
#include "gui/values/uscrollvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/uviewsupport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// Null for a value of another class; callers then keep their own steps and count one unit as
// visible.
UScrollValue* asScrollValue(UValue* value) {
    return value && value->isOfClass(UScrollValue::kClassName, true)
               ? static_cast<UScrollValue*>(value)
               : nullptr;
}

// False also without a controller, which makes the wait in the press loop end instead of spinning.
bool runPendingEvents() {
    UController* controller = UController::peekInstance();
    return controller && controller->processPendingEvents() != 0;
}

void tellWindow(UWindow* window, const char* id) {
    if (!window)
        return;
    FMessage message(id);
    window->handleMessage(message);
}

// A bound value or a fresh scroll value (the caller's reference).
UValue* valueOrScrollValue(UValue* value) {
    // The fresh value arrives with its creation reference, which the constructor has to drop once
    // UControl holds the value too.
    return value ? value : new UScrollValue;
}

// The builder's "scrollbar" element with a collection of the skin.
const bool registered = [] {
    UElementMakers::bitmapScrollBar = [](const URect& rect, CmObject* collection, int32 style,
                                         UValue* value) -> UView* {
        // The class is checked before the cast below; an unsuitable collection yields no view.
        if (!collection || !collection->isOfClass(UBitmapCollection::kClassName, true))
            return nullptr;
        return new UBitmapScrollBar(rect, static_cast<UBitmapCollection*>(collection), style, value,
                                    1, 2, 4);
    };
    return true;
}();

}  // namespace

UBitmapScrollBar::UBitmapScrollBar(const URect& frame, UBitmapCollection* collection, int32 style,
                                   UValue* value, int32 stretch, int32 thumbMargin, int16 mode)
    : UControl(frame, nullptr, valueOrScrollValue(value), style),
      collection(collection),
      stretch(stretch),
      thumbMargin(thumbMargin),
      mode(mode) {
    // This is the parameter, which hides the member: null means that valueOrScrollValue has just
    // made the value.
    if (!value)
        this->value->dropReference();  // the control holds the only one
    if (collection)
        collection->addReference();
    URect narrowed(this->frame);
    if (isVertical()) {
        thickness = entryWidth(kUpArrow);
        // The picture holds the normal and the pressed arrow one after the other along the bar, so
        // one arrow is half its length: a picture 16 wide and 32 high gives a thickness of 16 and
        // arrows of 16.
        arrowLength = entryHeight(kUpArrow) / 2;
        if (thickness < getWidth())
            narrowed.right = narrowed.left + thickness;
    } else {
        thickness = entryHeight(kLeftArrow);
        arrowLength = entryWidth(kLeftArrow) / 2;
        if (thickness < getHeight())
            narrowed.bottom = narrowed.top + thickness;
    }
    if (narrowed != this->frame)
        setFrame(narrowed, false);
    // Must follow setFrame, as the bounds are taken from the frame and the track length below from
    // the bounds' extent.
    updateBounds();
    trackLength = barLength() - 2 * arrowLength;
    // Keeps the division below from a zero divisor. A negative length may stay: its quotient is
    // not positive, and the clamp lifts it to 1.
    if (trackLength == 0)
        trackLength = 1;
    // A page is five lines, and both stay within the int32 range.
    lineStep = int32(std::clamp<int64>(this->value->getSpan() / trackLength, 1, INT32_MAX / 5));
    // A span of 1000 over a track of 100 gives lines of 10 and pages of 50.
    pageStep = 5 * lineStep;
}

// The pressed part is not copied, so a clone made during a press starts with nothing pressed.
UBitmapScrollBar::UBitmapScrollBar(const UBitmapScrollBar& source, ControlCopyTag tag)
    : UControl(source, tag),
      collection(source.collection),
      arrowLength(source.arrowLength),
      thickness(source.thickness),
      trackLength(source.trackLength),
      lineStep(source.lineStep),
      pageStep(source.pageStep),
      range(source.range),
      thumbLength(source.thumbLength),
      thumbRect(source.thumbRect),
      thumbFills(source.thumbFills),
      collapsed(source.collapsed),
      stretch(source.stretch),
      thumbMargin(source.thumbMargin),
      mode(source.mode) {
    if (collection)
        collection->addReference();
}

UBitmapScrollBar::~UBitmapScrollBar() {
    if (collection)
        collection->dropReference();
}

CmObject* UBitmapScrollBar::clone() const {
    return new UBitmapScrollBar(*this, ControlCopyTag());
}

UBitmap* UBitmapScrollBar::entry(int32 index) const {
    return collection ? collection->at(index) : nullptr;
}

int32 UBitmapScrollBar::entryWidth(int32 index) const {
    UBitmap* bitmap = entry(index);
    return bitmap ? bitmap->getWidth() : 0;
}

int32 UBitmapScrollBar::entryHeight(int32 index) const {
    UBitmap* bitmap = entry(index);
    return bitmap ? bitmap->getHeight() : 0;
}

int64 UBitmapScrollBar::getRange() {
    return value ? value->getSpan() : 0;
}

void UBitmapScrollBar::updateBounds() {
    // A missing track picture leaves the frame's own extent.
    if (isVertical()) {
        // The picture sets only the extent across the bar; the length along it remains the
        // frame's.
        UBitmap* track = entry(kVerticalTrack);
        bounds = URect(0, 0, track ? track->getWidth() : frame.getWidth(), frame.getHeight());
    } else {
        UBitmap* track = entry(kHorizontalTrack);
        bounds = URect(0, 0, frame.getWidth(), track ? track->getHeight() : frame.getHeight());
    }
}

// The whole bar is redrawn because the thumb and the second arrow move with the length. No
// geometry is updated here, since drawBar derives it again. UView's version is called directly,
// past UControl.
void UBitmapScrollBar::onSizeChanged(const URect& oldBounds) {
    invalidRect(getLocalRect());
    UView::onSizeChanged(oldBounds);
}

void UBitmapScrollBar::objectUpdated(CmObject* changed, int32 message) {
    // The steps are taken over before UControl hears of the change, so anything it triggers
    // already finds the new ones.
    if (changed && changed == value)
        if (UScrollValue* scroll = asScrollValue(value)) {
            // A scroll value whose steps were never set answers 0: the bar
            // keeps stepping by its own.
            if (scroll->getLineStep() > 0)
                lineStep = scroll->getLineStep();
            if (scroll->getPageStep() > 0)
                pageStep = scroll->getPageStep();
        }
    UControl::objectUpdated(changed, message);
}

int32 UBitmapScrollBar::handleMessage(FMessage& message) {
    if (!message.isMessage("Wheel"))
        return UControl::handleMessage(message);
    const int32 kind = value ? value->getKindCode() : UValue::kPlainKind;
    // A missing, disabled or plain value swallows the wheel: the message counts as handled and
    // nothing moves.
    if (!value || !value->isEnabled() || kind == int32(UValue::kPlainKind))
        return 1;
    int64 distance = 0;
    message.getInt("Distance", distance);
    // This flip and the one for vertical bars cancel out, so an inverted value on a vertical bar
    // follows the distance as it came.
    if (kind == int32(UValue::kInvertedWheelKind))
        distance = -distance;
    if (isVertical())
        distance = -distance;
    // Short ranges step by the sign alone. Over a span of 100, the fine share of 0.002 would be
    // only 0.2 of a unit.
    if (value->getSpan() <= 149) {
        if (distance < 0)
            value->decrement();
        else
            value->increment();
        return 1;
    }
    const bool fine = (UController::getKeyModifiers() & UKeyCode::kShift) != 0;
    // Over a span of 1000, a distance of 3 moves about 30 units, or 6 with Shift.
    float n = value->getNormalized() + float(distance) * (fine ? 0.002f : 0.01f);
    value->setNormalized(std::clamp(n, 0.0f, 1.0f));
    // The fraction has become a value by now; it is sent once more by the route that the mouse
    // steps use.
    value->setValueAndPerform(value->getValue());
    return 1;
}

// Expects trackLength to be current, which is why drawBar and onMouseDown set it first.
void UBitmapScrollBar::computeThumb() {
    range = getRange();
    UScrollValue* scroll = asScrollValue(value);
    // A scroll value without a visible size counts one unit visible.
    const int32 visible = scroll && scroll->getVisibleSize() > 0 ? scroll->getVisibleSize() : 1;
    // Stays the whole bar if the thumb turns out to fill the track.
    thumbRect = getLocalRect();
    // The visible share of the whole: a track of 200 with 50 visible and a range of 150 gives a
    // thumb of 50.
    thumbLength = range == 0 ? trackLength
                             : int32(float(trackLength) * float(visible) / float(visible + range));
    thumbLength = std::max(thumbLength, entryHeight(kVerticalThumbTop) +
                                            entryHeight(kVerticalThumbBottom) + thumbMargin);
    // With no room to travel or nothing to scroll there is no position to work out, and the
    // division below is avoided. The length becomes the track's, rounded up to an even number: 101
    // gives 102.
    if (trackLength - thumbLength <= 0 || range <= 0) {
        thumbFills = true;
        thumbLength = 2 * (trackLength - trackLength / 2);
        return;
    }
    thumbFills = false;
    // Subtracted in 64 bits, since the distance between two int32 values may not fit in 32.
    const float v = float(int64(getIntValue()) - getMin());
    // Track 200, thumb 50, arrows 16 and range 150: value 75 above the minimum starts the thumb at
    // 91. The full 150 starts it at 166, so it ends at 216, where the second arrow begins. The
    // drag in onMouseDown inverts this formula.
    const int32 start =
        int32(v * float(trackLength - thumbLength) / float(range) + float(arrowLength) + 0.5f);
    if (isVertical())
        thumbRect = URect(0, start, getWidth(), start + thumbLength);
    else
        thumbRect = URect(start, 0, start + thumbLength, getHeight());
}

void UBitmapScrollBar::arrowRects(URect& first, URect& second, bool hitAreas) {
    const int32 w = getWidth(), h = getHeight();
    if (collapsed) {
        // Hit areas round the halves up; the drawn halves divide down.
        const int32 half =
            isVertical() ? (hitAreas ? (h + 1) / 2 : h / 2) : (hitAreas ? (w + 1) / 2 : w / 2);
        // For a height of 25 the hit areas are rows 0 to 13 and 12 to 25, sharing row 12, which
        // goes to the first arrow because onMouseDown tests it first. The drawn halves are 0 to 12
        // and 12 to 25 and do not overlap.
        if (isVertical()) {
            first = URect(0, 0, w, half);
            second = URect(0, hitAreas ? h - half : half, w, h);
        } else {
            first = URect(0, 0, half, h);
            second = URect(hitAreas ? w - half : half, 0, w, h);
        }
        return;
    }
    if (isVertical()) {
        first = URect(0, 0, w, arrowLength);
        second = URect(0, h - arrowLength, w, h);
    } else {
        first = URect(0, 0, arrowLength, h);
        second = URect(w - arrowLength, 0, w, h);
    }
}

void UBitmapScrollBar::drawContent(const URect& region) {
    UDrawPort port(this);
    drawBar(port, region);
}

void UBitmapScrollBar::drawArrow(UDrawDevice& device, int32 index, const URect& rect,
                                 bool pressed) {
    UBitmap* picture = entry(index);
    if (!picture)
        return;
    // These sizes were measured on the up or left arrow, so the opposite arrow's picture needs the
    // same layout.
    URect source =
        isVertical() ? URect(0, 0, thickness, arrowLength) : URect(0, 0, arrowLength, thickness);
    // The pressed half follows the normal one along the bar.
    if (pressed)
        source.offset(isVertical() ? 0 : arrowLength, isVertical() ? arrowLength : 0);
    // At natural size from the rect's top-left, cut to the rect.
    const int32 w = std::min(source.getWidth(), rect.getWidth());
    // A collapsed bar offers less than an arrow's length; the picture is then cut off, not
    // squeezed.
    const int32 h = std::min(source.getHeight(), rect.getHeight());
    if (w <= 0 || h <= 0)
        return;
    device.drawBitmapRect(picture, URect(source.left, source.top, source.left + w, source.top + h),
                          URect(rect.left, rect.top, rect.left + w, rect.top + h), mode);
}

void UBitmapScrollBar::drawTrackPart(UDrawDevice& device, const URect& track, const URect& part) {
    UBitmap* picture = entry(isVertical() ? kVerticalTrack : kHorizontalTrack);
    if (!picture || part.getWidth() <= 0 || part.getHeight() <= 0 || track.isEmpty())
        return;
    // The whole picture stretched over the track: the part's share of it.
    const int32 pw = picture->getWidth(), ph = picture->getHeight();
    const int32 tw = track.getWidth(), th = track.getHeight();
    // Part edges are scaled from the track's start, in 64 bits. With a picture 100 high on a track
    // of 200, a part from 50 to 150 takes picture rows 25 to 75. The pieces before and after the
    // thumb therefore look like one picture with the thumb lying on it.
    URect source(int32(int64(part.left - track.left) * pw / tw),
                 int32(int64(part.top - track.top) * ph / th),
                 int32(int64(part.right - track.left) * pw / tw),
                 int32(int64(part.bottom - track.top) * ph / th));
    // A sliver can round to nothing: one row of that track may match no picture row, and is left
    // out.
    if (source.getWidth() <= 0 || source.getHeight() <= 0)
        return;
    device.drawBitmapRect(picture, source, part, mode);
}

// The end caps keep their natural size and the middle picture is stretched between them. A missing
// cap measures 0, so the middle then reaches that end of the thumb.
void UBitmapScrollBar::drawThumb(UDrawDevice& device) {
    const URect& t = thumbRect;
    const bool vertical = isVertical();
    UBitmap* first = entry(vertical ? kVerticalThumbTop : kHorizontalThumbLeft);
    UBitmap* last = entry(vertical ? kVerticalThumbBottom : kHorizontalThumbRight);
    UBitmap* middle = entry(vertical ? kVerticalThumb : kHorizontalThumb);
    const int32 fw = first ? first->getWidth() : 0, fh = first ? first->getHeight() : 0;
    const int32 lw = last ? last->getWidth() : 0, lh = last ? last->getHeight() : 0;
    URect between;
    if (vertical) {
        if (first)
            device.drawBitmapRect(first, URect(0, 0, fw, fh),
                                  URect(t.left, t.top, t.left + fw, t.top + fh), mode);
        if (last)
            device.drawBitmapRect(last, URect(0, 0, lw, lh),
                                  URect(t.left, t.bottom - lh, t.left + lw, t.bottom), mode);
        between = URect(t.left, t.top + fh, t.right, t.bottom - lh);
    } else {
        if (first)
            device.drawBitmapRect(first, URect(0, 0, fw, fh),
                                  URect(t.left, t.top, t.left + fw, t.top + fh), mode);
        if (last)
            device.drawBitmapRect(last, URect(0, 0, lw, lh),
                                  URect(t.right - lw, t.top, t.right, t.top + lh), mode);
        between = URect(t.left + fw, t.top, t.right - lw, t.bottom);
    }
    // Nothing is left to stretch when the caps meet or overlap.
    if (middle && between.getWidth() > 0 && between.getHeight() > 0)
        device.drawBitmapRect(middle, URect(0, 0, middle->getWidth(), middle->getHeight()), between,
                              mode);
}

// The update rectangle is not used; the bar is drawn whole.
void UBitmapScrollBar::drawBar(UDrawDevice& device, const URect&) {
    const bool vertical = isVertical();
    const int32 w = getWidth(), h = getHeight();
    trackLength = barLength() - 2 * arrowLength;
    collapsed = trackLength <= 0;
    if (!collapsed) {
        computeThumb();
        // The track runs one pixel into the second arrow, which is drawn later and lies over it.
        const URect track = vertical ? URect(0, arrowLength, w, h - arrowLength + 1)
                                     : URect(arrowLength, 0, w - arrowLength + 1, h);
        // A disabled value or a filling thumb shows the bare track.
        if (value && value->isEnabled() && !thumbFills) {
            URect before(track), after(track);
            if (vertical)
                before.bottom = thumbRect.top, after.top = thumbRect.bottom;
            else
                before.right = thumbRect.left, after.left = thumbRect.right;
            drawTrackPart(device, track, before);
            drawTrackPart(device, track, after);
            drawThumb(device);
        } else
            drawTrackPart(device, track, track);
    }
    URect first, second;
    arrowRects(first, second, false);
    drawArrow(device, vertical ? kUpArrow : kLeftArrow, first, pressedPart == kFirstArrow);
    drawArrow(device, vertical ? kDownArrow : kRightArrow, second, pressedPart == kSecondArrow);
}

bool UBitmapScrollBar::onMouseDown(const Point& where) {
    const bool vertical = isVertical();
    // Worked out again here, as the size may have changed since the bar was last drawn.
    trackLength = barLength() - 2 * arrowLength;
    collapsed = trackLength <= 0;
    computeThumb();
    URect first, second;
    arrowRects(first, second, true);
    if (!value || !value->isEnabled())
        return true;
    const auto along = [vertical](const Point& p) { return vertical ? p.v : p.h; };
    const auto thumbStart = [&] { return vertical ? thumbRect.top : thumbRect.left; };
    const auto thumbEnd = [&] { return vertical ? thumbRect.bottom : thumbRect.right; };
    int32 action = kNoPart, grab = 0;
    if (first.containsPoint(where))
        action = kFirstArrow;
    else if (second.containsPoint(where))
        action = kSecondArrow;
    // Without a movable thumb only the arrows react.
    if (thumbFills || collapsed) {
        if (action == kNoPart)
            return true;
    } else if (thumbRect.containsPoint(where)) {
        action = kThumb;
        // Remembers where on the thumb it was seized, so that it does not jump to the pointer when
        // the drag begins.
        grab = along(where) - thumbStart();
    } else if (action == kNoPart)
        action = along(where) < thumbStart() ? kTrackBefore : kTrackAfter;
    if (action != kThumb)
        pressedPart = action;

    // Actions and events in the loop may release the bar or its value, so both are held until the
    // end.
    addReference();
    value->addReference();
    UWindow* window = getWindow();
    tellWindow(window, vertical ? "VerticalScroll" : "HorizontalScroll");
    UDesktop* desktop = UDesktop::instance();
    // Remembered so that the window active before the press can be made active again afterwards.
    UWindow* previous = desktop ? desktop->getActiveWindow() : nullptr;
    if (desktop && window)
        desktop->setActiveWindowEx(window, true);

    const int32 min = getMin();
    // Minimum and range are fixed at the press, which keeps the scale of the drag steady if the
    // limits change meanwhile.
    const int64 pressRange = getRange();
    int32 number = getIntValue(), last = number;
    uint32 delay = 500;
    UPoint pointer(where);
    bool dragging = action == kThumb;
    // The first step is the press's own, whether or not the button is
    // still down by then.
    do {
        // Read before the step, so the time its action takes counts towards the delay.
        const uint32 t0 = UController::readTicks();
        // Notes on which side of the thumb's facing edge the pointer lies before the step, for the
        // comparison after it.
        const int32 edgeBefore = pressedPart == kTrackBefore ? thumbStart() : thumbEnd();
        const bool pointerBeforeEdge = along(pointer) < edgeBefore;
        if (dragging) {
            pressedPart = kThumb;
            // The inverse of computeThumb: with track 200, thumb 50, arrows 16, range 150 and
            // minimum 0, a pointer at 101 and a grab of 10 give 75. A thumb without room to move
            // stands for the middle of the range.
            if (trackLength > thumbLength)
                number = value->constrain(
                    truncateToInt32(float(along(pointer) - grab - arrowLength) * float(pressRange) /
                                        float(trackLength - thumbLength) +
                                    float(min) + 0.5f));
            else
                number = value->constrain(saturatedSum(min, pressRange / 2));
        } else if (action == kFirstArrow)
            number = saturatedSum(number, -lineStep);
        else if (action == kSecondArrow)
            number = saturatedSum(number, lineStep);
        else if (action == kTrackBefore)
            number = saturatedSum(number, -pageStep);
        else if (action == kTrackAfter)
            number = saturatedSum(number, pageStep);
        if (number != last) {
            value->setValueAndPerform(number);
            // The thumb has to match the new value before the edge is compared below.
            computeThumb();
        }
        runPendingEvents();
        getMousePosition(pointer);
        if (!dragging) {
            const int32 edge = pressedPart == kTrackBefore ? thumbStart() : thumbEnd();
            // Once paging carries the thumb's edge past the pointer, the press turns into a drag.
            // If the pointer is at 160 and a page moves the thumb from 91–141 to 120–170, the
            // pointer is now before the edge, and the thumb is held 40 from its start.
            if ((action == kTrackBefore || action == kTrackAfter) && !thumbFills &&
                (along(pointer) < edge) != pointerBeforeEdge) {
                dragging = true;
                pressedPart = kThumb;
                grab = along(pointer) - thumbStart();
            }
            redrawRect(getLocalRect());
            while (heldMouseButtons() != 0 && UController::readTicks() - t0 < delay)
                if (!runPendingEvents())
                    break;
            delay = 20;
        }
        last = number;
    } while (heldMouseButtons() != 0);
    // Cleared before the redraw, so that the arrow is drawn in its normal state again.
    pressedPart = kNoPart;
    redrawRect(getLocalRect());
    tellWindow(window, "ScrollDone");
    if (desktop && previous)
        desktop->setActiveWindowEx(previous, true);
    // The value goes first because it is reached through the bar. Dropping the bar's own reference
    // may destroy it, so no member is used after that.
    value->dropReference();
    dropReference();
    return true;
}

}  // namespace Kestrovan
