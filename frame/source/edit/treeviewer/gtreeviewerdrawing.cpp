// The tree viewers' layout and drawing: row geometry, icons and titles with
// their highlight and focus frame, expand boxes, connector lines of line
// mode, row and column lines, the cells of further columns and the content
// size.
#include <algorithm>

#include "edit/trees/gtree.h"
#include "edit/trees/gtreeiterator.h"
#include "edit/treeviewer/gtreeselection.h"
#include "edit/treeviewer/gtreeviewer.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/upen.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

// A copy of the scheme of the first viewer that drew an expand box, kept for
// the rest of the process. A copy, because that viewer's scheme may go with
// its skin while other viewers still draw boxes.
UScheme* expandBoxScheme = nullptr;
// The folder icons shared by every viewer (references held), or none.
UBitmap* folderIcons[2] = {nullptr, nullptr};

// Color numbers start at 1 while the array starts at 0, so number 6 reads colors[5]. Callers must
// not pass 0. A missing informer gives a default color, which lets the drawing code call this
// without a check.
UColor styleColor(GTreeInformer* informer, int32 number) {
    return informer ? informer->getStyle().colors[number - 1] : UColor(int32(0));
}

// Whether text measures the same in both fonts.
bool sameMeasure(const UFont& a, const UFont& b) {
    return a.getSize() == b.getSize() && a.getStyle() == b.getStyle() &&
           String(a.getName()).compareFrom(0, String(b.getName())) == 0;
}

}  // namespace

// Returns the title's width without the 4 pixels of padding that callers add, 0 without informer
// or tree, and -1 for an entry without a title. Callers have to test for the negative value before
// adding it to a width. Widths are kept per entry, since layout asks for them again and again.
int32 GTreeViewerBase::measureTitle(GTreeEntry* entry) {
    GTree* tree = getTree();
    if (!informer || !tree)
        return 0;
    String title = tree->getEntryTitle(entry);
    if (!title.chars16() || title.isEmpty())
        return -1;
    const UFont& font = *informer->getStyle().getFont();
    // Widths measured in another font are worthless, so a change of name, size or style empties
    // the whole table.
    if (!sameMeasure(font, titleFont)) {
        titleWidths.clear();
        titleFont = font;
    }
    // The lookup creates an empty record for a new entry. An empty kept title thus means "not
    // measured yet", as empty titles have returned above. Comparing the title also catches a
    // renamed entry, or a new one at the address of a deleted one.
    MeasuredTitle& kept = titleWidths[entry];
    if (kept.title.isEmpty() || kept.title.compareFrom(0, title) != 0) {
        kept.width = measureStringWidth(font, title.chars16());
        kept.title = title;
    }
    return kept.width;
}

// Replaces both shared icons for every viewer; null brings back the drawn folder. The new
// reference is taken before the old one is dropped, so passing the bitmap already in use cannot
// destroy it in between.
void GTreeViewerBase::setFolderIcons(UBitmap* closed, UBitmap* opened) {
    UBitmap* fresh[2] = {closed, opened};
    for (int32 i = 0; i < 2; i++) {
        if (fresh[i])
            fresh[i]->addReference();
        if (folderIcons[i])
            folderIcons[i]->dropReference();
        folderIcons[i] = fresh[i];
    }
}

// --- Geometry ------------------------------------------------------------------------------

int32 GTreeViewerBase::getIconWidth(GTreeEntry* entry) {
    // Line mode shows no icons, so titles start right at the row's left edge. drawEntryIcon makes
    // the same test.
    if (hasStyle(kLineMode) || !entry)
        return 0;
    if (CmObject* data = entry->getData()) {
        UBitmap* icon = nullptr;
        // Three outcomes: kIconGiven reserves the width, any other nonzero answer means no icon,
        // and 0 leaves the choice to getEntryIcon and then to the folder icon of entries that may
        // have children.
        int32 answer = informer ? informer->getIcon(data, false, icon) : 0;
        if (answer == GTreeInformer::kIconGiven)
            return kIconWidth;
        if (answer != 0)
            return 0;
        if (informer && informer->getEntryIcon(entry, false, icon))
            return kIconWidth;
    }
    return entry->mayHaveChildren() ? kIconWidth : 0;
}

