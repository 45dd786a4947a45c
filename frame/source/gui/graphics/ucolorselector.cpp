/*
 * Holds one colour and opens an editor for it through function pointers that may be unset, so each
 * is tested before its call.
 */
#include "gui/graphics/ucolorselector.h"

#include "gui/core/ucolorselectorface.h"

namespace Kestrovan {

UColorSelector::UColorSelector(const UColor& colour, int32 usePlatformPanel)
    : color(colour), usePlatformPanel(usePlatformPanel) {
    signalChange(1);
}

UColorSelector::UColorSelector(int32 usePlatformPanel)
    : color(int32(0)), usePlatformPanel(usePlatformPanel) {}

CmObject* UColorSelector::clone() const {
    return new UColorSelector(color, usePlatformPanel);
}

void UColorSelector::setColor(const UColor& colour) {
    color.setChannels(colour.red, colour.green, colour.blue);
    signalChange(1);
}

bool UColorSelector::run() {
    if (!usePlatformPanel)
        return runDialog();
    // The panel works on a copy, so a cancelled pick leaves color as it was; an accepted one goes
    // through setColor, which tells the dependents.
    UColor chosen(color);
    if (ColorSelectorFace::pickColor && ColorSelectorFace::pickColor(chosen))
        setColor(chosen);
    return true;
}

bool UColorSelector::runDialog() {
    if (!ColorSelectorFace::runDialog)
        return false;
    ColorSelectorFace::runDialog(*this);
    return true;
}

}  // namespace Kestrovan
