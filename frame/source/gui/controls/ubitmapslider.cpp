/*
 * Draws sliders from bitmaps and lets the view builder create them. A static initialiser installs
 * one factory per slider class in UElementMakers. For UBitmapSlider, drawTrack picks a background
 * layout from the style bits and the layouts send source and destination rectangles through
 * drawPiece; drawHandle then paints the light strip, the handle bitmap and the value's text.
 * URibbonSlider instead turns the normalised value into a fraction of a film strip. Both classes
 * share their images by reference count: constructors and copies take references, destructors give
 * them back.
 */
#include "gui/controls/ubitmapslider.h"

#include <algorithm>
#include <cmath>

#include "gui/core/uelementmakers.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufilmstrip.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr int16 kDrawMode = 4;

// The view builder makes bitmap and ribbon sliders through these.
const bool registered = [] {
    // The assignments happen as a side effect of initialising the constant, so the builder finds
    // the factories without an explicit setup call.
    UElementMakers::bitmapSlider = [](const URect& rect, int32 style, UValue* value,
                                      UBitmap* handle, UBitmap* background, const Point& offset,
                                      const UColor& stripColor) -> UView* {
        auto* slider = new UBitmapSlider(rect, style, value, handle, background, UPoint(offset));
        // Comes after construction because the constructor picks a strip colour from the scheme;
        // the colour given by the builder has to replace it.
        slider->setStripColor(stripColor);
        return slider;
    };
    UElementMakers::ribbonSlider = [](const URect& rect, int32 style, UValue* value,
                                      UFilmStrip* strip, int32 rotaryMultiplier,
                                      UBitmap* handle) -> UView* {
        return new URibbonSlider(rect, style, value, strip, rotaryMultiplier, handle);
    };
    return true;
}();
constexpr int32 kDataFont = 5;
// The strip's extent past the handle without a handle bitmap.
constexpr int32 kNoHandleLength = 10;

void keep(UBitmap* bitmap) {
    if (bitmap)
        bitmap->addReference();
}

// Takes the pointer by reference so that it ends up null, and a second call for the same member
// does nothing.
void release(UBitmap*& bitmap) {
    if (bitmap)
        bitmap->dropReference();
    bitmap = nullptr;
}

}  // namespace

// --- UBitmapSlider ----------------------------------------------------------------------

UBitmapSlider::UBitmapSlider(const URect& frame, int32 style, UValue* value, UBitmap* handle,
                             UBitmap* background, const UPoint& offset)
    : USlider(frame, style & ~kNoBackground, value),
      background(background),
      offset(offset),
      handle(handle) {
    // The kNoBackground bit was masked out of the style handed to the base, so the slider starts
    // out drawing its track; drawTrack tests the bit again in case it is set later. In this body
    // the parameters hide the members of the same name, hence the "this->" on style and value
    // below.
    keep(background);
    keep(handle);
    if (handle)
        handleSize = isVertical() ? handle->getHeight() : handle->getWidth();
    else
        handleSize = 1;
    UScheme* scheme = schemeOf(this);
    // Both bits have to be set; comparing with the whole mask rejects a slider that has just one
    // of them.
    if ((this->style & (kShowValue | kHorizontal)) == (kShowValue | kHorizontal)) {
        String low, high;
        this->value->valueToString(this->value->getMin(), low);
        this->value->valueToString(this->value->getMax(), high);
        UFont font;
        if (scheme)
            font = scheme->getFont(kDataFont);
        // The wider of the two range ends decides, plus 12 pixels of margin: texts 30 and 44
        // pixels wide give 56. Without a scheme a default font does the measuring.
        const int32 u = std::max(measureStringWidth(font, low.chars16()),
                                 measureStringWidth(font, high.chars16())) +
                        12;
        handleSize = u + u % 8;
    }
    // Set before the scheme is asked, so the strip has a colour even when there is no scheme.
    stripColor = UColor(int32(15));
    if (scheme)
        scheme->getNamedColor("lightstrip", 15, stripColor);
}