// Adds up the visible columns that stand before the tree column. With columns of 80 (visible), 50
// (hidden) and then the tree column, the offset is 80.
int32 GTreeViewerBase::getTreeColumnOffset() {
    if (!columnList || !informer)
        return 0;
    const int32 treeColumn = informer->getTreeColumn();
    int32 offset = 0;
    for (int32 i = 0; i < columnList->getCount(); i++) {
        UColumn* column = columnList->getColumnAt(i);
        if (column->getNumber() == treeColumn)
            break;
        if (column->isVisible())
            offset += column->getWidth();
    }
    return offset;
}

// Covers icon and title, not the full width of the view. With depth 2, indent 16, left margin 4
// and no columns, x is 36; a title of 50 pixels without an icon then ends at 90. The 4 added here
// is the same padding that drawEntryTitle adds. False is returned for an entry without a title,
// even if it has an icon.
bool GTreeViewerBase::getRowRect(const GTreeRowInfo& info, URect& rect) {
    int32 text = measureTitle(info.entry);
    if (text < 0)
        return false;
    int32 x = info.depth * indent + leftMargin + getTreeColumnOffset();
    int32 y = getRowTop(info.row);
    rect = URect(x, y, x + getIconWidth(info.entry) + text + 4, y + rowHeight);
    return true;
}

bool GTreeViewerBase::computeContentSize(URect& rect) {
    GTree* tree = getTree();
    if (!tree || !tree->getRoot())
        return false;
    // drawRows chooses its flags by the same style, so the rows counted here are the rows drawn
    // there. Change both together.
    const uint32 flags = hasStyle(kShowLeaves) ? 0x39 : 0x3A;
    GTreeIterator walk(tree, flags);
    int32 widest = 0, rows = 0;
    while (!walk.isDone()) {
        GTreeEntry* entry = walk.next();
        int32 width = entry->getDepth() * indent + leftMargin + getIconWidth(entry);
        int32 text = measureTitle(entry);
        // An entry without a title still counts with its indent and icon.
        if (text >= 0)
            width += 4 + text;
        widest = std::max(widest, width);
        rows++;
    }
    // Entries that left the tree are forgotten once they outnumber the rows.
    if (titleWidths.size() > 2 * size_t(rows) + 1024)
        titleWidths.clear();
    // The walk includes the root even when it is hidden. Ten entries walked with row height 18 and
    // top margin 2 give 9 * 18 + 4 = 166 pixels; the lower bound of 0 covers an empty walk.
    if (hasStyle(kHideRoot))
        rows--;
    rect = URect(0, 0, widest, std::max(rows, 0) * rowHeight + 2 * topMargin);
    if (columnList && columnList->getCount() > 1) {
        // With several columns the widest row no longer sets the content width. It becomes the
        // minimum of the tree column, and the width is then read from the column list.
        columnList->setColumnMinWidth(informer ? informer->getTreeColumn() : 0,
                                      widest + leftMargin);
        rect.right = columnList->getVisibleWidth();
    }
    return true;
}

// Counts the rows shown below an entry; a collapsed entry has none, which also ends the recursion.
// If the walk yields two children and one of them is expanded with three of its own, the result is
// 2 + 3 = 5. The deep flag skips the filter for the first level only, as the recursion passes
// false.
int32 GTreeViewerBase::countVisibleDescendants(GTreeEntry* entry, bool deep) {
    GTree* tree = getTree();
    if (!tree || !entry || !entry->hasFlag(GTreeEntry::kExpanded))
        return 0;
    const bool leaves = hasStyle(kShowLeaves);
    GTreeIterator walk(tree, entry, leaves ? 0x21 : 0x23);
    int32 count = 0;
    while (!walk.isDone()) {
        GTreeEntry* child = walk.next();
        count++;
        if (!child->mayHaveChildren())
            continue;
        if (deep || ((!informer || informer->filter(child)) &&
                     (leaves || child->hasFlag(GTreeEntry::kMayHaveChildren))))
            count += countVisibleDescendants(child, false);
    }
    return count;
}

