// Text, measuring, bitmaps and images of the physical drawing device; the
// shared measuring device, the theme background and the software blend.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/onetimeprocedure.h"
#include "gui/graphics/cgcolorsupport.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"
#include "gui/graphics/uphysicaldrawdevice.h"

namespace Kestrovan {

namespace {

// Expects text that is not null and ends in a zero. The length counts 16-bit units, so a surrogate
// pair counts as two. The caller owns the string and must release it.
CFStringRef newCFString(const char16* text) {
    CFIndex length = 0;
    while (text[length]) length++;
    return CFStringCreateWithCharacters(kCFAllocatorDefault, text, length);
}

}  // namespace

// Merely marks the text attributes as stale; the platform font is created when prepareText next
// runs.
void UPhysicalDrawDevice::setFont(const UFont& newFont) {
    font = newFont;
    textDirty = 1;
}

// The attributes are prepared even when the clip is empty. Measuring ignores the returned value
// and relies on them, while drawString stops on false.
bool UPhysicalDrawDevice::prepareText() {
    bool result = applyClip();
    if (textDirty || !applied.textAttributes) {
        CTFontRef platformFont = nullptr;
        // If no platform font can be made, the former attributes stay in use. When there are none,
        // the next call tries again, whatever textDirty says.
        if (font.createPlatformFont(platformFont)) {
            CFRelease(applied.textAttributes);
            CGColorRef colour = createCGColor(font.getColor(), 1.0f);
            int32 underline = (font.getStyle() & UFont::kUnderline) ? 1 : 0;
            CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &underline);
            const void* keys[] = {kCTFontAttributeName, kCTForegroundColorAttributeName,
                                  kCTUnderlineStyleAttributeName};
            const void* values[] = {platformFont, colour, number};
            applied.textAttributes = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 3,
                                                        &kCFTypeDictionaryKeyCallBacks,
                                                        &kCFTypeDictionaryValueCallBacks);
            // The dictionary has retained its values through the CF callbacks, so the local
            // references can go at once.
            CGColorRelease(colour);
            CFRelease(number);
            CFRelease(platformFont);
        }
        textDirty = 0;
    }
    applyShadow();
    return result;
}

// Returns a reference that the caller must release, for a new line and a kept one alike. The kept
// line is handed out without looking at text, so it may exist only while that same text is being
// measured and drawn.
CTLineRef UPhysicalDrawDevice::makeLine(const char16* text) {
    if (measuredLine)
        return static_cast<CTLineRef>(CFRetain(measuredLine));
    if (!applied.textAttributes)
        return nullptr;
    CFStringRef string = newCFString(text);
    CFAttributedStringRef attributed =
        CFAttributedStringCreate(kCFAllocatorDefault, string, applied.textAttributes);
    CTLineRef line = CTLineCreateWithAttributedString(attributed);
    CFRelease(attributed);
    CFRelease(string);
    return line;
}

void UPhysicalDrawDevice::drawString(const char16* text, const UPoint& p) {
    if (!text || !prepareText() || !applied.textAttributes)
        return;
    CTLineRef line = makeLine(text);
    if (!line)
        return;
    if (context) {
        CGContextSetShouldAntialias(context, true);
        // The context's v axis points down and would show the glyphs upside down. Flipping it
        // turns them upright, and the position is negated to match: a baseline at v 50 is set as
        // -50 and lands on 50 again.
        CGContextScaleCTM(context, 1, -1);
        // The text matrix is not part of the saved graphics state, so it has to be read and put
        // back by hand.
        CGAffineTransform kept = CGContextGetTextMatrix(context);
        CGContextSetTextMatrix(context, CGAffineTransformIdentity);
        CGContextSetTextPosition(context, p.h, -p.v);
        CTLineDraw(line, context);
        CGContextSetTextMatrix(context, kept);
        // Back to the switch the record knows; when it knows none, the text's
        // stays and the record learns it.
        if (applied.antialias == UDrawState::kUnknown)
            applied.antialias = 1;
        else
            CGContextSetShouldAntialias(context, applied.antialias != 0);
        // A second flip cancels the first, since -1 times -1 is 1.
        CGContextScaleCTM(context, 1, -1);
    }
    CFRelease(line);
}

