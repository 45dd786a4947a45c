// UPanel: the window kind of floating, non-modal tool and editor panels, a
// plain window of window type 1 (the platform gives it its floating look).
#pragma once

#include "gui/views/uwindow.h"

namespace Kestrovan {

class UPanel : public UWindow {
    FCLASS(UPanel, UWindow)

public:
    UPanel(const URect& frame, uint32 style, const char16* title = nullptr);

    // A panel with the window's fields.
    CmObject* clone() const override;
    int32 getWindowType() const override { return kPanel; }
};

}  // namespace Kestrovan