void GTreeViewerBase::getExpandBoxRect(const UPoint& origin, URect& box) {
    // The shared copy comes first because drawExpandBox paints with it, so the rectangle fits the
    // box on screen.
    UScheme* scheme = expandBoxScheme ? expandBoxScheme : getScheme();
    if (!scheme)
        scheme = UScheme::mainScheme;
    int32 width = scheme ? scheme->getMetric(16) : 9;
    int32 height = scheme ? scheme->getMetric(17) : 9;
    // A scheme may report no usable size; 9 pixels stand in, as they do when there is no scheme.
    if (width <= 0)
        width = 9;
    if (height <= 0)
        height = 9;
    URect cell(origin.h, origin.v, origin.h + kIconWidth, origin.v + rowHeight);
    box = URect(0, 0, width, height);
    box.center(cell);
    // The box was centered in the icon's cell and now moves left by one pixel less than the
    // indent, in front of the icon. An indent of 20 moves it by 19.
    box.offset(1 - indent, 0);
}

// --- Drawing -------------------------------------------------------------------------------

void GTreeViewerBase::drawExpandBox(UDrawPort& port, const UPoint& origin, bool expanded) {
    // The copy is made before the box is measured, so size and painting come from the same scheme.
    // If no scheme can be found, nothing is drawn and the next call tries again.
    if (!expandBoxScheme) {
        UScheme* first = getScheme();
        if (!first)
            first = UScheme::mainScheme;
        if (first)
            expandBoxScheme = static_cast<UScheme*>(first->clone());
    }
    URect box;
    getExpandBoxRect(origin, box);
    if (expandBoxScheme)
        expandBoxScheme->drawExpansionBox(port, box, expanded, styleColor(informer, 6),
                                          styleColor(informer, 3), UColor(int32(0)));
}

// Draws the shared bitmap if one is set, otherwise a folder made of polygons and lines.
void GTreeViewerBase::drawFolderIcon(UDrawPort& port, const UPoint& origin, bool opened) {
    const int32 x = origin.h, y = origin.v;
    if (UBitmap* icon = folderIcons[opened ? 1 : 0]) {
        const int32 width = icon->getWidth(), height = icon->getHeight();
        URect cell(x, y, x + kIconWidth, y + rowHeight);
        // A bitmap that fits is centered at its own size. For a larger one only the square at its
        // upper left corner is taken and drawn into the cell.
        if (width <= kIconWidth && height <= rowHeight) {
            URect place(0, 0, width, height);
            place.center(cell);
            port.drawBitmapRect(icon, URect(0, 0, width, height), place, 3);
        } else {
            const int32 side = std::min(rowHeight, kIconWidth);
            port.drawBitmapRect(icon, URect(0, 0, side, side), cell, 3);
        }
        return;
    }
    // Centers the 12 pixel high drawing in the row: with a row height of 18 it starts 3 pixels
    // below the top.
    const int32 y0 = y + (rowHeight - 12) / 2;
    UPolygon body;
    // The outline runs from the lower left corner around the body; the tab is the part between x +
    // 3 and x + 8 that rises 3 pixels above the rest. The last point repeats the first to close
    // it.
    for (Point p : {Point(x + 3, y0 + 12), Point(x + 17, y0 + 12), Point(x + 17, y0 + 3),
                    Point(x + 8, y0 + 3), Point(x + 8, y0), Point(x + 3, y0), Point(x + 3, y0),
                    Point(x + 3, y0 + 12)})
        body.addPoint(p);
    port.setBrush(UBrush(styleColor(informer, 5)));
    port.fillPolygon(body);
    port.resetPen(10);
    port.framePolygon(body);
    if (!opened) {
        port.resetPen(1);
        port.moveTo(UPoint(x + 17, y0 + 4));
        port.lineTo(UPoint(x + 4, y0 + 4));
        port.lineTo(UPoint(x + 4, y0 + 10));
    }
    port.resetPen(0);
    port.moveTo(UPoint(x + 3, y0 + 11));
    port.lineTo(UPoint(x + 16, y0 + 11));
    port.lineTo(UPoint(x + 16, y0 + 4));
    if (opened) {
        // The front of an opened folder is a slanted shape, its upper edge 3 pixels further left
        // than its base. It is filled last, with the brush still set for the body, so that it
        // covers the lower half.
        UPolygon flap;
        for (Point p : {Point(x + 3, y0 + 12), Point(x, y0 + 6), Point(x + 14, y0 + 6),
                        Point(x + 17, y0 + 12), Point(x + 3, y0 + 12)})
            flap.addPoint(p);
        port.fillPolygon(flap);
        port.resetPen(10);
        port.framePolygon(flap);
    }
}

