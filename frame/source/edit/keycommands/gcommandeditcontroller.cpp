/*
 * Runs the dialog that binds keys to commands: it builds the trees, lists and key field its
 * template names, and carries out the buttons on a GCommandManager. Button values, tree selections
 * and typed keys arrive in objectUpdated, which tells the senders apart and calls the matching
 * handler. The key handlers change the manager's bindings at once, set the modified mark and bring
 * the views up to date; the destructor then updates the menus if the mark is set. View pointers
 * are filled in while the template is built and cleared at "Before Close", so handlers test them
 * before use.
 */
#include "edit/keycommands/gcommandeditcontroller.h"

#include <cstring>

#include "components/fmessage.h"
#include "components/fpresetpool.h"
#include "containers/cmarray.h"
#include "containers/cmregularexpression.h"
#include "containers/fattributes.h"
#include "containers/translatedstring.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/gkeycommand.h"
#include "edit/commands/gmacrocommand.h"
#include "edit/keycommands/gcommandinformer.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "edit/trees/gtreeiterator.h"
#include "edit/treeviewer/gtreeview.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "gui/controls/ukeycodeedit.h"
#include "gui/core/translatedtext.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/lists/ustringlist.h"
#include "gui/popups/upresetcontroller.h"
#include "gui/values/uvalue.h"
#include "gui/views/uscheme.h"
#include "gui/views/uview.h"
#include "gui/views/uwindow.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

TranslatedString keysTitle{u"Keys", {}};
TranslatedString macrosTitle{u"Macros", {}};
TranslatedString altKeySetsTitle{u"Alternative Key Sets", {}};
TranslatedString dialogTitle{u"Key Commands", {}};
TranslatedString showMacrosText{u"Show Macros", {}};
TranslatedString hideMacrosText{u"Hide Macros", {}};
// fillIn replaces the placeholders strictly in order, here key, category and command title, so a
// translation has to keep that order.
TranslatedString reassignQuestion{
    u"\"%s\" is already used as key command by \"%s->%s\".\nDo you want to reassign this "
    u"existing key command?",
    {}};
TranslatedString assignButton{u"Assign", {}};
TranslatedString cancelButton{u"Cancel", {}};
TranslatedString removeQuestion{u"Do you want to remove this key command\n\"%s\" ?", {}};
TranslatedString removeButton{u"Remove", {}};
TranslatedString resetQuestion{u"Do you want to reset all key commands?", {}};
TranslatedString resetAllButton{u"Reset All", {}};

// The tree views of the dialog: tree style 6, scroll style 0x13, header 16.
constexpr uint32 kTreeStyle = 6;
constexpr uint64 kTreeScrollStyle = 0x13;
constexpr int32 kTreeHeaderHeight = 0x10;
// The list style of the key list and the list of sets: scroll style 0x60,
// matrix style 0x12.
constexpr int32 kListScrollStyle = 0x60;
constexpr int32 kListMatrixStyle = 0x12;
// The informer flags the dialog builds its trees with.
constexpr uint32 kCommandInformerFlags = 3;
constexpr uint32 kMacroInformerFlags = 2;

// Compares through a narrowed copy, so the caller's string keeps its width; 65001 is the code page
// number of UTF-8. An empty name is compared as "".
bool nameIs(const String& name, const char* text) {
    String narrow(name);
    narrow.narrow(65001);
    return std::strcmp(narrow.isEmpty() ? "" : narrow.chars8(), text) == 0;
}

// Gives 150 by 200 at the origin when the element is no view node or has no rectangle of its own.
URect nodeRect(FTagNode* element) {
    URect rect(0, 0, 150, 200);
    // The tag id is tested first because the cast is valid only for view nodes.
    if (element->getTagId() >= FTagNode::kView)
        if (URect* r = static_cast<FViewNode*>(element)->getRect()) {
            // The values are copied before the reference from getRect is given back, as the
            // rectangle may go with it.
            rect = *r;
            r->dropReference();
        }
    return rect;
}

// The 8-bit text translated, as 16-bit text.
String translated(const ConstString& text) {
    String wide(text);
    wide.widen(0);
    const char16* answer = translatedText(wide.chars16());
    // A missing or empty translation falls back to the widened source text, so a label does not
    // turn blank.
    return String(answer && *answer ? answer : wide.chars16());
}

// Replaces the "%s" of the template one by one with the texts.
String fillIn(const char16* pattern, std::initializer_list<const char16*> texts) {
    String out;
    out.widen(0);
    auto next = texts.begin();
    // Copies the pattern character by character. With "a%sb%s" and the single text "X" the result
    // is "aXb": a placeholder beyond the last text yields nothing. A percent sign not followed by
    // "s" is copied as it stands.
    for (const char16* at = pattern; *at; at++) {
        if (at[0] == u'%' && at[1] == u's') {
            if (next != texts.end())
                out.appendText16(*next++);
            // Steps from the percent sign to the "s"; the loop's own increment then passes the
            // "s".
            at++;
            continue;
        }
        char16 one[2] = {*at, 0};
        out.appendText16(one);
    }
    return out;
}

