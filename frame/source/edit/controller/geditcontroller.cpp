/*
 * Runs an editor made of one or more units: it builds their window, stores their state and passes
 * values, views and messages between them and the window. Messages enter through notify, which
 * deals with size changes itself and leaves the rest to handleMessage; that answers what concerns
 * the whole editor and routes the remainder to the units, the active one first. Undo and redo go
 * to the editor's own action processor or else the global one. The tool index is a value whose
 * changes come back through objectUpdated and select a tool. The first unit added becomes the
 * active one.
 */
#include "edit/controller/geditcontroller.h"

#include <cstring>

#include "components/fmessage.h"
#include "containers/cmarray.h"
#include "containers/fattributes.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gactionprocessor.h"
#include "edit/controller/ieditorapplication.h"
#include "edit/history/gactionprocessorcontroller.h"
#include "edit/viewers/gtool.h"
#include "gui/app/ubaseview.h"
#include "gui/app/udocwindow.h"
#include "gui/core/ucontroller.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

namespace {

constexpr int32 kChanged = 1;
// saveAttributes and loadAttributes must use the same list name, or stored unit states are no
// longer found.
constexpr const char* kUnitList = "Controller";

bool isMessage(FMessage& message, const char* id) {
    return std::strcmp(message.getMessageID(), id) == 0;
}

// An answer of 1 means handled and -1 refused, so no further unit is asked. The answers 0 and 2
// let routing go on, and routeToUnits gives 2 a special meaning.
bool stopsRouting(int32 answer) {
    return answer == 1 || answer == -1;
}

}  // namespace

GEditController::GEditController() : toolIndex(new UIntValue(0, 0)) {
    units.setOwnership(CmContainer::kOwns);
    toolIndex->setTarget(this, kToolIndexTag, false);
    windowValues.setOwner(static_cast<IController*>(this));
}

// A copy shares the action processor and the tool index with its source, holding a reference of
// its own to each, but gets clones of the units. A tool index changed through one controller is
// therefore changed for both.
GEditController::GEditController(const GEditController& other)
    : FController(),
      actionProcessor(other.actionProcessor),
      toolIndex(other.toolIndex),
      flags(other.flags) {
    if (actionProcessor)
        actionProcessor->addReference();
    if (toolIndex)
        toolIndex->addReference();
    // The window values follow the source's window.
    windowValues.setOwner(other.windowValues.getOwner());
    units.setOwnership(CmContainer::kOwns);
    // A unit whose clone answers null is left out, so the copy can have fewer units than the
    // source.
    for (int32 i = 0; i < other.units.getCount(); i++)
        if (CmObject* copy = other.units.at(i)->clone())
            units.add(copy);
}

GEditController::~GEditController() {
    if (actionProcessor) {
        // The application must not keep a processor that goes with us as
        // its current one.
        if (actionProcessor->getReferenceCount() == 1)
            if (IEditorApplication* editing = findEditorApplication()) {
                // With a count of 1 the reference held here is the last, and the dropReference
                // below ends the processor. With 2 or more, another holder keeps it alive and the
                // application may go on using it as the current one.
                if (editing->getCurrentActionProcessor() == actionProcessor)
                    editing->setCurrentActionProcessor(nullptr);
                // findEditorApplication hands out a reference, which has to be given back whether
                // or not the current processor was changed.
                editing->dropReference();
            }
        actionProcessor->dropReference();
    }
    if (toolIndex) {
        // A value shared with a copy must not go on telling a controller
        // that is gone (the copy's target stays).
        if (toolIndex->getTarget() == this)
            toolIndex->setTarget(nullptr, 0, false);
        toolIndex->dropReference();
    }
    units.removeAll();
}

FController* GEditController::clone() const {
    return new GEditController(*this);
}

int32 GEditController::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IViewStorage>(this, iid, obj) ||
        supplyInterface<IEditUnitHost>(this, iid, obj))
        return kResultOk;
    return FController::getInterface(iid, obj);
}

