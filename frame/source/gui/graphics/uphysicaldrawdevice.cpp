/*
 * Strokes and fills shapes on a CoreGraphics context, first bringing the context in line with the
 * device's settings. Setters change only the device's own pen, brush, shadow and clip. A primitive
 * then calls applyPen, applyBrush or applySolidFill, which run applyClip first and compare with
 * the record in applied to spare calls. A changed clip rolls the context back, so the record is
 * forgotten with it. Code that alters line width, antialiasing or shadow on the context outside
 * this path must bring the context or the record back in step.
 */
#include "gui/graphics/uphysicaldrawdevice.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/graphics/cgcolorsupport.h"

namespace Kestrovan {

namespace {

// The clip of a reset record. It differs from the device's default of -30000 to 30000, so after a
// reset applyClip finds a difference and clips again even when the caller's clip is that default.
const URect kResetClip(-299999, -299999, 299999, 299999);

// The components of the CGColor that createCGColor would make (each clamped
// to 0..1 as a CGColor clamps them), handed to the context without making
// one: a colour is set before every primitive.
struct Components {
    Components(const UColor& colour, float alpha)
        : value{clamped(colour.red / kColorChannelScale),
                clamped(colour.green / kColorChannelScale),
                clamped(colour.blue / kColorChannelScale), clamped(alpha)} {}
    static CGFloat clamped(CGFloat c) { return std::clamp(c, CGFloat(0), CGFloat(1)); }
    CGFloat value[4];
};

void setFill(CGContextRef context, const UColor& colour, float alpha) {
    Components c(colour, alpha);
    CGContextSetRGBFillColor(context, c.value[0], c.value[1], c.value[2], c.value[3]);
}

void setStroke(CGContextRef context, const UColor& colour, float alpha) {
    Components c(colour, alpha);
    CGContextSetRGBStrokeColor(context, c.value[0], c.value[1], c.value[2], c.value[3]);
}

// The stroking and rounded shapes use the rectangle shrunk by one pixel in
// width and half a pixel in height.
CGRect shrunken(const Rect& r) {
    // A rectangle from 0 to 10 both ways becomes 9 wide and 9.5 high. After the half-pixel move it
    // spans 0.5 to 9.5 across and 0.5 to 10 down, which keeps the shape inside the rectangle.
    return CGRectMake(r.left, r.top, (r.right - r.left) - 1.0, (r.bottom - r.top) - 0.5);
}

// Saves the state and moves by half a pixel, so that one-pixel lines fall
// on pixel centres.
void beginHalfPixel(CGContextRef context) {
    // Each call must be matched by one CGContextRestoreGState in the caller, or the half-pixel
    // move would pile up.
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, 0.5, 0.5);
}

// Scales the space by the corner radii, so that each corner is an arc of radius 1 and unequal
// radii give elliptic corners. A width of 39 with a radius of 10 is 3.9 units. Points are
// transformed as they are added, so the finished path keeps its place when the state is restored.
// A radius of zero would divide by zero, hence the plain rectangle.
void addRoundRectPath(CGContextRef context, CGRect rect, CGFloat ow, CGFloat oh) {
    if (ow == 0 || oh == 0) {
        CGContextAddRect(context, rect);
        return;
    }
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, CGRectGetMinX(rect), CGRectGetMinY(rect));
    CGContextScaleCTM(context, ow, oh);
    CGFloat fw = CGRectGetWidth(rect) / ow, fh = CGRectGetHeight(rect) / oh;
    CGContextMoveToPoint(context, fw, fh / 2);
    CGContextAddArcToPoint(context, fw, fh, fw / 2, fh, 1);
    CGContextAddArcToPoint(context, 0, fh, 0, fh / 2, 1);
    CGContextAddArcToPoint(context, 0, 0, fw / 2, 0, 1);
    CGContextAddArcToPoint(context, fw, 0, fw, fh / 2, 1);
    CGContextClosePath(context);
    CGContextRestoreGState(context);
}

void addPolygon(CGContextRef context, const UPolygon& p, bool close) {
    if (p.getPointCount() < 1)
        return;
    Point first = p.getPoint(0);
    CGContextMoveToPoint(context, first.h, first.v);
    for (int32 i = 1; i < p.getPointCount(); i++) {
        Point next = p.getPoint(i);
        CGContextAddLineToPoint(context, next.h, next.v);
    }
    // Closing the subpath gives the first corner a proper line join; a mere line back to the start
    // would leave two loose ends there.
    if (close) {
        CGContextAddLineToPoint(context, first.h, first.v);
        CGContextClosePath(context);
    }
}

