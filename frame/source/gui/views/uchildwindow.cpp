/*
 * Embeds a framework window in a native parent. Construction only records the parent handle and
 * joins the desktop's order; the platform window is made by the first open, and the destructor
 * leaves the open state before it leaves the desktop.
 */
#include "gui/views/uchildwindow.h"

#include "gui/views/iplatformwindow.h"
#include "gui/views/udesktop.h"

namespace Kestrovan {

UChildWindow::UChildWindow(void* parent, const URect& frame, uint32 style, const char* title)
    : UWindow(frame, title ? title : "", style),
      contentSize(frame.getWidth(), frame.getHeight()),
      parent(parent) {
    UDesktop::instance()->addWindow(this);
}

UChildWindow::UChildWindow() {
    UDesktop::instance()->addWindow(this);
}

UChildWindow::UChildWindow(const UChildWindow& source, CopyTag)
    : UWindow(source.getFrame(), "", source.getStyle()),
      contentSize(source.contentSize),
      parent(source.parent) {
    source.copyWindowFields(this);
}

UChildWindow::~UChildWindow() {
    if (flags & kOpen) {
        UView::removed(this);
        flags &= ~uint32(kOpen);
    }
    tellCloseListeners();
    if (UDesktop* desktop = UDesktop::peekInstance(); desktop && desktop->isWindowInFrontList(this))
        desktop->windowClosed(this);
}

CmObject* UChildWindow::clone() const {
    return new UChildWindow(*this, CopyTag());
}

bool UChildWindow::open() {
    // A later open reuses the platform window. When making one fails, nothing has been stored, so
    // open can be tried again.
    if (!getPlatformWindow()) {
        IPlatformWindow* made = createPlatformWindow(this, parent);
        if (!made)
            return false;
        setPlatformWindow(made);
        made->dropReference();  // the window holds its own
    }
    return UWindow::open();
}

int32 UChildWindow::setContentSize(int32 width, int32 height) {
    // Compared with the recorded size, not with the frame, so a frame changed by other means does
    // not count here.
    if (contentSize.h == width && contentSize.v == height)
        return 1;
    const URect& current = getFrame();
    setFrame(URect(current.left, current.top, current.left + width, current.top + height), true);
    contentSize = UPoint(width, height);
    return 1;
}

}  // namespace Kestrovan