// The one form in which keys are shown and compared: list rows, the duplicate test and keyOfRow
// all rely on it. Changing the flags in one place only would make equal keys look different. An
// empty result is treated as "no key entered".
String keyText(const UKeyCode& key) {
    String text;
    key.toString(text, true, false);
    text.widen(0);
    return text;
}

bool sameText(const String& a, const String& b) {
    return a.compareFrom(0, b) == 0;
}

}  // namespace

GCommandEditController::GCommandEditController(GCommandManager* manager, const char* templateName)
    : UDialogController(templateName), manager(manager) {
    // The tag picks the handler in objectUpdated, while the name is what lookupValue finds the
    // value by. A new button needs an entry here and a case there.
    values.addBoolValue(this, kOkTag, "ok");
    values.addBoolValue(this, kResetAllTag, "resetAll");
    values.addBoolValue(this, kResetCurrentTag, "resetCurrent");
    values.addBoolValue(this, kShowMacrosTag, "showMacros");
    values.addBoolValue(this, kNewMacroTag, "newMacro");
    values.addBoolValue(this, kDeleteMacroTag, "deleteMacro");
    values.addBoolValue(this, kAddToMacroTag, "addToMacro");
    values.addBoolValue(this, kExpandAllTag, "expandAll");
    values.addBoolValue(this, kCollapseAllTag, "collapseAll");
    values.addBoolValue(this, kRemoveKeyCommandTag, "removeKeyCommand");
    values.addBoolValue(this, kAssignKeyCommandTag, "assignKeyCommand");
    values.addBoolValue(this, kFindCommandFromKeyTag, "findCommandFromKey");
    values.addBoolValue(this, kSearchTag, "search");
    values.addBoolValue(this, kStorageFilterTag, "storageFilter");
    values.addBoolValue(this, kImportKeyFileTag, "importKeyFile");
    values.addBoolValue(this, kStoreAlternateSetTag, "storeAlternateSet");
    values.addBoolValue(this, kDeleteAlternateSetTag, "deleteAlternateSet");
    values.addBoolValue(this, kLoadAlternateSetTag, "loadAlternateSet");
    values.addStringValue(this, kSearchTextTag, "searchText");
    values.addStringValue(this, kAssignedCommandTag, "assignedCommand");
}

// The modified mark is copied too, so a copy of a changed controller also updates the menus in its
// destructor. The views, the watched viewer and the ownership of the macro section are left out.
GCommandEditController::GCommandEditController(const GCommandEditController& other)
    : UDialogController(other.getTemplateName()),
      macroInformer(other.macroInformer),
      manager(other.manager),
      commandInformer(other.commandInformer),
      modified(other.modified) {
    // The informers, each with a reference of the copy (their viewers leave
    // them as the dialog's window goes). The dialog's views stay with the
    // controller that runs it: only it hears of their end.
    if (macroInformer)
        macroInformer->addReference();
    if (commandInformer)
        commandInformer->addReference();
    // The same values, each with a reference of the copy (the container
    // takes over the one added here).
    for (int32 i = 0; i < other.values.getValueCount(); i++) {
        UValue* value = other.values.getValueAt(i);
        value->addReference();
        values.addValue(value, const_cast<UValueContainer&>(other.values).getNameOf(value));
    }
    // A preset controller of its own, storing through the copy, at the
    // preset the original's shows.
    if (other.presetController && makePresetController()) {
        // Notification is off while the value is set, so taking over the shown preset is not
        // reported as if the user had chosen it.
        UPresetListValue* mine = presetController->getPresetListValue();
        mine->enableNotification(false);
        mine->setValue(other.presetController->getPresetListValue()->getValue());
        mine->enableNotification(true);
    }
}

FController* GCommandEditController::clone() const {
    return new GCommandEditController(*this);
}

GCommandEditController::~GCommandEditController() {
    // The handlers only set the mark; the menus are updated once here, however many keys were
    // changed, and not at all if none was.
    if (modified && manager) {
        manager->updateAllMenuKeys();
        manager->updateMacroMenus();
    }
    // The views are gone with the dialog's window; only a hidden macro
    // section is the controller's own.
    if (ownsMacroSection)
        macroSection->dropReference();
    if (presetController)
        presetController->dropReference();
    if (macroInformer)
        macroInformer->dropReference();
    if (commandInformer)
        commandInformer->dropReference();
    // A copy may keep the values: they no longer report here.
    for (int32 i = 0; i < values.getValueCount(); i++)
        if (UValue* value = values.getValueAt(i); value->getTarget() == this)
            value->setTarget(nullptr, 0, false);
    // Comes after the targets are cleared: once the container has let go of the values, the loop
    // above could no longer reach those that a copy still holds.
    values.removeAllValues();
}

