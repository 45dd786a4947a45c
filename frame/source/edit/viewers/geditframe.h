// GEditFrame: the view that holds an edit unit's viewers. Made with its
// unit, it registers itself as the unit's frame; clicks and context menus in
// it make the unit the active unit of its edit controller.
#pragma once

#include "gui/views/uview.h"

namespace Kestrovan {

class GEditUnitController;

class GEditFrame : public UView {
    FCLASS(GEditFrame, UView)

public:
    GEditFrame() = default;
    GEditFrame(const URect& frame, GEditUnitController* unit);

    GEditUnitController* getEditUnit() const { return unit; }

    int32 handleMessage(FMessage& message) override;
    bool onMouseDown(const Point& where) override;
    // Keeps the unit pointer; the copy does not register with the unit.
    CmObject* clone() const override;

private:
    GEditFrame(const GEditFrame& source, CopyTag tag) : UView(source, tag), unit(source.unit) {}

    GEditUnitController* unit = nullptr;
};

}  // namespace Kestrovan