// --- Values and notifications -------------------------------------------------------

int32 GEditController::notify(FMessage& message) {
    // Size changes are caught before handleMessage, so the units never get this message through
    // routing; onWindowSized and the window values are what react to it.
    if (isMessage(message, "MsgWindowSized")) {
        CmObject* window = message.getObject("Window");
        CmObject* old = message.getObject("OldSize");
        if (window && window->isOfClass(UView::kClassName, true)) {
            URect oldSize;
            URect* given = nullptr;
            if (old && old->isOfClass(URect::kClassName, true))
                given = static_cast<URect*>(old);
            else if (old && old->isOfClass(UPoint::kClassName, true)) {
                auto* size = static_cast<UPoint*>(old);
                // The old size may come as a rectangle or as a point. A point with h 800 and v 600
                // becomes the rectangle (0, 0, 800, 600); with neither, onWindowSized gets null
                // for the old size.
                oldSize = URect(0, 0, size->h, size->v);
                given = &oldSize;
            }
            onWindowSized(given, static_cast<UView*>(window)->getLocalRect());
        }
        windowValues.notify(message);
        return 1;
    }
    return handleMessage(message);
}

// The window values are searched first, so they hide a unit's value of the same name; among the
// units the first in the list wins.
UValue* GEditController::getValue(const char* name) {
    if (UValue* value = windowValues.getValue(name))
        return value;
    for (int32 i = 0; i < units.getCount(); i++)
        if (UValue* value = getEditUnit(i)->getValue(name))
            return value;
    return nullptr;
}

void GEditController::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed == toolIndex) {
        if (message == kChanged) {
            CmArray tools;
            if (collectTools(tools, true)) {
                int32 index = toolIndex->getValue();
                // The tool list is collected anew for each change, so the index may no longer fit
                // it: with three tools only 0 to 2 select one, and other values are ignored.
                if (index >= 0 && index < tools.getCount())
                    selectTool(static_cast<GTool*>(tools.at(index)));
            }
        }
        // Every notification from the tool index ends here, even one that selected nothing, so the
        // base class does not see it.
        return;
    }
    if (changed && changed->isOfClass(GTool::kClassName, true)) {
        toolOptionChanged(static_cast<GTool*>(changed));
        return;
    }
    FController::objectUpdated(changed, message);
}

// --- Stored state --------------------------------------------------------------------

bool GEditController::saveAttributes(FAttributes& attributes) {
    // The states are written without a unit name, in list order, and loadAttributes reads them in
    // the same order. The units must therefore be added in the same sequence before loading, or
    // one gets the state of another.
    for (int32 i = 0; i < units.getCount(); i++)
        attributes.appendObjectAttributes(kUnitList, getEditUnit(i), false);
    return true;
}

bool GEditController::loadAttributes(FAttributes& attributes) {
    for (int32 i = 0; i < units.getCount(); i++)
        attributes.loadNextObject(kUnitList, getEditUnit(i));
    // The list is reset after reading so that a later load from the same attributes starts again
    // at the first unit.
    attributes.resetList(kUnitList);
    return true;
}

bool GEditController::saveViewState(UWindow*, FAttributes& attributes) {
    return saveAttributes(attributes);
}

bool GEditController::restoreViewState(UWindow*, FAttributes& attributes) {
    return loadAttributes(attributes);
}

// --- The window ------------------------------------------------------------------------