// Does nothing when there is no current wizard, no description or no template of this name.
void GCommandEditController::runKeyCommandsDialog(GCommandManager& manager) {
    UIWizard* wizard = UIWizard::currentWizard();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    if (!description || !description->findTemplate(kTemplateName))
        return;
    // The reference from new keeps the controller alive while the dialog runs and is dropped once
    // runDialog returns.
    auto* controller = new GCommandEditController(&manager, kTemplateName);
    controller->runDialog(0x3001, TranslatedString::get(dialogTitle), nullptr);
    controller->dropReference();
}

namespace {

// The constant exists for its initialiser: the lambda runs during static initialisation and hands
// the manager class the two functions, one to open the dialog and one to load the next key set.
const bool servicesRegistered = [] {
    GCommandManager::setKeyCommandsServices(&GCommandEditController::runKeyCommandsDialog,
                                            &GCommandEditController::loadNextAltKeySet);
    return true;
}();

}  // namespace

// --- Values, conditions, sub-controllers -----------------------------------------------------

UValue* GCommandEditController::lookupValue(const char* name, int32) {
    return name ? values.getValue(name) : nullptr;
}

// Knows the single condition "macroCommands", true only when there is a manager with its macro
// flag set. Any other name, and null, is false.
bool GCommandEditController::testCondition(const ConstString& condition) {
    const char* text = condition.chars8();
    if (text && std::strcmp(text, "macroCommands") == 0)
        return manager && (manager->getFlags() & GCommandManager::kMacrosEnabled) != 0;
    return false;
}

// Makes the preset controller on the first request and returns the same one afterwards. It stays
// owned by this controller, whose destructor drops it. If no preset list could be had, the answer
// is null and the next request tries again.
IController* GCommandEditController::getController(const char* name) {
    if (!name || std::strcmp(name, "Preset") != 0)
        return nullptr;
    if (!presetController)
        makePresetController();
    return presetController;
}

UPresetController* GCommandEditController::makePresetController() {
    FPresetPool* pool = FPresetPool::instance();
    FPresetList* list = pool ? pool->getPresetList(kPresetListName, 2, nullptr) : nullptr;
    if (!list)
        return nullptr;
    // This controller is passed as the storage, so a preset list value must not be shared between
    // a controller and its copy; the copy constructor makes a new one for that reason.
    auto* listValue = new UPresetListValue(manager, list, static_cast<IPresetStorage*>(this));
    // The value holds the folder list now; the pool's hand-out goes back.
    list->release();
    presetController = new UPresetController(listValue);
    // The preset controller holds the value from here on, so the reference from new is given back.
    listValue->dropReference();
    return presetController;
}

// --- Views ---------------------------------------------------------------------------------

UView* GCommandEditController::createView(FTagNode* element) {
    // Builds the five views matched by name below and keeps a pointer or informer for each; any
    // other name gives null, as does a call without a manager.
    if (!element || !manager)
        return nullptr;
    const String& name = element->name;
    if (nameIs(name, "commandTree")) {
        auto* tree = new GTree(nullptr, manager, GTree::kSorted);
        auto* informer = new GCommandInformer(tree, kCommandInformerFlags);
        // The informer now holds the tree, so the reference from new goes back; dropping it before
        // the informer was made would destroy the tree.
        tree->dropReference();
        informer->setFlags(informer->getFlags() | GCommandInformer::kStoreHidden);
        auto* view = new GTreeView(nodeRect(element), informer, kTreeStyle, kTreeScrollStyle,
                                   kTreeHeaderHeight);
        // The controller keeps the reference it made.
        if (commandInformer)
            commandInformer->dropReference();
        commandInformer = informer;
        // The template may be built again, so the former viewer is detached first. objectUpdated
        // compares the sender with watchedViewer, so the attached viewer and this pointer have to
        // change together.
        if (watchedViewer)
            watchedViewer->detachDependent(this);
        watchedViewer = view->getViewer();
        if (watchedViewer)
            watchedViewer->attachDependent(this);
        return view;
    }
    if (nameIs(name, "keyList")) {
        keyList = new UStringList(nodeRect(element), kListScrollStyle, kListMatrixStyle, 0,
                                  TranslatedString::get(keysTitle));
        keyList->setSelectionTarget(this, kKeyListSelectionTag);
        return keyList;
    }
    if (nameIs(name, "keyInput")) {
        // Detaches from an earlier key field before the pointer is replaced, since afterwards it
        // could no longer be reached.
        if (keyInput)
            keyInput->detachDependent(this);
        keyInput = new UKeyCodeEdit(nodeRect(element), UTextDisplay::kBorder);
        keyInput->attachDependent(this);
        return keyInput;
    }
    if (nameIs(name, "macroView")) {
        auto* tree = new GTree(nullptr, manager, 0);
        auto* informer = new GMacroCommandInformer(tree, kMacroInformerFlags, this);
        tree->dropReference();
        auto* view = new GTreeView(nodeRect(element), informer, kTreeStyle, kTreeScrollStyle,
                                   kTreeHeaderHeight);
        view->setTitle(TranslatedString::get(macrosTitle));
        if (macroInformer)
            macroInformer->dropReference();
        macroInformer = informer;
        return view;
    }
    if (nameIs(name, "altKeySetList")) {
        altKeySetList = new UStringList(nodeRect(element), kListScrollStyle, kListMatrixStyle, 0,
                                        TranslatedString::get(altKeySetsTitle));
        return altKeySetList;
    }
    return nullptr;
}