// Only the address of this byte matters. Being static storage, it cannot coincide with a shadow
// made by new, nor with null.
const char unknownShadowMark = 0;

// The switch as the record keeps it: 0 or 1.
int32 switchOf(int32 antialias) {
    // Two nonzero switches such as 1 and 5 thus compare equal, and a caller's -1 becomes 1 instead
    // of being taken for kUnknown.
    return antialias != 0 ? 1 : 0;
}

}  // namespace

const UShadow* UDrawState::unknownShadow() {
    return reinterpret_cast<const UShadow*>(&unknownShadowMark);
}

UDrawState::~UDrawState() {
    CFRelease(textAttributes);
}

// The text attributes stay because they come from the font and are no part of the context's
// graphics state; prepareText replaces them.
void UDrawState::reset() {
    fillColour.setNamedColor(1);
    strokeColour.setNamedColor(1);
    strokeColourValid = fillColourValid = 0;
    lineWidth = kUnknown;
    antialias = kUnknown;
    shadow = unknownShadow();
    alpha = 1.0f;
    clip = kResetClip;
}

UPhysicalDrawDevice::UPhysicalDrawDevice() : brush(int32(1)), pen(int32(0)) {}

// The context is not released here. Destructors of derived kinds run before this one, so a kind
// that gives up its context must set the pointer to null first.
UPhysicalDrawDevice::~UPhysicalDrawDevice() {
    if (context)
        CGContextSynchronize(context);
    delete shadow;
    CFRelease(measuredLine);
}

void UPhysicalDrawDevice::moveBy(const UPoint& d) {
    penPosition.h += d.h;
    penPosition.v += d.v;
}

// Alpha and antialiasing of the pen keep their values; resetBrush likewise does not assign those
// of the brush.
void UPhysicalDrawDevice::resetPen(int32 colourIndex) {
    pen.color.setNamedColor(colourIndex);
    pen.style = 0;
    pen.dotted = 0;
    pen.width = 1;
}

UBrush& UPhysicalDrawDevice::setBrush(const UBrush& newBrush) {
    brush = newBrush;
    return brush;
}

void UPhysicalDrawDevice::resetBrush(int32 colourIndex) {
    brush.color.setNamedColor(colourIndex);
    brush.mode = 0;
    brush.pattern = 1;
    brush.setPattern(nullptr);
}

// Keeps a copy, made before the old shadow is deleted, so the device's own current shadow may be
// passed in. The context learns of the change at the next applyShadow.
void UPhysicalDrawDevice::setShadow(const UShadow* newShadow) {
    UShadow* old = shadow;
    shadow = newShadow ? new UShadow(*newShadow) : nullptr;
    // The record tells shadows apart by their addresses, and a later shadow
    // may be given the address of the one deleted here: the record forgets
    // it (here and in the records kept by saveState), so that the next
    // application sets the shadow whatever it is.
    if (old) {
        if (applied.shadow == old)
            applied.shadow = UDrawState::unknownShadow();
        for (SavedState& saved : savedStates)
            if (saved.shadow == old)
                saved.shadow = UDrawState::unknownShadow();
    }
    delete old;
}

void UPhysicalDrawDevice::setClipRect(const URect& r) {
    clip = static_cast<const Rect&>(r);
    // An inverted rectangle collapses to no width: left 50 and right 20 give left 20. The clip is
    // then empty, not a negative size. The height is treated the same way.
    if (r.right - r.left < 0)
        clip.left = r.right;
    if (r.bottom - r.top < 0)
        clip.top = r.bottom;
}

// A CoreGraphics clip can only shrink, so a new one needs a return to the state saved before the
// old one. One state is popped and one pushed, which keeps the stack depth and the pairing of
// saveState and restoreState. The context must therefore already have a saved state open when this
// first runs.
bool UPhysicalDrawDevice::applyClip() {
    if (context && applied.clip.isNotEqual(clip)) {
        // Going back also undoes line width, antialiasing and shadow, so the record forgets them.
        // The clip is recorded at the end because this reset overwrites it.
        applied.reset();
        CGContextRestoreGState(context);
        CGContextSaveGState(context);
        CGContextClipToRect(context, CGRectMake(clip.left, clip.top, clip.right - clip.left,
                                                clip.bottom - clip.top));
        applied.clip = static_cast<const Rect&>(clip);
    }
    // False tells the caller that nothing can show. Without a context the answer rests on the clip
    // last recorded.
    return !applied.clip.isEmpty();
}

