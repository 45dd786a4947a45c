// UGraphicsView: the view of a 'graphics' element, drawn by a description
// script. Each redraw runs the script with this view bound to "view" and
// "port" (a fresh draw port), then draws the children on top.
#pragma once

#include "gui/views/uview.h"

namespace Kestrovan {

class UIScript;

class UGraphicsView : public UView {
    FCLASS(UGraphicsView, UView)

public:
    // Takes a reference to the script (may be null).
    UGraphicsView(const URect& frame, const char16* title, UIScript* script);
    ~UGraphicsView() override;
    // A copy holds its own reference to the script.
    CmObject* clone() const override;

    void drawContent(const URect& region) override;

    UIScript* getScript() const { return script; }

protected:
    UGraphicsView(const UGraphicsView& source, CopyTag);

private:
    UIScript* script = nullptr;
};

}  // namespace Kestrovan