// Only remembers the two views by name and returns the view unchanged. The macro section's parent
// is not looked up until viewBuilt.
UView* GCommandEditController::viewCreated(UView* view, FTagNode* element) {
    if (!view || !element)
        return view;
    if (nameIs(element->name, "showMacros"))
        showMacrosView = view;
    else if (nameIs(element->name, "macroControls"))
        macroSection = view;
    return view;
}

void GCommandEditController::viewBuilt(UView*, FTagNode*) {
    // Acts once: it waits until the macro section has been put into a parent, and
    // macroSectionParent being set turns later calls away.
    if (!macroSection || !macroSection->getParent() || macroSectionParent)
        return;
    macroSectionParent = macroSection->getParent();
    // showMacros is a toggle. The section sits in its parent at this point, so the call hides it
    // and the dialog starts without the macros.
    showMacros();
}

// Null when there is no informer, which is also the state after "Before Close", or when its first
// viewer is of another class. Callers have to test the result.
GTreeViewerBase* GCommandEditController::getCommandViewer() const {
    return commandInformer ? dynamic_cast<GTreeViewerBase*>(commandInformer->getViewer(0))
                           : nullptr;
}

GTreeViewerBase* GCommandEditController::getMacroViewer() const {
    return macroInformer ? dynamic_cast<GTreeViewerBase*>(macroInformer->getViewer(0)) : nullptr;
}

// Runs the body while the window holds back its drawing, then draws once. The former state is put
// back rather than set to false, so a call inside another does not end the outer deferral early.
// Without a window the body still runs.
template <typename Body>
void GCommandEditController::withUpdatesDeferred(UView* view, Body body) {
    UWindow* window = view ? view->getWindow() : nullptr;
    bool wasDeferred = window && window->isUpdateDeferred();
    if (window)
        window->setUpdateDeferred(true);
    body();
    if (window) {
        window->setUpdateDeferred(wasDeferred);
        window->updateNow();
    }
}

// --- Messages ------------------------------------------------------------------------------

void GCommandEditController::objectUpdated(CmObject* changed, int32 message) {
    if (!changed)
        return;
    // The class is tested first, since the cast for indexOfValue is valid only for a UValue. A
    // value that is not in this container falls through to the tests for other senders.
    if (changed->isOfClass(UValue::kClassName, true) &&
        values.indexOfValue(static_cast<UValue*>(changed)) >= 0) {
        auto* value = static_cast<UValue*>(changed);
        bool pressed = value->getValue() != 0;
        // These tags act on each report whatever the value, because for some of them zero matters
        // too: the storage filter goes on at 1 and off at 0, and the macro section changes over
        // with each report.
        switch (value->getTag()) {
            case kOkTag:
                closeWithOk();
                return;
            case kShowMacrosTag:
                showMacros();
                return;
            case kSearchTextTag:
                search();
                return;
            case kStorageFilterTag:
                setStorageFilter(value->getValue() > 0);
                return;
            default:
                break;
        }
        // The remaining tags work as push buttons: only a non-zero value runs the handler, so a
        // button value falling back to 0 does nothing.
        if (!pressed)
            return;
        switch (value->getTag()) {
            case kResetAllTag:
                resetAll();
                break;
            case kExpandAllTag:
                expandAll(true);
                break;
            case kCollapseAllTag:
                expandAll(false);
                break;
            case kFindCommandFromKeyTag:
                findCommandFromKey();
                break;
            case kRemoveKeyCommandTag:
                removeKeyCommand();
                break;
            case kAssignKeyCommandTag:
                assignKeyCommand();
                break;
            case kResetCurrentTag:
                resetCurrent();
                break;
            case kSearchTag:
                search();
                break;
            case kImportKeyFileTag:
                importKeyFile();
                break;
            case kStoreAlternateSetTag:
                storeAltKeySet();
                break;
            case kDeleteAlternateSetTag:
                deleteAltKeySet();
                break;
            case kLoadAlternateSetTag:
                loadAltKeySet();
                break;
            case kNewMacroTag:
                newMacro();
                break;
            case kDeleteMacroTag:
                deleteMacroEntry();
                break;
            case kAddToMacroTag:
                addToMacro();
                break;
            default:
                break;
        }
        return;
    }
    // A change in the command tree's viewer may mean another selection, so the list of keys is
    // made anew for it.
    if (watchedViewer && changed == watchedViewer) {
        rebuildKeyList();
        return;
    }
    if (keyInput && changed == keyInput) {
        keyTyped();
        return;
    }
    // A changed macro also has an entry in the command tree, which is refreshed here so that both
    // trees agree.
    if (changed->isOfClass(GMacroCommand::kClassName, true) && commandInformer)
        commandInformer->refreshObject(changed, false, true);
    (void)message;
}

