/*
 * Makes an edit unit active when its frame is clicked or gets a context menu message, and ties the
 * two together at construction.
 */
#include "edit/viewers/geditframe.h"

#include "components/fmessage.h"
#include "edit/viewers/geditunitcontroller.h"

namespace Kestrovan {

GEditFrame::GEditFrame(const URect& frame, GEditUnitController* unit)
    : UView(frame, nullptr), unit(unit) {
    if (unit)
        unit->setFrame(this);
}

int32 GEditFrame::handleMessage(FMessage& message) {
    if (message.isMessage("ContextMenu") && unit)
        unit->makeActive();
    return 0;
}

// The unit is activated first, so whatever the base class does with the click finds it active.
bool GEditFrame::onMouseDown(const Point& where) {
    if (unit)
        unit->makeActive();
    return UView::onMouseDown(where);
}

CmObject* GEditFrame::clone() const {
    auto* copy = new GEditFrame(*this, CopyTag());
    return copy;
}

}  // namespace Kestrovan