UWindow* GEditController::createWindow(const URect& rect, uint32 style) {
    // The content is created under the main scheme, and the scope must outlive the window's
    // construction as well, since that changes the override too.
    UScheme::OverrideScope scheme(UScheme::mainScheme);
    UView* content = createContentView(URect(0, 0, rect.getWidth(), rect.getHeight()));
    if (!content)
        return nullptr;
    const URect& size = content->getFrame();
    // The content may come out at another size than asked for, so the window keeps the requested
    // top left corner but takes the content's size. A request at (100, 50) with content of 640 by
    // 480 gives the frame (100, 50, 740, 530).
    URect frame(rect.left, rect.top, rect.left + size.getWidth(), rect.top + size.getHeight());
    uint32 contentStyle = content->isOfClass(UBaseView::kClassName, true)
                              ? static_cast<UBaseView*>(content)->getWindowStyle()
                              : 0;
    auto* window = new UDocWindow(frame, style | contentStyle, nullptr);
    // UDocWindow leaves the main scheme as the override; ours is put back
    // by the scope.
    window->setController(static_cast<IController*>(this));
    // The editor's own title goes first; the content's title is used only when no unit supplies
    // one.
    String title;
    if (getWindowTitle(title))
        window->setTitle(title.chars16());
    else if (const char16* text = content->getTitle())
        window->setTitle(text);
    String help;
    if (getHelpLocator(help) && !help.isEmpty())
        window->setHelpId(help.chars8());
    content->setAttachFlags(UView::kAttachAll);
    window->addView(content);
    URect limits(frame);
    getSizeLimits(limits);
    window->setSizeLimits(limits);
    // Identifier and version come from the defaults group name, which ties the window's stored
    // state to the same name findDefaultsGroup uses.
    applyGroupName(window);
    return window;
}

void GEditController::applyGroupName(UWindow* window) {
    String name;
    int32 version = 0;
    if (window && getDefaultsGroupName(name, version)) {
        window->setIdentifier(name.chars8());
        window->setStateVersion(version);
    }
}

UView* GEditController::createContentView(const URect& rect) {
    String title;
    getWindowTitle(title);
    auto* content = new UBaseView(rect, kContentWindowStyle, title.chars16());
    content->setController(static_cast<IController*>(this));
    URect work(0, 0, rect.getWidth(), rect.getHeight());
    if (UView* toolbar = createToolbarView()) {
        setToolbar(toolbar, content);
        // The bottom edge is read after setToolbar, because that call moves the toolbar to the top
        // and may give it a height. A toolbar 30 high leaves the frame view the area from 30 down;
        // without a toolbar it gets the whole height.
        work.top = toolbar->getFrame().bottom;
    }
    if (UView* frame = createFrameView(work)) {
        frame->setAttachFlags(UView::kAttachAll);
        content->addView(frame);
    }
    return content;
}

UView* GEditController::createToolbarView() {
    // A single unit can supply the toolbar and the frame view for the whole window. With several
    // units neither is taken from the active one, and both methods answer null.
    if (units.getCount() != 1 || !activeUnit)
        return nullptr;
    return activeUnit->createToolbarView();
}

UView* GEditController::createFrameView(const URect& rect) {
    if (units.getCount() != 1 || !activeUnit)
        return nullptr;
    UView* frame = activeUnit->createFrame(rect);
    if (frame) {
        frame->setAttachFlags(UView::kAttachAll);
        // The unit is told its frame only after creation succeeded, so a null result leaves its
        // earlier frame as it was.
        activeUnit->setFrame(frame);
    }
    return frame;
}

UView* GEditController::findToolbar(UView* content) {
    if (!content)
        return nullptr;
    for (int32 i = 0; i < content->getChildCount(); i++) {
        auto* child = static_cast<UView*>(content->getChildList().at(i));
        const char16* title = child->getTitle();
        // The toolbar is recognized by its title alone, the one setToolbar gives it. A child view
        // without a title is passed over.
        if (title && String(title).compareFrom(0, String(kToolbarTitle)) == 0)
            return child;
    }
    return nullptr;
}

