#include "edit/viewers/gviewer.h"

#include "edit/viewers/geditframe.h"
#include "edit/viewers/geditunitcontroller.h"
#include "edit/viewers/gtool.h"
#include "gui/views/ucrosshaircursor.h"

namespace Kestrovan {

GViewer::GViewer() = default;

GViewer::GViewer(const URect& frame, const char* title) : UView(frame, title) {}

GViewer::GViewer(const GViewer& source, CopyTag tag)
    : UView(source, tag),
      tool(source.tool),
      selection(source.selection),
      editUnit(source.editUnit),
      viewerFlags(source.viewerFlags) {
    if (tool)
        tool->addReference();
    if (selection)
        selection->addReference();
}

GViewer::~GViewer() {
    if (selection) {
        selection->setNotify(false);
        selection->dropReference();
    }
    if (tool)
        tool->dropReference();
    if (crossHair)
        crossHair->dropReference();
}

CmObject* GViewer::clone() const {
    return new GViewer(*this, CopyTag());
}

void GViewer::setEditUnit(GEditUnitController* unit) {
    editUnit = unit;
    for (int32 i = 0; i < getChildCount(); i++) {
        auto* child = static_cast<UView*>(getChildList().at(i));
        if (child->isOfClass(GViewer::kClassName, true))
            static_cast<GViewer*>(child)->setEditUnit(unit);
    }
}

GEditController* GViewer::getEditController() const {
    return editUnit ? editUnit->getEditController() : nullptr;
}

void GViewer::setSelection(GSelection* newSelection) {
    if (selection)
        selection->dropReference();
    selection = newSelection;
}

GSelection* GViewer::getSelection() {
    if (!selection)
        selection = createSelection();
    return selection;
}

GSelection* GViewer::createSelection() {
    return new GSelectionList(this);
}

GViewer* GViewer::findParentViewer() const {
    return static_cast<GViewer*>(findAncestorByClass(GViewer::kClassName));
}

GTool* GViewer::getTool() const {
    if (tool)
        return tool;
    GViewer* parentViewer = findParentViewer();
    return parentViewer ? parentViewer->getTool() : nullptr;
}

void GViewer::setTool(GTool* newTool) {
    GSelection* replaced = nullptr;
    if (selection && newTool) {
        int32 kinds = newTool->getSelectionKinds();
        if (kinds != 0 && (kinds & selection->getKind()) == 0) {
            replaced = selection;
            replaced->markDetached();
            selectionWillChange(replaced);
            replaced->removeAll();
        }
    }
    if (tool) {
        if (tool->wantsCrossHair())
            removeCrossHair(false);
        tool->setViewer(nullptr);
        tool->dropReference();
    }
    tool = newTool;
    if (replaced) {
        selection = nullptr;
        replaced->setNotify(false);
        replaced->dropReference();
    }
    if (tool) {
        setWantsFocus(true);
        tool->addReference();
        tool->setViewer(this);
    }
    if (replaced)
        selection = createSelection();
}

bool GViewer::adjustCrossHairPoint(UPoint& point) {
    snapPoint(point, nullptr);
    return true;
}

bool GViewer::isCrossHairEnabled() const {
    return UCrossHairCursor::isEnabled();
}

void GViewer::showCrossHair(const UPoint& point, GManipulator* manipulator, bool noHorizontal,
                            bool fromUnit, bool noVertical) {
    if (findParentViewer())
        return;
    if (!crossHair) {
        int32 style = (noHorizontal ? UCrossHairCursor::kNoHorizontalLine : 0) |
                      (noVertical ? UCrossHairCursor::kNoVerticalLine : 0);
        crossHair = new UCrossHairCursor(this, style);
        crossHair->applySettings();
    }
    moveCrossHair(point, manipulator, true);
    crossHair->show();
    if (!fromUnit && editUnit)
        editUnit->showCrossHairInOthers(point, manipulator, this);
}

void GViewer::moveCrossHair(const UPoint& point, GManipulator* manipulator, bool fromUnit) {
    if (!crossHair)
        return;
    UPoint adjusted = point;
    adjustCrossHairPoint(adjusted);
    crossHair->moveTo(adjusted);
    if (!fromUnit && editUnit)
        editUnit->moveCrossHairInOthers(point, manipulator, this);
}

void GViewer::removeCrossHair(bool fromUnit) {
    if (!crossHair)
        return;
    crossHair->hide();
    crossHair->dropReference();
    crossHair = nullptr;
    if (!fromUnit && editUnit)
        editUnit->hideCrossHairInOthers(this);
}

void GViewer::onFocus() {
    if (!editUnit)
        return;
    editUnit->makeActive();
    editUnit->bringViewerToFront(this);
}

void GViewer::attached(UView* parentView) {
    if (!editUnit) {
        if (GViewer* outer = findParentViewer()) {
            editUnit = outer->getEditUnit();
        } else if (auto* frame =
                       static_cast<GEditFrame*>(findAncestorByClass(GEditFrame::kClassName))) {
            if (GEditUnitController* unit = frame->getEditUnit())
                unit->addViewer(this);
        }
    }
    UView::attached(parentView);
}

void GViewer::removed(UView* parentView) {
    if (crossHair) {
        crossHair->dropReference();
        crossHair = nullptr;
    }
    if (editUnit)
        editUnit->removeViewer(this);
    UView::removed(parentView);
}

}  // namespace Kestrovan
