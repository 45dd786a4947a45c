/*
 * Draws a value's text with a bitmap font, either straight onto the view or turned. Both classes
 * go through drawTextOn, which gathers the text and its unit, shortens it if asked and draws it on
 * whatever device it is given. UBitmapTextDisplay gives it the view's port at each repaint.
 * UBitmapRotateTextDisplay gives it an offscreen, copies the pixels turned into a picture it
 * keeps, and then just shows that picture; the picture is rendered on first attachment and again
 * when the value reports a change.
 */
#include "gui/controls/ubitmaptextdisplay.h"

#include <cstring>

#include "gui/core/uelementmakers.h"
#include "gui/graphics/ubitmapfont.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"

namespace Kestrovan {

namespace {

// The class test makes the downcast valid. Null or an object of another class gives null, and the
// factories below then return no view.
UBitmapFont* asBitmapFont(CmObject* object) {
    return object && object->isOfClass(UBitmapFont::kClassName, true)
               ? static_cast<UBitmapFont*>(object)
               : nullptr;
}

// The builder's "bitmaptext" element with a bitmap font.
const bool registered = [] {
    UElementMakers::bitmapTextDisplay = [](const URect& rect, int32 style, UValue* value,
                                           CmObject* font, const char16* text,
                                           int32 displayWidth) -> UView* {
        UBitmapFont* bitmapFont = asBitmapFont(font);
        return bitmapFont
                   ? new UBitmapTextDisplay(rect, style, value, bitmapFont, text, displayWidth)
                   : nullptr;
    };
    UElementMakers::bitmapRotateTextDisplay = [](const URect& rect, int32 style, UValue* value,
                                                 CmObject* font, const char16* text,
                                                 int32 displayWidth) -> UView* {
        UBitmapFont* bitmapFont = asBitmapFont(font);
        return bitmapFont ? new UBitmapRotateTextDisplay(rect, style, value, bitmapFont, text,
                                                         displayWidth)
                          : nullptr;
    };
    return true;
}();

}  // namespace

// --- UBitmapTextDisplay -------------------------------------------------------------------

UBitmapTextDisplay::UBitmapTextDisplay(const URect& frame, int32 style, UValue* value,
                                       UBitmapFont* font, const char16* title, int32 displayWidth)
    : UTextDisplay(frame, style, value, title, displayWidth), bitmapFont(font) {
    if (font)
        font->addReference();
    // The parameter hides the member: the test asks whether the caller passed a value, while
    // "this->value" is the one the base class holds. A value that was passed in keeps its content.
    if (!value && title)
        this->value->fromString(title);
    // During the base constructor a virtual call can't reach this override, so the bounds are set
    // here.
    updateBounds();
}

UBitmapTextDisplay::UBitmapTextDisplay(const UBitmapTextDisplay& source, ControlCopyTag tag)
    : UTextDisplay(source, tag), bitmapFont(source.bitmapFont) {
    if (bitmapFont)
        bitmapFont->addReference();
}

UBitmapTextDisplay::~UBitmapTextDisplay() {
    if (bitmapFont)
        bitmapFont->dropReference();
}

CmObject* UBitmapTextDisplay::clone() const {
    return new UBitmapTextDisplay(*this, ControlCopyTag());
}

void UBitmapTextDisplay::updateBounds() {
    // The bounds are the full frame moved to (0, 0), whatever the length of the text.
    bounds = URect(0, 0, frame.getWidth(), frame.getHeight());
}

void UBitmapTextDisplay::setBitmapFont(UBitmapFont* font) {
    // Apart from saving work, this protects the font: dropping what may be its last reference
    // before taking a new one could destroy it.
    if (font == bitmapFont)
        return;
    if (bitmapFont)
        bitmapFont->dropReference();
    bitmapFont = font;
    if (font)
        font->addReference();
    signalChange(1);
}

// Cuts 2k characters around the middle and widens the cut until the result is narrow enough.
// "ABCDEFGHIJ" has h = 5, so the candidates are "ABC...HIJ", "AB...IJ" and "A...J"; at least one
// character stays at both ends. If none of them is narrow enough the text keeps its full length.
bool UBitmapTextDisplay::fitText(String& text, const URect& rect) {
    const int32 n = text.length();
    if (!bitmapFont || n <= 7 || bitmapFont->getStringWidth(text.chars16()) <= rect.getWidth())
        return false;
    const int32 h = n / 2;
    for (int32 k = 2; k < h; k++) {
        String candidate(text.chars16(), h - k);
        candidate.appendText16(u"...");
        candidate.appendText16(text.chars16() + h + k);
        if (bitmapFont->getStringWidth(candidate.chars16()) < rect.getWidth()) {
            text = candidate;
            break;
        }
    }
    return true;
}

void UBitmapTextDisplay::drawTextOn(UDrawDevice& device, const URect& rect) {
    String text;
    getText(text);
    // Without a background of its own the display paints none, and whatever the device already
    // holds stays behind the text.
    if (ownResources & kOwnBackground) {
        device.setBrush(background);
        device.paintRect(rect);
    }
    // Concerns the unit alone: it is left off while a disabled value is to be hidden.
    const bool hidden = !value->isEnabled() && (style & kHideInactive);
    if (!hidden && !units.isEmpty()) {
        text.appendText16(u" ");
        text.appendText16(units.chars16());
    }
    // Has to follow the unit, so that the unit counts towards the width and stays at the end of a
    // shortened text.
    if (style & kFitString)
        fitText(text, rect);
    if (bitmapFont)
        bitmapFont->drawText(text.chars16(), &device, rect, justification, 4, 4);
}

void UBitmapTextDisplay::drawText(UDrawPort& port, const URect& rect) {
    drawTextOn(port, rect);
}

void UBitmapTextDisplay::drawContent(const URect&) {
    UDrawPort port(this);
    drawText(port, URect(0, 0, getWidth(), getHeight()));
}

void UBitmapTextDisplay::sizeToFit(int32 extraWidth, int32 extraHeight) {
    if (!bitmapFont)
        return;
    String text;
    getText(text);
    // Starts from the current frame, which the font then adjusts to the text; the extra size is
    // added at the right and bottom.
    URect fitted(frame);
    bitmapFont->getStringRect(text.chars16(), fitted, justification);
    fitted.right += extraWidth;
    fitted.bottom += extraHeight;
    setFrame(fitted, true);
}

// --- UBitmapRotateTextDisplay -------------------------------------------------------------

UBitmapRotateTextDisplay::UBitmapRotateTextDisplay(const URect& frame, int32 style, UValue* value,
                                                   UBitmapFont* font, const char16* title,
                                                   int32 displayWidth)
    : UBitmapTextDisplay(frame, style, value, font, title, displayWidth) {}

UBitmapRotateTextDisplay::UBitmapRotateTextDisplay(const UBitmapRotateTextDisplay& source,
                                                   ControlCopyTag tag)
    : UBitmapTextDisplay(source, tag) {
    // The copy renders a picture of its own when it is attached.
}

UBitmapRotateTextDisplay::~UBitmapRotateTextDisplay() {
    if (picture)
        picture->dropReference();
}

CmObject* UBitmapRotateTextDisplay::clone() const {
    return new UBitmapRotateTextDisplay(*this, ControlCopyTag());
}

void UBitmapRotateTextDisplay::attached(UView* parent) {
    // Made once, with the view's size at first attachment, and kept for later ones. It is rendered
    // before the base class attaches the view, so the first repaint already has a picture.
    if (!picture) {
        picture = new UDIBitmap(Point(getWidth(), getHeight()), 32);
        picture->setOpacity((style & kOpaquePicture) ? 255 : -1);
        render();
    }
    UBitmapTextDisplay::attached(parent);
}

void UBitmapRotateTextDisplay::objectUpdated(CmObject* changed, int32 message) {
    // Renders before the base class handles the message, so a redraw it may start shows the new
    // text.
    if (changed && changed == value && message == UValue::kChanged)
        render();
    UBitmapTextDisplay::objectUpdated(changed, message);
}

void UBitmapRotateTextDisplay::render() {
    if (!picture || !picture->getRow(0))
        return;
    const int32 pw = picture->getRect().getWidth(), ph = picture->getRect().getHeight();
    // A quarter turn swaps the sides: a picture 20 wide and 100 high needs a text bitmap 100 wide
    // and 20 high.
    const bool quarter = (style & (kRotate90 | kRotate270)) != 0;
    const int32 w = quarter ? ph : pw, h = quarter ? pw : ph;
    auto* text = new UDIBitmap(Point(w, h), 32);
    text->setOpacity(picture->getOpacity());
    if (text->getRow(0)) {
        {
            // The inner block ends the offscreen before the rows are read below, so drawing is
            // over by then.
            UOffscreen offscreen(text);
            drawTextOn(offscreen, URect(0, 0, w, h));
        }
        // Where the pixel (x, y) of the text goes in the picture.
        auto copy = [&](auto place) {
            for (int32 y = 0; y < h; y++)
                for (int32 x = 0; x < w; x++) {
                    Point to = place(x, y);
                    // One pixel is 4 bytes, as both bitmaps are made with 32 bits. The swapped
                    // sides keep the target inside the picture.
                    std::memcpy(picture->getRow(to.v) + to.h * 4, text->getRow(y) + x * 4, 4);
                }
            // The rows were written directly, so the bitmap has to be told that its pixels are
            // different.
            picture->setChanged();
        };
        // With w = 100 the text's first pixel (0, 0) goes to (0, 99), bottom left, and (99, 0)
        // goes to (0, 0), so the text climbs. The 270 case sends (0, 0) to the top right and runs
        // down. An unturned copy needs kRotate360; with no rotation bit the picture is not
        // written.
        if (style & kRotate90)
            copy([&](int32 x, int32 y) { return Point(y, w - 1 - x); });
        else if (style & kRotate180)
            copy([&](int32 x, int32 y) { return Point(w - 1 - x, h - 1 - y); });
        else if (style & kRotate270)
            copy([&](int32 x, int32 y) { return Point(h - 1 - y, x); });
        else if (style & kRotate360)
            copy([](int32 x, int32 y) { return Point(x, y); });
    }
    // Outside the test on the rows, so the scratch bitmap is given back even when it had none.
    text->dropReference();
}

void UBitmapRotateTextDisplay::drawPicture(UDrawDevice& device) {
    if (picture)
        device.drawBitmap(picture, UPoint(0, 0), 4);
}

void UBitmapRotateTextDisplay::drawContent(const URect&) {
    // No text is laid out here; a repaint just copies the finished picture, and before the first
    // attachment there is none to show.
    UDrawPort port(this);
    drawPicture(port);
}

}  // namespace Kestrovan