void UPhysicalDrawDevice::drawChar(char16 c, const UPoint& p) {
    const char16 text[2] = {c, 0};
    drawString(text, p);
}

int32 UPhysicalDrawDevice::getStringWidth(const char16* text) {
    prepareText();
    if (!applied.textAttributes || !text)
        return 0;
    CFRelease(measuredLine);
    // Without this, makeLine would return the line of the text measured before.
    measuredLine = nullptr;
    CTLineRef line = makeLine(text);
    if (!line)
        return 0;
    double width = CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr);
    // When the line is kept, measuredLine takes over the reference from makeLine; otherwise it is
    // released here.
    if (keepMeasuredLine)
        measuredLine = line;
    else
        CFRelease(line);
    // Rounds to the nearest whole pixel: 12.4 gives 12 and 12.5 gives 13.
    return int32(std::floor(width + 0.5));
}

void UPhysicalDrawDevice::getStringRect(const char16* text, URect& out) {
    UTextMetrics metrics;
    getFontMetrics(metrics);
    // The rectangle starts at 0, 0. A null text gives no width but still the height of the font.
    out = URect(0, 0, getStringWidth(text), metrics.height);
}

void UPhysicalDrawDevice::getFontMetrics(UTextMetrics& out) {
    prepareText();
    UFontMetrics* m = font.getMetrics();
    if (!m)
        return;
    // The metrics are multiplied by the font size and each cut to whole pixels before they are
    // added. At size 12, an ascent of 0.9 gives 10 and a descent of 0.22 gives 2, so the height is
    // 12. Without metrics, out stays as the caller passed it.
    float size = float(font.getSize());
    out.ascent = int32(std::fabs(m->ascent) * size);
    out.descent = int32(std::fabs(m->descent) * size);
    out.leading = int32(std::fabs(m->leading) * size);
    out.height = out.ascent + out.descent;
}

void UPhysicalDrawDevice::drawStringInRect(const char16* text, const URect& r, int32 flags,
                                           int32 inset) {
    if (!text)
        return;
    UTextMetrics metrics;
    getFontMetrics(metrics);
    // Lets getStringWidth leave its line for drawString, so that the text is laid out once for
    // both.
    keepMeasuredLine = 1;
    int32 width = getStringWidth(text);
    UPoint at;
    // In 64 bits: a rectangle from outside code may span the whole range.
    int64 h;
    // The low four bits choose the horizontal place. For a rectangle from 10 to 110, a text 40
    // wide and an inset of 4, case 1 starts at 14, case 2 at 66 and the default, which ignores the
    // inset, at 40.
    switch (flags & 0x0F) {
        case 1:
            h = int64(r.left) + inset;
            break;
        case 2:
            h = int64(r.right) - width - inset;
            break;
        default:
            h = int64(r.left) + (int64(r.right) - r.left - width) / 2;
            break;
    }
    at.h = int32(std::clamp<int64>(h, INT32_MIN, INT32_MAX));
    int64 v;
    // The next four bits choose the baseline. By default the text is centred: with top 0, bottom
    // 30, ascent 10 and descent 2 the baseline is 19, and the text reaches from 9 to 21.
    switch (flags & 0xF0) {
        case 0x10:
            v = int64(r.top) + metrics.ascent - metrics.descent;
            break;
        case 0x20:
            v = r.bottom;
            break;
        default:
            v = int64(r.top) + metrics.ascent +
                (int64(r.bottom) - r.top - metrics.descent - metrics.ascent) / 2;
            break;
    }
    at.v = int32(std::clamp<int64>(v, INT32_MIN, INT32_MAX));
    drawString(text, at);
    // The kept line must go now, or the next drawString would draw this text in place of its own.
    keepMeasuredLine = 0;
    CFRelease(measuredLine);
    measuredLine = nullptr;
}