// Returns whether the icon place is settled: true when an icon was drawn or line mode has none,
// false when the entry shows no icon.
bool GTreeViewerBase::drawEntryIcon(UDrawPort& port, const UPoint& origin, GTreeEntry* entry) {
    if (hasStyle(kLineMode))
        return true;
    bool opened = entry->hasFlag(GTreeEntry::kOpened);
    // In this class the opened look follows whether the entry is expanded, provided leaves are
    // shown. If all entries are always expanded the state says nothing, so the closed icon is used
    // throughout.
    if (isOfClass("GTreeViewer", false)) {
        if (hasStyle(kAlwaysExpanded))
            opened = false;
        else if (hasStyle(kShowLeaves) && entry->mayHaveChildren())
            opened = entry->hasFlag(GTreeEntry::kExpanded);
    }
    UBitmap* icon = nullptr;
    bool decided = false;
    if (CmObject* data = entry->getData()) {
        // A negative answer means no icon at all, a positive one settles the choice, and 0 passes
        // it on to getEntryIcon and then to the style's default icons. If the icon is still null
        // after that, an entry that may have children gets the folder.
        int32 answer = informer ? informer->getIcon(data, opened, icon) : 0;
        if (answer < 0)
            return false;
        decided = answer > 0;
    }
    if (!decided && informer && !informer->getEntryIcon(entry, opened, icon)) {
        GTreeDrawStyle& drawStyle = informer->getStyle();
        icon = opened && drawStyle.defaultOpenedIcon ? drawStyle.defaultOpenedIcon
                                                     : drawStyle.defaultIcon;
    }
    if (icon) {
        drawBitmapInRect(&port, icon,
                         URect(origin.h, origin.v, origin.h + kIconWidth, origin.v + rowHeight),
                         false);
        return true;
    }
    if (!entry->mayHaveChildren())
        return false;
    drawFolderIcon(port, origin, opened);
    return true;
}

// Draws icon, highlight, title and focus frame, and returns the width of icon and title. startDrag
// calls it with noHighlight set and no focus frame, so the drag image shows plain titles.
int32 GTreeViewerBase::drawEntryTitle(UDrawPort& port, const URect& rowRect, GTreeEntry* entry,
                                      bool noHighlight, bool focusFrame) {
    GTree* tree = getTree();
    if (!tree || !informer || !entry)
        return 0;
    String title = tree->getEntryTitle(entry);
    const int32 iconWidth = getIconWidth(entry);
    const int32 left = rowRect.left;
    int32 width = 0;
    if (!title.chars16() || title.isEmpty()) {
        if (iconWidth > 0)
            drawEntryIcon(port, UPoint(rowRect.left, rowRect.top), entry);
    } else {
        GTreeDrawStyle& drawStyle = informer->getStyle();
        port.setFont(*drawStyle.getFont());
        width = port.getStringWidth(title.chars16()) + 4;
        if (!noHighlight) {
            GTreeSelection* selection = getTreeSelection();
            const bool target = entry == informer->getDropTarget();
            // The drop target is highlighted in its own color, which wins if the entry is also
            // selected.
            if (target || (selection && selection->containsEqual(entry))) {
                // This flag is static and so shared by all viewers. It stays set while icon and
                // title are drawn; drawRows resets it after each title so that the following cells
                // do not inherit it.
                GTreeDrawStyle::highlightedDrawing = true;
                port.setBrush(UBrush(styleColor(informer, target ? 4 : 2)));
                // The highlight starts behind the icon, which keeps its own background. The focus
                // frame below uses the same rectangle.
                port.paintRect(URect(left + iconWidth, rowRect.top, left + 1 + iconWidth + width,
                                     rowRect.bottom));
            } else {
                GTreeDrawStyle::highlightedDrawing = false;
            }
        }
        port.setFont(*drawStyle.getFont());
        URect textRect = rowRect;
        if (iconWidth > 0) {
            drawEntryIcon(port, UPoint(rowRect.left, rowRect.top), entry);
            textRect.left += iconWidth;
        }
        port.drawStringInRect(title.chars16(), textRect, 1, 3);
    }
    if (focusFrame && entry == focusEntry && iconWidth + width > 0 &&
        (hasFocus() || hasStyle(kFocusFrameAlways))) {
        port.setPen(UPen(styleColor(informer, 1)));
        port.frameRect(
            URect(left + iconWidth, rowRect.top, left + 1 + iconWidth + width, rowRect.bottom));
    }
    return iconWidth + width;
}

