/*
 * Resizes the enclosing window in a modal loop that runs inside the mouse-down call until the
 * button is released. Each pass turns the mouse's screen position into an offset from the starting
 * point, lets sizedFrame compute a frame from it and applies that to the window. Pending events
 * are processed within the loop, so other code can run during a drag. A static initializer at the
 * end installs the factory for the view builder.
 */
#include "gui/views/usizehandle.h"

#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/core/uelementmakers.h"
#include "gui/views/ucursor.h"
#include "gui/views/udesktop.h"
#include "gui/views/uviewsupport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

USizeHandle::USizeHandle(const URect& frame, int32 horizontal, int32 vertical)
    : UView(frame, nullptr), horizontalEdge(horizontal), verticalEdge(vertical) {}

CmObject* USizeHandle::clone() const {
    auto* copy = new USizeHandle(frame, horizontalEdge, verticalEdge);
    // The constructor takes no attach flags, so they are carried over separately.
    copy->setAttachFlags(getAttachFlags());
    return copy;
}

const char* USizeHandle::cursorName(int32 horizontal, int32 vertical) {
    if (horizontal == 0)
        return "size-vertical";
    if (vertical == 0)
        return "size-horizontal";
    // Equal signs mean the top-left or bottom-right corner, so (1, 1) gives "size-nw-se" and (-1,
    // 1) gives "size-sw-ne".
    return vertical != horizontal ? "size-sw-ne" : "size-nw-se";
}

void USizeHandle::showCursor() {
    setCursor(UCursor::findCursor(cursorName(horizontalEdge, verticalEdge)));
}

bool USizeHandle::onMouseEnter(const Point&) {
    if (horizontalEdge == 0 && verticalEdge == 0)
        return false;
    UWindow* window = getWindow();
    if (window && window->isMaximized())
        return false;
    showCursor();
    return true;
}

URect USizeHandle::sizedFrame(const URect& start, const URect& limits, int32 horizontal,
                              int32 vertical, int32 dh, int32 dv) {
    URect f(start);
    if (horizontal < 0)
        f.left = start.left + dh;
    else if (horizontal > 0)
        f.right = start.right + dh;
    if (vertical < 0)
        f.top = start.top + dv;
    else if (vertical > 0)
        f.bottom = start.bottom + dv;
    auto limit = [](int32 size, int32 low, int32 high, bool& applied) {
        applied = true;
        if (size < low)
            return low;
        if (size > high)
            return high;
        applied = false;
        return size;
    };
    bool applied = false;
    // A clamped size moves the dragged edge and keeps the opposite one in place. With left 100,
    // right 300, minimum width 150 and dh 80 on the left edge, the width would be 120, so left
    // becomes 150 instead of 180. An axis without a dragged edge is clamped too, by moving its
    // right or bottom edge.
    int32 width = limit(f.getWidth(), limits.left, limits.right, applied);
    if (applied) {
        if (horizontal < 0)
            f.left = f.right - width;
        else
            f.right = f.left + width;
    }
    int32 height = limit(f.getHeight(), limits.top, limits.bottom, applied);
    if (applied) {
        if (vertical < 0)
            f.top = f.bottom - height;
        else
            f.bottom = f.top + height;
    }
    return f;
}

bool USizeHandle::onMouseDown(const Point& where) {
    UWindow* window = getWindow();
    if (!window || window->isMaximized() || (horizontalEdge == 0 && verticalEdge == 0))
        return false;
    UDesktop* desktop = UDesktop::instance();
    UWindow* capture = desktop->getCaptureWindow();
    desktop->setCaptureWindow(window);
    // Keeps the window alive through the events processed in the loop; dropped after the last use
    // below.
    window->addReference();
    URect start(window->getFrame());
    URect limits;
    window->getSizeLimits(limits);
    Point startPoint(where);
    // Screen coordinates stay comparable while the window, and this view with it, moves under the
    // mouse.
    localToScreenPoint(startPoint);
    Point last(startPoint);
    window->onSizeStart();
    UController* controller = UController::peekInstance();
    while (heldMouseButtons() != 0) {
        if (controller && controller->isUserCancelPending()) {
            window->setFrame(start, true);
            break;
        }
        UPoint mouse;
        // A failed mouse read leaves the last position, which counts as no movement.
        Point now(last);
        if (getMousePosition(mouse)) {
            now = mouse;
            localToScreenPoint(now);
        }
        if (now.h == last.h && now.v == last.v) {
            if (!controller || !controller->processPendingEvents())
                break;
            continue;
        }
        // Always computed from the starting frame, so clamping in one step does not add up over
        // later ones.
        window->setFrame(sizedFrame(start, limits, horizontalEdge, verticalEdge,
                                    now.h - startPoint.h, now.v - startPoint.v),
                         true);
        last = now;
        if (!controller || !controller->processPendingEvents())
            break;
        if (!window->isMaximized())
            showCursor();
    }
    window->onSizeEnd();
    desktop->setCaptureWindow(capture);
    window->dropReference();
    return true;
}

}  // namespace Kestrovan

namespace Kestrovan {

namespace {

// The view builder's "sizehandle" element.
const bool registeredSizeHandleMaker = [] {
    // Set during static initialization, before any particular order with other source files is
    // guaranteed.
    UElementMakers::sizeHandle = [](const URect& rect, int32 horizontal, int32 vertical) -> UView* {
        return new USizeHandle(rect, horizontal, vertical);
    };
    return true;
}();

}  // namespace

}  // namespace Kestrovan
