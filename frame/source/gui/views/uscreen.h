// UScreen: the drawing device of one window, a physical device drawing
// straight into the window's graphics context. The window makes it when a
// view asks for its screen and keeps a plain pointer to it; it lives while
// somebody holds a reference (a drawing port for one pass) and detaches
// itself from the window when it goes, giving the context back.
#pragma once

#include "gui/graphics/uphysicaldrawdevice.h"

namespace Kestrovan {

class UView;
class UWindow;

class UScreen : public UPhysicalDrawDevice {
    FCLASS(UScreen, UPhysicalDrawDevice)

public:
    // The screen of a window on a context handed in, or, with none, on the
    // context its native window lends (given back when the screen ends).
    UScreen(UWindow* window, CGContextRef context);
    // A screen for a view without a native window (the desktop): it has no
    // context and draws nothing.
    explicit UScreen(UView* view);
    // A screen for a view on a context lent by its caller (an offscreen's),
    // which keeps it: the screen neither borrows nor gives it back.
    UScreen(UView* view, CGContextRef lent);
    ~UScreen() override;

    // Screens are not copied: a copy would give back a context it never
    // borrowed.
    CmObject* clone() const override { return nullptr; }

    bool ownsContext() const { return ownsContextState != 0; }

    // A screen opened on a Carbon window during a Carbon idle pass keeps
    // itself in a process-wide list until the pass ends, so its drawing
    // ends there. The query answers whether such a pass runs (installed by
    // the platform layer). Releasing ends them all, or those of one view.
    using IdlePassQuery = int32 (*)();
    static void setCarbonIdleQuery(IdlePassQuery query);
    static void releaseDeferredScreens(UView* of = nullptr);

private:
    int32 ownsContextState = 0;
};

}  // namespace Kestrovan
