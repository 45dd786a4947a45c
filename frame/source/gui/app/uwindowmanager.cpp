/*
 * Captures the arrangement of the open windows as layouts and workspaces, applies them again and
 * stores them. Layouts are looked up in the global or the project list, as a flag selects, while
 * workspaces have a list of their own. activeLayout and activeWorkspace are plain pointers into
 * these lists, so they must be cleared or moved whenever their entry is released. Global layouts
 * and switches go to an XML file through the load and save hooks, which do nothing until
 * initialize has run; workspaces and project layouts travel in the document's attribute tree.
 */
#include "gui/app/uwindowmanager.h"

#include <cstring>

#include "base/onetimeprocedure.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "containers/iptr.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/app/unewlayoutdialog.h"
#include "gui/app/uwindowfactory.h"
#include "gui/app/uwindowlayout.h"
#include "gui/app/uwindowlayouttexts.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"
#include "storage/fxmlarchive.h"

namespace Kestrovan {

namespace {

// These keys are part of the stored format. Saving and loading share the constants, so changing a
// string makes loading miss what was written under the old one.
constexpr const char* kLayoutsKey = "Layouts";
constexpr const char* kUseLayoutIDsKey = "UseLayoutIDs";
constexpr const char* kUseProjectLayoutsKey = "UseProjectLayouts";
constexpr const char* kAutoInstantiateKey = "AutoInstantiate";
constexpr const char* kWorkspacesKey = "Workspaces";
constexpr const char* kActiveIndexKey = "Active Workspace Index";
constexpr const char* kProjectLayoutsKey = "Project Layouts";
// The name of a new document's only workspace (not translated).
constexpr const char* kMainWorkspace = "Main";
// Each layout of a binary list takes at least its version, name count,
// state count, z count and flags.
constexpr int64 kMinLayoutBytes = 18;

// Constructed during static initialization, so the defaults are registered without a call from
// elsewhere in this file.
OneTimeProcedure defaultsProcedure(
    true, [](OneTimeProcedure*) { return UWindowManager::installPreferenceDefaults(); },
    "UWindowManager", 50);

// The value itself is not used: initializing it runs the lambda, which registers both hooks at
// program start. The hooks may therefore fire before a manager exists, which is why they test
// global and initialized.
const bool hooksAdded = [] {
    FDefaultPool::addLoadHook(&UWindowManager::loadGlobalLayouts);
    FDefaultPool::addSaveHook(&UWindowManager::saveGlobalLayouts);
    return true;
}();

// A negative index, such as the -1 of a failed search, gives null without asking the list. Entries
// are cast unchecked, so a list passed here must hold nothing but UWindowLayout objects.
UWindowLayout* layoutAt(const CmContainer& list, int32 index) {
    return index < 0 ? nullptr : static_cast<UWindowLayout*>(list.at(index));
}

// A copy of the layout with the workspace flag as asked.
UWindowLayout* copyAs(UWindowLayout* layout, bool workspace) {
    // The clone carries a reference that belongs to the caller, who hands it to an owning list or
    // drops it. The layout must not be null.
    auto* copy = static_cast<UWindowLayout*>(layout->clone());
    copy->setFlag(UWindowLayout::kWorkspace, workspace);
    return copy;
}

// Clones instead of sharing, so later changes to one manager's layouts do not reach the other's.
void copyLayouts(const CmLinkedList& from, CmLinkedList& to) {
    for (int32 i = 0; i < from.getCount(); i++)
        if (UWindowLayout* layout = layoutAt(from, i))
            to.append(layout->clone());
}

}  // namespace

MetaClass UWindowManager::metaClass("UWindowManager", &UWindowManager::create, nullptr,
                                    &CmObject::metaClass);

// Layouts and workspaces belong to their lists, factories are shared with whoever registered them,
// and the menus are only pointed at, so emptying workspaceMenus releases none of them.
UWindowManager::UWindowManager() {
    globalLayouts.setOwnership(CmContainer::kOwns);
    workspaces.setOwnership(CmContainer::kOwns);
    projectLayouts.setOwnership(CmContainer::kOwns);
    factories.setOwnership(CmContainer::kShares);
    workspaceMenus.setOwnership(CmContainer::kPointsOnly);
}

// The flags are copied in the initializer list because getCurrentList depends on them further
// down. The workspace menus are not carried over.
UWindowManager::UWindowManager(const UWindowManager& other)
    : CmObject(), flags(other.flags), storedIndex(other.storedIndex) {
    globalLayouts.setOwnership(CmContainer::kOwns);
    workspaces.setOwnership(CmContainer::kOwns);
    projectLayouts.setOwnership(CmContainer::kOwns);
    factories.setOwnership(CmContainer::kShares);
    workspaceMenus.setOwnership(CmContainer::kPointsOnly);
    copyLayouts(other.globalLayouts, globalLayouts);
    copyLayouts(other.workspaces, workspaces);
    copyLayouts(other.projectLayouts, projectLayouts);
    for (int32 i = 0; i < other.factories.getCount(); i++) factories.append(other.factories.at(i));
    // The other manager's active pointers refer to its own objects, so they are translated by
    // position: if its entry 2 is active, the clone at position 2 becomes active here.
    activeWorkspace = layoutAt(workspaces, other.workspaces.indexOf(other.activeWorkspace));
    const CmLinkedList& otherCurrent =
        other.usesProjectLayouts() ? other.projectLayouts : other.globalLayouts;
    activeLayout = layoutAt(getCurrentList(), otherCurrent.indexOf(other.activeLayout));
}

UWindowManager::~UWindowManager() {
    // Clones made by the copy constructor are not the global manager and must leave its command
    // handler and the global pointer alone.
    if (global == this) {
        if (GCommandManager* commands = GCommandManager::instance())
            commands->removeCommandHandler(this);
        global = nullptr;
    }
    // The plain pointers are cleared before the lists release what they point to.
    activeWorkspace = nullptr;
    activeLayout = nullptr;
    workspaceMenus.removeAll();
    globalLayouts.removeAll();
    workspaces.removeAll();
    projectLayouts.removeAll();
    factories.removeAll();
}

FObject* UWindowManager::create() {
    return new UWindowManager;
}

CmObject* UWindowManager::clone() const {
    return new UWindowManager(*this);
}

// --- The global manager -----------------------------------------------------------------

UWindowManager* UWindowManager::instance() {
    // Created on first use and not locked, so the first call must not race with another thread.
    if (!global)
        global = new UWindowManager;
    return global;
}

void UWindowManager::releaseInstance() {
    // global is not reset here: the destructor does that once the last reference is gone, so the
    // manager stays reachable while others still hold it.
    if (UWindowManager* manager = global)
        manager->dropReference();
}

void UWindowManager::initialize() {
    if (initialized)
        return;
    // Set before the early returns, so the body runs once even without a command manager. It also
    // enables loadGlobalLayouts and saveGlobalLayouts.
    initialized = true;
    UWindowManager* manager = instance();
    GCommandManager* commands = GCommandManager::instance();
    if (!commands)
        return;
    commands->addCommandHandler(manager);
    // With kClosed set the handler stays registered, but the key table is not added.
    if (commands->getFlags() & GCommandManager::kClosed)
        return;
    constexpr uint8 kOption = 2;
    constexpr uint8 kCommand = 4;
    constexpr uint8 kPad0 = 24;
    // The nine workspace entries use kPad0 plus their number, so Workspace 1 has key 25 and
    // Workspace 9 has key 33. Being static, the table outlives this call.
    static const GCommandManager::TableEntry table[] = {
        {"Workspaces", "New", 0, kPad0, kCommand},
        {"Workspaces", "Lock/Unlock Active Workspace", 0, kPad0, kOption},
        {"Workspaces", "Organize", 'W', 0, 0},
        {"Workspaces", "Workspace 1", 0, kPad0 + 1, kOption},
        {"Workspaces", "Workspace 2", 0, kPad0 + 2, kOption},
        {"Workspaces", "Workspace 3", 0, kPad0 + 3, kOption},
        {"Workspaces", "Workspace 4", 0, kPad0 + 4, kOption},
        {"Workspaces", "Workspace 5", 0, kPad0 + 5, kOption},
        {"Workspaces", "Workspace 6", 0, kPad0 + 6, kOption},
        {"Workspaces", "Workspace 7", 0, kPad0 + 7, kOption},
        {"Workspaces", "Workspace 8", 0, kPad0 + 8, kOption},
        {"Workspaces", "Workspace 9", 0, kPad0 + 9, kOption},
    };
    commands->registerCommandTable(table, int32(sizeof(table) / sizeof(table[0])));
}

bool UWindowManager::installPreferenceDefaults() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool)
        return true;
    int32 existing = 0;
    // The default is written only when no value can be read, so a stored choice, including 0,
    // survives.
    if (!pool->getInt(kDefaultsGroup, kKeepOpenKey, &existing))
        pool->setInt(kDefaultsGroup, kKeepOpenKey, 1);
    return true;
}

