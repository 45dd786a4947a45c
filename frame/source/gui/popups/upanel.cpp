/*
 * Constructs a window that sets its title only when one is given, and clones it through
 * copyWindowFields.
 */
#include "gui/popups/upanel.h"

namespace Kestrovan {

UPanel::UPanel(const URect& frame, uint32 style, const char16* title) : UWindow(frame, "", style) {
    if (title)
        setTitle(title);
}

CmObject* UPanel::clone() const {
    auto* copy = new UPanel(frame, getStyle(), nullptr);
    copyWindowFields(copy);
    return copy;
}

}  // namespace Kestrovan
