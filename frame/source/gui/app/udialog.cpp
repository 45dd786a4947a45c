#include "gui/app/udialog.h"

#include "components/fmessage.h"
#include "gui/app/ubaseview.h"
#include "gui/popups/upanel.h"
#include "gui/views/udesktop.h"
#include "gui/views/upopupwindow.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

// A base view asked for the dialog kind opens in a UDialog, one asked for a
// panel in a UPanel, one asked for a popup window in a UPopupWindow; the
// other kinds go to the maker installed before.
UBaseView::WindowMaker previousMaker = nullptr;

UWindow* makeWindow(int32 kind, const URect& frame, uint32 style, const char16* title) {
    if (kind == UBaseView::kDialogKind)
        return new UDialog(frame, style, title);
    if (kind == UBaseView::kPanelKind)
        return new UPanel(frame, style, title);
    if (kind == UBaseView::kPopupKind)
        return new UPopupWindow(frame, style, title);
    return previousMaker ? previousMaker(kind, frame, style, title) : nullptr;
}

struct RegisterMaker {
    RegisterMaker() {
        previousMaker = UBaseView::windowMaker;
        UBaseView::windowMaker = makeWindow;
    }
} registerMaker;

}  // namespace

UDialog::UDialog(const URect& frame, uint32 style, const char16* title)
    : UWindow(frame, "", style | kFocusNavigation | 0x40000) {
    if (title)
        UWindow::setTitle(title);
    UScheme::overrideScheme = getScheme();
}

UDialog::UDialog() = default;

CmObject* UDialog::clone() const {
    UScheme* override = UScheme::overrideScheme;
    auto* copy = new UDialog(frame, getStyle(), getTitle());
    UScheme::overrideScheme = override;
    copyWindowFields(copy);
    return copy;
}

UScheme* UDialog::getDefaultScheme() {
    return UScheme::dialogScheme;
}

int32 UDialog::handleMessage(FMessage& message) {
    if (int32 handled = UWindow::handleMessage(message))
        return handled;
    UWindow* parent = getParentWindow();
    if (!parent || parent == static_cast<UWindow*>(UDesktop::peekInstance()) ||
        message.isMessage("ContextMenu"))
        return 0;
    return parent->handleMessage(message);
}

}  // namespace Kestrovan