UBitmapSlider::UBitmapSlider(const UBitmapSlider& source, ControlCopyTag tag)
    : USlider(source, tag),
      background(source.background),
      offset(source.offset),
      handle(source.handle),
      stripColor(source.stripColor) {
    // The copied pointers refer to the source's bitmaps. Without references of its own the copy's
    // destructor would give up those held by the source.
    keep(background);
    keep(handle);
}

UBitmapSlider::~UBitmapSlider() {
    release(background);
    release(handle);
}

CmObject* UBitmapSlider::clone() const {
    return new UBitmapSlider(*this, ControlCopyTag());
}

// Changes nothing on screen by itself; the next drawHandle uses the new colour.
void UBitmapSlider::setStripColor(const UColor& colour) {
    stripColor.setRGB(colour.getRGB());
}

bool UBitmapSlider::redrawRect(const URect& rect) {
    UWindow* window = getWindow();
    // What lies behind the slider shows through a transparent bitmap, or where there is no
    // background, so drawing the slider alone would leave the old handle visible. Such sliders are
    // repainted by the window; opaque ones, and those without an open window, take the base
    // class's direct way.
    const bool throughWindow =
        !background || (handle && handle->hasTransparency()) || background->hasTransparency();
    if (!throughWindow || !window || !isWindowOpen())
        return USlider::redrawRect(rect);
    // The former state is put back afterwards, so a caller that had already deferred updates still
    // has them deferred. The base call runs while updates are held, and the rectangle is then
    // invalidated and updated in one go.
    const bool deferred = window->isUpdateDeferred();
    window->setUpdateDeferred(true);
    USlider::redrawRect(rect);
    window->setUpdateDeferred(deferred);
    invalidRect(rect);
    window->updateNow();
    return true;
}

void UBitmapSlider::onSizeChanged(const URect& oldBounds) {
    USlider::onSizeChanged(oldBounds);
    // The scaled and tiled layouts depend on the size of the view, so a resize makes the whole
    // track stale, not just the newly exposed part.
    invalidate();
}

void UBitmapSlider::drawPiece(UDrawPort& port, const URect& source, const URect& destination) {
    // The layouts rely on this test instead of checking their own edges: tiling without a handle
    // has end caps of length 0, and a split at the very start leaves one side with no pixels. The
    // background itself must not be null, which drawTrack ensures.
    if (source.isEmpty() || destination.isEmpty())
        return;
    port.drawBitmapRect(background, source, destination, kDrawMode);
}

void UBitmapSlider::drawTrack(UDrawPort& port, const URect& updateRect, bool force) {
    // "force" overrides the style bit but can't make up for a missing bitmap.
    if (!background || ((style & kNoBackground) && !force))
        return;
    const float n = value->getNormalized();
    const int32 bw = background->getWidth(), bh = background->getHeight();
    // The first matching style wins: scaling, then tiling, then splitting, then segments. These
    // layouts draw the full track whatever the update rectangle is.
    if (style & kScale)
        drawPiece(port, URect(0, 0, bw, bh), getLocalRect());
    else if (style & kTiled)
        drawTiled(port);
    else if (style & (kSplit | kSplitCentered | kSplitReversed))
        drawSplit(port, n);
    else if (style & kSegments)
        drawSegments(port, n);
    else {
        // The plain track copies just the part to be updated, unscaled. With an offset of (10, 0),
        // view columns 20 to 40 come from bitmap columns 30 to 50.
        URect source(updateRect);
        source.offset(offset.h, offset.v);
        drawPiece(port, source, updateRect);
    }
}