void UWindowManager::loadGlobalLayouts() {
    // Tests global directly instead of calling instance(), so that a preference load does not
    // create a manager as a side effect.
    if (global && initialized)
        FXmlArchive::loadObject(ConstString(kFileName), kRootName, global);
}

void UWindowManager::saveGlobalLayouts() {
    if (global && initialized)
        FXmlArchive::saveObject(ConstString(kFileName), kRootName, global, false);
}

// --- Factories -----------------------------------------------------------------------------

void UWindowManager::registerFactory(UWindowFactory* factory) {
    if (factory)
        factories.append(factory);
}

bool UWindowManager::unregisterFactory(UWindowFactory* factory) {
    // Returns false for null or for a factory that is not registered; the match is by identity,
    // not by factory ID.
    return factory && factories.containsIdentical(factory) && factories.remove(factory);
}

UWindowFactory* UWindowManager::findFactoryForWindow(UWindow* window) const {
    if (!window)
        return nullptr;
    for (int32 i = 0; i < factories.getCount(); i++) {
        auto* factory = static_cast<UWindowFactory*>(factories.at(i));
        // Factories are asked in list order and the first that claims the window wins, so
        // registration order matters when two would accept it.
        if (factory && factory->isFactoryOf(window))
            return factory;
    }
    return nullptr;
}