bool UPhysicalDrawDevice::prepareBitmap(int16) {
    return applyClip();
}

void UPhysicalDrawDevice::drawBitmap(UBitmap* b, const UPoint& p, int16 mode) {
    if (!b)
        return;
    int32 w = b->getWidth(), h = b->getHeight();
    // Source and destination have the same size, so the bitmap is drawn unscaled with its top left
    // corner at p.
    drawBitmapRect(b, URect(0, 0, w, h), URect(p.h, p.v, p.h + w, p.v + h), mode);
}

void UPhysicalDrawDevice::drawBitmapRect(UBitmap* b, const URect& src, const URect& dst,
                                         int16 mode) {
    if (prepareBitmap(mode) && b)
        b->draw(this, src, dst, mode);
}

void UPhysicalDrawDevice::drawImage(UBitmap* image, const URect& src, const URect& dst, int32 alpha,
                                    int16 mode) {
    UBitmapImp::draw(image, this, src, dst, alpha, mode);
}

namespace {

UDIBitmap* measuringBitmap = nullptr;
UOffscreen* measuringDevice = nullptr;
UDIBitmap* blendBuffers[2] = {nullptr, nullptr};

// Takes the pointer by reference and clears it, so that a later request makes a new object instead
// of using the dropped one.
void drop(auto*& object) {
    if (object)
        object->dropReference();
    object = nullptr;
}

OneTimeProcedure measuringStart(
    true, [](OneTimeProcedure*) { return getMeasuringDevice() != nullptr; }, "UDrawDevice", 50);
OneTimeProcedure measuringEnd(
    false,
    [](OneTimeProcedure*) {
        // The device goes before the bitmap it was made over.
        drop(measuringDevice);
        drop(measuringBitmap);
        return true;
    },
    "UDrawDevice", 50);
OneTimeProcedure blendEnd(
    false,
    [](OneTimeProcedure*) {
        drop(blendBuffers[0]);
        drop(blendBuffers[1]);
        return true;
    },
    "UAlphaBlend", 50);

// A process-wide 32-bit buffer at least w x h, made or grown as needed.
UDIBitmap* blendBuffer(int index, int32 w, int32 h) {
    UDIBitmap*& buffer = blendBuffers[index];
    // A buffer too small in either direction is replaced by one of exactly the requested size, and
    // its pixels are lost: 100 x 20 asked for 50 x 30 becomes 50 x 30. A larger one is returned as
    // it is, so callers must go by their own w and h.
    if (!buffer || buffer->getWidth() < w || buffer->getHeight() < h) {
        drop(buffer);
        // Opaque from the start: zero alpha bytes would make the blended
        // colours invisible when the buffer is drawn.
        buffer = new UDIBitmap(Point(w, h), 32);
        buffer->setAlpha(255);
    }
    return buffer;
}

}  // namespace

// Made on first use and then shared. No reference is added for the caller, who merely borrows the
// device.
UPhysicalDrawDevice* getMeasuringDevice() {
    if (!measuringDevice) {
        measuringBitmap = new UDIBitmap(Point(500, 100), 32);
        measuringDevice = new UOffscreen(measuringBitmap);
    }
    return measuringDevice;
}

int32 measureStringWidth(const UFont& font, const char16* text) {
    if (!text)
        return 0;
    UPhysicalDrawDevice* device = getMeasuringDevice();
    // The shared device still carries the font of whoever measured last, so each measuring
    // function sets its own first.
    device->setFont(font);
    return device->getStringWidth(text);
}

void measureStringRect(const UFont& font, const char16* text, URect& out) {
    if (!text)
        return;
    UPhysicalDrawDevice* device = getMeasuringDevice();
    device->setFont(font);
    device->getStringRect(text, out);
}

