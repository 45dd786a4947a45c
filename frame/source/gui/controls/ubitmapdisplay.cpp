/*
 * Shows a value through bitmaps, either as one frame of a strip or as a partly uncovered bar that
 * the mouse can drag. In both classes drawContent opens a port on the view and passes it to
 * drawFrame or drawBar, which read the value afresh and store nothing. Bitmaps are shared by
 * counted references, taken on construction or cloning and given back in the destructor. The
 * maximum value is watched as a dependent instead, so the bar must let go of it when it is
 * destroyed.
 */
#include "gui/controls/ubitmapdisplay.h"

#include <algorithm>

#include "components/fmessage.h"
#include "gui/core/ucontroller.h"
#include "gui/core/uelementmakers.h"
#include "gui/core/ukeycode.h"
#include "gui/graphics/ubitmap.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uviewsupport.h"

namespace Kestrovan {

namespace {

// Far beyond any screen: where a dragged pointer is held for the arithmetic.
constexpr int64 kFarPointer = int64(1) << 24;

void hold(UBitmap* bitmap) {
    if (bitmap)
        bitmap->addReference();
}

void release(UBitmap* bitmap) {
    if (bitmap)
        bitmap->dropReference();
}

// The drag loop blocks inside onMouseDown, so it has to let other events through itself. Without a
// controller this does nothing.
void runPendingEvents() {
    if (UController* controller = UController::peekInstance())
        controller->processPendingEvents();
}

// The view builder's "bitmapdisplay" and "bitmapscale" elements.
const bool registered = [] {
    // Assigned while the program's statics are initialised; the bool exists only to make the
    // lambda run.
    UElementMakers::bitmapDisplay = [](const URect& rect, UValue* value, UBitmap* bitmap,
                                       int32 style) -> UView* {
        return new UBitmapDisplay(rect, value, bitmap, style);
    };
    UElementMakers::bitmapScale = [](const URect& rect, UValue* value, UValue* maximum, int32 style,
                                     UBitmap* bitmap, UBitmap* background, const Point& offset,
                                     int32 segmentSize) -> UView* {
        auto* scale =
            maximum
                ? new UBitmapScale(rect, value, maximum, style, bitmap, background, UPoint(offset))
                : new UBitmapScale(rect, value, style, bitmap, background, UPoint(offset));
        // The setter lifts sizes below 1 to 1, which keeps quantise from dividing by zero.
        scale->setSegmentSize(segmentSize);
        return scale;
    };
    return true;
}();

}  // namespace

// --- UBitmapDisplay -----------------------------------------------------------------------

UBitmapDisplay::UBitmapDisplay(const URect& frame, UValue* value, UBitmap* bitmap, int32 style)
    : UControl(frame, nullptr, value, style), bitmap(bitmap) {
    hold(bitmap);
}

UBitmapDisplay::UBitmapDisplay(const UBitmapDisplay& source, ControlCopyTag tag)
    : UControl(source, tag), bitmap(source.bitmap) {
    // A clone shares the picture but takes its own reference, because its destructor will drop
    // one.
    hold(bitmap);
}

UBitmapDisplay::~UBitmapDisplay() {
    release(bitmap);
}

CmObject* UBitmapDisplay::clone() const {
    return new UBitmapDisplay(*this, ControlCopyTag());
}

int32 UBitmapDisplay::handleMessage(FMessage& message) {
    // Answers the wheel as handled without touching the value, so UControl does not get to see it.
    if (message.isMessage("Wheel"))
        return 1;
    return UControl::handleMessage(message);
}

void UBitmapDisplay::drawContent(const URect&) {
    UDrawPort port(this);
    drawFrame(port);
}

void UBitmapDisplay::drawFrame(UDrawDevice& device) {
    if (!bitmap || !value)
        return;
    const bool disabled = !value->isEnabled();
    if (disabled && (style & kInactiveNoDraw))
        return;
    // Both ends of the range have a frame: 0 to 9 spans 9 and gives 10 frames.
    const int64 frames = value->getSpan() + 1;
    // A range that gives no frames shows none.
    if (frames <= 0)
        return;
    // A strip 200 high with values 0 to 9 has frames of 20 rows, so value 3 starts at row 60. The
    // view's height decides how many rows are copied, so a view taller than a frame also shows
    // rows of the next one.
    const int64 k = int64(getIntValue()) - getMin(), frameHeight = bitmap->getHeight() / frames;
    const int32 w = getWidth(), h = getHeight();
    const int32 top = saturatedSum(k * frameHeight, 0);
    device.drawBitmapRect(bitmap, URect(0, top, w, top + h), URect(0, 0, w, h),
                          disabled && (style & kInactiveDimmed) ? 5 : 4);
}

// --- UBitmapScale -------------------------------------------------------------------------

UBitmapScale::UBitmapScale(const URect& frame, UValue* value, UValue* maximum, int32 style,
                           UBitmap* scale, UBitmap* background, const UPoint& offset)
    : UControl(frame, nullptr, value, style),
      maximum(maximum),
      scale(scale),
      background(background),
      offset(offset) {
    hold(scale);
    hold(background);
    if (maximum)
        maximum->attachDependent(this);
}

UBitmapScale::UBitmapScale(const URect& frame, UValue* value, int32 style, UBitmap* scale,
                           UBitmap* background, const UPoint& offset)
    : UBitmapScale(frame, value, nullptr, style, scale, background, offset) {}

UBitmapScale::UBitmapScale(const UBitmapScale& source, ControlCopyTag tag)
    : UControl(source, tag),
      segmentSize(source.segmentSize),
      maximum(source.maximum),
      scale(source.scale),
      background(source.background),
      offset(source.offset) {
    hold(scale);
    hold(background);
    // Each clone registers itself, as each destructor detaches only its own object.
    if (maximum)
        maximum->attachDependent(this);
}

UBitmapScale::~UBitmapScale() {
    if (maximum)
        maximum->detachDependent(this);
    release(background);
    release(scale);
}

CmObject* UBitmapScale::clone() const {
    return new UBitmapScale(*this, ControlCopyTag());
}

float UBitmapScale::getNormalizedValue() {
    return value ? value->getNormalized() : 0.0f;
}

float UBitmapScale::getNormalizedMaximum() {
    return maximum ? maximum->getNormalized() : 0.0f;
}

// UControl deals with its own value first; the rest concerns the maximum alone. When that is
// destroyed the pointer must be cleared, or the next draw and the destructor would use a dead
// object.
void UBitmapScale::objectUpdated(CmObject* changed, int32 message) {
    UControl::objectUpdated(changed, message);
    if (!changed || changed != maximum)
        return;
    if (message == UValue::kChanged)
        redrawRect(URect(0, 0, getWidth(), getHeight()));
    else if (message == UValue::kDestroyed) {
        maximum->detachDependent(this);
        maximum = nullptr;
    }
}

int32 UBitmapScale::handleMessage(FMessage& message) {
    if (message.isMessage("Wheel"))
        return 1;
    return UControl::handleMessage(message);
}

void UBitmapScale::drawContent(const URect&) {
    UDrawPort port(this);
    drawBar(port);
}

void UBitmapScale::drawBar(UDrawDevice& device) {
    if (!scale)
        return;
    const bool vertical = (style & kVertical) != 0;
    const int32 bw = scale->getWidth(), bh = scale->getHeight();
    // Whole segments only: a scale 100 wide at 0.37 with segments of 10 gives 37, cut down to 30.
    const int32 p = quantise(int32((vertical ? bh : bw) * getNormalizedValue()));
    // Source and destination are the same rectangle, so the scale is uncovered in place and not
    // stretched. With a height of 100 and p at 30, a vertical bar fills rows 70 to 100.
    const URect filled = vertical ? URect(0, bh - p, bw, bh) : URect(0, 0, p, bh);
    if (!filled.isEmpty())
        device.drawBitmapRect(scale, filled, filled, 4);
    const URect rest = vertical ? URect(0, 0, bw, bh - p) : URect(p, 0, getWidth(), bh);
    if (!rest.isEmpty() && background) {
        URect source(rest);
        // Only the source moves: the offset chooses which area of the background picture lies
        // behind the bar.
        source.offset(offset.h, offset.v);
        device.drawBitmapRect(background, source, rest, 4);
    }
    if (!maximum)
        return;
    const float m = getNormalizedMaximum();
    if (m <= 0.0f)
        return;
    // The mark is one segment of the scale picture. At 0.75 of 100 with segments of 10, q is 70: a
    // horizontal mark covers 70 to 80, a vertical one rows 30 to 40.
    URect mark;
    if (vertical) {
        const int32 q = quantise(int32(m * float(bh)));
        mark = URect(0, bh - q, bw, std::min(bh - q + segmentSize, bh));
    } else {
        const int32 q = quantise(int32(m * float(bw)));
        mark = URect(q, 0, std::min(q + segmentSize, bw), bh);
    }
    if (!mark.isEmpty())
        device.drawBitmapRect(scale, mark, mark, 4);
}

bool UBitmapScale::onMouseDown(const Point& where) {
    if (!value || !value->isEnabled() || !(style & kManipulate))
        return true;
    const bool vertical = (style & kVertical) != 0;
    const bool reversed = (uint32(value->getKindCode()) & 0x4) != 0;
    const int32 min = getMin();
    const int64 range = value->getSpan();
    const int32 size = vertical ? getHeight() : getWidth();
    // Positions in the loop are counted from the minimum. The anchor is the last position reached
    // without Shift, and fine movement is measured from it.
    int64 last = int64(getIntValue()) - min, anchor = last;
    // Events run during the drag could release the value, so it is held until endEdit is done.
    value->addReference();
    value->beginEdit();
    UPoint p(where);
    while (heldMouseButtons() != 0) {
        if (size > 0) {
            // Worked out in 64 bits: a range may be as wide as the int32
            // numbers; the pointer is held well beyond any screen so that
            // the products stay within them.
            const int64 h = std::clamp<int64>(p.h, -kFarPointer, kFarPointer);
            const int64 y = std::clamp<int64>(p.v, -kFarPointer, kFarPointer);
            int64 pos;
            // With a height of 100 and a range of 10, y = 30 gives 7, or 3 when reversed.
            if (vertical)
                pos = reversed ? (y + 1) * range / size : (size - y) * range / size;
            else {
                // Doubling, adding one and halving rounds to the nearest unit: 26 of 100 over a
                // range of 10 is 2.6, which becomes 6.2, then 6, then 3.
                pos = int64(float(h) / float(size) * 2.0f * float(range) + 1.0f) / 2;
                if (reversed)
                    pos = range - pos;
            }
            const bool fine = (UController::getKeyModifiers() & UKeyCode::kShift) != 0;
            // A tenth of the way from the anchor: anchor 40 and pointer position 90 give 45.
            if (fine)
                pos = anchor + (pos - anchor) / 10;
            const int64 v = int64(value->constrain(saturatedSum(min, pos))) - min;
            if (!fine)
                anchor = v;
            // A pointer at rest must not perform the same value again on every round.
            if (v != last) {
                value->setValueAndPerform(saturatedSum(min, v));
                last = v;
            }
        }
        // Done even when the view has no size, so that the loop still follows the button.
        runPendingEvents();
        getMousePosition(p);
    }
    value->endEdit(true);
    value->dropReference();
    return true;
}

}  // namespace Kestrovan