UWindowFactory* UWindowManager::findFactory(const char* factoryID) const {
    if (!factoryID)
        return nullptr;
    for (int32 i = 0; i < factories.getCount(); i++) {
        auto* factory = static_cast<UWindowFactory*>(factories.at(i));
        const char* id = factory ? factory->getFactoryID() : nullptr;
        // Compares the text of the IDs, case-sensitively, and skips entries without an ID. If two
        // factories share an ID, the earlier one is returned.
        if (id && std::strcmp(id, factoryID) == 0)
            return factory;
    }
    return nullptr;
}

// --- Flags and lookups ------------------------------------------------------------------

void UWindowManager::setWorkspacesEnabled(bool on) {
    // This switch is not among the values saveAttributes writes, so the menus are refreshed
    // without marking the manager modified.
    setFlag(kWorkspacesEnabled, on);
    updateMenus();
}

void UWindowManager::setUseLayoutIDs(bool on) {
    setFlag(kUseLayoutIDs, on);
    update();
}

void UWindowManager::setUseProjectLayouts(bool on) {
    setFlag(kUseProjectLayouts, on);
    // The flag changes which list indices refer to, and the active layout came from the other one,
    // so it is dropped.
    clearActiveLayout();
    update();
}

void UWindowManager::update() {
    updateMenus();
    setModified(true);
}

void UWindowManager::clearActiveLayout() {
    // Without an active layout nothing changes, so the manager is not marked modified. Loading
    // code that must not mark it sets the pointer to null directly.
    if (!activeLayout)
        return;
    activeLayout = nullptr;
    update();
}

UWindowLayout* UWindowManager::getLayout(int32 index) {
    return layoutAt(getCurrentList(), index);
}

UWindowLayout* UWindowManager::getWorkspace(int32 index) const {
    return layoutAt(workspaces, index);
}

int32 UWindowManager::getActiveWorkspaceIndex() const {
    // The position is searched for on each call instead of being stored, so it stays right when
    // entries before the active one are removed. -1 means no active workspace.
    return activeWorkspace ? workspaces.indexOf(activeWorkspace) : -1;
}

String UWindowManager::getLayoutName(int32 index) {
    UWindowLayout* layout = getLayout(index);
    return layout ? String(layout->getName())
                  : String(WindowLayoutTexts::get(WindowLayoutTexts::notFound));
}

