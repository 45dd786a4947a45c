/*
 * Lays out a tool's options as a radio group of icon switches and turns a switch that goes on into
 * the tool's current option. Each switch has a bool value tagged kFirstTag plus the option index,
 * with the panel as its target, so clicks arrive in objectUpdated, which sets the option and tells
 * the owner. In the other direction, updateSelection moves the group's value to match the tool.
 * The initialiser at the top registers the maker through which GTool creates these panels.
 */
#include "gui/popups/gtoolpanel.h"

#include "gui/controls/uiconswitch.h"
#include "gui/controls/uradiogroup.h"
#include "gui/popups/gtoolbutton.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

constexpr int32 kSwitchStyle = 0x102;

const bool panelMakerRegistered = [] {
    GTool::optionPanelMaker = [](GTool* tool, CmObject* owner) -> IToolOptionPanel* {
        return new GToolPanel(tool, owner);
    };
    return true;
}();

}  // namespace

GToolPanel::GToolPanel(GTool* tool, CmObject* owner)
    : UPanel(URect(100, 100, 20, 20), kPanelStyle, tool ? tool->getTitle() : nullptr),
      tool(tool),
      owner(owner) {
    if (UDesktop* desktop = UDesktop::peekInstance())
        if (UWindow* document = desktop->findWindowByType(0))
            document->addChildWindow(this);
    buildButtons();
}

GToolPanel::GToolPanel(const GToolPanel& other, CopyTag)
    : UPanel(other.frame, other.getStyle(), nullptr),
      IToolOptionPanel(),
      tool(other.tool),
      owner(other.owner),
      optionGroup(other.optionGroup) {
    other.copyWindowFields(this);
}

GToolPanel::~GToolPanel() {
    // The values have the panel as their target, so they go while the panel is still whole.
    values.removeAllValues();
}

CmObject* GToolPanel::clone() const {
    return new GToolPanel(*this, CopyTag());
}

UScheme* GToolPanel::getScheme() {
    if (UScheme::toolPanelScheme)
        return UScheme::toolPanelScheme;
    return UPanel::getScheme();
}

int32 GToolPanel::rowWidth(int32 n) {
    if (n <= kRowLimit)
        return n;
    // The row count is rounded up first and the buttons are then spread evenly: 7 buttons need 2
    // rows, 7 / 2 leaves a remainder, so the width is 4 and the rows hold 4 and 3 rather than 6
    // and 1.
    int32 rows = (n + kRowLimit - 1) / kRowLimit;
    int32 columns = n / rows;
    return columns * rows != n ? columns + 1 : columns;
}

void GToolPanel::rebuild() {
    // The old values must go first, because buildButtons hands out the same tags from kFirstTag
    // again.
    values.removeAllValues();
    buildButtons();
}

void GToolPanel::buildButtons() {
    // A copy shares the pointer to its original's group: only a group of
    // this panel's own is released.
    if (optionGroup && removeView(optionGroup))
        optionGroup->dropReference();
    optionGroup = nullptr;
    optionGroup = new URadioGroup(URect(), nullptr, nullptr, 0);
    int32 n = tool ? tool->countOptions() : 0;
    int32 width = rowWidth(n);
    UBitmap* bitmap = GTool::findSkinBitmap("bmOnOffButtonJoinedM");
    URect cell;
    GToolButton::getButtonRect(bitmap, cell);
    int32 current = tool ? tool->getCurrentOptionIndex() : -1;
    int32 column = 0, row = 0;
    for (int32 i = 0; i < n; i++) {
        URect frame = cell;
        frame.offset(column * cell.getWidth(), row * cell.getHeight());
        UValue* value = values.addBoolValue(this, kFirstTag + i, nullptr);
        if (i == current)
            values.setIntOf(kFirstTag + i, 1);
        optionGroup->addView(
            new UIconSwitch(frame, bitmap, tool->getOption(i)->getIcon(), kSwitchStyle, value));
        if (++column >= width) {
            column = 0;
            row++;
        }
    }
    optionGroup->sizeToFit(0, 0);
    addView(optionGroup);
    sizeToFit(0, 0);
    values.addBoolValue(nullptr, kFirstTag + n, nullptr);
    // Added only after both sizeToFit calls, so that its far-off position does not stretch the
    // group or the panel.
    optionGroup->addView(
        new USwitchBase(URect(10000, 10000, 10001, 10001), static_cast<UBitmap*>(nullptr), 1));
}

void GToolPanel::updateSelection(bool active) {
    UValue* value = optionGroup ? optionGroup->getValue() : nullptr;
    if (!value || !value->isOfClass(UIntValue::kClassName, true))
        return;
    // An inactive tool selects the group's maximum, the place of the invisible last member, so no
    // option appears chosen.
    value->setValue(active && tool ? tool->getCurrentOptionIndex() : value->getMax());
}

void GToolPanel::selectOptionIndex(int32 index) {
    if (UValue* value = optionGroup ? optionGroup->getValue() : nullptr)
        value->setValueAndPerform(index);
}

void GToolPanel::objectUpdated(CmObject* changed, int32 message) {
    if (changed && tool && changed->isOfClass(UValue::kClassName, true)) {
        auto* value = static_cast<UValue*>(changed);
        // Moving the selection also turns the previous switch off; that change must not choose an
        // option.
        if (value->getValue() == 0)
            return;
        // Tag 1002 stands for option 2. The range check keeps out tags that belong to no option.
        int32 index = value->getTag() - kFirstTag;
        if (index >= 0 && index < tool->countOptions()) {
            tool->setCurrentOption(tool->getOption(index)->getId());
            if (owner)
                owner->objectUpdated(tool, 1);
        }
        return;
    }
    UPanel::objectUpdated(changed, message);
}

}  // namespace Kestrovan
