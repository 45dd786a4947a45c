/*
 * Shows the text of a stream without holding it in memory: only the byte offset of each line start
 * is kept. setStream scans the stream once through collectLineStarts; drawing, readLine and
 * findText then seek to a line start and read the bytes from there. They share the stream's one
 * read position, so each seeks before it reads. Height follows from the number of lines, while the
 * width grows as wider lines are drawn.
 */
#include "gui/views/utextstreamviewer.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "base/fstring.h"
#include "components/fmessage.h"
#include "containers/fstream.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ukeywordlist.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "storage/fbufferedstream.h"

namespace Kestrovan {

namespace {

// The line index grows by at least this many entries, and by half of what
// it holds when that is more, so that indexing stays linear in the lines.
constexpr size_t kLineStep = 1000;

// The states of the line splitting: the last line end seen.
enum LineEnd { kNormal, kAfterCR, kAfterLF, kAfterCRLF, kAfterLFCR };

// The unsigned parameter matters: std::isalpha is undefined for negative values, which a plain
// char above 127 could give.
bool isLetter(uint8 c) {
    return std::isalpha(c) != 0;
}

bool isVisible(uint8 c) {
    return std::isprint(c) != 0 || isLetter(c);
}

// Both findText and drawText convert this way, so a search compares the same characters that are
// drawn.
String widened(const std::string& bytes) {
    String text(bytes.c_str(), int32(bytes.size()), true);
    text.widen(0);
    return text;
}

}  // namespace

UTextStreamViewer::UTextStreamViewer(const URect& frame, FStream* newStream)
    : UView(frame, nullptr), font(3, 14, 0) {
    setStream(newStream);
    setWantsFocus(true);
}

// Shares the stream and the keyword list under its own references and copies the line index, which
// saves scanning the stream again.
UTextStreamViewer::UTextStreamViewer(const UTextStreamViewer& other)
    : UView(other, CopyTag{}),
      keywords(other.keywords),
      stream(other.stream),
      font(other.font),
      indent(other.indent),
      lineStarts(other.lineStarts) {
    if (keywords)
        keywords->addReference();
    if (stream)
        stream->addReference();
}

UTextStreamViewer::~UTextStreamViewer() {
    if (keywords)
        keywords->dropReference();
    if (stream)
        stream->dropReference();
}

void UTextStreamViewer::setKeywordList(UKeywordList* list) {
    // The new list is referenced before the old one is dropped, so that setting the list already
    // held cannot destroy it.
    if (list)
        list->addReference();
    if (keywords)
        keywords->dropReference();
    keywords = list;
    if (isOpen())
        invalidate();
}

void UTextStreamViewer::setStream(FStream* newStream) {
    if (newStream == stream)
        return;
    if (newStream)
        newStream->addReference();
    if (stream)
        stream->dropReference();
    stream = newStream;
    if (stream)
        buildLineIndex();
    // The selection is a byte range of the old stream and means nothing in the new one.
    selectionStart = selectionLength = 0;
    if (isWindowOpen()) {
        // The size comes first, so that the scrolling works with the extent of the new text.
        updateSize();
        if (UView* scroll = findScrollView()) {
            (void)scroll;
            scrollTo(0);
        }
        invalidate();
    }
}

void UTextStreamViewer::setFont(const UFont& newFont) {
    font = newFont;
    if (isWindowOpen()) {
        updateSize();
        invalidate();
    }
}

void UTextStreamViewer::setIndent(int32 value) {
    indent = value;
    if (isWindowOpen())
        invalidate();
}

// Splits at CR, LF, CRLF and LFCR, a pair counting as one line end. A start is recorded only when
// a byte follows the line end: "a", CR, LF, "b" gives 0 and 3, while "a" and a final LF give just
// 0.
void UTextStreamViewer::collectLineStarts(FStream* source, std::vector<int64>& starts) {
    starts.clear();
    starts.push_back(0);
    if (!source)
        return;
    source->seek(0, FStreamer::kSeekSet);
    FBufferedStream buffered(source, kIndexBlockSize, false);
    buffered.seek(0, FStreamer::kSeekSet);
    LineEnd state = kNormal;
    uint8 block[4096];
    int64 position = 0;
    for (;;) {
        int64 got = buffered.readRaw(block, sizeof block);
        if (got <= 0)
            break;
        for (int64 i = 0; i < got; i++, position++) {
            const uint8 c = block[i];
            auto lineStartsHere = [&] {
                if (starts.size() == starts.capacity())
                    starts.reserve(starts.size() + std::max(kLineStep, starts.size() / 2));
                // The position is that of the byte being examined, the first one after the
                // completed line end.
                starts.push_back(position);
            };
            switch (state) {
                case kNormal:
                    state = c == '\r' ? kAfterCR : c == '\n' ? kAfterLF : kNormal;
                    break;
                case kAfterCR:
                    // A repeated CR is an empty line: the second one starts a line and ends it as
                    // well, so the state stays.
                    if (c == '\r') {
                        lineStartsHere();
                    } else if (c == '\n') {
                        state = kAfterCRLF;
                    } else {
                        lineStartsHere();
                        state = kNormal;
                    }
                    break;
                case kAfterLF:
                    if (c == '\n') {
                        lineStartsHere();
                    } else if (c == '\r') {
                        state = kAfterLFCR;
                    } else {
                        lineStartsHere();
                        state = kNormal;
                    }
                    break;
                // The pair is complete, so this byte starts a line whatever it is, and may itself
                // be a line end. CR, LF, CR, LF therefore gives starts 0 and 2.
                case kAfterCRLF:
                case kAfterLFCR:
                    lineStartsHere();
                    state = c == '\r' ? kAfterCR : c == '\n' ? kAfterLF : kNormal;
                    break;
            }
        }
    }
}

void UTextStreamViewer::buildLineIndex() {
    collectLineStarts(stream, lineStarts);
}

void UTextStreamViewer::requestFrame(const URect& newFrame) {
    // Stops a request that changes nothing, so that asking for the same frame again does not
    // trouble the container.
    if (newFrame == static_cast<const Rect&>(frame))
        return;
    if (UView* container = getParent())
        container->onChildSizeRequest(this, newFrame, isOpen());
    else
        setFrame(newFrame, false);
}

void UTextStreamViewer::updateSize() {
    const int32 lineHeight = getLineHeight();
    // One line more than the text has: drawText places line n at (n + 1) times the line height, so
    // ten lines of 14 put the last at 140 and the height of 154 leaves room below it.
    int32 height = (getLineCount() + 1) * lineHeight;
    int32 width = kMinWidth;
    if (UView* container = getParent()) {
        URect visible = container->getLocalRect();
        height = std::max(height, visible.bottom);
        width = std::max(width, visible.right);
    }
    // The right edge never moves in here, which keeps the width that drawText has gained from long
    // lines.
    URect sized(frame.left, frame.top, std::max(frame.right, frame.left + width),
                frame.top + height);
    requestFrame(sized);
}

void UTextStreamViewer::scrollTo(int32 v) {
    UView* scroll = findScrollView();
    if (!scroll)
        return;
    // The point (0, v) of the text goes to the top-left of the visible part.
    scroll->scrollOriginTo(Point(frame.left, frame.top + v), Point(0, 0));
}

void UTextStreamViewer::scrollToLine(int32 line) {
    scrollTo(std::max(line, 0) * getLineHeight());
}

// Gives the bytes of one line without its line end. An empty line succeeds with no bytes; false
// means no stream, a line out of range or a failed seek.
bool UTextStreamViewer::readLine(int32 line, std::string& bytes) {
    bytes.clear();
    if (!stream || line < 0 || line >= getLineCount())
        return false;
    if (stream->seek(lineStarts[size_t(line)], FStreamer::kSeekSet) < 0)
        return false;
    // The last line has no successor to bound it, so -1 lets the reading run to a line end or the
    // end of the stream.
    const int64 end = size_t(line) + 1 < lineStarts.size() ? lineStarts[size_t(line) + 1] : -1;
    int64 at = lineStarts[size_t(line)];
    uint8 c = 0;
    while ((end < 0 || at < end) && stream->readRaw(&c, 1) == 1) {
        at++;
        if (c == '\r' || c == '\n')
            break;
        bytes.push_back(char(c));
    }
    return true;
}

// Searches line by line from firstLine on, so a text that spans a line end is not found. The first
// line that matches is scrolled to the top.
bool UTextStreamViewer::findText(const char16* text, int32 firstLine) {
    if (!stream || !text)
        return false;
    const String wanted(text);
    std::string bytes;
    for (int32 line = std::max(firstLine, 0); line < getLineCount(); line++) {
        if (!readLine(line, bytes))
            continue;
        if (widened(bytes).searchForward(0, wanted) >= 0) {
            scrollTo(line * getLineHeight());
            return true;
        }
    }
    return false;
}

void UTextStreamViewer::attached(UView* parent) {
    updateSize();
    UView::attached(parent);
}

int32 UTextStreamViewer::handleMessage(FMessage& message) {
    if (message.isMessage("UpdateSize")) {
        // The message is answered as handled even when the view is not open and nothing is
        // measured.
        if (isWindowOpen() && isOpen())
            updateSize();
        return 1;
    }
    return CmObject::handleMessage(message);
}

bool UTextStreamViewer::onMouseDown(const Point&) {
    if (getLineCount() > 5) {
        selectionStart = lineStarts[2];
        selectionLength = lineStarts[3] - lineStarts[2];
        invalidate();
    }
    return true;
}

void UTextStreamViewer::drawContent(const URect& region) {
    UDrawPort port(this);
    drawText(port, region);
}

void UTextStreamViewer::drawText(UDrawPort& port, const URect& region) {
    if (UScheme* scheme = getScheme())
        port.setBrush(scheme->getBrush(22));
    port.paintRect(region);
    if (!stream)
        return;
    port.setFont(font);
    // Only the colour differs from the normal font.
    UFont keywordFont(font);
    if (keywords)
        keywordFont.setColor(keywords->getColor());
    const int32 space = port.getStringWidth(u" ");
    const int32 tab = 4 * space;
    // At least 1, because the first line is found by dividing by it.
    const int32 lineHeight = std::max(getLineHeight(), 1);
    int32 widest = getWidth();
    const int32 first = std::max(region.top / lineHeight - 1, 0);
    bool ended = false;
    for (int32 line = first; line < getLineCount() && !ended; line++) {
        const int32 y = (line + 1) * lineHeight;
        if (y - 2 * lineHeight > region.bottom)
            break;
        // Each line needs its own seek: reading stops after the first byte of a line end, so the
        // second byte of a pair is still unread.
        if (stream->seek(lineStarts[size_t(line)], FStreamer::kSeekSet) < 0)
            break;
        int32 x = indent * space;
        std::string token;
        bool tokenLetters = false;
        auto drawToken = [&] {
            if (token.empty())
                return;
            String text = widened(token);
            const bool keyword = keywords && keywords->contains(text.chars16());
            // Set before measuring too, so that x advances by the width in the font used for
            // drawing.
            port.setFont(keyword ? keywordFont : font);
            port.drawString(text.chars16(), UPoint(x, y));
            x += port.getStringWidth(text.chars16());
            token.clear();
        };
        for (;;) {
            uint8 c = 0;
            // Acting as a line end lets the code below draw the pending token before the loops
            // stop.
            if (stream->readRaw(&c, 1) != 1) {
                // The end of the stream ends this line and the drawing.
                c = '\r';
                ended = true;
            }
            if (c == '\r' || c == '\n') {
                drawToken();
                widest = std::max(widest, x);
                break;
            }
            if (c == ' ') {
                drawToken();
                x += space;
            } else if (c == '\t') {
                // A tab is a fixed advance of four spaces from the current x, not a jump to the
                // next tab stop.
                drawToken();
                x += tab;
            } else if (isVisible(c)) {
                // A token holds either letters only or other visible characters only, so that
                // keywords are found without the punctuation around them: "if(x1)" is drawn as
                // "if", "(", "x" and "1)".
                if (!token.empty() && isLetter(c) != tokenLetters)
                    drawToken();
                tokenLetters = isLetter(c);
                token.push_back(char(c));
            } else {
                // Other bytes end the token but are neither drawn nor given any width.
                drawToken();
            }
        }
    }
    // Only lines drawn so far count, so the view widens when a longer line comes into sight. The
    // height is left to updateSize.
    if (widest > getWidth())
        requestFrame(URect(frame.left, frame.top, frame.left + widest, frame.bottom));
}

}  // namespace Kestrovan