String UWindowManager::getWorkspaceName(int32 index) {
    UWindowLayout* layout = getWorkspace(index);
    return layout ? String(layout->getName())
                  : String(WindowLayoutTexts::get(WindowLayoutTexts::notFound));
}

int32 UWindowManager::getLayoutID(int32 index) {
    UWindowLayout* layout = getLayout(index);
    // -1 stands for a missing layout, so a layout whose own ID is -1 looks the same to the caller.
    return layout ? layout->getID() : -1;
}

int32 UWindowManager::getWorkspaceID(int32 index) {
    UWindowLayout* layout = getWorkspace(index);
    return layout ? layout->getID() : -1;
}

bool UWindowManager::isActiveLayout(int32 index) {
    // The first test keeps a bad index from matching when nothing is active, as both sides would
    // then be null.
    return activeLayout && getLayout(index) == activeLayout;
}

int32 UWindowManager::findIndexByID(int32 id, bool inWorkspaces) {
    CmLinkedList& list = inWorkspaces ? workspaces : getCurrentList();
    // IDs are not forced to be unique; with duplicates the lowest position is returned.
    for (int32 i = 0; i < list.getCount(); i++)
        if (UWindowLayout* layout = layoutAt(list, i); layout && layout->getID() == id)
            return i;
    return -1;
}

// --- Layouts -----------------------------------------------------------------------------

bool UWindowManager::runNameDialog(UWindowLayout* layout, const char16* title) {
    // Only the result 1 counts as confirmed; any other value makes the callers give up.
    return UNewLayoutDialog::run(layout, title) == 1;
}

int32 UWindowManager::newLayout(bool askName) {
    String name;
    // The suggested name comes from the count, so three layouts give "Layout 4". After a removal
    // this can repeat a name still in use.
    name.format8("Layout %d", countLayouts() + 1);
    auto* layout = new UWindowLayout;
    layout->setName(name);
    // The windows are captured before the dialog opens, and a failed capture skips the dialog. On
    // failure or cancel the layout is in no list yet, so its reference is dropped here.
    if (!layout->capture(nullptr) ||
        (askName &&
         !runNameDialog(layout, WindowLayoutTexts::get(WindowLayoutTexts::newWindowLayout)))) {
        layout->dropReference();
        return -1;
    }
    CmLinkedList& list = getCurrentList();
    list.append(layout);
    setActiveLayout(layout);
    update();
    return list.indexOf(layout);
}

UWindowLayout* UWindowManager::captureNewLayout(CmObject* context) {
    auto* layout = new UWindowLayout;
    // The previous state is put back instead of false, so a call made during another capture does
    // not end the outer one. The layout joins no list, and the caller owns the reference.
    const bool was = isCapturing();
    setFlag(kCapturing, true);
    layout->capture(context);
    setFlag(kCapturing, was);
    return layout;
}

bool UWindowManager::recaptureLayout() {
    if (!activeLayout ||
        !runNameDialog(activeLayout, WindowLayoutTexts::get(WindowLayoutTexts::recaptureLayout)))
        return false;
    // The screen size is read before the new capture and set again after it, so the layout keeps
    // the size it had.
    const int32 width = activeLayout->getScreenWidth();
    const int32 height = activeLayout->getScreenHeight();
    activeLayout->capture(nullptr);
    activeLayout->setScreenSize(width, height);
    update();
    return true;
}

bool UWindowManager::activateLayout(int32 index) {
    UWindowLayout* layout = getLayout(index);
    if (!layout)
        return false;
    setActiveLayout(layout);
    layout->apply(nullptr);
    // An unlocked active workspace follows the applied layout: a copy under the workspace's own
    // name takes its place in the list. A locked one keeps its stored state.
    if (activeWorkspace && !activeWorkspace->isLocked()) {
        const int32 at = workspaces.indexOf(activeWorkspace);
        UWindowLayout* copy = copyAs(layout, true);
        copy->setName(activeWorkspace->getName());
        // activeWorkspace moves to the copy only if the list accepted it; otherwise the old entry
        // stays active and the copy is released.
        if (workspaces.replaceAt(at, copy))
            activeWorkspace = copy;
        else
            copy->dropReference();
    }
    signalChange(1);
    return true;
}

