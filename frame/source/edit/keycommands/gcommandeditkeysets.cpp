// GCommandEditController: alternative key sets (XML key-command files in the
// folder "Alt_Keycommands" of the preferences folder) and key-command
// presets, which hold the same content.
#include <memory>

#include "base/onetimeprocedure.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "containers/iptr.h"
#include "containers/translatedstring.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/gmacrocommand.h"
#include "edit/keycommands/gcommandeditcontroller.h"
#include "edit/keycommands/gcommandinformer.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "edit/trees/gtreeiterator.h"
#include "gui/app/ucommondialog.h"
#include "gui/lists/ustringlist.h"
#include "containers/fattributes.h"
#include "gui/views/upopupwindow.h"
#include "storage/fnfileiterator.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fsafesave.h"
#include "storage/fxmlarchive.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

// How long the name of a loaded set is shown.
constexpr int32 kLoadedMessageTime = 1400;

TranslatedString nameTitle{u"Name", {}};
TranslatedString removeSetQuestion{u"Do you want to remove this key command set?", {}};
TranslatedString removeButton{u"Remove", {}};
TranslatedString cancelButton{u"Cancel", {}};
TranslatedString badSetName{
    u"A key command set needs a plain name without \"/\", and not \".\" or \"..\".", {}};

// Drops the one reference that collectAltKeySets took for each path. The vector is emptied too, so
// no pointer is left behind that could be used or dropped twice.
void releaseAll(std::vector<FNPath*>& paths) {
    for (FNPath* path : paths) path->dropReference();
    paths.clear();
}

// The set file at the position of the listing (a reference for the caller),
// or null.
FNPath* setAt(int32 index) {
    // The folder is listed afresh on each call. An index fits a row of the dialog's list because
    // refreshAltKeySetList fills its rows from this same listing, in the same order.
    std::vector<FNPath*> sets;
    GCommandEditController::collectAltKeySets(sets);
    FNPath* found = nullptr;
    if (index >= 0 && index < int32(sets.size())) {
        found = sets[size_t(index)];
        // This second reference belongs to the caller. releaseAll drops the listing's own
        // reference on every path, the found one included.
        found->addReference();
    }
    releaseAll(sets);
    return found;
}

// Reads the set into the manager; false when it cannot be read or loaded.
bool loadSet(FNPath* path, GCommandManager& manager, bool* opened) {
    // Read as the settings files are: what is no file is refused and told
    // (written again only when the user saves the set, so its notice
    // promises no kept copy).
    FStream* stream = gFileSystem ? FXmlArchive::openSettingsFile(path, path->getName(), nullptr,
                                                                  FXmlArchive::neverWritten)
                                  : nullptr;
    if (opened)
        *opened = stream != nullptr;
    if (!stream)
        return false;
    bool loaded = false;
    {
        // The tree and the archive live in this inner block so that the archive, which reads from
        // the stream, is gone before the stream is closed. A failed read ends the && early, so the
        // manager is not handed a half-read tree.
        Held<FAttributes> tree(FAttributes::newTree());
        if (tree) {
            FXmlArchive archive(stream, FXmlArchive::kReading);
            loaded = archive.read(GCommandManager::kKeyCommandsRoot, tree.get()) &&
                     manager.loadAttributes(*tree);
        }
    }
    gFileSystem->closeStream(stream);
    return loaded;
}

// The name as the list and the popup show it, without the extension. It is widened because the
// callers take it with chars16().
String setName(FNPath* path) {
    String name;
    path->getNameWithoutExtension(name, false);
    name.widen(0);
    return name;
}

OneTimeProcedure migration(true, &GCommandEditController::migrateAltKeySets,
                           "GCommandEditController", 50);

}  // namespace

// One position for the whole program, not one per controller, since loadNextAltKeySet runs without
// a dialog. The reference lets callers move it; it starts at 0 and lasts until the program ends.
int32& GCommandEditController::toggleIndex() {
    static int32 index = 0;
    return index;
}

FNPath* GCommandEditController::newAltKeySetsFolder(int32 location) {
    // None where the standard folder cannot be used (in the preferences
    // folder: a link or folder another user may have placed is on its way).
    return FNPath::newInStandardFolder(ConstString(kAltKeySetsFolder), location, FPath::kFolder,
                                       nullptr, true);
}

// Appends to the vector and leaves it as it was when there is no folder. Whoever calls this owes
// one dropReference per path, which releaseAll does.
void GCommandEditController::collectAltKeySets(std::vector<FNPath*>& sets) {
    Held<FNPath> folder(newAltKeySetsFolder(FNPath::kPreferencesFolder));
    if (!folder)
        return;
    FNFileIterator listing(folder.get(), 0);
    FFileType& xml = FXmlArchive::getFileType();
    while (FPath* entry = listing.next()) {
        // Subfolders and files of other types get no index, so positions count set files only.
        if (entry->getKind() != FPath::kFile || !entry->getFileType().matches(xml))
            continue;
        // The clone gives the caller a path of its own that stays valid after the listing has
        // gone.
        sets.push_back(static_cast<FNPath*>(entry->clone()));
    }
}

