/*
 * Makes top-level document windows that have a usable frame and leave the main scheme as the
 * override.
 */
#include "gui/app/udocwindow.h"

#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

URect documentFrame(const URect& frame) {
    // One empty side is enough: a frame 300 wide and 0 high is replaced whole, its position
    // included.
    if (frame.getWidth() <= 0 || frame.getHeight() <= 0)
        return URect(50, 50, 500, 400);
    return frame;
}

}  // namespace

UDocWindow::UDocWindow(const URect& frame, uint32 style, const char* title)
    : UWindow(documentFrame(frame), title ? title : "", style) {
    UScheme::overrideScheme = UScheme::mainScheme;
}

CmObject* UDocWindow::clone() const {
    // The copy leaves the scheme override as it was.
    UScheme* override = UScheme::overrideScheme;
    auto* copy = new UDocWindow(frame, getStyle(), "");
    UScheme::overrideScheme = override;
    copyWindowFields(copy);
    return copy;
}

}  // namespace Kestrovan