void GTreeViewerBase::drawRowLines(const URect& region) {
    if (!hasStyle(kRowLines))
        return;
    UDrawPort port(this);
    port.setPen(UPen(styleColor(informer, 8)));
    const int32 rows = countRows();
    // Line i lies at the top of row i, which is the lower edge of the row before it. The loop thus
    // starts at 1 and includes the row count, giving the last row a line too.
    for (int32 i = 1; i <= rows; i++) {
        int32 y = getRowTop(i);
        if (y >= region.top) {
            port.moveTo(UPoint(region.left, y));
            port.lineTo(UPoint(region.right, y));
        }
        if (y > region.bottom)
            break;
    }
}

void GTreeViewerBase::drawColumnLines(const URect& region) {
    if (!hasStyle(kColumnLines) || !columnList || columnList->countVisibleColumns() < 2)
        return;
    UDrawPort port(this);
    port.setPen(UPen(styleColor(informer, 8)));
    int32 x = 0;
    const int32 count = columnList->getCount();
    // The last visible column is looked up first, since hidden ones may follow it in the list. Its
    // right edge gets a line only with kLastColumnLine.
    int32 lastVisible = -1;
    for (int32 i = 0; i < count; i++)
        if (columnList->getColumnAt(i)->isVisible())
            lastVisible = i;
    for (int32 i = 0; i < count; i++) {
        UColumn* column = columnList->getColumnAt(i);
        if (!column->isVisible())
            continue;
        x += column->getWidth();
        if (i == lastVisible && !hasStyle(kLastColumnLine))
            break;
        if (x >= region.left) {
            // The line takes the last pixel inside the column: widths of 100 and 60 put lines at
            // 99 and 159. drawContent makes the cells one pixel narrower to leave it free.
            port.moveTo(UPoint(x - 1, region.top));
            port.lineTo(UPoint(x - 1, region.bottom));
        }
        if (x > region.right)
            break;
    }
}