int32 GCommandEditController::notify(FMessage& message) {
    if (message.isMessage("Before Open")) {
        refreshAltKeySetList();
        if (commandInformer && commandInformer->getTree()) {
            GTree* tree = commandInformer->getTree();
            commandInformer->refreshObject(tree->getRoot(), true, true);
        }
        // "Before Close" stores the selected command in this object, so the dialog can open again
        // on the command it was left at.
        GCommand& last = GCommandManager::getLastCommand();
        selectCommand(last.getCategory().chars8(), last.getName().chars8());
        return 0;
    }
    if (message.isMessage("Before Close")) {
        // Read before anything is released, as the selection is found through the informer's
        // viewer. The address test keeps the last command from being assigned to itself.
        if (GCommand* selected = getSelectedCommand()) {
            GCommand& last = GCommandManager::getLastCommand();
            if (&last != selected)
                last.assignFrom(*selected);
        }
        // Detached while the viewer still exists; the pointer is cleared so that nothing later
        // compares a sender with it.
        if (watchedViewer) {
            watchedViewer->detachDependent(this);
            watchedViewer = nullptr;
        }
        if (keyInput)
            keyInput->detachDependent(this);
        // A hidden section is not in the window and would not go with it, so the controller's
        // reference is dropped here. Clearing the mark keeps the destructor from dropping it a
        // second time.
        if (ownsMacroSection) {
            macroSection->dropReference();
            ownsMacroSection = false;
        }
        // The window takes the views with it.
        keyInput = nullptr;
        keyList = nullptr;
        altKeySetList = nullptr;
        showMacrosView = nullptr;
        macroSection = nullptr;
        macroSectionParent = nullptr;
        if (commandInformer)
            commandInformer->dropReference();
        if (macroInformer)
            macroInformer->dropReference();
        // Cleared after the references are dropped, so the destructor does not drop them again and
        // getCommandViewer and getMacroViewer give null from now on.
        commandInformer = nullptr;
        macroInformer = nullptr;
        return 1;
    }
    if (message.isMessage("MsgWindowSized")) {
        auto* window = dynamic_cast<UWindow*>(message.getObject("Window"));
        auto* oldSize = dynamic_cast<URect*>(message.getObject("OldSize"));
        if (!window || !oldSize)
            return 0;
        UView* first = window->getFirstChild();
        uint32 attach = first ? first->getFlags() & UView::kAttachAll : 0;
        // A hidden section has no parent to resize it, so its frame is kept in step by hand,
        // following the attachment flags of the window's first child. A section that is shown is
        // left alone.
        if (macroSection && !macroSection->getParent() && attach) {
            int32 dx = window->getWidth() - oldSize->getWidth();
            int32 dy = window->getHeight() - oldSize->getHeight();
            URect frame(macroSection->getFrame());
            // If the window grows from 400 to 450, dx is 50. Attached at the right only, both
            // edges move by 50 and the width stays; attached at both sides, only the right edge
            // moves and the section becomes 50 wider. The vertical edges below follow the same
            // rule with dy.
            if (attach & UView::kAttachRight) {
                frame.right += dx;
                if (!(attach & UView::kAttachLeft))
                    frame.left += dx;
            }
            if (attach & UView::kAttachBottom) {
                frame.bottom += dy;
                if (!(attach & UView::kAttachTop))
                    frame.top += dy;
            }
            if (frame != macroSection->getFrame())
                macroSection->setFrame(frame, false);
        }
        return 1;
    }
    // A "Key Commands" action of the "File" category that reaches the open dialog closes it,
    // without the save that closeWithOk adds. Other actions go on to the final 0.
    if (message.isMessage("Interpret")) {
        CmObject* object = message.getObject("Action");
        auto* action = dynamic_cast<GAction*>(object);
        if (action && action->getCategory().compareFrom(0, ConstString("File")) == 0 &&
            action->getName().compareFrom(0, ConstString("Key Commands")) == 0) {
            closeDialog();
            return 1;
        }
    }
    return 0;
}

// --- Keys ----------------------------------------------------------------------------------

