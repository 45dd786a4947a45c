// UDialog: a modeless top-level window for dialog-like content. It uses the
// application's dialog scheme, hands the messages it does not handle on to
// its parent window (all but "ContextMenu"), and is a window of type 0. A
// base view opens itself in one when asked for the dialog kind.
#pragma once

#include "gui/views/uwindow.h"

namespace Kestrovan {

class UDialog : public UWindow {
    FCLASS(UDialog, UWindow)

public:
    // The style gets 0x400 and 0x40000 added; the dialog's scheme becomes
    // the scheme override.
    UDialog(const URect& frame, uint32 style, const char16* title);
    UDialog();
    CmObject* clone() const override;

    int32 handleMessage(FMessage& message) override;
    int32 getWindowType() const override { return kDocumentWindow; }
    // The application's dialog scheme; null while there is none.
    UScheme* getDefaultScheme() override;
};

}  // namespace Kestrovan
