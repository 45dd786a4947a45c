/*
 * Draws and measures text from a grid of glyph pictures. The constructor turns the character set
 * and the bitmap's size into two tables indexed by the low 8 bits of a character, one for the
 * glyph position and one for the advance width, and measuring and drawing read them. Text over
 * several lines goes to a layout object, which measures through the same font and hands each line
 * back to drawText. A text with a character above 255 goes whole to the system font, if one is
 * set.
 */
#include "gui/graphics/ubitmapfont.h"

#include <cmath>

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/udrawdevice.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uphysicaldrawdevice.h"

namespace Kestrovan {

namespace {

int32 length16(const char16* text) {
    int32 n = 0;
    while (text && text[n]) n++;
    return n;
}

// The 95 printable ASCII characters, then the 121 of the extended set.
struct CharacterSets {
    // One element more than the 95 characters, and likewise one more than 95 + 121 below; it stays
    // 0 and ends the set for length16.
    char16 standard[96] = {};
    char16 extended[96 + 121] = {};
    CharacterSets() {
        static const char16 more[121] = {
            0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4,
            0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF,
            0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x003F,
            0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x00A5, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4,
            0x00A8, 0x2013, 0x00C6, 0x00D8, 0x00B0, 0x00B1, 0x003F, 0x003F, 0x00A5, 0x00B5, 0x00B6,
            0x00B7, 0x00B8, 0x003F, 0x00BA, 0x00AA, 0x00BA, 0x003F, 0x00E6, 0x00F8, 0x00BF, 0x00A1,
            0x00AC, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00AB, 0x00BB, 0x00C9, 0x00C0, 0x00C3, 0x00D5,
            0x00CE, 0x002D, 0x00CF, 0x002D, 0x0022, 0x0027, 0x00F7, 0x003F, 0x00FF, 0x00D9, 0x00DA,
            0x00A4, 0x003F, 0x003F, 0x003F, 0x003F, 0x003F, 0x00B7, 0x00E2, 0x00E3, 0x00E4, 0x00C2,
            0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CB, 0x00CC, 0x00D3, 0x00D4, 0x003F,
            0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x00F5, 0x00F6, 0x00F7, 0x00AF, 0x00F9, 0x00FA, 0x00FB};
        for (int32 i = 0; i < 95; i++) standard[i] = extended[i] = char16(0x20 + i);
        for (int32 i = 0; i < 121; i++) extended[95 + i] = more[i];
    }
};

const CharacterSets& characterSets() {
    // Built at the first call and kept until the program ends, so pointers to the sets stay
    // usable.
    static const CharacterSets sets;
    return sets;
}

bool equals(const char16* a, const char16* b) {
    while (*a && *a == *b) a++, b++;
    return *a == *b;
}

}  // namespace

// --- UBitmapFont ----------------------------------------------------------------------------

UBitmapFont::UBitmapFont(UBitmap* bitmap, const char16* characterSet, int16 columns,
                         int32 fixedWidth)
    : bitmap(bitmap), columns(columns) {
    if (bitmap)
        bitmap->addReference();
    // -1 marks a code without a glyph; 0 would mean the first cell.
    for (int16& index : glyphIndex) index = -1;
    const int32 n = columns < 1 ? 0 : length16(characterSet);
    // A character listed twice ends up with its last position: in the set ABA, A gets glyph 2.
    // Characters sharing their low 8 bits share a slot in the same way.
    for (int32 i = 0; i < n; i++) glyphIndex[characterSet[i] & 0xFF] = int16(i);
    // Rounded up so that a partly filled last row counts: 95 characters in 16 columns take 6 rows.
    const int16 rows = columns < 1 ? 0 : int16(std::ceil(float(n) / float(columns)));
    const int32 width = bitmap ? bitmap->getWidth() : 0, height = bitmap ? bitmap->getHeight() : 0;
    // Whole pixels only: a bitmap of 256 by 96 with 16 columns and 6 rows gives cells of 16 by 16,
    // and any remainder at the right or bottom edge is left out.
    cellWidth = columns < 1 ? 0 : width / columns;
    cellHeight = rows > 0 ? height / rows : 0;
    // Fills all 256 codes, including those without a glyph.
    for (int16& w : charWidth) w = int16(fixedWidth > 0 ? fixedWidth : cellWidth);
    // The drawn size starts equal to the cell size, so widths are scaled by 1 at first.
    drawHeight = cellHeight;
    drawCellWidth = cellWidth;
}

UBitmapFont::~UBitmapFont() {
    if (bitmap)
        bitmap->dropReference();
    delete font;
}

CmObject* UBitmapFont::clone() const {
    // Starts from the empty protected constructor, since the tables are copied and need no
    // character set.
    auto* copy = new UBitmapFont;
    copy->cellWidth = cellWidth;
    copy->cellHeight = cellHeight;
    copy->drawCellWidth = drawCellWidth;
    copy->drawHeight = drawHeight;
    copy->bitmap = bitmap;
    if (bitmap)
        bitmap->addReference();
    copy->columns = columns;
    std::copy(std::begin(glyphIndex), std::end(glyphIndex), copy->glyphIndex);
    std::copy(std::begin(charWidth), std::end(charWidth), copy->charWidth);
    return copy;
}

void UBitmapFont::setCharWidthScaled(uint8 code, float factor) {
    // Based on the cell width in the bitmap, not the drawn one: a cell of 15 with factor 0.5 gives
    // 7.
    charWidth[code] = int16(float(cellWidth) * factor);
}

void UBitmapFont::setFont(const UFont* systemFont) {
    delete font;
    font = systemFont ? new UFont(*systemFont) : nullptr;
}

bool UBitmapFont::needsSystemFont(const char16* text) const {
    if (!font || !text)
        return false;
    for (; *text; text++)
        if (*text > 255)
            return true;
    return false;
}

// Adds up the advance widths in bitmap pixels and scales the total once: widths 6 and 7 in a cell
// of 8 drawn 16 wide give 13 * 16 / 8 = 26.
int32 UBitmapFont::getStringWidth(const char16* text) {
    if (!text || !*text)
        return 0;
    if (needsSystemFont(text))
        return measureStringWidth(*font, text);
    int32 sum = 0;
    for (; *text; text++) sum += charWidth[*text & 0xFF];
    // A font without cells draws its widths unscaled.
    return cellWidth ? sum * drawCellWidth / cellWidth : sum;
}

void UBitmapFont::getStringRect(const char16* text, URect& rect, int32 flags) {
    if (flags & kSeveralLines) {
        // The layout breaks the text within the incoming width of rect, so left, top and right
        // must be set before the call; only bottom changes.
        UFormatBitmapFont layout(text, rect, *this);
        rect.bottom = rect.top + layout.getLineCount() * layout.getLineHeight();
        return;
    }
    rect.right = rect.left + getStringWidth(text);
    rect.bottom = rect.top + drawHeight;
}

void UBitmapFont::drawText(const char16* text, UDrawDevice* device, const URect& rect, int32 flags,
                           int32 margin, int16 mode) {
    // The choice is made for the whole text: a single character above 255 moves all of it to the
    // system font, where mode is not used.
    if (needsSystemFont(text))
        drawTextWithFont(text, device, rect, flags, margin, mode);
    else
        drawStringInRect(text, device, rect, flags, margin, mode);
}

void UBitmapFont::drawString(const char16* text, UDrawDevice* device, const UPoint& at,
                             int16 mode) {
    if (!text || !device || !bitmap)
        return;
    URect clip;
    device->getClipRect(clip);
    // Starts with no width; the loop moves it along as the pen, with left as the position of the
    // next character.
    URect destination(at.h, at.v, at.h, at.v + drawHeight);
    // Without cells (no columns, or a bitmap narrower than its columns)
    // nothing can be drawn; the pen still moves.
    const bool drawable = cellWidth > 0 && cellHeight > 0 && columns > 0;
    for (; *text; text++) {
        const uint8 code = uint8(*text & 0xFF);
        const int16 g = glyphIndex[code];
        // A character without a glyph leaves a gap of one drawn cell.
        if (g < 0) {
            destination.left += drawCellWidth;
            destination.right = destination.left;
            continue;
        }
        const int32 w = charWidth[code];
        // The test keeps a font without cells from dividing by zero.
        const int32 drawn = cellWidth ? w * drawCellWidth / cellWidth : w;
        destination.right = destination.left + drawn;
        if (drawable && drawn > 0 && destination.overlaps(clip)) {
            // Position in the grid, row by row: with 16 columns and cells of 8 by 12, glyph 18 is
            // in column 2 of row 1, so left is 16 and top is 12.
            const int32 left = (g % columns) * cellWidth, top = (g / columns) * cellHeight;
            // The source is w wide and the destination drawn wide, so the glyph is stretched when
            // the two differ.
            device->drawBitmapRect(bitmap, URect(left, top, left + w, top + cellHeight),
                                   destination, mode);
        }
        // The pen moves even when the glyph was outside the clip, or later characters would shift
        // to the left.
        destination.left = destination.right;
    }
}

void UBitmapFont::drawStringInRect(const char16* text, UDrawDevice* device, const URect& rect,
                                   int32 flags, int32 margin, int16 mode) {
    if (!text || !device)
        return;
    if (flags & kSeveralLines) {
        UFormatBitmapFont layout(text, rect, *this);
        // The flag is removed because each line comes back through drawLine and drawText and must
        // be placed as a single line, not laid out again.
        layout.draw(*device, flags & ~kSeveralLines);
        return;
    }
    const int32 w = getStringWidth(text);
    int32 x, y;
    // Any value other than exactly kLeft or kRight centres the text, so neither bit or both bits
    // do; the margin then plays no part.
    switch (flags & 0x0F) {
        case kLeft:
            x = rect.left + margin;
            break;
        case kRight:
            x = rect.right - w - margin;
            break;
        default:
            // A text of 40 in a rect 100 wide starting at 10 begins at 10 + 30 = 40. A text wider
            // than the rect gives a negative offset and sticks out on both sides.
            x = rect.left + (rect.getWidth() - w) / 2;
    }
    // Works like the horizontal choice, with centring as the fallback, but the margin is not
    // applied.
    switch (flags & 0xF0) {
        case kTop:
            y = rect.top;
            break;
        case kBottom:
            y = rect.bottom - drawHeight;
            break;
        default:
            y = rect.top + (rect.getHeight() - drawHeight) / 2;
    }
    drawString(text, device, UPoint(x, y), mode);
}

int32 UBitmapFont::drawTextWithFont(const char16* text, UDrawDevice* device, const URect& rect,
                                    int32 flags, int32 margin, int16) {
    if (!font || !device || !text)
        return 0;
    if (flags & kSeveralLines) {
        // Uses the plain layout, which measures with the system font, so line breaks fit the
        // letters that are drawn.
        UFormatString layout(text, rect, *font);
        device->setFont(*font);
        layout.draw(*device, flags & ~kSeveralLines);
        return 0;
    }
    device->setFont(*font);
    device->drawStringInRect(text, rect, flags, margin);
    return 0;
}

// --- UBitmapStandardFont -------------------------------------------------------------------

UBitmapStandardFont::UBitmapStandardFont(UBitmap* bitmap, int16 columns)
    : UBitmapFont(bitmap, characterSets().standard, columns, 0) {}

// Names must match exactly, including case; null tells createFont to take the text as the
// characters themselves.
const char16* UBitmapStandardFont::getCharacterSet(const char16* name) {
    if (!name)
        return nullptr;
    if (equals(name, u"standard"))
        return characterSets().standard;
    if (equals(name, u"extended"))
        return characterSets().extended;
    if (equals(name, u"capitals"))
        return u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return nullptr;
}

UBitmapFont* UBitmapStandardFont::createFont(UBitmap* bitmap, const char16* characterSet,
                                             int16 columns, int32 fixedWidth) {
    if (columns < 1)
        return nullptr;
    const char16* named = getCharacterSet(characterSet);
    // The constructor only reads the characters to fill its table and keeps no pointer to them, so
    // the caller's text need not outlive the call.
    return new UBitmapFont(bitmap, named ? named : (characterSet ? characterSet : u""), columns,
                           fixedWidth);
}

// --- USkinBitmapFont -----------------------------------------------------------------------

USkinBitmapFont::USkinBitmapFont(const char* name) : name(name ? name : "") {
    // Looks the font up at once, so getFont can answer before the first skin change if the lookup
    // function is already set.
    skinChanged();
}

void USkinBitmapFont::skinChanged() {
    // The pointer is borrowed without a reference and replaced at each skin change, so callers
    // should fetch it again through getFont instead of storing it.
    resolved = findSkinFont && !name.isEmpty() ? findSkinFont(name.chars8()) : nullptr;
}

// --- UFormatBitmapFont ---------------------------------------------------------------------

UFormatBitmapFont::UFormatBitmapFont(const char16* text, const URect& rect, UBitmapFont& font)
    : UFormatString(nullptr, rect, UFont()), bitmapFont(font) {
    lineHeight = font.getHeight();
    // The base gets a null text and the breaking happens here, because during the base constructor
    // a call to measureWidth would not yet reach the override below, and bitmapFont would not be
    // set.
    breakLines(text);
}

int32 UFormatBitmapFont::measureWidth(const char16* text) {
    return bitmapFont.getStringWidth(text);
}

void UFormatBitmapFont::measureRect(const char16* text, URect& result) {
    // A rect at the origin that carries only the size, for one unbroken line.
    result = URect(0, 0, bitmapFont.getStringWidth(text), bitmapFont.getHeight());
}

void UFormatBitmapFont::drawLine(UDrawDevice& device, const char16* text, const URect& lineRect,
                                 int32 alignment, int32 inset) {
    // The layout passes no drawing mode, so it is fixed here; alignment and inset serve as the
    // flags and margin of drawText.
    bitmapFont.drawText(text, &device, lineRect, alignment, inset, 4);
}

}  // namespace Kestrovan
