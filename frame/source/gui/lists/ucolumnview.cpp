/*
 * Draws the header row of a column list and turns mouse input on it into changes of widths, order,
 * sorting and visibility. Hovering picks a resize or click target, a press runs a tracking loop on
 * that target, and the loop writes its result to the list or its column. The list is shared with
 * other views, so most results come back as a change signal that makes each dependent redraw, this
 * header included. The header holds references to its list and its content and follows the
 * content's width. With a setup name it stores the column layout when it is destroyed.
 */
#include "gui/lists/ucolumnview.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/bitset.h"
#include "base/iupdatehandler.h"
#include "components/fmessage.h"
#include "containers/fattributes.h"
#include "containers/itranslator.h"
#include "gui/controls/uscrollview.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/translatedtext.h"
#include "gui/core/ucontroller.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/upen.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/menus/umenu.h"
#include "gui/views/ucursor.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/usprite.h"
#include "gui/views/uviewsupport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The scheme's "column" font and "margin" metric.
constexpr int32 kColumnFont = 11;
constexpr int32 kMarginMetric = 0;
// Message by which the content reports a new size; objectUpdated ignores other messages from the
// content.
constexpr int32 kSizeChanged = 11;
// Message signalled through the list when its columns or its sorting change.
constexpr int32 kChanged = 1;
// Text inset at the left and clip at the right of a cell.
constexpr int32 kTextInset = 5;
// Lightness closer than this (or equal) to the background's is corrected.
constexpr int32 kLightnessDistance = 79;
// The header is wider than its content by this with at most one column.
constexpr int32 kSingleColumnExtra = 30;

// Without an event handler this reports no buttons, so the tracking loops end before their first
// pass.
int32 heldButtons() {
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler ? handler->getMouseButtons() : 0;
}

// Lets the application work between two steps of a tracking loop. The controller is preferred;
// without one the platform handler waits for events. False tells the loop to stop, which also
// covers the case that neither exists.
bool flushEvents() {
    if (UController* controller = UController::peekInstance())
        return controller->processPendingEvents() != 0;
    IPlatformEventHandler* handler = getPlatformEventHandler();
    if (!handler)
        return false;
    handler->trackEvents(IPlatformEventHandler::kTrackingWait);
    return true;
}

// Asks the controller first and the platform handler second; without either a press counts as a
// single click.
bool isDoubleClick() {
    if (UController* controller = UController::peekInstance())
        return controller->isDoubleClick();
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler && handler->isDoubleClick();
}

// Tells a drag from a click, with the same order of sources as isDoubleClick. Without either
// source a press is a click, so a sortable list sorts.
bool detectDrag() {
    if (UController* controller = UController::peekInstance())
        return controller->detectDrag();
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler && handler->detectDrag();
}

// The header being dragged from, for the sprite's draw function (the mouse
// loops run on the main thread, one at a time).
UColumnView* draggingHeader = nullptr;
// Set together with draggingHeader before the sprite is first shown and cleared after it is
// released; drawDragged draws nothing while either is null.
UColumn* draggedColumn = nullptr;

}  // namespace

// --- Construction -----------------------------------------------------------------------

UColumnView::UColumnView(const URect& frame, UColumnList* columns, UView* contentView)
    : UView(frame, nullptr) {
    if (UScheme* scheme = schemeOf(this))
        font = scheme->getFont(kColumnFont);
    setContent(contentView);
    setColumnList(columns);
}

// With no frame, list or content yet, the font comes from the current main scheme instead of the
// one found through the view.
UColumnView::UColumnView() {
    if (UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme))
        font = scheme->getFont(kColumnFont);
}

// The setup is stored first because that needs the list, which may go away once this reference is
// dropped. Without a setup name nothing is stored.
UColumnView::~UColumnView() {
    if (columnList && !setupName.isEmpty())
        columnList->storeSetup(setupName.chars8());
    if (columnList) {
        columnList->detachDependent(this);
        columnList->dropReference();
        columnList = nullptr;
    }
    setContent(nullptr);
}

