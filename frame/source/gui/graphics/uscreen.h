// UScreen: the drawing device of a window, a physical device on the native
// window's context. Of it, this header holds what views rely on: a reference-
// counted device that a view can hold; the window layer completes it (the
// context, the owner window, entering itself into the window).
#pragma once

#include "gui/graphics/uphysicaldrawdevice.h"

namespace Kestrovan {

class UScreen : public UPhysicalDrawDevice {
    FCLASS(UScreen, UPhysicalDrawDevice)
};

}  // namespace Kestrovan
