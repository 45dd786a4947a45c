// GCommandEditController: the Store column and the editing of macros in the
// macro tree.
#include "containers/translatedstring.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/gmacrocommand.h"
#include "edit/keycommands/gcommandeditcontroller.h"
#include "edit/keycommands/gcommandinformer.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "edit/treeviewer/gtreeview.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/views/uwindow.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

TranslatedString notInMacro{u"This command is not allowed to be used in a macro!", {}};
TranslatedString newCommandTitle{u"New Command", {}};

// The viewer styles of the Store column's lines.
constexpr uint32 kStoreColumnLines = 0xC0;

// Null gives false, so callers can pass an entry's getData() unchecked. A true answer is what
// permits the static_cast that follows at the call sites.
bool isMacro(CmObject* object) {
    return object && object->isOfClass(GMacroCommand::kClassName, true);
}

// Macros pass this test as well, so where the two differ isMacro has to be asked first.
bool isCommand(CmObject* object) {
    return object && object->isOfClass(GCommand::kClassName, true);
}

}  // namespace

void GCommandEditController::setStorageFilter(bool on) {
    GTreeViewerBase* viewer = getCommandViewer();
    auto* view = viewer ? dynamic_cast<GTreeView*>(viewer->findScrollView()) : nullptr;
    if (!commandInformer || !view)
        return;
    UWindow* window = view->getWindow();
    // The earlier state is kept and put back at the end, so a caller that has already deferred
    // updates does not lose that here.
    bool wasDeferred = window && window->isUpdateDeferred();
    if (window)
        window->setUpdateDeferred(true);
    uint32 flags = commandInformer->getFlags();
    // The flag says hidden, so switching the column on clears it. It also decides what is stored:
    // buildKeySetAttributes takes only marked commands while the column is shown.
    commandInformer->setFlags(on ? flags & ~GCommandInformer::kStoreHidden
                                 : flags | GCommandInformer::kStoreHidden);
    auto* columns = new UColumnList(UColumnList::kMove | UColumnList::kSize);
    commandInformer->setupColumns(nullptr, columns, 0);
    // Only the two line bits change: a style of 0x0F becomes 0xCF when on and 0x0F again when off.
    viewer->setStyle(on ? viewer->getStyle() | kStoreColumnLines
                        : viewer->getStyle() & ~kStoreColumnLines);
    view->setColumnList(columns);
    // Gives up this method's own reference, once the view has been given the list.
    columns->dropReference();
    if (window) {
        window->setUpdateDeferred(wasDeferred);
        window->updateNow();
    }
}

void GCommandEditController::newMacro() {
    if (!manager)
        return;
    if (GCommandCategory* macros = manager->findCategory("Macro"))
        for (int32 i = 0; i < macros->countCommands(); i++) {
            GCommand* command = macros->getCommand(i);
            // One macro without steps is enough: while it exists no further one is created, so
            // repeated clicks do not pile up empty macros.
            if (isMacro(command) && static_cast<GMacroCommand*>(command)->countCommands() == 0)
                return;
        }
    GMacroCommand* macro =
        manager->createMacro("New Command", TranslatedString::get(newCommandTitle));
    if (!macro)
        return;
    // The new macro has no entry until the trees are read again, so this must come before
    // findEntryByData.
    refreshTrees();
    GTreeViewerBase* viewer = getMacroViewer();
    GTree* tree = macroInformer ? macroInformer->getTree() : nullptr;
    GTreeEntry* entry = tree ? tree->findEntryByData(macro) : nullptr;
    if (!viewer || !entry)
        return;
    viewer->revealEntry(entry, false);
    GTreeRowInfo info;
    info.entry = entry;
    URect rowRect;
    // Renaming needs the row's rectangle in an open window. Without one the macro still exists,
    // under its default title.
    if (viewer->isWindowOpen() && viewer->getEntryRowRect(info, rowRect))
        viewer->startRename(entry, rowRect);
}

