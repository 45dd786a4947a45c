/*
 * Runs transient windows that close by themselves, on a deactivation, on a click outside or after
 * a time-out. Bits in the window state decide which of these apply: onMouseDown turns an outside
 * click into a deactivation, and onActivate closes the window if the matching bit is set. runPopup
 * sets that bit and holds the window in a nested loop, while showMessage opens a notice and
 * returns at once.
 */
#include "gui/views/upopupwindow.h"

#include "gui/core/ucontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "mach/platformclock.h"

namespace Kestrovan {

namespace {

URect popupFrame(const URect& frame) {
    if (frame.getWidth() == 0 || frame.getHeight() == 0)
        return URect(50, 50, 100, 100);
    return frame;
}

}  // namespace

UPopupWindow::UPopupWindow(const URect& frame, uint32 style, const char16* title)
    : UWindow(popupFrame(frame), "", style) {
    if (title)
        setTitle(title);
    if (UScheme* scheme = getScheme())
        setBackgroundColor(scheme->getBrush(UScheme::findColor("panelback")));
}

UPopupWindow::UPopupWindow() = default;

CmObject* UPopupWindow::clone() const {
    auto* copy = new UPopupWindow(frame, getStyle(), nullptr);
    copyWindowFields(copy);
    // The start time is copied as well, so the copy's time-out counts from the same moment as the
    // source's.
    copy->autoCloseTimeout = autoCloseTimeout;
    copy->autoCloseStart = autoCloseStart;
    return copy;
}

uint32 UPopupWindow::currentTicks() {
    if (UController* controller = UController::peekInstance())
        return controller->getTicks();
    return uint32(PlatformClock::now() / 1000000u);
}

bool UPopupWindow::onActivate(bool active) {
    if ((getWindowState() & kCloseOnDeactivate) && !active) {
        // Cleared before closing, so a deactivation caused by the close does not start a second
        // one.
        setWindowState(kCloseOnDeactivate, false);
        closeWindow();
        return true;
    }
    return UWindow::onActivate(active);
}

bool UPopupWindow::onMouseDown(const Point& where) {
    if ((getWindowState() & kAutoClose) && !hitTest(where)) {
        onActivate(false);
        return true;
    }
    return UWindow::onMouseDown(where);
}

void UPopupWindow::onIdle() {
    onIdle(currentTicks());
}

void UPopupWindow::onIdle(uint32 now) {
    // The signed difference stays right when the tick counter wraps: a start of 0xFFFFFFF0 and a
    // now of 0x10 give 32 elapsed. A now slightly before the start gives a negative value and does
    // not close.
    if ((getWindowState() & kAutoClose) && int32(now - autoCloseStart) >= autoCloseTimeout) {
        closeWindow();
        return;
    }
    UWindow::onIdle();
}

void UPopupWindow::setAutoClose(int32 milliseconds) {
    if (milliseconds > 0) {
        // Idle calls are requested only when the mode is switched on, and given up only when it is
        // switched off, so repeated calls stay balanced. A repeated call still sets a new time-out
        // and start.
        if (!(getWindowState() & kAutoClose))
            setWantsIdle(true);
        autoCloseTimeout = milliseconds;
        setWindowState(kAutoClose, true);
        autoCloseStart = currentTicks();
    } else if (getWindowState() & kAutoClose) {
        setWindowState(kAutoClose, false);
        setWantsIdle(false);
    }
}

void UPopupWindow::restartAutoClose() {
    if (getWindowState() & kAutoClose)
        autoCloseStart = currentTicks();
}

bool UPopupWindow::runPopup() {
    if (UPopupWindow* other = running()) {
        other->closeWindow();
        closeWindow();
        return false;
    }
    running() = this;
    setWindowState(kCloseOnDeactivate, true);
    // Closing inside the loop can drop other references; this one keeps the object valid until the
    // steps after the loop are done.
    addReference();
    UController* controller = UController::peekInstance();
    int32 oldState = controller ? controller->exchangeStateWord(0) : 0;
    // In auto-close mode the popup takes the mouse: a click outside reaches
    // it (and closes it) instead of the window under it.
    const bool autoClose = (getWindowState() & kAutoClose) != 0;
    UDesktop* desktop = UDesktop::instance();
    if (autoClose)
        desktop->setCaptureWindow(this);
    if (controller)
        controller->runModalLoop(this);
    if (autoClose)
        desktop->setCaptureWindow(nullptr);
    if (controller && oldState != 0)
        controller->exchangeStateWord(1);
    running() = nullptr;
    dropReference();
    return true;
}

bool UPopupWindow::closeRunningPopup() {
    UPopupWindow* popup = running();
    if (!popup)
        return false;
    popup->closeWindow();
    return true;
}

UPopupWindow* UPopupWindow::showMessage(const char16* text, int32 milliseconds) {
    if (!noticeViewMaker)
        return nullptr;
    // At most one notice: every open plain popup window closes first.
    UDesktop* desktop = UDesktop::instance();
    for (UWindow* window : desktop->getWindows())
        if (window->isExactClass(kClassName))
            window->closeWindow();

    UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
    UView* label = nullptr;
    if (scheme) {
        UFont font(scheme->getFont(UScheme::findFont("largedata")));
        font.setColor(scheme->getColor(UScheme::findColor("datafieldfore")));
        label = noticeViewMaker(text, &font);
    } else {
        label = noticeViewMaker(text, nullptr);
    }
    if (!label)
        return nullptr;
    URect frame = label->getFrame();
    // A label of 100 by 20 at (0, 0) grows to (-5, -5, 105, 25) and is then moved to (0, 0, 110,
    // 30), leaving 5 pixels around the text.
    frame.inset(-5);
    frame.offset(-frame.left, -frame.top);
    label->setFrame(frame, false);
    Rect centred = frame;
    desktop->centerRectOnScreen(centred);

    auto* popup = new UPopupWindow(URect(centred), UWindow::kFrame, nullptr);
    if (scheme)
        popup->setBackgroundColor(scheme->getBrush(UScheme::findColor("datafieldback")));
    popup->addView(label);
    popup->open();
    // Set after open, so a deactivation during opening does not close the notice.
    popup->setWindowState(kCloseOnDeactivate, true);
    if (milliseconds > 0)
        popup->setAutoClose(milliseconds);
    return popup;
}

}  // namespace Kestrovan