// --- Content -------------------------------------------------------------------------------

bool GCommandEditController::buildKeySetAttributes(FAttributes& attributes) {
    if (!manager)
        return false;
    GTree* tree = commandInformer ? commandInformer->getTree() : nullptr;
    // Marks count only while the Store column is shown. Without a command tree there is nothing to
    // mark, so then too the manager saves all its keys.
    if (!tree || !commandInformer->isStoreShown()) {
        manager->saveAttributes(attributes);
        return true;
    }
    std::vector<GMacroCommand*> macros;
    FAttributes* categoryItem = nullptr;
    const FString* categoryName = nullptr;
    bool taken = false;
    // Commands are grouped as they come, which relies on those of one category following each
    // other in the walk. Marked File/Open, File/Save and Edit/Copy give two "Categories" items:
    // File with two "Commands", then Edit with one.
    GTreeIterator walk(tree, GTreeIterator::kAll);
    while (!walk.isDone()) {
        GTreeEntry* entry = walk.next();
        CmObject* data = entry ? entry->getData() : nullptr;
        // Entries that carry no command, such as category rows, are passed over even when marked;
        // the categories are made from the commands themselves.
        if (!entry->hasFlag(GCommandInformer::kMarked) || !data ||
            !data->isOfClass(GCommand::kClassName, true))
            continue;
        auto* command = static_cast<GCommand*>(data);
        if (!categoryName || categoryName->compareFrom(0, command->getCategory()) != 0) {
            // A new category begins, so the finished one is handed to the attributes. From here on
            // this method no longer drops it.
            if (categoryItem)
                attributes.appendSubAttributes("Categories", categoryItem);
            categoryItem = FAttributes::newTree();
            if (!categoryItem)
                return false;
            categoryItem->setStringObject("Name", command->getCategory(), true);
            // Points at the command's own string rather than a copy, for comparing with the next
            // marked command.
            categoryName = &command->getCategory();
        }
        FAttributes* commandItem = FAttributes::newTree();
        if (!commandItem)
            break;
        commandItem->setStringObject("Name", command->getName(), true);
        manager->saveCommandAttributes(*commandItem, command);
        categoryItem->appendSubAttributes("Commands", commandItem);
        // A macro is written twice over: above as a command with its keys, and through saveMacros
        // after the walk.
        if (command->isOfClass(GMacroCommand::kClassName, true))
            macros.push_back(static_cast<GMacroCommand*>(command));
        taken = true;
    }
    // With no command taken the result is false, so createPresetState returns null and
    // storeAltKeySetAs writes no file. A category item begun by then was never handed over and has
    // to be dropped here.
    if (!taken) {
        if (categoryItem)
            categoryItem->dropReference();
        return false;
    }
    // The walk hands over a category only when the next one starts, so the last one is still open
    // here.
    if (categoryItem)
        attributes.appendSubAttributes("Categories", categoryItem);
    if (!macros.empty())
        manager->saveMacros(attributes, macros);
    return true;
}

// The caller gets the new tree with its reference, or null when there is nothing to store; a tree
// that stayed unfilled is dropped here.
FAttributes* GCommandEditController::createPresetState(CmObject*) {
    FAttributes* attributes = FAttributes::newTree();
    if (attributes && !buildKeySetAttributes(*attributes)) {
        attributes->dropReference();
        return nullptr;
    }
    return attributes;
}

bool GCommandEditController::restorePresetState(CmObject*, FAttributes* state) {
    if (!state || !manager)
        return false;
    manager->loadAttributes(*state);
    refreshTrees();
    return true;
}

// --- The sets --------------------------------------------------------------------------------

void GCommandEditController::refreshAltKeySetList() {
    if (!altKeySetList)
        return;
    // Rows are added in listing order and must stay so: delete and load pass the row number to
    // setAt as an index.
    altKeySetList->removeAll();
    std::vector<FNPath*> sets;
    collectAltKeySets(sets);
    for (FNPath* path : sets) altKeySetList->addString(setName(path).chars16());
    releaseAll(sets);
}

void GCommandEditController::storeAltKeySet() {
    String name;
    // Any answer but 1 leaves without storing.
    if (UCommonDialog::runInputDialog(TranslatedString::get(nameTitle),
                                      TranslatedString::get(nameTitle), u"", name, false) != 1)
        return;
    storeAltKeySetAs(name);
}