// The copy shares the list and the content, each with a reference of its own taken by the
// constructor. The targets are copied afterwards because setColumnList clears them; they stay
// valid as they point into the same list.
CmObject* UColumnView::clone() const {
    auto* copy = new UColumnView(getFrame(), columnList, content);
    copy->font = font;
    copy->setupName = setupName;
    copy->resizeTarget = resizeTarget;
    copy->clickTarget = clickTarget;
    return copy;
}

// Takes the new reference before it releases the old one. Null releases the content, which is how
// the destructor uses it.
void UColumnView::setContent(UView* view) {
    if (view == content)
        return;
    if (view) {
        view->addReference();
        view->attachDependent(this);
    }
    if (content) {
        content->detachDependent(this);
        content->dropReference();
    }
    content = view;
}

void UColumnView::setColumnList(UColumnList* columns) {
    if (columns == columnList)
        return;
    if (columns) {
        columns->addReference();
        columns->attachDependent(this);
    }
    if (columnList) {
        columnList->detachDependent(this);
        columnList->dropReference();
    }
    columnList = columns;
    // The targets point to columns of the old list, so they must not outlive the change of list.
    resizeTarget = clickTarget = nullptr;
    if (isWindowOpen())
        refresh();
}

// The name is kept even when nothing could be restored, since the destructor stores the layout
// under it. The list applies a setup without signalling, so the change is signalled here for its
// views to follow.
void UColumnView::restoreSetup(const char* name) {
    setupName = String(name ? name : "");
    if (columnList && !setupName.isEmpty() && columnList->restoreSetup(setupName.chars8()))
        columnList->signalChange(kChanged);
}

// Draws at once unless the window defers updates; then the invalid area waits. applyWidth relies
// on this to get a single redraw per width change.
void UColumnView::refresh() {
    invalidate();
    UWindow* window = getWindow();
    if (window && isOpen() && !window->isUpdateDeferred())
        window->updateNow();
}

// A change of the list redraws the header, whatever the message. A new content size is taken over
// as the header's width, with the extra for at most one visible column: content 200 wide gives a
// header 230 wide, or 200 when two columns show.
void UColumnView::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed == columnList) {
        refresh();
        return;
    }
    if (changed && changed == content) {
        if (message == kSizeChanged) {
            int32 width = content->getFrame().getWidth();
            if (columnList && columnList->countVisibleColumns() <= 1)
                width += kSingleColumnExtra;
            if (width != getFrame().getWidth()) {
                URect frame(getFrame());
                frame.right = frame.left + width;
                setFrame(frame, true);
            }
        }
        return;
    }
    UView::objectUpdated(changed, message);
}

// --- Drawing ----------------------------------------------------------------------------

bool UColumnView::scrollViewCopiesScreen() const {
    const UView* view = getParent();
    for (int32 level = 0; view && level < 3; level++, view = view->getParent())
        if (view->isOfClass(UScrollView::kClassName, true))
            return !(static_cast<const UScrollView*>(view)->getStyle() &
                     UScrollView::kNoScreenCopy);
    return true;
}

// Keeps the hue and saturation of the text, because the second getHSL overwrites those of the
// background. For example, text lightness 180 on a background of 200 differs by 20, so it becomes
// 255 - 200 = 55. The header's own font is changed, so the corrected colour also serves the sprite
// of a dragged column.
void UColumnView::correctTextLightness() {
    const UBrush* background = getBackgroundColor();
    if (!background)
        return;
    int32 hue = 0, saturation = 0, textLightness = 0, backLightness = 0;
    background->getColor().getHSL(hue, saturation, backLightness);
    font.getColor().getHSL(hue, saturation, textLightness);
    if (std::abs(textLightness - backLightness) <= kLightnessDistance)
        font.getColor().setHSL(hue, saturation, 255 - backLightness);
}