GTreeEntry* GCommandEditController::selectedEntry(GTreeViewerBase* viewer) {
    // Gives the first selected object that is a tree entry, or null without a viewer or selection.
    // The iterator belongs to this method and is deleted once the search has ended.
    if (!viewer)
        return nullptr;
    CmIterator* walk = viewer->newSelectedEntriesIterator();
    if (!walk)
        return nullptr;
    GTreeEntry* found = nullptr;
    while (!walk->done() && !found)
        if (CmObject* object = walk->next())
            if (object->isOfClass(GTreeEntry::kClassName, true))
                found = static_cast<GTreeEntry*>(object);
    delete walk;
    return found;
}

// Null when nothing is selected or the entry's data is not a command, as on a category row. The
// handlers take null as nothing to do.
GCommand* GCommandEditController::getSelectedCommand() {
    GTreeEntry* entry = selectedEntry(getCommandViewer());
    CmObject* data = entry ? entry->getData() : nullptr;
    return data && data->isOfClass(GCommand::kClassName, true) ? static_cast<GCommand*>(data)
                                                               : nullptr;
}

void GCommandEditController::selectEntry(GTreeEntry* entry) {
    GTreeViewerBase* viewer = getCommandViewer();
    if (!viewer || !entry)
        return;
    viewer->setFocusEntry(entry, false, true, true);
    // Called directly, so the key list fits the new selection by the time the caller goes on,
    // whether or not the viewer reports the change.
    rebuildKeyList();
}

bool GCommandEditController::selectCommand(const char* category, const char* name) {
    if (!commandInformer || !manager || !category || !name)
        return false;
    GCommand* command = manager->findCommand(category, name);
    GTree* tree = commandInformer->getTree();
    if (!command || !tree)
        return false;
    // Entries are looked up in the tree, so branches not opened yet have to be loaded first;
    // otherwise a command inside one would not be found.
    tree->loadAllChildren();
    GTreeEntry* entry = tree->findEntryMatching(command);
    if (!entry)
        return false;
    selectEntry(entry);
    return true;
}

void GCommandEditController::rebuildKeyList() {
    if (!keyList)
        return;
    keyList->removeAll();
    GCommand* command = getSelectedCommand();
    if (command && manager) {
        CmArray keys;
        manager->collectKeys(command->getCategory().chars8(), command->getName().chars8(), keys);
        // The rows hold only texts, not the keys themselves; removeKeyCommand therefore goes
        // through keyOfRow to get from a row back to its key.
        for (int32 i = 0; i < keys.getCount(); i++)
            keyList->addString(keyText(static_cast<GKeyCommand*>(keys.at(i))->getKey()).chars16());
    }
    keyList->selectRow(0);
}

void GCommandEditController::setAssignedCommand(const char16* text) {
    if (UValue* value = valueOf(kAssignedCommandTag))
        value->fromString(text ? text : u"");
}

void GCommandEditController::keyTyped() {
    if (!keyInput || !manager)
        return;
    String text = keyText(keyInput->getKey());
    // A binding names its command by category and name, so two lookups are needed. A key that is
    // unbound, or whose binding names a command the manager does not find, shows as unassigned.
    GKeyCommand* binding = text.isEmpty() ? nullptr : manager->findKeyCommand(keyInput->getKey());
    GCommand* command =
        binding ? manager->findCommand(binding->getCategory().chars8(), binding->getName().chars8())
                : nullptr;
    if (!command) {
        setAssignedCommand(u"");
        return;
    }
    // For the category "File" and a command titled "Save" the text becomes "File - Save".
    String shown = translated(binding->getCategory());
    shown.appendText16(u" - ");
    shown.appendText16(command->getTitle().chars16());
    setAssignedCommand(shown.chars16());
}

// Pass true when the contents of the trees may have changed, as after a full reset, and false when
// only bindings have: then a redraw of the command tree is enough. Both ways the key list and the
// assigned command are worked out again, since each is derived from the bindings.
void GCommandEditController::keyCommandsChanged(bool withTrees) {
    GTreeViewerBase* commandViewer = getCommandViewer();
    if (withTrees) {
        modified = 1;
        GTreeViewerBase* macroViewer = getMacroViewer();
        // An open title editor finishes first: its entry may be reloaded.
        if (macroViewer)
            macroViewer->setEditControl(nullptr);
        // Both trees are refreshed inside one deferral, so the window is drawn once, with the two
        // in agreement.
        withUpdatesDeferred(commandViewer ? commandViewer : macroViewer, [&] {
            if (macroInformer && macroInformer->getTree())
                macroInformer->refreshObject(macroInformer->getTree()->getRoot(), true, true);
            if (commandInformer && commandInformer->getTree() && manager) {
                GTree* tree = commandInformer->getTree();
                // Only the branch of the "Macro" category is refreshed when the tree has an entry
                // for it; otherwise the whole tree is, from its root.
                GCommandCategory* macros = manager->findCategory("Macro");
                GTreeEntry* entry = macros ? tree->findEntryByData(macros) : nullptr;
                commandInformer->refreshObject(
                    entry ? static_cast<CmObject*>(entry) : tree->getRoot(), true, true);
            }
            if (macroViewer)
                macroViewer->invalidate();
            if (commandViewer)
                commandViewer->invalidate();
        });
    }
    modified = 1;
    if (commandViewer)
        commandViewer->redraw();
    rebuildKeyList();
    keyTyped();
}