bool GEditController::setToolbar(UView* toolbar, UView* content) {
    if (!content)
        return false;
    // The same shift flags serve removal and insertion, so the views below close the gap of the
    // old toolbar and then make room for the new one. A null toolbar just removes the old one.
    constexpr int32 kDownwards = UView::kShiftVertical | UView::kShiftTowardsEnd;
    if (UView* old = findToolbar(content)) {
        content->removeViewShifting(old, kDownwards);
        old->dropReference();
    }
    if (toolbar) {
        int32 height = toolbar->getFrame().getHeight();
        // A toolbar that reports no height would be invisible and leave no room for itself, so the
        // standard height is used.
        if (height <= 0)
            height = kToolbarHeight;
        toolbar->setFrame(URect(0, 0, content->getWidth() - 1, height), true);
        toolbar->setAttachFlags(UView::kAttachLeft | UView::kAttachRight);
        String title(kToolbarTitle);
        title.widen(0);
        toolbar->setTitle(title.chars16());
        content->insertViewShifting(toolbar, 0, kDownwards);
    }
    return true;
}

void GEditController::getSizeLimits(URect& limits) {
    int32 minHeight = 0, minWidth = 0;
    // The unit answers height before width, the reverse of the order in which the limits are put
    // together below.
    if (!activeUnit || !activeUnit->getMinimumSize(minHeight, minWidth)) {
        minWidth = 300;
        minHeight = limits.bottom - 150;
    }
    int32 maxWidth = 0, maxHeight = 0;
    if (UDesktop* desktop = UDesktop::peekInstance()) {
        const Rect& screen = desktop->getDesktopFrame();
        // The window may grow to one and a half times the desktop: a desktop 1920 wide allows
        // 2880.
        maxWidth = int32(1.5 * screen.getWidth());
        maxHeight = int32(1.5 * screen.getHeight());
    }
    // The rectangle is no position here: left and top carry the minimum width and height, right
    // and bottom the maximum.
    limits = URect(minWidth, minHeight, maxWidth, maxHeight);
}

bool GEditController::getWindowTitle(String& title) {
    return activeUnit && activeUnit->getWindowTitle(title);
}

bool GEditController::getDefaultsGroupName(String& name, int32& version) {
    return activeUnit && activeUnit->getDefaultsGroupName(name, version);
}

bool GEditController::getHelpLocator(String& locator) {
    return activeUnit && activeUnit->getHelpLocator(locator);
}

void GEditController::updateWindowTitle() {
    String title;
    if (!getWindowTitle(title))
        return;
    UWindow* window = findWindow();
    // The window found may be run by another controller, for instance when this editor is embedded
    // in it; its title is then not ours to change.
    if (!window || window->getController() != static_cast<IController*>(this))
        return;
    const char16* now = window->getTitle();
    // An unchanged title is not set again, which spares the window a needless update.
    if (!now || title.compareFrom(0, String(now)) != 0)
        window->setTitle(title.chars16());
}

FDefaults* GEditController::findDefaultsGroup() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool)
        return nullptr;
    String name;
    int32 version = 0;
    // The last argument and the version go to the pool along with the name, so the group is looked
    // up under exactly what the window was labelled with.
    if (getDefaultsGroupName(name, version))
        return pool->getGroup(name.chars8(), version, true);
    if (activeUnit && activeUnit->getDefaultsGroupName(name, version))
        return pool->getGroup(name.chars8(), version, true);
    return nullptr;
}

bool GEditController::keyForDirection(const String& name, int32& virtualKey, int32& extend) {
    // The extend result is cleared even when the name is unknown, while the key is then left
    // untouched. "Add Left" gives the same key as "Left" with extend 1; "Top" and "Bottom" have no
    // extending form.
    extend = 0;
    static const struct {
        const char* name;
        int32 key;
        int32 extend;
    } table[] = {{"Left", 11, 0}, {"Add Left", 11, 1}, {"Right", 13, 0}, {"Add Right", 13, 1},
                 {"Up", 12, 0},   {"Add Up", 12, 1},   {"Down", 14, 0},  {"Add Down", 14, 1},
                 {"Top", 10, 0},  {"Bottom", 9, 0}};
    for (const auto& entry : table) {
        if (name.compareFrom(0, String(entry.name)) == 0) {
            virtualKey = entry.key;
            extend = entry.extend;
            return true;
        }
    }
    return false;
}