bool GCommandEditController::storeAltKeySetAs(const String& typed) {
    String name(typed);
    name.widen(0);
    // One plain name inside the sets folder: no separators, no parent.
    if (!SafeSave::isBareName(name)) {
        showAlert(TranslatedString::get(badSetName));
        return false;
    }
    // The content is built before the folder or a file is touched, so when nothing is marked an
    // existing set of the same name stays as it is.
    Held<FAttributes> content(FAttributes::newTree());
    if (!content || !buildKeySetAttributes(*content) || !gFileSystem)
        return false;
    Held<FNPath> folder(newAltKeySetsFolder(FNPath::kPreferencesFolder));
    if (!folder)
        return false;
    // Written as the other files beside the settings are: through no link
    // or folder another user may have placed, a refused file kept first.
    Held<FNPath> target(new FNPath(name, *folder, FPath::kFile));
    target->setFileType(FXmlArchive::getFileType());
    // The type has to be set first, since the extension comes from it. collectAltKeySets lists
    // files of this type only.
    target->applyFileTypeExtension(false);
    bool stored = FXmlArchive::writeSettingsFile(target.get(), [&content](FStream* stream) {
        FXmlArchive archive(stream, FXmlArchive::kWriting);
        return archive.write(GCommandManager::kKeyCommandsRoot, content.get());
    });
    // The rows are read from the folder, not from the name just typed, so the list is right after
    // a failed write as well.
    refreshAltKeySetList();
    return stored;
}

void GCommandEditController::deleteAltKeySet() {
    if (!altKeySetList || !gFileSystem)
        return;
    int32 row = altKeySetList->getSelection();
    if (row < 0)
        return;
    // The row is turned into a path before the question is asked, so the answer applies to the set
    // that was selected at that moment.
    Held<FNPath> path(setAt(row));
    if (!path)
        return;
    if (showAlert(TranslatedString::get(removeSetQuestion), 1, TranslatedString::get(removeButton),
                  TranslatedString::get(cancelButton)) != 1)
        return;
    gFileSystem->remove(path.get());
    refreshAltKeySetList();
}

void GCommandEditController::loadAltKeySet() {
    if (!altKeySetList || !manager)
        return;
    int32 row = altKeySetList->getSelection();
    if (row < 0)
        return;
    Held<FNPath> path(setAt(row));
    // The trees are read again only after a successful load.
    if (path && loadSet(path.get(), *manager, nullptr))
        refreshTrees();
}

bool GCommandEditController::loadNextAltKeySet() {
    std::vector<FNPath*> sets;
    collectAltKeySets(sets);
    int32& index = toggleIndex();
    // Sets may have been removed since the last call: with the position at 2 and two sets left,
    // the round starts again at 0.
    if (index >= int32(sets.size()) && index > 0)
        index = 0;
    if (sets.empty()) {
        releaseAll(sets);
        return false;
    }
    // The position is within the listing here: an empty listing has returned and a position past
    // the end was put back to 0.
    FNPath* path = sets[size_t(index)];
    GCommandManager* manager = GCommandManager::instance();
    bool opened = false;
    if (manager && loadSet(path, *manager, &opened)) {
        String text(u"'");
        text.widen(0);
        text.appendText16(setName(path).chars16());
        text.appendText16(u"' Key Commands Loaded");
        UPopupWindow::showMessage(text.chars16(), kLoadedMessageTime);
        // Moves the shared position, and only after a successful load. With three sets, successive
        // calls load 0, 1, 2 and then 0 again.
        index++;
        if (index >= int32(sets.size()))
            index = 0;
    }
    releaseAll(sets);
    // True says that there are sets, also when this one could not be loaded.
    return true;
}

bool GCommandEditController::migrateAltKeySets(OneTimeProcedure*) {
    if (!gFileSystem)
        return true;
    Held<FNPath> preferences(newAltKeySetsFolder(FNPath::kPreferencesFolder));
    // A preferences folder that exists, even an empty one, ends the migration, so sets the user
    // has deleted do not come back.
    if (!preferences || gFileSystem->exists(preferences.get()))
        return true;
    Held<FNPath> application(newAltKeySetsFolder(FNPath::kApplicationFolder));
    if (!application || !gFileSystem->exists(application.get()))
        return true;
    // Copying folder contents is reached through FNFileSystem. The folder is created inside this
    // branch because an empty folder left without the copy would pass for a finished migration at
    // the check above.
    if (auto* native = dynamic_cast<FNFileSystem*>(gFileSystem)) {
        gFileSystem->createFolder(preferences.get());
        native->copyFolderContents(application.get(), preferences.get(), -1);
    }
    return true;
}

}  // namespace Kestrovan
