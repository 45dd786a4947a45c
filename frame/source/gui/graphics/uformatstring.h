// UFormatString: lays a 16-bit text out into lines that fit the width of a
// rectangle in a font and draws those lines aligned in that rectangle. Lines
// break at spaces, tabs and line breaks (CR, LF, CR LF, LF CR), or between any
// two characters when the application's language is Japanese, Chinese or
// Korean; a word wider than the rectangle stays whole on a line of its own. A
// tab counts, and is stored, as five spaces.
//
// The formatter measures through its own virtual operations, so a subclass can
// format with another kind of font; the constructor breaks with this class's
// measuring, so such a subclass calls breakLines again once it is constructed.
#pragma once

#include "containers/cmlinkedlist.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class String;
class UDrawDevice;

class UFormatString {
public:
    UFormatString(const char16* text, const URect& rect, const UFont& font);
    virtual ~UFormatString();

    UFormatString(const UFormatString&) = delete;
    UFormatString& operator=(const UFormatString&) = delete;

    // Draws the lines into the layout rect. Bits 0-1 of the flags give the
    // horizontal alignment (1 left, 2 right, else centred); 0x20 aligns the
    // last line with the bottom. Lines are not clipped to the rect.
    virtual void draw(UDrawDevice& device, int32 flags);
    // The width of a text in the font, on the shared measuring device.
    virtual int32 measureWidth(const char16* text);
    // (0, 0, width, height) of a text in the font.
    virtual void measureRect(const char16* text, URect& result);
    // One line: the device's drawStringInRect with these arguments.
    virtual void drawLine(UDrawDevice& device, const char16* text, const URect& lineRect,
                          int32 alignment, int32 inset);

    // Replaces the lines by those of the text; a null text leaves none.
    void breakLines(const char16* text);
    // The height of "Wp" in the font plus 1 (plus 2 in Asian languages).
    static int32 getLineHeight(const UFont& font);
    // The width of the widest non-empty line plus 1; 0 when no line has text.
    int32 getTextWidth();
    // Removes the first n lines and then every empty line that follows them;
    // answers how many lines went.
    int32 removeFirstLines(int32 n);
    // Removes every line from index n on.
    void truncateLines(int32 n);

    int32 getLineCount() const { return lines.getCount(); }
    // The text of a line; null past the last one.
    const char16* getLine(int32 index) const;
    int32 getLineHeight() const { return lineHeight; }
    const URect& getLayoutRect() const { return layoutRect; }
    const UFont& getFont() const { return font; }

    // Formats the text in the rect and draws it; answers lines times line height.
    static int32 drawFormatted(UDrawDevice& device, const char16* text, const URect& rect,
                               const UFont& font, int32 flags);
    // The size of the text laid out without a width limit (h the width, v the
    // height of all lines); true when both are non-zero.
    static bool getTextSize(const char16* text, const UFont& font, UPoint& size);
    // The height of the text laid out to the width.
    static int32 getTextHeight(const char16* text, int32 width, const UFont& font);
    // Shortens a single-line text with "..." until it is narrower than the
    // rect: mode 0 cuts near the end, mode 1 in the middle. Texts of 7
    // characters or fewer stay and answer 0; otherwise the answer is 1.
    static int32 truncateToWidth(UDrawDevice& device, String& text, const URect& rect, int32 mode);

protected:
    void appendLine(const char16* text, int32 length);

    CmLinkedList lines;
    int32 lineHeight = 0;
    UFont font;
    URect layoutRect;
};

}  // namespace Kestrovan
