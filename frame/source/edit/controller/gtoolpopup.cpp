/*
 * Builds a window of tool buttons in its constructor, shows it at the mouse and turns what happens
 * in it into calls and messages to the edit controller. The build step lays out the buttons, opens
 * the window and takes the mouse capture, so that moves and the release arrive here. Moves change
 * only which button looks pressed; the release gives the capture back and closes the window.
 * Button values and tool options both come back through objectUpdated. No reference is taken on
 * the controller, so it must outlive the popup.
 */
#include "edit/controller/gtoolpopup.h"

#include <algorithm>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/cmarray.h"
#include "edit/controller/geditcontroller.h"
#include "edit/viewers/gtool.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubitmap.h"
#include "gui/popups/gtoolbutton.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"

namespace Kestrovan {

GToolPopup::GToolPopup(GEditController* controller, bool fromRightClick)
    : UPopupWindow(URect(0, 0, 1, 1), kPopupStyle, nullptr),
      controller(controller),
      fromRightClick(fromRightClick ? 1 : 0) {
    setWindowState(kCloseOnDeactivate, true);
    build();
}

// Copies the state without running build, so a clone neither creates buttons nor opens or takes
// the mouse here.
GToolPopup::GToolPopup(const GToolPopup& other, CopyTag)
    : UPopupWindow(other.frame, other.getStyle(), nullptr),
      controller(other.controller),
      fromRightClick(other.fromRightClick) {
    other.copyWindowFields(this);
}

CmObject* GToolPopup::clone() const {
    return new GToolPopup(*this, CopyTag());
}

// Rounds half of n up, so that two rows suffice: 9 tools give 5 and 4, while 3 tools give the
// minimum of 4 and stay in one row.
int32 GToolPopup::rowWidth(int32 n) {
    return std::max(kRowMinimum, (n + 1) / 2);
}

void GToolPopup::build() {
    UBitmap* bitmap = GTool::findSkinBitmap("bmOnOffButtonToolBox");
    if (!bitmap || !controller)
        return;
    CmArray tools;
    controller->collectTools(tools, true);
    int32 visible = 0;
    for (int32 i = 0; i < tools.getCount(); i++)
        if (!static_cast<GTool*>(tools.at(i))->isHidden())
            visible++;
    int32 perRow = rowWidth(visible);
    int32 cellHeight = (bitmap->getHeight() - 1) / 4;
    URect cell(0, 0, bitmap->getWidth() - 1, cellHeight);
    int32 placed = 0;
    for (int32 i = 0; i < tools.getCount(); i++) {
        auto* tool = static_cast<GTool*>(tools.at(i));
        if (tool->isHidden())
            continue;
        tool->addReference();
        auto* button = new GToolButton(cell, bitmap, tool, 0, nullptr);
        // The tag is the index in the full list, so hidden tools leave gaps: with tool 1 hidden,
        // the first two buttons carry 0 and 2.
        button->setValueTarget(this, i);
        addView(button);
        // Equality is met at most once, since two rows hold all visible tools; with 9 tools the
        // fifth button moves the cell to the start of the second row.
        if (++placed == perRow)
            cell = URect(0, cellHeight, cell.getWidth(), 2 * cellHeight);
        else
            cell.offset(cell.getWidth(), 0);
    }
    sizeToFit(0, 0);

    UDesktop* desktop = UDesktop::instance();
    Point mouse;
    desktop->getMousePosition(mouse);
    URect place = frame;
    place.offset(mouse.h - cell.getWidth() / 2 - place.left,
                 mouse.v - cell.getWidth() / 2 - place.top);
    place.moveInside(desktop->getDesktopFrame());
    setPosition(UPoint(place.left, place.top));
    desktop->setCursor(nullptr, nullptr);
    open();
    // The popup takes the mouse: its first release anywhere closes it. The
    // release of a right button still held comes to it as well.
    if (isOpen()) {
        desktop->setCaptureWindow(this);
        if (fromRightClick)
            desktop->setMouseWindow(this);
    }
}

GToolPopup::~GToolPopup() {
    releaseMouse();
}

void GToolPopup::releaseMouse() {
    UDesktop* desktop = UDesktop::peekInstance();
    if (desktop && desktop->getCaptureWindow() == this)
        desktop->setCaptureWindow(nullptr);
}

void GToolPopup::objectUpdated(CmObject* changed, int32 message) {
    if (!controller || message != 1 || !changed) {
        UPopupWindow::objectUpdated(changed, message);
        return;
    }
    if (changed->isOfClass(UValue::kClassName, true)) {
        auto* select = new FMessage("Select Tool");
        select->setInt("Index", static_cast<UValue*>(changed)->getTag());
        FMessenger::instance()->post(static_cast<FObject*>(static_cast<FController*>(controller)),
                                     select);
        return;
    }
    if (changed->isOfClass(GTool::kClassName, true)) {
        controller->objectUpdated(changed, 1);
        return;
    }
    UPopupWindow::objectUpdated(changed, message);
}

void GToolPopup::pressUnder(const Point& where, bool any) {
    for (UView* child = getFirstChild(); child; child = getChildAfter(child))
        child->setPressed(any && child->getFrame().containsPoint(where));
}

bool GToolPopup::onMouseMove(const Point& where) {
    pressUnder(where, true);
    return true;
}

bool GToolPopup::onMouseEnter(const Point& where) {
    pressUnder(where, true);
    return true;
}

bool GToolPopup::onMouseExit(const Point& where) {
    pressUnder(where, false);
    return true;
}

bool GToolPopup::onMouseUp(const Point& where) {
    releaseMouse();
    if (fromRightClick) {
        // The press below can make others let go of the popup. The extra reference keeps the
        // object alive through the call; a count of 1 afterwards means that only this reference is
        // left, so dropping it ends the object and no member may be touched after that.
        addReference();
        if (UController* platform = UController::peekInstance()) {
            Point position;
            platform->getMouseEventPosition(position);
            platform->setMouseEvent(position, 1);
        }
        onMouseDown(where);
        if (getReferenceCount() == 1) {
            dropReference();
            return true;
        }
        dropReference();
    }
    closeWindow();
    return true;
}

}  // namespace Kestrovan
