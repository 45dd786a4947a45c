// The popup window's notice: a line of text centred on the screen.
#include "gui/controls/ulabel.h"
#include "gui/core/uscheme.h"
#include "gui/views/udesktop.h"
#include "gui/views/upopupwindow.h"

namespace Kestrovan {

UPopupWindow* UPopupWindow::showMessage(const char16* text, int32 milliseconds) {
    // At most one notice: every open plain popup window closes first.
    UDesktop* desktop = UDesktop::instance();
    for (UWindow* window : desktop->getWindows())
        if (window->isExactClass(kClassName))
            window->closeWindow();

    // The size is only a start; the frame is read back below once the font is set.
    auto* label = new ULabel(URect(0, 0, 10, 10), text, 0, ULabel::kFitWidth);
    UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
    if (scheme) {
        UFont font(scheme->getFont(UScheme::findFont("largedata")));
        font.setColor(scheme->getColor(UScheme::findColor("datafieldfore")));
        label->setFont(font);
    }
    URect frame = label->getFrame();
    // A negative inset adds 5 pixels on each side, and the offset brings the corner back to the
    // origin: (0, 0, 120, 16) grows to (-5, -5, 125, 21) and ends as (0, 0, 130, 26).
    frame.inset(-5);
    frame.offset(-frame.left, -frame.top);
    label->setFrame(frame, false);
    // Only this copy is centred, since the label's own frame is relative to the popup.
    Rect centred = frame;
    desktop->centerRectOnScreen(centred);

    auto* popup = new UPopupWindow(URect(centred), UWindow::kFrame, nullptr);
    if (scheme)
        popup->setBackgroundColor(scheme->getBrush(UScheme::findColor("datafieldback")));
    popup->addView(label);
    popup->open();
    popup->setWindowState(kCloseOnDeactivate, true);
    // With zero or less no timer is set, and the notice stays until it is deactivated or closed.
    if (milliseconds > 0)
        popup->setAutoClose(milliseconds);
    return popup;
}

}  // namespace Kestrovan