void UBitmapSlider::drawTiled(UDrawPort& port) {
    const int32 bw = background->getWidth(), bh = background->getHeight();
    if (isVertical()) {
        const int32 k = (handle ? handle->getHeight() : 0) / 2;
        const int32 end = getHeight() - k;
        drawPiece(port, URect(0, 0, bw, k), URect(0, 0, bw, k));
        const int32 middle = bh - 2 * k;
        // The test on "middle" keeps the loop finite: with a bitmap no longer than the two caps
        // the step would be 0 or negative and y would not reach the end.
        for (int32 y = k; middle > 0 && y < end; y += middle) {
            const int32 piece = std::min(middle, end - y);
            drawPiece(port, URect(0, k, bw, k + piece), URect(0, y, bw, y + piece));
        }
        drawPiece(port, URect(0, bh - k, bw, bh), URect(0, end, bw, end + k));
    } else {
        // The caps are half a handle long and are drawn once; the part between them repeats. For a
        // view 200 wide, a bitmap 60 wide and a handle 20 wide, k is 10, end is 190 and the middle
        // is 40, so tiles start at 10, 50, 90, 130 and 170, the last one cut to 20 columns.
        const int32 k = (handle ? handle->getWidth() : 0) / 2;
        const int32 end = getWidth() - k;
        drawPiece(port, URect(0, 0, k, bh), URect(0, 0, k, bh));
        const int32 middle = bw - 2 * k;
        for (int32 x = k; middle > 0 && x < end; x += middle) {
            const int32 piece = std::min(middle, end - x);
            drawPiece(port, URect(k, 0, k + piece, bh), URect(x, 0, x + piece, bh));
        }
        drawPiece(port, URect(bw - k, 0, bw, bh), URect(end, 0, end + k, bh));
    }
}

void UBitmapSlider::drawSplit(UDrawPort& port, float n) {
    const int32 bw = background->getWidth(), bh = background->getHeight();
    const int32 hw = handle ? handle->getWidth() : 0, hh = handle ? handle->getHeight() : 0;
    if (!isVertical()) {
        // "off" above "on"; columns are taken from either image.
        const int32 half = bh / 2;
        // The split follows the middle of the handle, whose travel is the bitmap's width less the
        // handle's. With a bitmap 100 wide and a handle 20 wide, the values 0, 0.5 and 1 put it at
        // 10, 50 and 90. The bitmap's own size counts here, not the view's, because the pieces are
        // drawn unscaled.
        int32 x = int32(float(bw - hw) * n + float(hw / 2));
        // Mirrors the split for the reversed direction: 30 of 100 becomes 70.
        if (style & kHorizontalSmallReversed)
            x = bw - x;
        // Both images land on the same rows of the view, 0 to half; "on" just selects which half
        // of the bitmap is read.
        auto columns = [&](int32 from, int32 to, bool on) {
            const int32 top = on ? half : 0;
            drawPiece(port, URect(from, top, to, top + half), URect(from, 0, to, half));
        };
        if (style & kSplitCentered) {
            const int32 mid = bw / 2;
            // The lit part runs from the centre to the handle and 3 pixels beyond at both ends, so
            // a centred value still shows a mark 6 pixels wide. With the centre at 50 and x at 80,
            // columns 47 to 83 are lit.
            const int32 a = std::min(x, mid) - 3, b = std::max(x, mid) + 3;
            columns(0, a, false);
            columns(a, b, true);
            columns(b, bw, false);
        } else {
            const bool reversed = (style & kSplitReversed) != 0;
            columns(0, x, !reversed);
            columns(x, bw, reversed);
        }
        return;
    }
    // "off" left of "on"; rows are taken from either image.
    const int32 half = bw / 2;
    // Rows count downwards while the value grows upwards, hence 1 - n. For a bitmap 100 high, a
    // handle 20 high and a value of 0.25 the split is at 80 * 0.75 + 10 = 70.
    const int32 y = int32(float(bh - hh) * (1.0f - n) + float(hh / 2));
    auto rows = [&](int32 from, int32 to, bool on) {
        const int32 left = on ? half : 0;
        drawPiece(port, URect(left, from, left + half, to), URect(0, from, half, to));
    };
    if (style & kSplitCentered) {
        const int32 mid = bh / 2;
        // As in the horizontal case, but with 2 pixels beyond both ends.
        const int32 a = std::min(y, mid) - 2, b = std::max(y, mid) + 2;
        rows(0, a, false);
        rows(a, b, true);
        rows(b, bh, false);
    } else {
        // Plain: "off" above the split, "on" below; reversed the other way.
        const bool reversed = (style & kSplitReversed) != 0;
        rows(0, y, reversed);
        rows(y, bh, !reversed);
    }
}