// --- Units -------------------------------------------------------------------------------

bool GEditController::addUnit(GEditUnitController* unit) {
    // A unit is taken at most once, since a second entry would make it receive each routed message
    // twice.
    if (!unit || units.containsIdentical(unit))
        return false;
    if (!units.add(unit))
        return false;
    // The unit must know its controller before it is activated, as its activation may already need
    // it.
    unit->setEditController(this);
    if (units.getCount() == 1)
        setActiveUnit(unit);
    updateToolRange();
    return true;
}

bool GEditController::removeUnit(GEditUnitController* unit) {
    if (!unit)
        return false;
    unit->setEditController(nullptr);
    // The list owns its units, so removing one can release its last reference. The extra reference
    // keeps the unit alive until this method is through with it.
    unit->addReference();
    bool removed = units.containsIdentical(unit) && units.remove(unit);
    if (removed && unit == activeUnit) {
        // Cleared first so that setActiveUnit does not deactivate the unit just removed. If units
        // remain, the first one takes over; if none do, the active unit stays null.
        activeUnit = nullptr;
        setActiveUnit(units.getCount() > 0 ? getEditUnit(0) : nullptr);
    }
    unit->dropReference();
    return removed;
}

bool GEditController::setActiveUnit(GEditUnitController* unit) {
    if (unit == activeUnit)
        return false;
    // The old unit is deactivated before the new one is activated, so two units are never active
    // at once during the change.
    if (activeUnit)
        activeUnit->activate(false);
    if (unit) {
        activeUnit = unit;
        unit->activate(true);
    }
    return true;
}

// --- Processor and activation -------------------------------------------------------------

GActionProcessorBase* GEditController::getActionProcessor() {
    // The flag wins over everything: with it set, even a processor of our own is not given out,
    // and undo and redo answer 0.
    if (flags & kNoActionProcessor)
        return nullptr;
    return actionProcessor ? actionProcessor : GActionProcessorBase::getGlobalProcessor();
}

void GEditController::setActionProcessor(GActionProcessorBase* processor) {
    if (actionProcessor)
        actionProcessor->dropReference();
    // No reference is added, so the caller hands its own over, and the destructor later drops it.
    actionProcessor = processor;
}

bool GEditController::activate(bool active) {
    if (IEditorApplication* editing = findEditorApplication()) {
        // An editor without a processor leaves the application's current one alone. Otherwise
        // activation installs ours, and deactivation clears the current one.
        if (GActionProcessorBase* processor = getActionProcessor())
            editing->setCurrentActionProcessor(active ? processor : nullptr);
        editing->dropReference();
    }
    for (int32 i = 0; i < units.getCount(); i++) getEditUnit(i)->editorActivated(active);
    return true;
}

// --- IController ---------------------------------------------------------------------------

IController* GEditController::getController(const char* name) {
    for (int32 i = 0; i < units.getCount(); i++)
        if (IController* found = getEditUnit(i)->getController(name))
            return found;
    return nullptr;
}

void GEditController::viewBuilt(UView* view, FTagNode* element) {
    for (int32 i = 0; i < units.getCount(); i++) getEditUnit(i)->viewBuilt(view, element);
}

UView* GEditController::viewCreated(UView* view, FTagNode* element) {
    for (int32 i = 0; i < units.getCount(); i++) {
        UView* answer = getEditUnit(i)->viewCreated(view, element);
        // The first unit that answers with another view, null included, ends the round, and the
        // units after it are not asked.
        if (answer != view)
            return answer;
    }
    return view;
}

bool GEditController::testCondition(const ConstString& condition) {
    for (int32 i = 0; i < units.getCount(); i++)
        if (getEditUnit(i)->testCondition(condition))
            return true;
    return false;
}

