/*
 * Breaks a text into lines no wider than a rectangle where it can, keeps them as a list of
 * strings, and measures or draws them. The constructor stores the font and rectangle, computes the
 * line height and calls breakLines; drawing, width and line removal then work on the stored lines
 * without going back to the text. The static helpers build a temporary formatter for one answer.
 * truncateToWidth stands apart and measures with the device it is given.
 */
#include "gui/graphics/uformatstring.h"

#include "base/fstring.h"
#include "containers/cmstring.h"
#include "gui/core/ulanguage.h"
#include "gui/graphics/udrawdevice.h"
#include "gui/graphics/uphysicaldrawdevice.h"

namespace Kestrovan {

namespace {

constexpr char16 kCR = 13;
constexpr char16 kLF = 10;
constexpr char16 kTab = 9;
// kTabWidth must stay the length of this text; the two are passed together wherever a tab is
// expanded.
constexpr const char16* kTabText = u"     ";
constexpr int32 kTabWidth = 5;

bool isAsian() {
    return ULanguage::isAsianLanguage(ULanguage::instance().getLanguage());
}

// A tab is not skipped, so one that follows a wrap starts the next line with five spaces.
bool isSkipped(char16 c) {
    return c == u' ' || c == kCR || c == kLF;
}

}  // namespace

UFormatString::UFormatString(const char16* text, const URect& rect, const UFont& font)
    : font(font), layoutRect(rect) {
    // The list owns its strings, so the lines appended with new are never deleted by hand here.
    lines.setOwnership(CmContainer::kOwns);
    // Computed once; a later change of the application's language does not alter it for this
    // object.
    lineHeight = getLineHeight(this->font);
    breakLines(text);
}

UFormatString::~UFormatString() = default;

int32 UFormatString::measureWidth(const char16* text) {
    return measureStringWidth(font, text);
}

void UFormatString::measureRect(const char16* text, URect& result) {
    URect measured;
    measureStringRect(font, text, measured);
    result = URect(0, 0, measured.getWidth(), measured.getHeight());
}

void UFormatString::drawLine(UDrawDevice& device, const char16* text, const URect& lineRect,
                             int32 alignment, int32 inset) {
    device.drawStringInRect(text, lineRect, alignment, inset);
}

int32 UFormatString::getLineHeight(const UFont& font) {
    URect sample;
    measureStringRect(font, u"Wp", sample);
    return sample.getHeight() + (isAsian() ? 2 : 1);
}

// The length counts characters of the source, so a stored line with tabs is longer than that.
void UFormatString::appendLine(const char16* text, int32 length) {
    String line;
    for (int32 i = 0; i < length; i++) {
        if (text[i] == kTab)
            line.appendText16(kTabText, kTabWidth);
        else
            line.appendChar16(text[i]);
    }
    lines.append(new CmString(line));
}

const char16* UFormatString::getLine(int32 index) const {
    auto* line = static_cast<CmString*>(lines.at(index));
    return line ? line->chars16() : nullptr;
}

// Scans to each break opportunity and measures the text since the line's start. While it fits, end
// moves up; once it does not, the line is cut at the last end and scanning restarts after it. With
// room for "ab cd" but not for "ab cd ef", the overflow is noticed at the terminator, "ab cd" is
// stored, and the scan resumes at "ef". An empty text gives no lines.
void UFormatString::breakLines(const char16* text) {
    lines.removeAll();
    if (!text)
        return;
    const bool asian = isAsian();
    const int32 width = layoutRect.getWidth();
    auto isBreak = [asian](char16 c) {
        return asian || c == u' ' || c == kTab || c == kCR || c == kLF || c == 0;
    };

    int32 start = 0;  // where the current line begins
    int32 end = 0;    // where it may end (excluded)
    int32 pos = 0;    // the scan position
    String buffer;    // the line's text from start up to pos, tabs as spaces
    for (;;) {
        const char16 c = text[pos];
        if (!isBreak(c)) {
            buffer.appendChar16(c);
            pos++;
            continue;
        }
        bool atEnd = false;
        int32 readOn = pos + 1;
        // Strictly less: a text exactly as wide as the rectangle does not fit.
        if (measureWidth(buffer.chars16()) < width) {
            end = pos;
            if (c != kCR && c != kLF) {
                if (c == kTab)
                    buffer.appendText16(kTabText, kTabWidth);
                else
                    buffer.appendChar16(c);
                // The terminator counts as a break opportunity, so the last word is measured like
                // the others before the scan ends.
                if (c != 0) {
                    pos++;
                    continue;
                }
                atEnd = true;
            }
        } else {
            if (end == start) {
                // No earlier break opportunity: the line holds the whole word.
                end = pos;
                // At the line's start nothing fits at all (a width of 0 or
                // less): take the character anyway, so that breaking moves on.
                if (end == start && c != 0 && !isSkipped(c))
                    end = pos + 1;
            }
            // Drops the blanks at the wrap. Line breaks among them go too, so the loop further
            // down stops at once and adds no empty line here.
            readOn = end;
            while (isSkipped(text[readOn])) readOn++;
            atEnd = text[readOn] == 0;
        }
        buffer.assignText16(u"");
        if (end > start)
            appendLine(text + start, end - start);
        if (atEnd)
            return;

        // Line breaks after the line: each further one adds an empty line.
        int32 state = c == kCR ? 1 : c == kLF ? 2 : 0;
        for (;; readOn++) {
            const char16 d = text[readOn];
            if (d == kCR) {
                if (state == 1 || state == 3 || state == 4)
                    lines.append(new CmString(u""));
                state = state == 2 ? 4 : 1;
            } else if (d == kLF) {
                if (state == 2 || state == 3 || state == 4)
                    lines.append(new CmString(u""));
                state = state == 1 ? 3 : 2;
            } else {
                break;
            }
        }
        start = end = pos = readOn;
    }
}

int32 UFormatString::getTextWidth() {
    int32 widest = 0;
    bool anyText = false;
    for (int32 i = 0; i < lines.getCount(); i++) {
        const char16* line = getLine(i);
        if (!line || !line[0])
            continue;
        anyText = true;
        int32 w = measureWidth(line);
        if (w > widest)
            widest = w;
    }
    // The extra 1 matches the strict comparison in breakLines: a widest line of 50 gives 51, and a
    // rectangle of that width holds it unbroken.
    return anyText ? widest + 1 : 0;
}

int32 UFormatString::removeFirstLines(int32 n) {
    int32 removed = 0;
    for (; removed < n && !lines.isEmpty(); removed++) lines.removeAt(0);
    int32 empty = 0;
    while (!lines.isEmpty()) {
        const char16* first = getLine(0);
        if (first && first[0])
            break;
        lines.removeAt(0);
        empty++;
    }
    return n + empty;
}

void UFormatString::truncateLines(int32 n) {
    // Without this a negative n would keep the loop below running on an empty list.
    if (n < 0)
        n = 0;
    while (lines.getCount() > n) lines.removeAt(lines.getCount() - 1);
}

void UFormatString::draw(UDrawDevice& device, int32 flags) {
    // Must come before the lines, which the device draws in its current font.
    device.setFont(font);
    const int32 count = lines.getCount();
    URect lineRect(layoutRect.left, layoutRect.top, layoutRect.right, layoutRect.top + lineHeight);
    // Works upwards from the last line, so lines that do not fit run out above the top of the
    // rectangle.
    if (flags & 0x20) {
        lineRect.bottom = layoutRect.bottom;
        lineRect.top = lineRect.bottom - lineHeight;
        for (int32 i = count - 1; i >= 0; i--) {
            const char16* line = getLine(i);
            // Empty lines are not drawn but still take up their height.
            if (line && line[0])
                drawLine(device, line, lineRect, flags & 3, 1);
            lineRect.offset(0, -lineHeight);
        }
        return;
    }
    const int32 total = count * lineHeight;
    // With no flags beyond the alignment bits, a block lower than the rectangle is centred
    // vertically: 3 lines of 15 in a height of 100 start 27 down. Otherwise the first line starts
    // at the top.
    if ((flags & ~3) == 0 && total < layoutRect.getHeight())
        lineRect.offset(0, (layoutRect.getHeight() - total) / 2);
    for (int32 i = 0; i < count; i++) {
        const char16* line = getLine(i);
        if (line && line[0])
            drawLine(device, line, lineRect, flags & 3, 1);
        lineRect.offset(0, lineHeight);
    }
}

int32 UFormatString::drawFormatted(UDrawDevice& device, const char16* text, const URect& rect,
                                   const UFont& font, int32 flags) {
    UFormatString formatter(text, rect, font);
    formatter.draw(device, flags);
    return formatter.getLineCount() * formatter.getLineHeight();
}

bool UFormatString::getTextSize(const char16* text, const UFont& font, UPoint& size) {
    // The width of 100000 stands for no limit, so only line breaks in the text split it. The
    // height of 10 plays no part, as only draw reads it.
    UFormatString formatter(text, URect(0, 0, 100000, 10), font);
    size.h = formatter.getTextWidth();
    size.v = formatter.getLineCount() * formatter.getLineHeight();
    return size.h != 0 && size.v != 0;
}

int32 UFormatString::getTextHeight(const char16* text, int32 width, const UFont& font) {
    UFormatString formatter(text, URect(0, 0, width, 10), font);
    return formatter.getLineCount() * formatter.getLineHeight();
}

int32 UFormatString::truncateToWidth(UDrawDevice& device, String& text, const URect& rect,
                                     int32 mode) {
    const String original(text.chars16());
    const int32 length = original.length();
    if (length <= 7)
        return 0;
    const int32 available = rect.getWidth();
    const char16* chars = original.chars16();
    // The answer is 1 here as well, so it does not tell a caller whether the text was cut.
    if (device.getStringWidth(chars) < available)
        return 1;
    String candidate;
    auto tryCandidate = [&](int32 headLength, int32 tailIndex) {
        candidate.assignText16(chars, headLength);
        candidate.appendText16(u"...");
        candidate.appendText16(chars + tailIndex);
        if (device.getStringWidth(candidate.chars16()) < available) {
            text = candidate;
            return true;
        }
        return false;
    };
    // Keeps the last two characters and shortens the head down to three: "abcdefghij" is tried as
    // "abcde...ij", then "abcd...ij", then "abc...ij".
    if (mode == 0) {
        for (int32 n = length - 5; n >= 3; n--)
            if (tryCandidate(n, length - 2))
                return 1;
    } else if (mode == 1) {
        // Removes characters on both sides of the middle: "abcdefghij" is tried as "abc...hij",
        // then "ab...ij", down to "..." alone.
        const int32 half = length / 2;
        for (int32 k = 2; k <= half; k++)
            if (tryCandidate(half - k, half + k))
                return 1;
    }
    return 1;
}

}  // namespace Kestrovan