bool UWindowManager::removeLayout(int32 index) {
    UWindowLayout* layout = getLayout(index);
    if (!layout)
        return false;
    // Cleared before the removal, because the list may hold the last reference to the layout.
    if (layout == activeLayout)
        clearActiveLayout();
    const bool removed = getCurrentList().remove(layout);
    if (removed)
        update();
    return removed;
}

void UWindowManager::renameLayout(int32 index, const ConstString& name) {
    if (UWindowLayout* layout = getLayout(index)) {
        // After initWorkspaces the global and project lists hold the same objects, so a new name
        // or ID set through one list shows in the other until either is loaded afresh.
        layout->setName(name);
        update();
    }
}

void UWindowManager::setLayoutID(int32 index, int32 id) {
    if (UWindowLayout* layout = getLayout(index)) {
        layout->setID(id);
        update();
    }
}

bool UWindowManager::toggleLayoutLock(int32 index) {
    UWindowLayout* layout = getLayout(index);
    if (!layout)
        return false;
    // Reports the change through signalChange instead of update, so the menus are not refreshed
    // from here.
    layout->setFlag(UWindowLayout::kLocked, !layout->isLocked());
    setModified(true);
    signalChange(1);
    return true;
}

void UWindowManager::setActiveLayout(UWindowLayout* layout) {
    if (layout == activeLayout)
        return;
    activeLayout = layout;
    update();
}

// --- Workspaces -------------------------------------------------------------------------

bool UWindowManager::activateWorkspace(int32 index) {
    UWindowLayout* chosen = getWorkspace(index);
    // Choosing the active workspace again does nothing while it is unlocked, but a locked one is
    // applied again, which brings its stored arrangement back.
    if (!chosen || (chosen == activeWorkspace && !chosen->isLocked()))
        return false;
    const bool was = isCapturing();
    setFlag(kCapturing, true);
    // The workspace being left is captured first. With A active and unlocked, switching to B
    // stores the present windows under A's name and ID at A's position, then applies B. A locked A
    // is not touched.
    if (activeWorkspace && activeWorkspace != chosen && !activeWorkspace->isLocked()) {
        auto* captured = new UWindowLayout;
        captured->setFlag(UWindowLayout::kWorkspace, true);
        captured->setName(activeWorkspace->getName());
        captured->setID(activeWorkspace->getID());
        const int32 at = workspaces.indexOf(activeWorkspace);
        // Capturing into a separate object keeps the old entry intact if the capture fails.
        if (captured->capture(nullptr) && workspaces.replaceAt(at, captured))
            activeWorkspace = captured;
        else
            captured->dropReference();
    }
    activeWorkspace = chosen;
    chosen->apply(nullptr);
    updateMenus();
    setFlag(kCapturing, was);
    return true;
}

int32 UWindowManager::newWorkspace(bool askName) {
    String name;
    name.format16(WindowLayoutTexts::get(WindowLayoutTexts::workspaceNumber),
                  countWorkspaces() + 1);
    // No windows are captured for the new workspace: it starts empty, and its content is recorded
    // when activateWorkspace later leaves it.
    auto* workspace = new UWindowLayout;
    workspace->setFlag(UWindowLayout::kWorkspace, true);
    workspace->setName(name);
    if (askName &&
        !runNameDialog(workspace, WindowLayoutTexts::get(WindowLayoutTexts::newWorkspace))) {
        workspace->dropReference();
        return -1;
    }
    if (!workspaces.append(workspace)) {
        workspace->dropReference();
        return -1;
    }
    setModified(true);
    const int32 index = workspaces.getCount() - 1;
    // Append puts the entry last, so count minus one is its index. Activating it also captures the
    // workspace that was active until now.
    activateWorkspace(index);
    return index;
}

bool UWindowManager::toggleWorkspaceLock(int32 index) {
    UWindowLayout* workspace = getWorkspace(index);
    if (!workspace)
        return false;
    // Unlocking, and locking an inactive workspace, only change the flag. Locking the active one
    // must first capture the windows, since its stored entry may be older than what is on screen.
    if (workspace->isLocked()) {
        workspace->setFlag(UWindowLayout::kLocked, false);
    } else if (workspace != activeWorkspace) {
        workspace->setFlag(UWindowLayout::kLocked, true);
    } else {
        const bool was = isCapturing();
        setFlag(kCapturing, true);
        auto* captured = new UWindowLayout;
        captured->setFlag(UWindowLayout::kWorkspace | UWindowLayout::kLocked, true);
        captured->setName(workspace->getName());
        captured->setID(workspace->getID());
        const bool done = captured->capture(nullptr) && workspaces.replaceAt(index, captured);
        setFlag(kCapturing, was);
        // On failure the old entry stays in the list, active and unlocked.
        if (!done) {
            captured->dropReference();
            return false;
        }
        activeWorkspace = captured;
    }
    updateMenus();
    return true;
}