UView* GEditController::createView(FTagNode* element) {
    // Tool groups are built here before the units are asked, so no unit can supply its own view
    // for this element. Without a rectangle in the description the group gets an empty one.
    if (element && element->name.compareFrom(0, String("toolGroup")) == 0) {
        URect rect;
        if (element->isTag(FViewNode::kTagId))
            if (URect* frame = static_cast<FViewNode*>(element)->getRect())
                rect = *frame;
        return createToolGroup(rect);
    }
    for (int32 i = 0; i < units.getCount(); i++)
        if (UView* view = getEditUnit(i)->createView(element))
            return view;
    return nullptr;
}

// --- Messages ------------------------------------------------------------------------------

int32 GEditController::interpretEditAction(FMessage& message, bool checkOnly) {
    CmObject* object = message.getObject("Action");
    // In this method -1 means the action is not handled here, and handleMessage then routes it to
    // the units. Answers of 0 and 1 are final: known but not possible now, and done or possible.
    if (!object || !object->isOfClass(GAction::kClassName, true))
        return -1;
    auto* action = static_cast<GAction*>(object);
    const char* category = action->getCategory().chars8();
    const char* name = action->getName().chars8();
    if (std::strcmp(category, "Edit") == 0) {
        bool undo = std::strcmp(name, "Undo") == 0;
        if (undo || std::strcmp(name, "Redo") == 0) {
            GActionProcessorBase* processor = getActionProcessor();
            // A busy processor is in the middle of its work, so undo and redo are turned down
            // instead of starting inside it. The 0 also keeps the units from being asked.
            if (!processor || processor->isBusy())
                return 0;
            if (checkOnly)
                return (undo ? processor->getUndoAction() : processor->getRedoAction()) ? 1 : 0;
            if (undo)
                processor->undo();
            else
                processor->redo();
            return 1;
        }
        if (std::strcmp(name, "History") == 0) {
            GActionProcessorBase* processor = getActionProcessor();
            // The history window works on the GActionProcessor class, so a processor of another
            // kind cannot show one.
            if (!processor || !processor->isOfClass(GActionProcessor::kClassName, true))
                return 0;
            if (checkOnly)
                return 1;
            UDesktop* desktop = UDesktop::peekInstance();
            // Without a desktop or a window of this controller the history is still shown, with a
            // null parent.
            UWindow* parent = desktop
                                  ? desktop->findWindowByController(static_cast<IController*>(this))
                                  : nullptr;
            GActionProcessorController::showEditHistory(static_cast<GActionProcessor*>(processor),
                                                        parent);
            return 1;
        }
        return -1;
    }
    if (std::strcmp(category, "Tool") == 0) {
        if (std::strcmp(name, "Popup Tools") == 0) {
            if (!checkOnly)
                openToolPopup(false);
            return 1;
        }
        // A tool command that is not recognized falls through to -1, so a unit can still take it.
        if (interpretToolCommand(action, checkOnly))
            return 1;
    }
    return -1;
}

int32 GEditController::routeToUnits(FMessage& message) {
    int32 answer = 0;
    if (activeUnit) {
        answer = activeUnit->handleMessage(message);
        if (stopsRouting(answer))
            return answer;
    }
    for (int32 i = 0; i < units.getCount(); i++) {
        GEditUnitController* unit = getEditUnit(i);
        if (unit == activeUnit)
            continue;
        // Once a unit has answered 2, the remaining ones still get the message but their answers
        // no longer count. With answers 0 from the active unit and 2 from the next, a third is
        // told and the result stays 2. Before that, each answer replaces the previous one.
        if (answer == 2) {
            unit->handleMessage(message);
            continue;
        }
        answer = unit->handleMessage(message);
        if (stopsRouting(answer))
            return answer;
    }
    if (answer != 2)
        return answer;
    if (isMessage(message, "Interpret")) {
        CmObject* object = message.getObject("Action");
        GActionProcessorBase* processor = getActionProcessor();
        if (object && processor && object->isOfClass(GAction::kClassName, true)) {
            auto* action = static_cast<GAction*>(object);
            // After a 2 from the units the action goes to the processor, which is how it enters
            // the undo history. An action whose state is not 0 is not performed, yet still counts
            // as handled.
            if (action->getState() == 0)
                processor->performAction(action, nullptr);
            return 1;
        }
    }
    return answer;
}