void UPhysicalDrawDevice::applyShadow() {
    if (!context || applied.shadow == shadow)
        return;
    // CoreGraphics does not put shadow offsets through the current transform, so the flip of the
    // context does not reach them: an offset of 3 downwards has to be passed as -3. A null colour
    // switches the shadow off.
    if (!shadow)
        CGContextSetShadowWithColor(context, CGSizeMake(0, 0), 0, nullptr);
    else
        CGContextSetShadowWithColor(context, CGSizeMake(shadow->offset.h, -shadow->offset.v),
                                    shadow->blurFactor, shadow->getPlatformColor());
    applied.shadow = shadow;
}

bool UPhysicalDrawDevice::applyBrush() {
    // The clip must come first, since applying it may roll back a colour, switch or shadow set
    // before it.
    if (!applyClip())
        return false;
    if (context)
        setFill(context, brush.color, brush.alpha);
    applied.fillColour = brush.color;
    applied.alpha = brush.alpha;
    if (applied.antialias != switchOf(brush.antialias)) {
        if (context)
            CGContextSetShouldAntialias(context, brush.antialias != 0);
        applied.antialias = switchOf(brush.antialias);
    }
    applyShadow();
    return true;
}

bool UPhysicalDrawDevice::applyPen() {
    if (!applyClip())
        return false;
    if (context)
        setStroke(context, pen.color, pen.alpha);
    applied.strokeColour = pen.color;
    applied.alpha = pen.alpha;
    // With the same switch, the line width is sent only when it differs from the record. A changed
    // switch sends both.
    if (applied.antialias == switchOf(pen.antialias)) {
        if (applied.lineWidth != pen.width) {
            if (context)
                CGContextSetLineWidth(context, CGFloat(pen.width));
            applied.lineWidth = pen.width;
        }
    } else {
        if (context) {
            CGContextSetLineWidth(context, CGFloat(pen.width));
            CGContextSetShouldAntialias(context, pen.antialias != 0);
        }
        applied.lineWidth = pen.width;
        applied.antialias = switchOf(pen.antialias);
    }
    applyShadow();
    return true;
}

bool UPhysicalDrawDevice::applySolidFill() {
    if (!applyClip())
        return false;
    if (context) {
        setFill(context, brush.color, 1.0f);
        applied.fillColour = brush.color;
        applied.alpha = 1.0f;
    }
    // An unknown switch also differs from 0 and is turned off. Because the record notes
    // antialiasing and shadow as off, the next pen or brush that wants them finds a difference and
    // sets them again.
    if (applied.antialias != 0) {
        if (context)
            CGContextSetShouldAntialias(context, false);
        applied.antialias = 0;
    }
    if (applied.shadow) {
        if (context)
            CGContextSetShadowWithColor(context, CGSizeMake(0, 0), 0, nullptr);
        applied.shadow = nullptr;
    }
    return true;
}

// Makes no call on the context. The forgotten record causes the next primitive to apply the clip
// and its own settings afresh.
void UPhysicalDrawDevice::resetState() {
    brush.color.setNamedColor(1);
    brush.mode = 0;
    brush.pattern = 0;
    brush.setPattern(nullptr);
    pen.style = 0;
    pen.dotted = 0;
    pen.width = 1;
    pen.color.setNamedColor(0);
    clip = URect(-30000, -30000, 30000, 30000);
    font.setFontNumber(0);
    applied.reset();
}

void UPhysicalDrawDevice::saveState() {
    if (!context)
        return;
    // Colours need no place here because applyPen and applyBrush send them every time.
    savedStates.push_back({applied.clip, applied.lineWidth, applied.antialias, applied.shadow});
    CGContextSaveGState(context);
}

void UPhysicalDrawDevice::restoreState() {
    if (!context)
        return;
    CGContextRestoreGState(context);
    // The context is back at the state of the matching saveState, and so is
    // the record. Without one the record cannot tell what the context holds.
    if (savedStates.empty()) {
        // Keeping the clip spares another rollback in applyClip, unless the caller's clip differs
        // from it.
        URect kept = applied.clip;
        applied.reset();
        applied.clip = kept;
        return;
    }
    const SavedState& saved = savedStates.back();
    // The clip set by the caller is not rolled back. If it changed since saveState, it now differs
    // from the record and the next primitive applies it again.
    applied.clip = saved.clip;
    applied.lineWidth = saved.lineWidth;
    applied.antialias = saved.antialias;
    applied.shadow = saved.shadow;
    savedStates.pop_back();
}

// One range serves both axes. A clip of left 10, top 20, right 300, bottom 200 gives 5 here and
// 310 from getCoordinateMax, so both limits lie outside the clip.
int32 UPhysicalDrawDevice::getCoordinateMin() {
    return std::min(clip.left, clip.top) - 5;
}

