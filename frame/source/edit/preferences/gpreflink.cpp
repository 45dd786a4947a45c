/*
 * Builds the link view on request; the preference itself keeps no pointer to the view.
 */
#include "edit/preferences/gpreflink.h"

#include "gui/controls/ulinkview.h"

namespace Kestrovan {

UView* GPrefLink::createView(const URect& rect) {
    if (title.isEmpty() || link.isEmpty())
        return nullptr;
    return ULinkView::create(rect, title.chars16(), link.chars16());
}

}  // namespace Kestrovan