// Lays the visible columns out from the left and fills the rest with an empty frame. Widths 100
// and 50 in a header 200 wide give cells 0 to 100 and 100 to 150 and a frame from 150 to 200. A
// single visible column takes the whole width, whatever its own. cellOf repeats this layout and
// must stay in step with it.
void UColumnView::drawContent(const URect& update) {
    UScheme* scheme = schemeOf(this);
    if (!columnList || !scheme) {
        UView::drawContent(update);
        return;
    }
    UDrawPort port(this);
    if (scrollViewCopiesScreen()) {
        if (const UBrush* background = getBackgroundColor()) {
            port.setBrush(*background);
            port.paintRect(update);
        }
        correctTextLightness();
    }
    port.setFont(font);
    URect entryClip;
    port.getClipRect(entryClip);
    const int32 width = getWidth(), height = getHeight();
    URect cell(0, 0, width, height);
    int32 visible = columnList->countVisibleColumns();
    if (visible == 0) {
        scheme->drawColumnHeaderFrame(port, cell);
    } else {
        int32 left = 0;
        for (int32 i = 0; i < columnList->getCount(); i++) {
            UColumn* column = columnList->getColumnAt(i);
            if (!column->isVisible())
                continue;
            cell = URect(left, 0, visible > 1 ? left + column->getWidth() : width, height);
            port.setClipRect(entryClip);
            drawCell(port, column, cell);
            left = cell.right;
            // Later cells would start beyond the right edge.
            if (left > width)
                break;
        }
        port.setClipRect(entryClip);
        if (left < width)
            scheme->drawColumnHeaderFrame(port, URect(left, 0, width, height));
    }
    UView::drawContent(update);
}

void UColumnView::drawCell(UDrawPort& port, UColumn* column, const URect& cell) {
    UScheme* scheme = schemeOf(this);
    scheme->drawColumnHeaderFrame(port, cell);
    URect text(cell);
    if (columnList->hasFlag(UColumnList::kSort) &&
        columnList->getSortingColumn() == column->getNumber()) {
        // The marker is a square as wide as the cell is high, and the title starts after it: a
        // cell from 100 to 200 with height 20 has its marker up to 120 and its title from there.
        URect marker(cell.left, cell.top, cell.left + cell.getHeight(), cell.bottom);
        scheme->drawSortMarker(port, marker, columnList->hasFlag(UColumnList::kDescending));
        text.left = marker.right;
    }
    URect saved;
    port.getClipRect(saved);
    // The frame and the marker are drawn before the clip narrows, so only the title is cut at the
    // inset. Intersecting with the saved clip keeps the title inside the area being updated.
    URect clip(cell);
    clip.right -= kTextInset;
    clip.intersect(saved);
    port.setClipRect(clip);
    bool drawn = false;
    if (column->hasFlag(UColumn::kBitmapTitle)) {
        // The resource name leaves out blanks, so a column named "Track Type" looks for
        // "bmColumnTrackType". Without a wizard, a description or such a bitmap, the title text is
        // drawn instead.
        std::string name("bmColumn");
        const FString& columnName = column->getName();
        for (int32 i = 0; i < columnName.length(); i++)
            if (char16 c = columnName.charAt16(i); c != u' ')
                name.push_back(char(c));
        UIWizard* wizard = UIWizard::peekDefault();
        UIDescription* description = wizard ? wizard->getDescription() : nullptr;
        if (UBitmap* bitmap =
                description ? description->getBitmapResource(name.c_str()) : nullptr) {
            drawBitmapInRect(port.getDevice(), bitmap, text, false);
            drawn = true;
        }
    }
    if (!drawn)
        scheme->drawColumnHeaderTitle(port, text, column->getTitle().chars16());
    port.setClipRect(saved);
}