int32 UPhysicalDrawDevice::getCoordinateMax() {
    return std::max(clip.right, clip.bottom) + 10;
}

void UPhysicalDrawDevice::lineTo(const UPoint& p) {
    if (!applyPen()) {
        penPosition = p;
        return;
    }
    int32 lo = getCoordinateMin(), hi = getCoordinateMax();
    Point a = penPosition, b = p;
    bool draw = true;
    // Upright and level lines can be shortened by clamping without changing their direction. With
    // limits of 5 and 310, a level line from 20 to 100000 ends at 310; one wholly beyond a limit
    // is not drawn.
    if (a.h == b.h) {
        if (a.h < lo || a.h > hi || (a.v < lo && b.v < lo) || (a.v > hi && b.v > hi))
            draw = false;
        a.v = std::clamp(a.v, lo, hi);
        b.v = std::clamp(b.v, lo, hi);
    } else if (a.v == b.v) {
        if (a.v < lo || a.v > hi || (a.h < lo && b.h < lo) || (a.h > hi && b.h > hi))
            draw = false;
        a.h = std::clamp(a.h, lo, hi);
        b.h = std::clamp(b.h, lo, hi);
    } else {
        // Clamping the ends of a slanted line would change its slope, so it is cut by clipLine
        // against the square from 0 to the upper limit instead.
        draw = Rect(0, 0, hi, hi).clipLine(a, b);
        if (penPosition.h > p.h)
            std::swap(a, b);
    }
    if (draw && context && pen.style != UPen::kNoLine) {
        // Half-pixel dots, one every two pixels. Moved by half a pixel as
        // every other line is, each dot covers its pixel's centre and so marks
        // it without antialiasing too; unmoved, it would end on the centre
        // and mark no pixel at all.
        CGContextSaveGState(context);
        if (pen.dotted) {
            static const CGFloat dash[2] = {0.5, 1.5};
            CGContextSetLineDash(context, 0.0, dash, 2);
        }
        CGContextTranslateCTM(context, 0.5, 0.5);
        CGContextBeginPath(context);
        CGContextMoveToPoint(context, a.h, a.v);
        CGContextAddLineToPoint(context, b.h, b.v);
        CGContextDrawPath(context, kCGPathStroke);
        CGContextRestoreGState(context);
    }
    // The position moves to the requested point, not the shortened end, so that the next lineTo
    // starts where the caller expects.
    penPosition = p;
}

void UPhysicalDrawDevice::drawLineSegments(int32* coords, int32 count) {
    applyPen();
    if (!context || pen.style == UPen::kNoLine || !coords || count < 4)
        return;
    int32 hi = getCoordinateMax();
    // Four numbers make a segment of two points, and a remainder is ignored: a count of 10 gives
    // two segments, hence 4 points. Up to 64 points fit on the stack without an allocation.
    int32 points = count / 4 * 2;
    CGPoint onStack[64];
    std::vector<CGPoint> onHeap;
    CGPoint* converted = onStack;
    if (points > 64) {
        onHeap.resize(size_t(points));
        converted = onHeap.data();
    }
    for (int32 i = 0; i < points; i++)
        converted[i] =
            CGPointMake(std::clamp(coords[2 * i], -hi, hi), std::clamp(coords[2 * i + 1], -hi, hi));
    beginHalfPixel(context);
    CGContextStrokeLineSegments(context, converted, size_t(points));
    CGContextRestoreGState(context);
}

void UPhysicalDrawDevice::frameRect(const URect& r) {
    if (r.isEmpty())
        return;
    applyPen();
    if (!context || pen.style == UPen::kNoLine)
        return;
    // The limits lie at least 5 pixels outside the clip, so a side moved to them stays out of
    // sight for thin pens. A rectangle from 0 to 10 is stroked from 0.5 to 9.5, which with width 1
    // covers pixels 0 to 9.
    int32 lo = getCoordinateMin(), hi = getCoordinateMax();
    int32 left = std::max(r.left, lo), right = std::min(r.right, hi);
    // On pixel centres, as beginHalfPixel would place it, without saving
    // and moving the context's transform for one rectangle.
    CGContextStrokeRect(
        context, CGRectMake(left + 0.5, r.top + 0.5, right - left - 1, r.bottom - r.top - 1));
}