void GCommandEditController::deleteMacroEntry() {
    GTreeViewerBase* viewer = getMacroViewer();
    // A title being edited is taken before its macro may go.
    if (viewer)
        viewer->setEditControl(nullptr);
    GTree* tree = macroInformer ? macroInformer->getTree() : nullptr;
    GTreeEntry* entry = selectedEntry(viewer);
    GTreeEntry* parent = entry ? entry->getParentEntry() : nullptr;
    // An entry without a parent or without data cannot be deleted.
    if (!tree || !entry || !entry->getData() || !parent)
        return;
    // The entry to go to is picked while the siblings are still linked. Of steps A, B, C, deleting
    // B leads to C, deleting C leads to B, and deleting a lone step leads to its macro.
    GTreeEntry* next = entry->getNextSibling();
    if (!next)
        next = entry->getPreviousSibling();
    if (!next)
        next = parent;
    viewer->revealEntry(next, false);
    CmObject* data = entry->getData();
    // The parent is tested first: a macro used as a step in another macro is only taken out of
    // that one and stays in the manager.
    if (isMacro(parent->getData()) && isCommand(data)) {
        auto* macro = static_cast<GMacroCommand*>(parent->getData());
        auto* step = static_cast<GCommand*>(data);
        tree->removeEntry(entry);
        tree->signalChange(GTree::kChanged);
        macro->removeCommand(step);
        // This path does not read the trees again, so the change is recorded here.
        modified = 1;
        // The viewer lets go of its selection when an entry leaves.
        viewer->setFocusEntry(next, false, true, true);
        return;
    }
    if (isMacro(data) && manager) {
        // A copy of the name, since the macro that owns the original is about to be removed.
        String name(static_cast<GMacroCommand*>(data)->getName());
        name.narrow(0);
        manager->removeCommand("Macro", name.chars8());
        refreshTrees();
    }
}

void GCommandEditController::addToMacro() {
    GTreeViewerBase* viewer = getMacroViewer();
    GTree* tree = macroInformer ? macroInformer->getTree() : nullptr;
    GTreeEntry* target = selectedEntry(viewer);
    if (!tree || !target)
        return;
    GMacroCommand* macro = nullptr;
    GTreeEntry* macroEntry = nullptr;
    // -1 means append at the end, the case where the macro itself is selected.
    int32 position = -1;
    if (isMacro(target->getData())) {
        macro = static_cast<GMacroCommand*>(target->getData());
        macroEntry = target;
    } else if (isCommand(target->getData()) && target->getParentEntry() &&
               isMacro(target->getParentEntry()->getData())) {
        macroEntry = target->getParentEntry();
        macro = static_cast<GMacroCommand*>(macroEntry->getData());
        // Counts the steps before the selected one, so that the new step goes right after it. With
        // the second of three steps selected, index is 1 and position 2, and the new step becomes
        // the third.
        int32 index = 0;
        for (GTreeEntry* at = macroEntry->getFirstChild(); at && at != target;
             at = at->getNextSibling())
            index++;
        position = index + 1;
    }
    if (!macro)
        return;
    GCommand* source = getSelectedCommand();
    // A macro cannot be added to itself.
    if (!source || source == macro)
        return;
    if (!GMacroCommand::isAllowedInMacro(source->getCategory().chars8(),
                                         source->getName().chars8())) {
        showAlert(TranslatedString::get(notInMacro));
        return;
    }
    modified = 1;
    if (position >= 0) {
        macro->insertCommand(source, position);
        // The macro's entries are brought up to date first; only then does getChildAt find the new
        // step at its position.
        macroInformer->refreshObject(macro, true, true);
        if (GTreeEntry* step = macroEntry->getChildAt(position))
            viewer->revealEntry(step, false);
        return;
    }
    macro->appendCommand(source);
    macroInformer->refreshObject(macro, true, true);
    // A collapsed macro would hide the appended step, so it is expanded, and the viewer's size is
    // worked out anew before it is redrawn.
    if (!macroEntry->hasFlag(GTreeEntry::kExpanded)) {
        tree->setExpanded(macroEntry, true);
        viewer->updateSize(true, true);
        viewer->redraw();
    }
}

}  // namespace Kestrovan