void measureFontMetrics(const UFont& font, UTextMetrics& out) {
    UPhysicalDrawDevice* device = getMeasuringDevice();
    device->setFont(font);
    device->getFontMetrics(out);
}

// Bypasses the brush. The saved state brings the former fill colour back, so the record of the
// applied state stays true.
void fillThemeBackground(UPhysicalDrawDevice& device, const Rect& r) {
    CGContextRef context = device.getContext();
    if (!context)
        return;
    // The platform's dialog background: a light grey.
    CGContextSaveGState(context);
    CGContextSetRGBFillColor(context, 0xEC / 255.0, 0xEC / 255.0, 0xEC / 255.0, 1);
    CGContextFillRect(context, CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top));
    CGContextRestoreGState(context);
}

// Blends in memory: the first buffer serves as backdrop and receives the result, which is then
// drawn to the device at full alpha. References are held on both bitmaps for as long as their rows
// are in use.
bool alphaBlend(UPhysicalDrawDevice& device, const URect& dst, UBitmap* source, const URect& src,
                int32 alpha) {
    int32 w = dst.getWidth(), h = dst.getHeight();
    if (w <= 0 || h <= 0 || !source)
        return false;
    UDIBitmap* buffer = blendBuffer(0, w, h);
    buffer->addReference();
    buffer->markRectChanged(&device, dst, URect(0, 0, w, h), 4);
    UBitmap* from = source;
    URect part = src;
    // The loop below reads source pixels one for one, so the source is used directly only with at
    // least 24 bits and the same size as dst. Otherwise it is first drawn into the second buffer,
    // and the part to read then starts at 0, 0.
    if (source->isOfClass(UDIBitmap::kClassName, true) && source->getDepth() >= 24 &&
        src.getWidth() == w && src.getHeight() == h) {
        from->addReference();
    } else {
        UDIBitmap* second = blendBuffer(1, w, h);
        second->drawFrom(source, src, URect(0, 0, w, h), 4);
        from = second;
        from->addReference();
        part = URect(0, 0, w, h);
    }
    int32 bytes = from->getDepth() / 8;
    alpha = std::clamp(alpha, 0, 255);
    for (int32 y = 0; y < h; y++) {
        uint8* d = buffer->getRow(y);
        uint8* s = from->getRow(part.top + y);
        if (!d || !s)
            continue;
        s += size_t(part.left) * size_t(bytes);
        for (int32 x = 0; x < w; x++, d += 4, s += bytes) {
            // Three-byte pixels carry no alpha, so their colours go one byte further along in the
            // four-byte buffer. With alpha 128, 200 over 100 gives (12700 + 25600) >> 8 = 149.
            // Full alpha copies directly, because the shift divides by 256 and would turn 255 into
            // 254.
            if (bytes == 3) {
                for (int c = 0; c < 3; c++)
                    d[c + 1] =
                        alpha == 255 ? s[c] : uint8(((255 - alpha) * d[c + 1] + alpha * s[c]) >> 8);
            } else {
                // Byte 0 is the pixel's own alpha, and the colours count as already multiplied by
                // it, which is why they are added without a further factor.
                int32 a = s[0];
                // The share of the backdrop that remains, where 65025 is 255 times 255. With alpha
                // 128 and an opaque pixel it is 32385 >> 8 = 126, so 200 over 100 gives (12600 +
                // 25600) >> 8 = 149.
                int32 k = (65025 - alpha * a) >> 8;
                for (int c = 1; c < 4; c++)
                    d[c] = alpha == 255 ? uint8((((255 - a) * d[c]) >> 8) + s[c])
                                        : uint8((k * d[c] + alpha * s[c]) >> 8);
            }
        }
    }
    buffer->setChanged();
    UBitmapImp::draw(buffer, &device, URect(0, 0, w, h), dst, 255, 4);
    buffer->dropReference();
    from->dropReference();
    return true;
}

}  // namespace Kestrovan