bool UWindowManager::removeWorkspace(int32 index) {
    UWindowLayout* workspace = getWorkspace(index);
    // Refusing the active workspace means activeWorkspace never needs a successor here.
    if (!workspace || workspace == activeWorkspace)
        return false;
    workspaces.remove(workspace);
    update();
    return true;
}

void UWindowManager::renameWorkspace(int32 index, const ConstString& name) {
    if (UWindowLayout* workspace = getWorkspace(index)) {
        workspace->setName(name);
        update();
    }
}

void UWindowManager::setWorkspaceID(int32 index, int32 id) {
    if (UWindowLayout* workspace = getWorkspace(index)) {
        workspace->setID(id);
        update();
    }
}

bool UWindowManager::workspaceToLayout(int32 index) {
    UWindowLayout* workspace = getWorkspace(index);
    if (!workspace)
        return false;
    UWindowLayout* layout = nullptr;
    // An unlocked active workspace is captured afresh, as its stored entry may lag behind the open
    // windows. Locked or inactive ones are copied as stored.
    if (workspace == activeWorkspace && !workspace->isLocked()) {
        layout = new UWindowLayout;
        layout->setName(workspace->getName());
        layout->setID(workspace->getID());
        if (!layout->capture(nullptr)) {
            layout->dropReference();
            return false;
        }
    } else {
        layout = copyAs(workspace, false);
    }
    getCurrentList().append(layout);
    update();
    return true;
}

bool UWindowManager::layoutToWorkspace(int32 index) {
    UWindowLayout* layout = getLayout(index);
    if (!layout)
        return false;
    // A copy is added, so later edits to the workspace leave the layout alone. The new workspace
    // is not activated.
    workspaces.append(copyAs(layout, true));
    update();
    return true;
}

void UWindowManager::initWorkspaces(CmContainer* given) {
    // Fills the workspaces from the given container if it has elements, else from the global
    // layouts if auto-instantiation is on and there are some, else with one empty workspace. Three
    // global layouts thus give three workspaces, and the first becomes active.
    activeWorkspace = nullptr;
    workspaces.removeAll();
    if (given && given->getCount() > 0) {
        for (int32 i = 0; i < given->getCount(); i++)
            if (CmObject* element = given->at(i);
                element && element->isOfClass("UWindowLayout", true)) {
                // removeAll below drops the container's own references, so an owning or sharing
                // container needs one more for our list. A container that only points holds none,
                // and the element's existing reference passes to the list.
                if (given->getOwnership() != CmContainer::kPointsOnly)
                    element->addReference();
                workspaces.append(element);
            }
        // The list takes the elements over: the container lets them go.
        given->removeAll();
    } else if (!autoInstantiates() || globalLayouts.getCount() == 0) {
        auto* main = new UWindowLayout;
        main->setFlag(UWindowLayout::kWorkspace, true);
        main->setName(ConstString(kMainWorkspace));
        workspaces.append(main);
    } else {
        for (int32 i = 0; i < globalLayouts.getCount(); i++)
            workspaces.append(copyAs(layoutAt(globalLayouts, i), true));
    }
    activeWorkspace = getWorkspace(0);
    if (usesProjectLayouts())
        clearActiveLayout();
    // The project list is about to be emptied, so a pointer to one of its entries must go first.
    if (activeLayout && projectLayouts.containsIdentical(activeLayout))
        activeLayout = nullptr;
    projectLayouts.removeAll();
    for (int32 i = 0; i < globalLayouts.getCount(); i++) {
        CmObject* layout = globalLayouts.at(i);
        // The project list shares the global layouts instead of copying them; each list needs a
        // reference of its own, as both release their entries.
        layout->addReference();
        projectLayouts.append(layout);
    }
    updateMenus();
}

