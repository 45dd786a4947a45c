/*
 * Computes the cells of a grid by division and remainder, and runs a popup that follows the mouse
 * over them. Drawing and tracking both go through getCount and drawCell, while hit testing asks
 * getSubRect, so a subclass that moves cells must keep its drawing in step with getSubRect.
 */
#include "gui/popups/usubrectview.h"

#include "gui/core/ucontroller.h"
#include "gui/graphics/ubrush.h"
#include "gui/views/udesktop.h"
#include "gui/views/upopupwindow.h"

namespace Kestrovan {

URect& USubRects::getSubRect(URect& rect, int32 index) {
    // A line length of zero or less counts as 1, which avoids a division by zero. With 4 cells per
    // line, index 6 lies in row 1, column 2; in column order it lies in column 1, row 2.
    const int32 line = perLine > 0 ? perLine : 1;
    if (order == kColumnOrder) {
        rect.left = (index / line) * cellWidth;
        rect.top = (index % line) * cellHeight;
    } else {
        rect.top = (index / line) * cellHeight;
        rect.left = (index % line) * cellWidth;
    }
    rect.right = rect.left + cellWidth;
    rect.bottom = rect.top + cellHeight;
    return rect;
}

URect& USubRects::getBounds(URect& rect) {
    rect = URect(0, 0, 0, 0);
    for (int32 i = 0; i < count; i++) {
        URect cell;
        rect.join(getSubRect(cell, i));
    }
    return rect;
}

USubRectView::USubRectView(int16 perLine, int16 count, int16 cellWidth, int16 cellHeight,
                           int16 order)
    : UView(URect(), nullptr), USubRects(perLine, count, cellWidth, cellHeight, order) {
    URect bounds;
    // A subclass's getSubRect is not reached during construction, so this size follows the plain
    // grid.
    setFrame(USubRects::getBounds(bounds), false);
    updateBounds();
}

void USubRectView::drawContent(const URect&) {
    for (int32 i = 0; i < count; i++) drawCell(i, false);
}

int32 USubRectView::trackPopup(USubRectView* view, const UPoint& where) {
    if (!view)
        return -1;
    Rect popupRect(where.h, where.v, where.h + view->getFrame().getWidth(),
                   where.v + view->getFrame().getHeight());
    Rect desktop = UDesktop::instance()->getDesktopFrame();
    popupRect.moveInside(desktop);

    auto* popup = new UPopupWindow(URect(popupRect), 0, nullptr);
    popup->setBackgroundColor(UBrush(int32(1)));
    // This reference goes with the view into the popup and is dropped after removeView below, so
    // the caller's own reference survives the call.
    view->addReference();
    popup->addView(view);
    popup->addReference();
    popup->open();

    int32 current = -1;
    UController* controller = UController::peekInstance();
    if (controller) {
        controller->sleep(100);
        const int16 buttons = controller->getCurrentMouseButtons();
        // Tracking ends when the buttons differ from the state read after the sleep, or when event
        // processing answers false.
        while (controller->getCurrentMouseButtons() == buttons &&
               controller->processPendingEvents()) {
            UPoint mouse;
            if (!view->getMousePosition(mouse))
                continue;
            int32 found = -1;
            for (int32 i = 0; i < view->getCount(); i++) {
                URect cell;
                if (view->getSubRect(cell, i).containsPoint(Point(mouse.h, mouse.v))) {
                    found = i;
                    break;
                }
            }
            if (found == current)
                continue;
            // The old cell is redrawn plain before the new one is highlighted. On the first hit
            // the old index is still -1.
            view->drawCell(current, false);
            if (found >= 0)
                view->drawCell(found, true);
            current = found;
        }
    }
    popup->close();
    popup->closeWindow();
    if (controller)
        controller->flushPendingWork();
    if (view->getParent() == popup) {
        popup->removeView(view);
        view->dropReference();
    }
    popup->dropReference();
    return current;
}

}  // namespace Kestrovan