void UBitmapSlider::drawSegments(UDrawPort& port, float n) {
    const int32 bw = background->getWidth(), bh = background->getHeight();
    if (!isVertical()) {
        // "off" above "on", each half the height.
        const int32 half = bh / 2;
        // Unlike drawSplit, this ignores the handle: the value 0 lights nothing and 1 lights the
        // full bitmap. A bitmap 120 wide at 0.25 has 30 lit columns.
        const int32 lit = int32(float(bw) * n);
        drawPiece(port, URect(0, half, lit, 2 * half), URect(0, 0, lit, half));
        drawPiece(port, URect(lit, 0, getWidth(), half), URect(lit, 0, getWidth(), half));
        return;
    }
    // "off" left of "on", each half the width; lit from the bottom.
    const int32 half = bw / 2;
    // The dark rows are counted from the top: a bitmap 80 high at 0.25 has 60 dark rows, and rows
    // 60 to 80 are lit.
    const int32 dark = bh - int32(float(bh) * n);
    drawPiece(port, URect(0, 0, half, dark), URect(0, 0, half, dark));
    drawPiece(port, URect(half, dark, 2 * half, bh), URect(0, dark, half, bh));
}

// Starts from the whole view and moves the edge that meets the handle. Without a light strip style
// only the 2-pixel inset is applied, so drawHandle tests the style before it asks.
URect UBitmapSlider::getLightStripRect(const URect& r) {
    const URect b = getLocalRect();
    URect strip(b);
    const int32 hw = handle ? handle->getWidth() : kNoHandleLength;
    const int32 hh = handle ? handle->getHeight() : kNoHandleLength;
    if (style & (kHorizontal | kHorizontalSmall | kHorizontalSmallReversed)) {
        if (style & kLightStripLinear)
            strip.right = r.left;
        else if (style & kLightStripLinearMax)
            strip.left = r.right;
        else if (style & kLightStripBilinear) {
            // The two-way strip joins the centre to the near edge of the handle. In a view 200
            // wide with a handle 20 wide, a handle at 140 gives 100 to 140 and one at 40 gives 60
            // to 100; at exactly 100 nothing is left to paint.
            const int32 mid = b.left + (b.right - b.left) / 2;
            if (r.left >= mid) {
                strip.left = mid;
                strip.right = r.left;
            } else {
                strip.left = r.left + hw;
                strip.right = mid;
            }
        }
        strip.top += 2;
        strip.bottom -= 2;
        // Keeps a low slider's strip visible: a height of 4 would shrink to 2..2 and becomes 2..4.
        if (strip.bottom - strip.top < 2)
            strip.bottom = strip.top + 2;
    } else if (isVertical()) {
        // The low end of a vertical slider is at the bottom, so this strip runs from below the
        // handle down to the view's lower edge.
        if (style & kLightStripLinear)
            strip.top = r.top + hh;
        else if (style & kLightStripLinearMax)
            strip.bottom = r.top;
        else if (style & kLightStripBilinear) {
            const int32 mid = b.top + (b.bottom - b.top) / 2;
            if (r.top >= mid) {
                strip.top = mid;
                strip.bottom = r.top;
            } else {
                strip.top = r.top + hh;
                strip.bottom = mid;
            }
        }
        strip.left += 2;
        strip.right -= 2;
    }
    return strip;
}