void GCommandEditController::assignKeyCommand() {
    GCommand* command = getSelectedCommand();
    if (!keyList || !keyInput || !command || !manager)
        return;
    UKeyCode key = keyInput->getKey();
    String text = keyText(key);
    if (text.isEmpty())
        return;
    // A key the selected command already has ends the method here, before the lookup below could
    // ask the user to take the command's key from itself.
    for (int32 i = 0; i < keyList->getCount(); i++)
        if (sameText(keyList->getString(i), text))
            return;
    // The old binding has to go before the new one is added. The user is asked only if the old
    // binding's command still exists; a binding to an unknown command is replaced without a
    // question.
    if (GKeyCommand* binding = manager->findKeyCommand(key)) {
        if (GCommand* other = manager->findCommand(binding->getCategory().chars8(),
                                                   binding->getName().chars8())) {
            String category = translated(binding->getCategory());
            String question =
                fillIn(TranslatedString::get(reassignQuestion),
                       {text.chars16(), category.chars16(), other->getTitle().chars16()});
            // An answer of 1 stands for the first button, Assign. With any other answer the method
            // returns before a binding has been touched.
            if (showAlert(question.chars16(), 0, TranslatedString::get(assignButton),
                          TranslatedString::get(cancelButton)) != 1)
                return;
        }
        manager->removeKeyCommand(key);
    }
    manager->addKeyCommand(command->getCategory().chars8(), command->getName().chars8(), key);
    keyCommandsChanged(false);
}

UKeyCode GCommandEditController::keyOfRow(const String& text) {
    // The row shows one of the selected command's keys; the text is parsed
    // only when none of them shows it.
    if (GCommand* command = getSelectedCommand()) {
        CmArray keys;
        manager->collectKeys(command->getCategory().chars8(), command->getName().chars8(), keys);
        // The row was made with keyText from one of these keys, so comparing in the same form
        // leads back to the exact key object.
        for (int32 i = 0; i < keys.getCount(); i++) {
            const UKeyCode& key = static_cast<GKeyCommand*>(keys.at(i))->getKey();
            if (sameText(keyText(key), text))
                return key;
        }
    }
    UKeyCode key;
    key.fromString(text.chars16(), true);
    return key;
}

void GCommandEditController::removeKeyCommand() {
    if (!keyList || !manager)
        return;
    int32 row = keyList->getSelection();
    // The selection may be negative or out of range, for instance when the list is empty, and is
    // checked before it is used as an index.
    if (row < 0 || row >= keyList->getCount())
        return;
    // A copy, because the text is still compared with the key field after the row has been
    // removed.
    String text(keyList->getString(row));
    String question = fillIn(TranslatedString::get(removeQuestion), {text.chars16()});
    if (showAlert(question.chars16(), 1, TranslatedString::get(removeButton),
                  TranslatedString::get(cancelButton)) != 1)
        return;
    UKeyCode key = keyOfRow(text);
    if (!manager->removeKeyCommand(key))
        return;
    // Only this row is taken out, and only after the manager has confirmed the removal, so the
    // list does not lose a key that is still bound.
    keyList->removeString(row);
    modified = 1;
    if (GTreeViewerBase* viewer = getCommandViewer())
        viewer->redraw();
    // If the key field shows the key just removed, it is emptied and the change signalled, which
    // leads through objectUpdated to keyTyped and clears the assigned command as well.
    if (keyInput && sameText(keyText(keyInput->getKey()), text)) {
        keyInput->clearKey();
        keyInput->signalChange(1);
    }
}

void GCommandEditController::resetAll() {
    if (!manager ||
        showAlert(TranslatedString::get(resetQuestion), 1, TranslatedString::get(resetAllButton),
                  TranslatedString::get(cancelButton)) != 1)
        return;
    manager->resetToDefaults();
    // The trees are rebuilt too, as the reset is not limited to the selected command.
    keyCommandsChanged(true);
}

void GCommandEditController::resetCurrent() {
    GCommand* command = getSelectedCommand();
    if (!command || !manager)
        return;
    const char* category = command->getCategory().chars8();
    const char* name = command->getName().chars8();
    // The command's present keys go first, so keys the user added do not survive next to the
    // defaults.
    manager->removeKeys(category, name);
    for (int32 i = 0; i < command->countDefaultKeys(); i++) {
        UKeyCode key = command->getDefaultKey(i);
        // A default key may meanwhile belong to another command. It is taken from there without a
        // question, unlike in assignKeyCommand, so that the command gets back its full set of
        // defaults.
        manager->removeKeyCommand(key);
        manager->addKeyCommand(category, name, key);
    }
    keyCommandsChanged(false);
}

