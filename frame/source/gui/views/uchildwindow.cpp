#include "gui/views/uchildwindow.h"

#include "gui/views/iplatformwindow.h"

namespace Kestrovan {

UChildWindow::UChildWindow(void* parent, const URect& frame, uint32 style, const char* title)
    : UWindow(frame, title, style), parent(parent) {}

bool UChildWindow::open() {
    if (!getPlatformWindow()) {
        IPlatformWindow* made = createPlatformWindow(this, parent);
        if (!made)
            return false;
        setPlatformWindow(made);
        made->dropReference();  // the window holds its own
    }
    return UWindow::open();
}

}  // namespace Kestrovan