// Gives the cell that drawContent draws for the column, or an empty rectangle when the column is
// hidden or not in the list.
URect UColumnView::cellOf(UColumn* column) {
    int32 left = 0;
    int32 visible = columnList->countVisibleColumns();
    for (int32 i = 0; i < columnList->getCount(); i++) {
        UColumn* each = columnList->getColumnAt(i);
        if (!each->isVisible())
            continue;
        int32 right = visible > 1 ? left + each->getWidth() : getWidth();
        if (each == column)
            return URect(left, 0, right, getHeight());
        left = right;
    }
    return URect(0, 0, 0, 0);
}

// --- Hovering ---------------------------------------------------------------------------

bool UColumnView::onMouseEnter(const Point& where) {
    onMouseMove(where);
    return true;
}

// Finds what a press at this point would act on: resizeTarget for an edge, clickTarget for a
// title, at most one of them set. While tracking it does nothing, so events handled inside a
// tracking loop cannot swap the target being dragged.
bool UColumnView::onMouseMove(const Point& where) {
    if (tracking || !columnList)
        return true;
    UColumn* hovered = nullptr;
    if (columnList->getCount() > 1) {
        UColumn* oldResize = resizeTarget;
        UColumn* oldClick = clickTarget;
        resizeTarget = clickTarget = nullptr;
        const int32 x = where.h;
        int32 left = 0;
        for (int32 i = 0; i < columnList->getCount(); i++) {
            UColumn* column = columnList->getColumnAt(i);
            if (!column->isVisible())
                continue;
            int32 right = left + column->getWidth();
            if (left <= x && x <= right)
                hovered = column;
            // The edge is tested before the title because its zone reaches into the cells on both
            // sides. Scanning from the left gives the zone around a shared edge to the column that
            // ends there.
            if (columnList->hasFlag(UColumnList::kSize) && !column->hasFlag(UColumn::kFixedWidth) &&
                right - kResizeZone <= x && x <= right + kResizeZone) {
                resizeTarget = column;
                break;
            }
            if (((columnList->hasFlag(UColumnList::kMove) && column->hasFlag(UColumn::kMovable)) ||
                 (columnList->hasFlag(UColumnList::kSort) &&
                  column->hasFlag(UColumn::kSortable))) &&
                left < x && x < right) {
                clickTarget = column;
                break;
            }
            if (x < right + kResizeZone)
                break;
            left = right;
        }
        // The cursor is set only when the kind of target changes, not on each move. A title that
        // can be sorted but not moved keeps the normal cursor.
        bool oldMovable = oldClick && oldClick->hasFlag(UColumn::kMovable);
        if (resizeTarget) {
            if (!oldResize)
                UCursor::setCursorByName("split-horizontal");
        } else if (clickTarget && clickTarget->hasFlag(UColumn::kMovable)) {
            if (!oldMovable)
                UCursor::setCursorByName("movehand");
        } else if (oldResize || oldMovable) {
            resetCursor();
        }
    } else if (columnList->getCount() == 1 && columnList->getColumnAt(0)->isVisible()) {
        hovered = columnList->getColumnAt(0);
    }
    if (hovered) {
        const FString& tip = hovered->getTooltip();
        // A column without a tooltip shows its title, which helps when the cell is too narrow for
        // it.
        setTooltip(tip.isEmpty() ? hovered->getTitle().chars16() : tip.chars16());
    }
    return true;
}

// During tracking the pointer may leave the header with the button held, so targets and cursor are
// kept until the loop is over.
bool UColumnView::onMouseExit(const Point&) {
    if (!tracking) {
        if (resizeTarget || clickTarget)
            resetCursor();
        resizeTarget = clickTarget = nullptr;
    }
    return true;
}

// --- Pressing ---------------------------------------------------------------------------