int32 GEditController::handleMessage(FMessage& message) {
    // The window values come first, and a message they handle reaches neither the editor's own
    // branches nor the units.
    if (windowValues.notify(message) != 0)
        return 1;
    if (isMessage(message, "MsgWindowSizeStart") || isMessage(message, "MsgWindowSizeEnd"))
        return 1;
    if (isMessage(message, "ContextMenu"))
        return fillContextMenu(message);
    bool asking = isMessage(message, "CanInterpret");
    if (asking || isMessage(message, "Interpret")) {
        int32 answer = interpretEditAction(message, asking);
        if (answer >= 0)
            return answer;
        return routeToUnits(message);
    }
    if (isMessage(message, "Select Tool")) {
        int32 index = int32(message.getInt("Index"));
        // The current index is not set again, so the same tool is not selected twice. A message
        // without an index changes nothing but is answered all the same.
        if (message.hasAttribute("Index") && index != toolIndex->getValue())
            toolIndex->setValueAndPerform(index);
        return 1;
    }
    bool begin = isMessage(message, "Begin Manipulation");
    if (begin || isMessage(message, "End Manipulation")) {
        onManipulation(begin);
        // Every unit must learn of the start and end of a manipulation, so their answers are
        // ignored here, unlike in routeToUnits.
        for (int32 i = 0; i < units.getCount(); i++) getEditUnit(i)->handleMessage(message);
        return 1;
    }
    if (isMessage(message, "RightMouseClick")) {
        // With popupToolbox at 1 a plain right click opens the tools, and with 0 a click with a
        // modifier key does. The other kind of click goes to the units.
        int32 wanted = UController::getKeyModifiers() == 0 ? 1 : 0;
        if (hasToolChoice() && popupToolbox == wanted) {
            // The mark is up only while the menu or popup is open, so that code filling the
            // context menu meanwhile can tell a tool click from others. It has to be lowered again
            // before returning.
            toolPopupPending = 1;
            CmObject* view = message.getObject("MouseView");
            int32 shown = 0;
            if (view && view->isOfClass(UView::kClassName, true))
                shown = UBaseView::showContextMenu(static_cast<UView*>(view), true);
            // If no view came with the message or no context menu appeared, the tools open in a
            // popup of their own.
            if (!shown)
                openToolPopup(true);
            toolPopupPending = 0;
            return 1;
        }
        return routeToUnits(message);
    }
    if (isMessage(message, "MsgWindowOnActivate")) {
        activate(message.getInt("State") != 0);
        return 1;
    }
    if (isMessage(message, "MsgCloseRequest")) {
        // One refusal is enough to keep the window open, and units after the refusing one are not
        // asked.
        for (int32 i = 0; i < units.getCount(); i++)
            if (!getEditUnit(i)->canClose())
                return -1;
        return 1;
    }
    if (isMessage(message, "Before Open")) {
        for (int32 i = 0; i < units.getCount(); i++) getEditUnit(i)->handleMessage(message);
        return 1;
    }
    if (isMessage(message, "Windowized")) {
        CmObject* object = message.getObject("Window");
        if (object && object->isOfClass(UWindow::kClassName, true)) {
            auto* window = static_cast<UWindow*>(object);
            const char16* title = window->getTitle();
            String own;
            // A title the window already has is kept; only an empty one is filled in.
            if ((!title || !*title) && getWindowTitle(own))
                window->setTitle(own.chars16());
            // A window made outside createWindow gets its identifier and version here.
            applyGroupName(window);
        }
        return 1;
    }
    return routeToUnits(message);
}

}  // namespace Kestrovan