bool UWindowManager::openWindowWithLayout(CmObject* layout, UWindow* window, CmObject* context) {
    if (layout && layout->isOfClass("UWindowLayout", true)) {
        auto* windowLayout = static_cast<UWindowLayout*>(layout);
        // True means that the layout restored the window and was applied. In other cases the
        // window, if given, is merely opened and brought to front, so false does not mean that it
        // stayed closed.
        if (windowLayout->restoreWindow(context, window)) {
            windowLayout->apply(context);
            return true;
        }
    }
    if (window) {
        window->open();
        window->toFront();
    }
    return false;
}

// --- Persistence ----------------------------------------------------------------------

bool UWindowManager::saveLayoutList(FAttributes& attributes, CmContainer& list) {
    // All layouts go under one repeated key, in list order, which loadLayoutList reads back one by
    // one.
    for (int32 i = 0; i < list.getCount(); i++)
        attributes.appendObjectAttributes(kLayoutsKey, list.at(i), false);
    return true;
}

bool UWindowManager::loadLayoutList(FAttributes& attributes, CmContainer& list) {
    list.setOwnership(CmContainer::kOwns);
    list.removeAll();
    // Restarts the iteration, so the loop begins with the first entry even if the key was read
    // before.
    attributes.resetList(kLayoutsKey);
    while (FAttributes* item = attributes.getNextSubAttributes(kLayoutsKey)) {
        auto* layout = new UWindowLayout;
        layout->loadAttributes(*item);
        // The sub-attributes come with a reference that is ours to drop after reading.
        item->dropReference();
        list.add(layout);
    }
    return true;
}

bool UWindowManager::writeLayoutList(FArchive& archive, CmContainer& list) {
    FStream* stream = archive.getStream();
    // Writes a marker of 0, the count and then the layouts, so an empty list takes eight bytes.
    // readLayoutList takes a marker of -1 to mean that no list follows.
    if (!stream || !stream->writeInt32(0) || !stream->writeInt32(list.getCount()))
        return false;
    for (int32 i = 0; i < list.getCount(); i++)
        if (!list.at(i)->save(archive))
            return false;
    return true;
}

bool UWindowManager::readLayoutList(FArchive& archive, CmContainer& list) {
    FStream* stream = archive.getStream();
    list.setOwnership(CmContainer::kOwns);
    // The list is emptied before anything is read, so old entries are gone on every return. A
    // missing marker or a count of zero or less still counts as success with an empty list.
    list.removeAll();
    int32 marker = -1;
    if (!stream || !stream->readInt32(marker) || marker == -1)
        return true;
    int32 count = 0;
    if (!stream->readInt32(count) || count <= 0)
        return true;
    const int64 left = stream->bytesLeft();
    // Rejects impossible counts before creating any layouts: 1000 layouts need at least 18000
    // bytes, so 5000 bytes left fails. The product is 64-bit because a large count would overflow
    // int32, and a negative bytesLeft skips the test.
    if (left >= 0 && int64(count) * kMinLayoutBytes > left)
        return false;
    for (int32 i = 0; i < count; i++) {
        auto* layout = new UWindowLayout;
        if (!layout->load(archive)) {
            layout->dropReference();
            // Layouts read before the failing one remain in the list.
            return false;
        }
        list.add(layout);
    }
    return true;
}

UWindowLayout* UWindowManager::readLayoutListAndIndex(FArchive& archive) {
    Held<CmLinkedList> list(new CmLinkedList);
    if (!readLayoutList(archive, *list))
        return nullptr;
    int32 index = -1;
    FStream* stream = archive.getStream();
    if (!stream || !stream->readInt32(index))
        return nullptr;
    UWindowLayout* layout = layoutAt(*list, index);
    // The temporary list releases its layouts on return, so the chosen one gets an extra
    // reference, which the caller must drop.
    if (layout)
        layout->addReference();
    return layout;
}

bool UWindowManager::saveAttributes(FAttributes& attributes) {
    saveLayoutList(attributes, globalLayouts);
    attributes.setInt64(kUseLayoutIDsKey, usesLayoutIDs() ? 1 : 0);
    attributes.setInt64(kUseProjectLayoutsKey, usesProjectLayouts() ? 1 : 0);
    attributes.setInt64(kAutoInstantiateKey, autoInstantiates() ? 1 : 0);
    return true;
}