bool UColumnView::onMouseDown(const Point& where) {
    if (!columnList)
        return true;
    tracking = 1;
    // The targets are those under the press.
    tracking = 0;
    // Must run with tracking cleared, since onMouseMove returns at once otherwise. It works the
    // targets out afresh for the pressed point.
    onMouseMove(where);
    tracking = 1;
    // The loops below process events and signal changes, either of which could release the header;
    // this reference keeps it alive until tracking is reset.
    addReference();
    if (resizeTarget) {
        if (isDoubleClick())
            fitColumn(resizeTarget);
        else
            trackEdge(resizeTarget);
    } else if (columnList->hasFlag(UColumnList::kMove) || columnList->hasFlag(UColumnList::kSort)) {
        UColumn* column = clickTarget;
        // onMouseMove sets no target in a list of one column, so the lone visible column is taken
        // here. It can be sorted by a click, but is passed on as not movable.
        if (!column && columnList->getCount() == 1 && columnList->countVisibleColumns() == 1)
            column = columnList->getVisibleColumn(0);
        if (column)
            trackTitle(column, clickTarget && clickTarget->hasFlag(UColumn::kMovable), where);
    }
    tracking = 0;
    dropReference();
    return true;
}

// Sets the width and redraws the window once. Updates are deferred while the list's dependents
// react, so they do not each draw an intermediate state. The minimum width is not checked here;
// both callers apply it first.
void UColumnView::applyWidth(UColumn* column, int32 width) {
    if (width == column->getWidth())
        return;
    UWindow* window = getWindow();
    bool deferred = window && window->isUpdateDeferred();
    if (window)
        window->setUpdateDeferred(true);
    column->setWidth(width);
    columnList->signalChange(kChanged);
    // What the new width changed in values (the scroll ranges among them)
    // reaches their views before the window is drawn.
    if (auto* manager = queryInterface<IUpdateManager>(FObject::getUpdateHandler())) {
        manager->deliverDeferredChanges(nullptr);
        manager->dropReference();
    }
    if (window) {
        // Puts back the state found on entry. If updates were already deferred, drawing is left to
        // whoever deferred them.
        window->setUpdateDeferred(deferred);
        if (!deferred)
            window->updateNow();
    }
}

// Fits the column to its widest content plus a margin on both sides, but not below its minimum.
// Content of 80 with a margin of 4 gives 88, or 100 if that is the minimum. Without a width source
// the double click has no effect.
void UColumnView::fitColumn(UColumn* column) {
    UColumnListWidthSource* source = columnList->getWidthSource();
    if (!source)
        return;
    UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
    int32 margin = scheme ? scheme->getMetric(kMarginMetric) : 0;
    int32 width = source->getColumnContentWidth(column->getNumber()) + 2 * margin;
    applyWidth(column, std::max(width, column->getMinWidth()));
}

// Follows the mouse until the button is released, changing the width live.
void UColumnView::trackEdge(UColumn* column) {
    const int32 startWidth = column->getWidth();
    UPoint start;
    if (!getMousePosition(start))
        return;
    int32 scrolled = 0;
    int32 lastX = start.h;
    while (heldButtons() != 0) {
        UPoint mouse;
        if (getMousePosition(mouse)) {
            URect visible;
            if (getVisibleRect(visible) && (mouse.h < visible.left || mouse.h >= visible.right)) {
                int32 before = getFrame().left;
                scrollPointIntoView(Point(mouse.h, mouse.v));
                scrolled += getFrame().left - before;
            }
            int32 x = mouse.h + scrolled;
            // A pass without movement is skipped, as each applied width redraws the window.
            if (x != lastX) {
                lastX = x;
                // The width comes from the start width and the whole travel, not from the last
                // step, so an edge held at the minimum meets the pointer again on the way back.
                // Width 100 pressed at 98 and dragged to 138 gives 140.
                applyWidth(column, std::max(startWidth + x - start.h, column->getMinWidth()));
            }
        }
        if (!flushEvents())
            break;
    }
}