void GCommandEditController::findCommandFromKey() {
    if (!keyInput || !manager || keyText(keyInput->getKey()).isEmpty())
        return;
    // An unbound key leaves the selection as it is.
    if (GKeyCommand* binding = manager->findKeyCommand(keyInput->getKey()))
        selectCommand(binding->getCategory().chars8(), binding->getName().chars8());
}

void GCommandEditController::search() {
    UValue* value = valueOf(kSearchTextTag);
    if (!commandInformer || !commandInformer->getTree() || !value)
        return;
    String text;
    value->toString(text);
    text.widen(0);
    if (text.isEmpty())
        return;
    String pattern;
    pattern.widen(0);
    // A star is added at each end that lacks one, so the text may stand anywhere in a title:
    // "save", "save*" and "*save" all become "*save*", and a lone "*" stays as it is.
    if (text.chars16()[0] != u'*')
        pattern.appendText16(u"*");
    pattern.appendText16(text.chars16());
    if (text.chars16()[text.length() - 1] != u'*')
        pattern.appendText16(u"*");
    CmRegularExpression matcher(pattern.chars16(), false);

    GTree* tree = commandInformer->getTree();
    tree->loadAllChildren();
    GCommand* selected = getSelectedCommand();
    GTreeEntry* selectedAt = selected ? tree->findEntryByData(selected) : nullptr;
    // The search starts behind the selected command and wraps around. With A, B, C, D and B
    // selected, pass 0 skips A and B and tests C and D; pass 1 tests from A again. If the walk
    // does not meet the selected entry, pass 0 skips every command and pass 1 does the whole
    // search.
    for (int32 pass = 0; pass < 2; pass++) {
        bool skipping = pass == 0 && selectedAt != nullptr;
        bool skipped = false;
        const FString* previousCategory = nullptr;
        GTreeIterator walk(tree, GTreeIterator::kDescend | GTreeIterator::kFiltered | 0x1);
        while (!walk.isDone()) {
            GTreeEntry* entry = walk.next();
            CmObject* data = entry ? entry->getData() : nullptr;
            if (!data || !data->isOfClass(GCommand::kClassName, true))
                continue;
            // The selected command is itself skipped, so searching again moves on instead of
            // finding the same entry.
            if (skipping) {
                skipped = true;
                if (entry == selectedAt)
                    skipping = false;
                continue;
            }
            auto* command = static_cast<GCommand*>(data);
            // The title is tried first; the category is tried only when it differs from that of
            // the command tested before. Skipped commands do not set previousCategory, so the
            // first one behind the selection has its category tested as well, and repeated
            // searches for a category name step through its commands one by one.
            bool found = matcher.match(command->getTitle().chars16());
            if (!found &&
                (!previousCategory || !sameText(*previousCategory, command->getCategory())))
                found = matcher.match(translated(command->getCategory()).chars16());
            previousCategory = &command->getCategory();
            if (found) {
                selectEntry(entry);
                return;
            }
        }
        // If nothing was skipped, pass 0 has already tested every command and a second pass would
        // only repeat it.
        if (!skipped)
            return;
    }
}

void GCommandEditController::showMacros() {
    if (!macroSection || !macroSectionParent)
        return;
    UScheme* scheme = UScheme::getCurrent(UScheme::dialogScheme);
    int32 margin = scheme ? scheme->getMetric(UScheme::findMetric("margin")) : 8;
    // Whether the section has a parent is the only record of its state, so each call changes it
    // over: without a parent it is shown, with one it is hidden.
    bool show = macroSection->getParent() == nullptr;
    // The parent's reference passes to the controller while the section is
    // hidden, and back when it is shown.
    if (show) {
        macroSectionParent->insertViewShifting(macroSection, margin,
                                               UView::kShiftVertical | UView::kShiftTowardsEnd);
        ownsMacroSection = false;
    } else {
        macroSectionParent->removeViewShifting(macroSection,
                                               UView::kShiftVertical | UView::kShiftTowardsEnd);
        ownsMacroSection = true;
    }
    // The title names what the next press will do, so it reads "Hide Macros" once the section is
    // shown.
    if (showMacrosView)
        showMacrosView->setTitle(TranslatedString::get(show ? hideMacrosText : showMacrosText));
}

void GCommandEditController::expandAll(bool expand) {
    if (GTreeViewerBase* viewer = getCommandViewer())
        viewer->setAllExpanded(expand);
}

void GCommandEditController::closeWithOk() {
    // The bindings were changed in the manager as the user worked, so OK has nothing to apply and
    // only closes and saves. Using the manager afterwards relies on the controller outliving
    // closeDialog, which the reference held by runKeyCommandsDialog ensures.
    closeDialog();
    GCommandManager::saveKeyCommands(manager);
}

}  // namespace Kestrovan