// Draws one column of all rows that touch the region; a negative column stands for a viewer
// without several columns. The walk starts at the first entry each time, because positions follow
// from counting and connector lines may begin above the region.
void GTreeViewerBase::drawRows(UDrawPort& port, const URect& cell, const URect& region,
                               int32 column) {
    GTree* tree = getTree();
    if (!tree || !tree->getRoot() || !informer)
        return;
    UPen line(styleColor(informer, 6));
    if (hasStyle(kLineMode))
        line.dotted = 1;
    const bool hideRoot = hasStyle(kHideRoot);
    const bool leavesHidden = !hasStyle(kShowLeaves);
    const bool treeColumn = column < 0 || column == informer->getTreeColumn();
    // A hidden root is still walked, but one row higher, so its first child lands at the top
    // margin. With margin 2 and row height 18 the root is at -16 and the child at 2.
    int32 y = topMargin - (hideRoot ? rowHeight : 0);
    int32 row = 0;
    GTreeIterator walk(tree, leavesHidden ? 0x3A : 0x39);
    while (!walk.isDone()) {
        GTreeEntry* entry = walk.next();
        const int32 depth = entry->getDepth();
        const bool hiddenRoot = hideRoot && entry == tree->getRoot();
        const int32 bottom = y + rowHeight;
        int32 x = cell.left;
        if (treeColumn) {
            x = cell.left + leftMargin + depth * indent;
            if (hasStyle(kLineMode) && depth > 0 && bottom > region.top) {
                int32 mid = y + rowHeight / 2;
                port.setPen(line);
                // An odd height shifts the start by one pixel, which keeps the dots of neighboring
                // lines on a common pattern.
                port.moveTo(UPoint(x - (indent - 10) + ((mid & 1) ? 1 : 0), mid));
                port.lineTo(UPoint(x - 1, mid));
            }
            if (tree->hasChildren(entry, leavesHidden)) {
                int32 count = entry->getRowCount();
                // A negative count means not counted yet. The result is kept in the entry as a 16
                // bit number, hence the limit of 32767.
                if (count < 0) {
                    count = countVisibleDescendants(entry, true);
                    entry->setRowCount(int16(std::min(count, 32767)));
                }
                if (count >= 1 && hasStyle(kLineMode)) {
                    // The line is drawn even if the entry itself lies above the region, as its
                    // descendants may be inside. With y 20, row height 18 and 3 rows below, it
                    // runs from 38 to 38 - 9 + 54 - 1 = 82, next to the middle of the third row.
                    // Both ends are made even so that the dots meet after partial redraws.
                    int32 from = std::max(hiddenRoot ? y : bottom, region.top);
                    int32 to = y + rowHeight - rowHeight / 2 + count * rowHeight - 1;
                    from &= ~1;
                    to &= ~1;
                    port.setPen(line);
                    port.moveTo(UPoint(x + 10, from));
                    port.lineTo(UPoint(x + 10, to));
                }
                if (bottom > region.top && y < region.bottom && depth > 0 &&
                    !hasStyle(kAlwaysExpanded))
                    drawExpandBox(port, UPoint(x, y), entry->hasFlag(GTreeEntry::kExpanded));
            }
        }
        // A hidden root gets no title or cell, yet its connector line above was still needed by
        // its children.
        if (bottom > region.top && !hiddenRoot) {
            URect rowRect(x, y, cell.right, bottom);
            URect saved;
            port.getClipRect(saved);
            URect clip = rowRect;
            // The row line was painted before the rows and lies on this first pixel; leaving it
            // out of the clip keeps the line intact.
            if (hasStyle(kRowLines))
                clip.top += 1;
            clip.intersect(saved);
            port.setClipRect(clip);
            if (treeColumn) {
                drawEntryTitle(port, rowRect, entry, false, true);
                GTreeDrawStyle::highlightedDrawing = false;
            } else {
                informer->drawCell(entry, port, rowRect, column, row);
            }
            port.setClipRect(saved);
        }
        // Rows are in descending order down the view, so nothing further can reach the region.
        if (y - rowHeight > region.bottom)
            break;
        y += rowHeight;
        // The hidden root is not numbered, so drawCell receives 0 for the first row that is shown.
        if (!hiddenRoot)
            row++;
    }
}

// Paints from back to front: background, column and row lines, then the rows, whose highlights and
// cells go on top. The port lives in an inner block so that it is closed before the base class
// draws.
void GTreeViewer::drawContent(const URect& region) {
    {
        UDrawPort port(this);
        if (!hasStyle(kTransparent) && informer) {
            port.setBrush(*informer->getStyle().getBrush());
            port.paintRect(region);
        }
        drawColumnLines(region);
        drawRowLines(region);
        if (!columnList || columnList->countVisibleColumns() < 2) {
            drawRows(port, URect(0, region.top, getWidth(), region.bottom), region, -1);
        } else {
            int32 x = 0;
            for (int32 i = 0; i < columnList->getCount(); i++) {
                UColumn* column = columnList->getColumnAt(i);
                if (!column->isVisible())
                    continue;
                int32 right = x + column->getWidth() - (hasStyle(kColumnLines) ? 1 : 0);
                // Columns left of the region are not drawn, but x still has to advance by their
                // width for the ones that follow.
                if (right >= region.left)
                    drawRows(port, URect(x, region.top, right, region.bottom), region,
                             column->getNumber());
                x += column->getWidth();
                if (right > getWidth() || right > region.right)
                    break;
            }
        }
    }
    GTreeDrawStyle::highlightedDrawing = false;
    UView::drawContent(region);
}

}  // namespace Kestrovan