// Draw function of the drag sprite. It finds the header and column through the two file variables
// set by trackTitle. The cell is drawn in full when the scroll view does not copy the screen;
// otherwise just the background and title are drawn.
void UColumnView::drawDragged(UDrawPort* port, USprite* sprite) {
    UColumnView* header = draggingHeader;
    if (!header || !draggedColumn)
        return;
    URect cell(sprite->getRect());
    if (!header->scrollViewCopiesScreen()) {
        header->drawCell(*port, draggedColumn, cell);
    } else {
        URect inner(cell.left + 1, cell.top + 1, cell.right, cell.bottom);
        if (const UBrush* background = header->getBackgroundColor()) {
            port->setBrush(*background);
            port->paintRect(inner);
        }
        URect saved;
        port->getClipRect(saved);
        URect clip(inner);
        clip.right -= kTextInset;
        port->setClipRect(clip);
        port->setFont(header->font);
        if (UScheme* scheme = schemeOf(header))
            scheme->drawColumnHeaderTitle(*port, inner, draggedColumn->getTitle().chars16());
        port->setClipRect(saved);
    }
    port->setPen(UPen(header->font.getColor()));
    port->frameRect(cell);
    // A second frame one pixel further in makes the outline two pixels thick.
    port->frameRect(URect(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1));
}

// A press that does not become a drag sorts, if the list allows sorting; otherwise a movable
// column is dragged to a new place. A list without sorting goes straight to the drag loop.
void UColumnView::trackTitle(UColumn* column, bool movable, const Point& where) {
    if (columnList->hasFlag(UColumnList::kSort) && !detectDrag()) {
        uint16 flags = columnList->getFlags();
        // A click on the sorting column flips the direction; a click on another column sorts by
        // that one, ascending. Sorted by column 3 ascending, a click on 3 gives descending, and a
        // click on 5 then gives 5 ascending.
        if (columnList->getSortingColumn() == column->getNumber()) {
            flags ^= UColumnList::kDescending;
            flags |= UColumnList::kDirectionToggled;
        } else {
            columnList->setSortingColumn(column->getNumber());
            flags &= ~uint16(UColumnList::kDescending);
        }
        columnList->setFlags(uint16(flags | UColumnList::kSortingChanged));
        columnList->signalChange(kChanged);
        // The flags are read again instead of reusing the local copy, so changes that dependents
        // made during the signal survive. Only the two transient bits are cleared.
        columnList->setFlags(uint16(columnList->getFlags() & ~(UColumnList::kSortingChanged |
                                                               UColumnList::kDirectionToggled)));
        return;
    }
    if (!movable)
        return;
    URect cell = cellOf(column);
    draggingHeader = this;
    draggedColumn = column;
    auto* sprite = new USprite(this, cell, 0, &drawDragged, UPoint(where.h, cell.top), 0);
    sprite->show(nullptr, nullptr);
    int32 offset = 0, scrolled = 0;
    while (heldButtons() != 0) {
        UPoint mouse;
        if (getMousePosition(mouse)) {
            URect visible;
            if (getVisibleRect(visible) && (mouse.h < visible.left || mouse.h >= visible.right)) {
                // The sprite is taken off the screen while the header scrolls beneath it and shown
                // again afterwards.
                sprite->hide(nullptr);
                int32 before = getFrame().left;
                scrollPointIntoView(Point(mouse.h, mouse.v));
                scrolled += getFrame().left - before;
                sprite->show(nullptr, nullptr);
            }
            offset = mouse.h + scrolled - where.h;
            // Only the horizontal position follows the mouse; the sprite stays in the header's
            // row.
            sprite->moveTo(nullptr, UPoint(where.h + offset, cell.top));
        }
        if (!flushEvents())
            break;
    }
    sprite->hide(nullptr);
    // The sprite goes before the two variables are cleared because its draw function reads them.
    sprite->dropReference();
    draggingHeader = nullptr;
    draggedColumn = nullptr;
    if (offset == 0)
        return;
    // The drop position is the first whose left edge lies right of the dragged cell's new left
    // edge. With widths 100, 80 and 60, dragging the first column by 120 finds the third at 180,
    // so to is 2. Hidden columns add no width but count as positions, as moveColumn expects.
    int32 from = -1, to = -1, left = 0;
    int32 newLeft = cell.left + offset;
    for (int32 i = 0; i < columnList->getCount(); i++) {
        UColumn* each = columnList->getColumnAt(i);
        if (each == column)
            from = i;
        if (to < 0 && left > newLeft)
            to = i;
        if (each->isVisible())
            left += each->getWidth();
    }
    // No column starts further right, so the column goes to the end.
    if (to < 0)
        to = columnList->getCount();
    if (from < 0)
        return;
    // Taking the column out shifts those behind it down by one. In the example to becomes 1 and
    // the column lands between the other two; a short drag ends at its old position and moves
    // nothing.
    if (to > from)
        to--;
    if (to != from)
        columnList->moveColumn(from, to);
}