bool UWindowManager::loadAttributes(FAttributes& attributes) {
    // The list releases its layouts during loading, so the pointer is cleared first, directly,
    // because clearActiveLayout would mark the manager modified.
    if (activeLayout && globalLayouts.containsIdentical(activeLayout))
        activeLayout = nullptr;
    // The project layouts may share the global ones: they keep their own
    // references.
    loadLayoutList(attributes, globalLayouts);
    struct {
        const char* key;
        uint16 bit;
    } const switches[] = {{kUseLayoutIDsKey, kUseLayoutIDs},
                          {kUseProjectLayoutsKey, kUseProjectLayouts},
                          {kAutoInstantiateKey, kAutoInstantiate}};
    for (const auto& entry : switches) {
        int64 value = 0;
        // A missing key leaves the switch as it is, while a stored zero or negative value turns it
        // off.
        if (attributes.getInt64(entry.key, value))
            setFlag(entry.bit, value > 0);
    }
    updateMenus();
    return true;
}

bool UWindowManager::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    // The order of version, flags, layouts and index must match load. The chain stops at the first
    // failed write.
    return stream && stream->writeInt32(kVersion) &&
           stream->writeInt16(static_cast<int16>(flags & kStoredFlags)) &&
           writeLayoutList(archive, globalLayouts) && stream->writeInt16(storedIndex);
}

bool UWindowManager::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    int32 version = -1;
    if (!stream || !stream->readInt32(version))
        version = -1;
    // An unreadable or different version leaves the manager unchanged and still returns true. As
    // -1 marks a failed read, kVersion must not take that value.
    if (version != kVersion)
        return true;
    int16 stored = 0;
    if (!stream->readInt16(stored))
        return true;
    // Only the bits in kStoredFlags come from the archive; the others, which save masks out, keep
    // their present state.
    flags = static_cast<uint16>((flags & ~kStoredFlags) | (uint16(stored) & kStoredFlags));
    if (activeLayout && globalLayouts.containsIdentical(activeLayout))
        activeLayout = nullptr;
    readLayoutList(archive, globalLayouts);
    updateMenus();
    int16 index = -1;
    if (stream->readInt16(index))
        storedIndex = index;
    return true;
}

bool UWindowManager::loadDocumentState(FAttributes& tree) {
    FAttributes* part = tree.getAttributes(kWorkspacesKey);
    // Without a workspace part the document state is left as it was, and false tells the caller
    // so.
    if (!part)
        return false;
    activeWorkspace = nullptr;
    loadLayoutList(*part, workspaces);
    for (int32 i = 0; i < workspaces.getCount(); i++)
        layoutAt(workspaces, i)->setFlag(UWindowLayout::kWorkspace, true);
    int32 index = -1;
    // The index has meaning only once the list is filled. If it is missing or negative, no
    // workspace is active.
    if (part->getInt32(kActiveIndexKey, index))
        activeWorkspace = getWorkspace(index);
    if (FAttributes* project = tree.getAttributes(kProjectLayoutsKey)) {
        if (activeLayout && projectLayouts.containsIdentical(activeLayout))
            activeLayout = nullptr;
        loadLayoutList(*project, projectLayouts);
        clearActiveLayout();
    }
    // A document with a single workspace gets the global layouts from the second one on: four
    // global layouts add three copies, making four workspaces.
    if (autoInstantiates() && workspaces.getCount() == 1 && globalLayouts.getCount() >= 2)
        for (int32 i = 1; i < globalLayouts.getCount(); i++)
            workspaces.append(copyAs(layoutAt(globalLayouts, i), true));
    updateMenus();
    return true;
}

bool UWindowManager::saveDocumentState(FAttributes& tree) {
    auto* part = new FAttributes;
    // Stores -1 when no workspace is active, which loadDocumentState turns back into none.
    part->setInt64(kActiveIndexKey, getActiveWorkspaceIndex());
    saveLayoutList(*part, workspaces);
    tree.setObject(kWorkspacesKey, part, 1);
    auto* project = new FAttributes;
    // Writes the list in use, so with project layouts off the document receives the global ones as
    // its project layouts.
    saveLayoutList(*project, getCurrentList());
    tree.setObject(kProjectLayoutsKey, project, 1);
    return true;
}

}  // namespace Kestrovan
