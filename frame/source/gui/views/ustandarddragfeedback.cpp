/*
 * Writes the feedback text of a drag as a stack of boxes beside the mouse. A move erases the
 * previous boxes, lets updateContent set the current text and then draws it, so a subclass changes
 * the text there. drawText records its boxes with the overlay, which is what the next move or hide
 * erases; show only refreshes the text and leaves the drawing to the first move.
 */
#include "gui/views/ustandarddragfeedback.h"

#include <string>
#include <vector>

#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

constexpr int32 kSmallLabelFont = 2;
constexpr int32 kListSelectColor = 30;
constexpr int32 kListSelectTextColor = 31;

bool isSpace(char16 c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

// The lines of the text, stripped of white space at both ends, empty ones
// dropped.
std::vector<std::u16string> linesOf(const String& text) {
    std::vector<std::u16string> lines;
    const char16* chars = text.chars16();
    std::u16string all(chars ? chars : u"", size_t(text.length()));
    size_t start = 0;
    // The bound includes the size itself: the last piece sets end to the size and start to one
    // past it, which ends the loop. Lines of " a ", nothing and "b" give "a" and "b".
    while (start <= all.size()) {
        size_t end = all.find(u'\n', start);
        if (end == std::u16string::npos)
            end = all.size();
        size_t first = start, last = end;
        while (first < last && isSpace(all[first])) first++;
        while (last > first && isSpace(all[last - 1])) last--;
        if (last > first)
            lines.push_back(all.substr(first, last - first));
        start = end + 1;
    }
    return lines;
}

}  // namespace

UStandardDragFeedback::UStandardDragFeedback(UScheme* scheme)
    : font(scheme ? scheme->getFont(kSmallLabelFont) : UFont(0, 10)),
      brush(scheme ? scheme->getBrush(kListSelectColor) : UBrush(UColor(uint32(0x3875d7)))),
      pen(scheme ? scheme->getPen(kListSelectTextColor) : UPen()) {
    overlay.setMode(UOverlayDrawing::kRedraw);
}

void UStandardDragFeedback::updateContent(UDragPack*, UView*, const Point&) {}

void UStandardDragFeedback::show(UDragPack* pack, UView* view) {
    UPoint mouse;
    if (view)
        view->getMousePosition(mouse);
    updateContent(pack, view, mouse);
}

void UStandardDragFeedback::move(UDragPack* pack, UView* view, const Point&) {
    if (!view)
        return;
    // The last boxes: the view redraws their area at once.
    overlay.eraseAll(view, true);
    UPoint mouse;
    view->getMousePosition(mouse);
    // Reset before drawing, so that drawnRect stays empty when the new text has no lines to show.
    drawnRect = URect(0, 0, 0, 0);
    updateContent(pack, view, mouse);
    drawText(view, mouse);
}

void UStandardDragFeedback::hide(UDragPack*, UView* view) {
    overlay.eraseAll(view, true);
    drawnRect = URect(0, 0, 0, 0);
}

void UStandardDragFeedback::drawText(UView* view, const Point& where) {
    if (text.isEmpty() || !view)
        return;
    std::vector<std::u16string> lines = linesOf(text);
    if (lines.empty())
        return;
    UDrawPort* port = overlay.createPort(view);
    if (!port)
        return;
    port->setFont(font);
    port->setBrush(brush);
    port->setPen(pen);
    UTextMetrics metrics;
    port->getFontMetrics(metrics);
    int32 h = metrics.height;
    // The stack is planned to end 2 above the mouse: at (100, 80) with two lines of height 12 it
    // starts at x 102 and y 80 - 2 - 24 = 54. Near the top or left edge the start is held at 0.
    int32 x = std::max(0, where.h + 2);
    int32 y = std::max(0, where.v - 2 - int32(lines.size()) * h);
    for (const std::u16string& line : lines) {
        URect box;
        port->getStringRect(line.c_str(), box);
        box.moveTo(Point(x, y));
        port->paintRect(box);
        port->frameRect(box);
        port->drawStringInRect(line.c_str(), box, 1, 1);
        overlay.addDrawnRect(*port, box);
        // The first box replaces the zero rect; later ones widen it to cover the whole stack.
        if (drawnRect.isEmpty())
            drawnRect = box;
        else
            drawnRect.join(box);
        // Steps by the height of the box itself, so the boxes adjoin even where it differs from
        // the font's height.
        y += box.getHeight();
    }
    port->dropReference();
}

}  // namespace Kestrovan