// --- Column menu ------------------------------------------------------------------------

int32 UColumnView::buildColumnsMenu(UMenu& menu) {
    int32 added = 0;
    for (int32 i = 0; i < columnList->getCount(); i++) {
        UColumn* column = columnList->getColumnAt(i);
        if (!column->hasFlag(UColumn::kHideable))
            continue;
        if (UMenuItem* item = menu.addCommandItem(column->getTitle().chars16(),
                                                  kFirstColumnTag + column->getNumber(), this)) {
            item->setChecked(column->isVisible());
            added++;
        }
    }
    if (added > 1) {
        menu.addSeparator();
        menu.addCommandItem(translatedText(u"Show All"), kShowAllTag, this);
        menu.addCommandItem(translatedText(u"Hide All"), kHideAllTag, this);
        menu.addSeparator();
        menu.addCommandItem(translatedText(u"More..."), kMoreTag, this);
    }
    return added;
}

// Serves the menu to show and hide columns, if the list offers it. Zero means not handled; a
// context menu request gives 1 when items were added and 2 when no column is hideable.
int32 UColumnView::handleMessage(FMessage& message) {
    if (!columnList || !columnList->hasFlag(UColumnList::kHideMenu))
        return 0;
    if (message.isMessage("ContextMenu")) {
        auto* menu = dynamic_cast<UMenu*>(message.getObject("Menu"));
        if (!menu)
            return 0;
        return buildColumnsMenu(*menu) > 0 ? 1 : 2;
    }
    if (message.isMessage("MenuSelect")) {
        int64 tag = 0;
        if (message.getInt("Tag", tag) != kResultOk)
            return 0;
        if (tag >= kFirstColumnTag && tag <= kMoreTag + columnList->getCount()) {
            auto* item = dynamic_cast<UMenuItem*>(message.getObject("MenuItem"));
            int32 number = int32(tag - kFirstColumnTag);
            UColumn* column = columnList->findColumn(number);
            if (!column)
                return 1;
            // The item's check mark shows the state before the choice, so a checked hideable
            // column gets hidden and an unchecked one shown. Without an item the column's own
            // visibility is used. A column that cannot hide is always asked to show.
            bool checked = item ? item->isChecked() : column->isVisible();
            bool show = !(column->hasFlag(UColumn::kHideable) && checked);
            columnList->setColumnVisible(number, show);
            return 1;
        }
        if (tag == kShowAllTag || tag == kHideAllTag) {
            // Bits stand for column numbers. "Hide All" passes the set with no bit set;
            // setVisibleColumns still shows the columns that are not hideable.
            BitSet bits(uint32(columnList->getCount()));
            if (tag == kShowAllTag)
                bits.setAll();
            columnList->setVisibleColumns(bits);
            return 1;
        }
        if (tag == kMoreTag) {
            if (columnChooser) {
                // Keeps the header alive while the chooser runs, as it may release the view.
                // Without a chooser the choice counts as handled and nothing happens.
                addReference();
                columnChooser(columnList, true);
                dropReference();
            }
            return 1;
        }
    }
    return 0;
}

}  // namespace Kestrovan
