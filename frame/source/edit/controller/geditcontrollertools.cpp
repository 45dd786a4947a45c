// The edit controller's tool choice: the tools collected from the units,
// the tool-index value, the tool commands, the tool group, the toolbox
// popup and the stored tool settings.
#include <cstdio>
#include <cstring>

#include "containers/cmarray.h"
#include "containers/fattributes.h"
#include "containers/translatedstring.h"
#include "edit/commands/gaction.h"
#include "edit/preferences/gpreferencemanager.h"
#include "edit/controller/geditcontroller.h"
#include "edit/controller/gtoolpopup.h"
#include "edit/preferences/gpreferencevalue.h"
#include "edit/viewers/geditframe.h"
#include "edit/viewers/gselecttool.h"
#include "edit/viewers/gtool.h"
#include "edit/viewers/gviewer.h"
#include "gui/controls/uradiogroup.h"
#include "gui/graphics/ubitmap.h"
#include "gui/menus/umenu.h"
#include "gui/popups/gtoolbutton.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/udesktop.h"

namespace Kestrovan {

namespace {

// Manages the choice of tool as an index into a list that is collected anew from the units
// whenever it is needed. The index only has meaning if the list is built the same way each time,
// so the functions here collect with hidden tools included. Changes of tool go through the
// tool-index value rather than a direct call of selectTool, which keeps controls bound to that
// value in step. Changes of option are made on the tool and then reported through objectUpdated.
// Settings store the index and the options by tool name.
constexpr const char* kSelectedToolIndex = "SelectedToolIndex";
constexpr int32 kNumberedTools = 10;

// An index outside the list gives null, which covers an empty list and a value left over from a
// longer one.
GTool* toolAt(CmArray& tools, int32 index) {
    return index >= 0 && index < tools.getCount() ? static_cast<GTool*>(tools.at(index)) : nullptr;
}

int32 indexOfClass(CmArray& tools, const char* className) {
    for (int32 i = 0; i < tools.getCount(); i++)
        if (tools.at(i)->isExactClass(className))
            return i;
    return -1;
}

}  // namespace

// The first tool of a class stands for it: units with the classes A, B and A, C give A, B, C with
// the indexes 0, 1, 2. Tools already in the container count as well, so it should be empty at the
// start.
bool GEditController::collectTools(CmContainer& out, bool withHidden) {
    for (int32 i = 0; i < units.getCount(); i++) {
        CmLinkedList& tools = getEditUnit(i)->getTools();
        for (int32 j = 0; j < tools.getCount(); j++) {
            auto* tool = static_cast<GTool*>(tools.at(j));
            // Leaving hidden tools out shifts the indexes of those behind them, so such a list
            // must not be used with the tool index.
            if (tool->isHidden() && !withHidden)
                continue;
            bool sameClass = false;
            for (int32 k = 0; k < out.getCount() && !sameClass; k++)
                sameClass = out.at(k)->isExactClass(tool->getClassName());
            if (out.getCount() == 0 || !sameClass)
                out.add(tool);
        }
    }
    return out.getCount() > 0;
}

// Units are looked at one by one: two units with a single tool each give false, even if the tools
// differ in class. Hidden tools count.
bool GEditController::hasToolChoice() {
    for (int32 i = 0; i < units.getCount(); i++)
        if (getEditUnit(i)->getTools().getCount() > 1)
            return true;
    return false;
}

// With three tools the maximum becomes 2. Without tools the range and the value stay as they were.
void GEditController::updateToolRange() {
    CmArray tools;
    if (!collectTools(tools, true))
        return;
    toolIndex->setMax(tools.getCount() - 1);
    toolIndex->setValueAndPerform(0);
}

// The cursor comes last because it is taken from the viewer's tool, which the units may only just
// have changed.
void GEditController::selectTool(GTool* tool) {
    for (int32 i = 0; i < units.getCount(); i++) getEditUnit(i)->setCurrentTool(tool);
    refreshCursor();
}

GTool* GEditController::selectedTool() {
    CmArray tools;
    collectTools(tools, true);
    return toolAt(tools, toolIndex->getValue());
}

// Viewers can hold tool objects of their own, so the option is carried over to those of exactly
// the same class. The changed tool itself and tools already on that option are left alone.
void GEditController::toolOptionChanged(GTool* changed) {
    for (int32 i = 0; i < units.getCount(); i++) {
        GEditUnitController* unit = getEditUnit(i);
        for (int32 j = 0; j < unit->countViewers(); j++) {
            GViewer* viewer = unit->getViewer(j);
            GTool* tool = viewer ? viewer->getTool() : nullptr;
            if (tool && tool != changed && tool->isExactClass(changed->getClassName()) &&
                tool->getCurrentOption() != changed->getCurrentOption())
                tool->setCurrentOption(changed->getCurrentOption());
        }
    }
    refreshCursor();
}

// With three options, index 2 leads to 3 and so back to 0; from -1, no option, it goes to 0. The
// change is reported by hand with message 1.
void GEditController::cycleOption(GTool* tool) {
    int32 next = tool->getCurrentOptionIndex() + 1;
    if (next == tool->countOptions())
        next = 0;
    tool->selectOptionIndex(next);
    objectUpdated(tool, 1);
}

bool GEditController::interpretToolCommand(GAction* action, bool checkOnly) {
    if (!action)
        return false;
    CmArray tools;
    if (!collectTools(tools, true))
        return false;
    // The starting point is the tool really in use, from the first unit that has one, and not the
    // tool-index value. Without it there is nothing to step from, and the command stays unhandled.
    GTool* current = nullptr;
    for (int32 i = 0; i < units.getCount() && !current; i++)
        current = getEditUnit(i)->getCurrentTool();
    if (!current)
        return false;
    int32 index = indexOfClass(tools, current->getClassName());
    if (index < 0)
        return false;
    const char* name = action->getName().chars8();
    int32 last = tools.getCount() - 1;
    int32 target = -1;
    if (std::strcmp(name, "Next Tool") == 0) {
        if (checkOnly)
            return true;
        // With three tools, index 2 gives 3, past the last index 2, and wraps to 0. With a single
        // tool both directions return to the current index and so cycle its options below.
        target = index + 1 > last ? 0 : index + 1;
    } else if (std::strcmp(name, "Previous Tool") == 0) {
        if (checkOnly)
            return true;
        target = index == 0 ? last : index - 1;
    } else {
        char numbered[16];
        // Numbers in the commands start at 1, so "Tool 1" means index 0. They are tried before the
        // tools' names, and a match here skips the search by name.
        for (int32 n = 1; n <= kNumberedTools && target < 0; n++) {
            std::snprintf(numbered, sizeof numbered, "Tool %d", int(n));
            if (std::strcmp(name, numbered) == 0)
                target = n - 1;
        }
        for (int32 i = 0; i < tools.getCount() && target < 0; i++)
            if (std::strcmp(static_cast<GTool*>(tools.at(i))->getName(), name) == 0)
                target = i;
        if (target < 0)
            return false;
        if (checkOnly)
            return true;
    }
    // Choosing the current tool leaves the index unchanged, so the choice is used to step its
    // options instead.
    if (target == index)
        cycleOption(toolAt(tools, index));
    else
        toolIndex->setValueAndPerform(target);
    return true;
}

GViewer* GEditController::findViewerUnderMouse(GEditFrame* frame) {
    GEditUnitController* unit = frame ? frame->getEditUnit() : nullptr;
    if (!unit || !unit->getWindow())
        return nullptr;
    // The viewers are tried in the unit's order, and the first whose visible part contains the
    // mouse wins.
    for (int32 i = 0; i < unit->countViewers(); i++) {
        GViewer* viewer = unit->getViewer(i);
        URect visible;
        UPoint mouse;
        if (viewer && viewer->getVisibleRect(visible) && viewer->getMousePosition(mouse) &&
            visible.containsPoint(Point(mouse.h, mouse.v)))
            return viewer;
    }
    return nullptr;
}

// Only one viewer is served, the first found over all units. When the mouse is over none, the
// cursor is left as it is.
void GEditController::refreshCursor() {
    GViewer* viewer = nullptr;
    for (int32 i = 0; i < units.getCount() && !viewer; i++) {
        UView* frame = getEditUnit(i)->getFrame();
        if (frame && frame->isOfClass(GEditFrame::kClassName, true))
            viewer = findViewerUnderMouse(static_cast<GEditFrame*>(frame));
    }
    if (!viewer)
        return;
    UPoint mouse;
    viewer->getMousePosition(mouse);
    if (GTool* tool = viewer->getTool()) {
        if (UDesktop* desktop = UDesktop::peekInstance())
            desktop->setCursor(tool->getCursor(mouse), viewer);
        // The hover part is reset before the mouse move is replayed, so the select tool works it
        // out again instead of keeping the old one. Classes derived from it are not reset.
        if (tool->isExactClass(GSelectTool::kClassName))
            tool->setHoverPart(0);
    }
    viewer->onMouseMove(Point(mouse.h, mouse.v));
}

UView* GEditController::createToolGroup(const URect& rect) {
    CmArray tools;
    if (!collectTools(tools, true))
        return nullptr;
    // The group works on the tool-index value itself, so its buttons must stand in the order of
    // the collected tools.
    auto* group = new URadioGroup(rect, nullptr, toolIndex, 0);
    int32 position = 0;
    for (int32 i = 0; i < tools.getCount(); i++) {
        auto* tool = static_cast<GTool*>(tools.at(i));
        // A tool without options and without the palette flag gets the plain button picture; the
        // others get the second one.
        bool plain = tool->countOptions() == 0 && !(tool->getFlags() & GTool::kPalette);
        UBitmap* bitmap =
            GTool::findSkinBitmap(plain ? "bmOnOffButtonJoinedM" : "bmOnOffButtonJoinedMO");
        URect button;
        GToolButton::getButtonRect(bitmap, button);
        button.offset(position * button.getWidth(), 0);
        // The button is given a reference of its own to the tool.
        tool->addReference();
        auto* view = new GToolButton(button, bitmap, tool);
        group->addView(view);
        // A hidden tool keeps an empty button so that the later buttons still match their tool
        // indexes, but it takes no room. With width 20 and the middle one of three tools hidden,
        // the visible buttons start at 0 and 20.
        if (tool->isHidden())
            view->setFrame(URect(button.left, button.top, button.left, button.top), true);
        else
            position++;
    }
    group->sizeToFit(0, 0);
    return group;
}

bool GEditController::openToolPopup(bool fromRightClick) {
    auto* popup = new GToolPopup(this, fromRightClick);
    // The popup opens during its construction or not at all. An open one keeps its reference;
    // otherwise it is dropped here.
    if (popup->isOpen())
        return true;
    popup->dropReference();
    return false;
}

// Setting the same index again does nothing, so no change is reported; selectToolByClass performs
// the change in that case too.
void GEditController::selectToolIndex(int32 index) {
    if (toolIndex->getValue() != index)
        toolIndex->setValueAndPerform(index);
}

void GEditController::selectToolByClass(const char* className) {
    CmArray tools;
    collectTools(tools, true);
    int32 index = className ? indexOfClass(tools, className) : -1;
    if (index >= 0)
        toolIndex->setValueAndPerform(index);
}

int32 GEditController::getToolOptionIndex() {
    GTool* tool = selectedTool();
    return tool ? tool->getCurrentOptionIndex() : 0;
}

// An index that is already current is ignored. Otherwise the change is reported like one made by
// cycleOption.
void GEditController::setToolOptionIndex(int32 index) {
    GTool* tool = selectedTool();
    if (!tool || tool->getCurrentOptionIndex() == index)
        return;
    tool->selectOptionIndex(index);
    objectUpdated(tool, 1);
}

void GEditController::addToolMenuItems(UMenu* menu) {
    CmArray tools;
    // The count includes hidden tools, so one visible and one hidden tool still give a single
    // entry.
    if (!menu || !collectTools(tools, true) || tools.getCount() < 2)
        return;
    for (int32 i = 0; i < tools.getCount(); i++) {
        auto* tool = static_cast<GTool*>(tools.at(i));
        if (!tool->isHidden())
            menu->insertCommandItem("Tool", tool->getName(), tool->getTitle(), menu->countItems(),
                                    0, tool->getIcon());
    }
}

// Options are stored under the tools' names, so they survive a change in the order of the tools,
// while the selected tool is stored by its index. Without tools nothing is written.
bool GEditController::saveToolSettings(FAttributes& attributes) {
    CmArray tools;
    if (!collectTools(tools, true))
        return false;
    for (int32 i = 0; i < tools.getCount(); i++) {
        auto* tool = static_cast<GTool*>(tools.at(i));
        attributes.setInt64(tool->getName(), tool->getCurrentOptionIndex());
    }
    attributes.setInt64(kSelectedToolIndex, toolIndex->getValue());
    return true;
}

bool GEditController::loadToolSettings(FAttributes& attributes) {
    CmArray tools;
    int64 stored = 0;
    // The stored index must be present: without it the options are not read either.
    if (!collectTools(tools, true) || !attributes.getInt64(kSelectedToolIndex, stored))
        return false;
    // The comparison is made in 64 bits before the cast, so a huge value cannot wrap into the
    // range. With a maximum of 2, a stored 7 becomes 0 and a stored 1 stays.
    int32 index = stored > toolIndex->getMax() || stored < INT32_MIN ? 0 : int32(stored);
    if (index != toolIndex->getValue())
        toolIndex->setValueAndPerform(index);
    for (int32 i = 0; i < tools.getCount(); i++) {
        auto* tool = static_cast<GTool*>(tools.at(i));
        int64 option = 0;
        // A tool with no stored option keeps the one it has, and an equal option is not reported
        // again.
        if (attributes.getInt64(tool->getName(), option) &&
            option != tool->getCurrentOptionIndex()) {
            // A number that does not fit 32 bits becomes -1, no option, instead of being cut off
            // by the cast.
            tool->selectOptionIndex(option < INT32_MIN || option > INT32_MAX ? -1 : int32(option));
            objectUpdated(tool, 1);
        }
    }
    return true;
}

// --- Preference ------------------------------------------------------------------

namespace {
TranslatedString popupToolboxTitle{u"Popup Toolbox on right Click", {}};
TranslatedString editingPage{u"Editing", {}};
TranslatedString toolsPage{u"Tools", {}};
}  // namespace

void GEditController::registerPopupToolboxPreference() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager)
        return;
    // The preference works on the static setting through its address, which stays valid for the
    // whole run of the program.
    auto* preference = new GPrefBoolValue(TranslatedString::get(popupToolboxTitle), &popupToolbox);
    preference->bindDefaults("GEditor", "Popup Toolbox");
    // The null pointer marks the end of the page path.
    const char16* path[] = {TranslatedString::get(editingPage), TranslatedString::get(toolsPage),
                            nullptr};
    manager->addPreference(preference, path, nullptr);
}

}  // namespace Kestrovan