void UPhysicalDrawDevice::paintRect(const URect& r) {
    if (r.isEmpty())
        return;
    // Runs before the mode test, so the context and the record take on the brush even when mode 2
    // then paints nothing.
    applyBrush();
    if (!context || brush.mode == 2)
        return;
    CGContextFillRect(context, CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

void UPhysicalDrawDevice::eraseRect(const URect& r) {
    // Uses the brush's colour at full opacity and disregards its mode and alpha.
    applySolidFill();
    if (!context)
        return;
    beginHalfPixel(context);
    CGContextFillRect(context, CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top));
    CGContextRestoreGState(context);
}

void UPhysicalDrawDevice::clearRect(const URect& r) {
    // paintRect reads the member brush, so the caller's brush is set aside and put back
    // afterwards.
    UBrush kept(brush);
    brush.mode = 2;
    brush.color.setNamedColor(0);
    paintRect(r);
    brush = kept;
}

void UPhysicalDrawDevice::fillRoundRect(const URect& r, int32 radius) {
    if (r.isEmpty())
        return;
    applyBrush();
    if (!context || brush.mode == 2)
        return;
    beginHalfPixel(context);
    CGContextBeginPath(context);
    addRoundRectPath(context, shrunken(r), radius, radius);
    CGContextFillPath(context);
    CGContextRestoreGState(context);
}

void UPhysicalDrawDevice::frameEllipse(const URect& r, float start, float arc) {
    if (arc == 0.0f)
        return;
    applyPen();
    if (context && pen.style != UPen::kNoLine)
        drawArc(r, start, arc, false);
}

void UPhysicalDrawDevice::fillEllipse(const URect& r, float start, float arc) {
    if (arc == 0.0f)
        return;
    applyBrush();
    if (context && brush.mode != 2)
        drawArc(r, start, arc, true);
}

// Needs a context, which both callers check. The angles are radians; as v grows downwards,
// positive arcs run clockwise on screen, so start 0 with an arc of pi/2 is the lower right
// quarter.
void UPhysicalDrawDevice::drawArc(const URect& r, float start, float arc, bool pie) {
    beginHalfPixel(context);
    CGRect R = shrunken(r);
    // The unit circle scaled into the rectangle; the path stays in device
    // space after the inner state is restored.
    CGContextSaveGState(context);
    CGContextBeginPath(context);
    CGContextTranslateCTM(context, CGRectGetMidX(R), CGRectGetMidY(R));
    CGContextScaleCTM(context, CGRectGetWidth(R) / 2, CGRectGetHeight(R) / 2);
    if (pie)
        CGContextMoveToPoint(context, 0, 0);
    CGContextAddArc(context, 0, 0, 1, start, start + arc, 0);
    if (pie)
        CGContextClosePath(context);
    // This has to precede the stroke: under the circle's scale the line width would be stretched
    // along with the shape.
    CGContextRestoreGState(context);
    if (pie)
        CGContextFillPath(context);
    else
        CGContextStrokePath(context);
    CGContextRestoreGState(context);
}

void UPhysicalDrawDevice::framePolygon(const UPolygon& p) {
    applyPen();
    if (!context || pen.style == UPen::kNoLine || p.getPointCount() < 1)
        return;
    beginHalfPixel(context);
    CGContextBeginPath(context);
    addPolygon(context, p, true);
    CGContextDrawPath(context, kCGPathStroke);
    CGContextRestoreGState(context);
}

void UPhysicalDrawDevice::drawPolyline(const UPolygon& p) {
    applyPen();
    if (!context || pen.style == UPen::kNoLine || p.getPointCount() < 1)
        return;
    beginHalfPixel(context);
    CGContextBeginPath(context);
    addPolygon(context, p, false);
    CGContextDrawPath(context, kCGPathStroke);
    CGContextRestoreGState(context);
}

void UPhysicalDrawDevice::fillPolygon(const UPolygon& p) {
    applyBrush();
    if (!context || brush.mode == 2 || p.getPointCount() < 1)
        return;
    // Unlike the outlines, the area is not moved by half a pixel, so whole coordinates fall on
    // pixel borders.
    CGContextSaveGState(context);
    addPolygon(context, p, false);
    CGContextClosePath(context);
    CGContextDrawPath(context, kCGPathFill);
    CGContextRestoreGState(context);
}

// With build false, the context's current path is stroked as it stands, so the caller must have
// added it. Stroking uses the path up, and a second call has to build it again. fillPath follows
// the same rules.
void UPhysicalDrawDevice::strokePath(UDrawPath* path, bool build) {
    if (build && path)
        path->addToContext(*this);
    applyPen();
    if (context)
        CGContextStrokePath(context);
}

void UPhysicalDrawDevice::fillPath(UDrawPath* path, bool build) {
    if (build && path)
        path->addToContext(*this);
    applyBrush();
    if (context)
        CGContextFillPath(context);
}

}  // namespace Kestrovan
