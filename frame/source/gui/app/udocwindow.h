// UDocWindow: the ordinary top-level window of a document or of a tool that
// behaves like one (window type 0). The desktop tracks the frontmost
// document window; windows opened from GUI templates and base views are
// document windows or derive from one.
#pragma once

#include "gui/views/uwindow.h"

namespace Kestrovan {

class UDocWindow : public UWindow {
    FCLASS(UDocWindow, UWindow)

public:
    // An empty frame (no width or height) becomes (50, 50)-(500, 400). The
    // main scheme is then the scheme override, so that views built for the
    // window take it; the previous override is not restored.
    UDocWindow(const URect& frame, uint32 style, const char* title);
    CmObject* clone() const override;
    int32 getWindowType() const override { return kDocumentWindow; }
};

}  // namespace Kestrovan