void UBitmapSlider::drawHandle(UDrawPort& port, URect& r, bool) {
    // Painted before the handle so that the handle bitmap lies on top, and before the null test so
    // that a slider without a handle bitmap still has its strip.
    if (style & (kLightStripLinear | kLightStripLinearMax | kLightStripBilinear)) {
        const URect strip = getLightStripRect(r);
        if (!strip.isEmpty()) {
            port.setBrush(UBrush(stripColor));
            port.paintRect(strip);
        }
    }
    if (!handle)
        return;
    const int32 hw = handle->getWidth(), hh = handle->getHeight();
    if (style & kShowValue) {
        UScheme* scheme = schemeOf(this);
        UFont font;
        if (scheme)
            font = scheme->getFont(kDataFont);
        font.setColor(stripColor);
        port.setFont(font);
        String text;
        value->toString(text);
        if (style & kHorizontal) {
            // The handle rectangle may be narrower than the bitmap, so the two ends of the bitmap
            // are pushed together and its middle is left out. For a bitmap 100 wide and a handle
            // 56 wide, columns 0 to 28 and 72 to 100 are drawn side by side, with the text over
            // them.
            const int32 k = r.getWidth() / 2;
            port.drawBitmapRect(handle, URect(0, 0, k, hh),
                                URect(r.left, r.top, r.left + k, r.top + hh), kDrawMode);
            port.drawBitmapRect(handle, URect(hw - k, 0, hw, hh),
                                URect(r.left + k, r.top, r.left + 2 * k, r.top + hh), kDrawMode);
            port.drawStringInRect(text.chars16(), URect(r.left, r.top, r.right, r.top + hh), 0, 0);
            return;
        }
        if (isVertical()) {
            port.drawBitmap(handle, UPoint(r.left, r.top), kDrawMode);
            // The text box starts at the handle's left edge but takes the background's width,
            // since the text can be wider than the handle.
            const int32 wide = background ? background->getWidth() : r.getWidth();
            port.drawStringInRect(text.chars16(), URect(r.left, r.top, r.left + wide, r.bottom), 0,
                                  0);
            return;
        }
    }
    // A slider with kShowValue that is neither kHorizontal nor vertical also gets here and shows
    // no text.
    port.drawBitmap(handle, UPoint(r.left, r.top), kDrawMode);
}

// --- URibbonSlider ----------------------------------------------------------------------

URibbonSlider::URibbonSlider(const URect& frame, int32 style, UValue* value, UFilmStrip* ribbon,
                             int32 rotaryMultiplier, UBitmap* handle)
    : USlider(frame, style, value),
      ribbon(ribbon),
      handle(handle),
      rotaryMultiplier(rotaryMultiplier) {
    if (ribbon)
        ribbon->addReference();
    keep(handle);
}

URibbonSlider::URibbonSlider(const URibbonSlider& source, ControlCopyTag tag)
    : USlider(source, tag),
      ribbon(source.ribbon),
      handle(source.handle),
      rotaryMultiplier(source.rotaryMultiplier) {
    if (ribbon)
        ribbon->addReference();
    keep(handle);
}

URibbonSlider::~URibbonSlider() {
    if (ribbon)
        ribbon->dropReference();
    ribbon = nullptr;
    release(handle);
}

CmObject* URibbonSlider::clone() const {
    return new URibbonSlider(*this, ControlCopyTag());
}

// With a multiplier of 3 the value 0.5 gives 1.5 turns and so the fraction 0.5. The top of the
// range comes out as 0, the start of the ribbon again. A multiplier of 0 or below passes the value
// on unchanged.
double URibbonSlider::getRibbonFraction(float normalized) const {
    double n = normalized;
    if (rotaryMultiplier > 0)
        n = std::fmod(double(rotaryMultiplier) * n, 1.0);
    return n;
}

void URibbonSlider::drawTrack(UDrawPort& port, const URect&, bool) {
    if (!ribbon)
        return;
    // The update rectangle is ignored: the frame is drawn for the whole view, as a new value can
    // change it everywhere.
    ribbon->drawFrameAt(&port, getRibbonFraction(value->getNormalized()), getLocalRect(),
                        kDrawMode);
}

void URibbonSlider::drawHandle(UDrawPort& port, URect& r, bool) {
    if (handle)
        port.drawBitmap(handle, UPoint(r.left, r.top), kDrawMode);
}

}  // namespace Kestrovan
