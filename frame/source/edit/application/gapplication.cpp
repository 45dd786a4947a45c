// The editing application: construction, processors, menus, documents and
// the messages of the File and Edit commands.
#include "edit/application/gapplication.h"

#include <cstring>
#include <string>

#include "components/fmessage.h"
#include "containers/cmarray.h"
#include "containers/ffiletype.h"
#include "containers/fstream.h"
#include "containers/iptr.h"
#include "containers/translatedstring.h"
#include "edit/application/gdocument.h"
#include "edit/application/grecentdocumentpaths.h"
#include "edit/application/gusageprofile.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommand.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/gkeycommand.h"
#include "edit/preferences/gpreferencemanager.h"
#include "edit/controller/geditcontroller.h"
#include "gui/core/ucontroller.h"
#include "gui/menus/umenubar.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fsafesave.h"
#include "storage/fsimplearchive.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

// The texts are looked up through TranslatedString::get at each use. The undo and redo texts also
// serve to recognise their menu items, in updateUndoRedoItems.
TranslatedString keyCommandsText{u"Key Commands...", nullptr};
TranslatedString preferencesText{u"Preferences...", nullptr};
TranslatedString openText{u"Open", nullptr};
TranslatedString saveAsText{u"Save As", nullptr};
TranslatedString revertQuestion{u"Revert to the previously saved version?", nullptr};
TranslatedString revertText{u"Revert", nullptr};
TranslatedString cancelText{u"Cancel", nullptr};
TranslatedString undoText{u"Undo", nullptr};
TranslatedString redoText{u"Redo", nullptr};

// The default items and their commands: tags 1 to 7 in the File menu, 8 to
// 15 in the Edit menu.
struct DefaultItem {
    int32 tag;
    const char* category;
    const char* name;
};

// The tags are those createMenuBar looks for in the menus; an entry whose item is not there is
// passed over.
const DefaultItem defaultItems[] = {
    {1, "File", "New"},     {2, "File", "Open"},        {3, "File", "Close"},
    {4, "File", "Save"},    {5, "File", "Save As"},     {6, "File", "Revert"},
    {7, "File", "Quit"},    {8, "Edit", "Undo"},        {9, "Edit", "Redo"},
    {10, "Edit", "Cut"},    {11, "Edit", "Copy"},       {12, "Edit", "Paste"},
    {13, "Edit", "Delete"}, {14, "Edit", "Select All"}, {15, "Edit", "Select None"},
};

constexpr int32 kRevertTag = 6;
constexpr int32 kUndoTag = 8;
constexpr int32 kRedoTag = 9;
// Opening a file to read, and writing a new one.
constexpr int32 kReadMode = 5;
constexpr int32 kWriteMode = 3;

// The defaults key of the folder documents are opened from.
constexpr const char* kProjectKey = "Project";

// Null text compares as an empty string, since strcmp must not be given null.
bool is(const FString& text, const char* other) {
    return std::strcmp(text.chars8() ? text.chars8() : "", other) == 0;
}

// Narrows an object to a native path by its class, giving null for null and for other kinds of
// object. It adds no reference.
FNPath* nativePathOf(CmObject* object) {
    return object && object->isOfClass("FNPath", true) ? static_cast<FNPath*>(object) : nullptr;
}

// Whether the item's title begins with the text.
bool titleBeginsWith(UMenuItem* item, const char16* text) {
    // A title shorter than the prefix does not match: "Un" is not taken for "Undo".
    std::u16string prefix(text);
    return item->getTitleText().compare(0, prefix.size(), prefix) == 0;
}

// One Undo or Redo item: "Undo <title>" and enabled when the processor has
// such an action and is not busy, else the bare text and disabled.
void updateItem(UMenuItem* item, const char16* text, GAction* action, bool busy) {
    String title(text);
    if (action && !busy) {
        title.appendText8(" ");
        title.appendString(action->getTitle());
        item->setTitle(title.chars16());
        item->setEnabled(true);
    } else {
        item->setTitle(title.chars16());
        item->setEnabled(false);
    }
}

// Writes the document into a temporary file beside the target and puts it
// in the target's place; false, the old file untouched, on any failure.
bool writeDocument(GDocument* document, FNPath* target) {
    FNFileSystem* fileSystem = FNFileSystem::instance();
    if (!fileSystem)
        return false;
    // The clone starts with a reference that Held takes over. Only the clone is renamed, so
    // "Song.doc" is written as "Song.doc.saving" while the target keeps its name.
    Held<FNPath> temporary(static_cast<FNPath*>(target->clone()));
    String name(target->getName());
    name.appendText8(".saving");
    temporary->setName(name);
    // A file left under the temporary name by an earlier save is removed before the new one is
    // made.
    if (fileSystem->exists(temporary.get()))
        fileSystem->remove(temporary.get());
    FStream* stream = fileSystem->createFile(temporary.get(), kWriteMode, nullptr);
    if (!stream)
        return false;
    // The inner block ends the archive before the stream it writes to is flushed and closed.
    bool written;
    {
        FSimpleArchive archive(stream, 1);
        written = archive.storeObject(document, false);
    }
    // The flush is skipped when storing already failed. It comes before the replacement so that
    // the old file gives way only to data that has been sent to disk.
    written = written && SafeSave::flushToDisk(stream);
    fileSystem->closeStream(stream);
    if (!written || !SafeSave::replaceFile(temporary.get(), target)) {
        // Reached when storing, flushing or replacing failed; the half-done file is removed and
        // the target has not been replaced.
        fileSystem->remove(temporary.get());
        return false;
    }
    return true;
}

// The document read from the file, or null.
GDocument* readDocument(FNPath* path) {
    FNFileSystem* fileSystem = FNFileSystem::instance();
    FStream* stream = fileSystem ? fileSystem->openRead(path, kReadMode, nullptr) : nullptr;
    if (!stream)
        return nullptr;
    // As in writeDocument, the archive ends before its stream is closed. The caller receives the
    // document with its reference.
    CmObject* object;
    {
        FSimpleArchive archive(stream, 0);
        object = archive.loadObject("GDocument", false);
    }
    fileSystem->closeStream(stream);
    return static_cast<GDocument*>(object);
}

// Shows the wait cursor for the life of a local object, so every return from the scope, early ones
// included, puts it back.
class WaitCursor {
public:
    WaitCursor() { UDesktop::instance()->setWaitCursor(true); }
    ~WaitCursor() { UDesktop::instance()->setWaitCursor(false); }
};

// A processor that goes leaves the editing application's current and
// default places.
const bool releaseHookInstalled = [] {
    GActionProcessorBase::releaseHook = [](GActionProcessorBase* processor) {
        UApplication* application = getApplication();
        if (application && application->isOfClass(GApplication::kClassName, true))
            static_cast<GApplication*>(application)->forgetActionProcessor(processor);
    };
    return true;
}();

}  // namespace

// --- Life ---------------------------------------------------------------------------

GApplication::GApplication(int32 kind, const char* name) : UApplication(kind, name) {
    // When the base constructor has already set the quit flag, no processor is made and the recent
    // paths and global processor are left alone; the destructor therefore tests ownProcessor for
    // null.
    if (getQuitFlag() == 0)
        setUpProcessor();
}

GApplication::GApplication(int32 kind) : UApplication(kind) {
    setUpProcessor();
}

void GApplication::setUpProcessor() {
    // The application keeps the reference from new; the current and global places only point at
    // the same processor.
    ownProcessor = new GActionProcessor;
    currentProcessor = ownProcessor;
    GRecentDocumentPaths::instance().setApplication(this);
    GActionProcessorBase::setGlobalProcessor(ownProcessor);
}

GApplication::~GApplication() {
    // The processors that go with the application leave no current one.
    currentProcessor = defaultProcessor = nullptr;
    // The controller's idle pass must not reach the application once it is
    // gone.
    if (UController* controller = UController::peekInstance())
        controller->removeIdleReceiver(this);
    if (ownProcessor) {
        // The global place is emptied only when it still holds this application's processor;
        // another one set since then stays.
        if (GActionProcessorBase::getGlobalProcessor() == ownProcessor)
            GActionProcessorBase::setGlobalProcessor(nullptr);
        ownProcessor->dropReference();
    }
    // The application installed the process's preference manager and keeps
    // its reference: it goes with the application.
    if (GPreferenceManager* manager = GPreferenceManager::instance()) {
        // The instance is cleared first, so nobody can fetch the manager while its last reference
        // may be going.
        GPreferenceManager::setInstance(nullptr);
        manager->dropReference();
    }
    // Another application may have registered itself since, and its entry must stay.
    if (GRecentDocumentPaths::instance().getApplication() == this)
        GRecentDocumentPaths::instance().setApplication(nullptr);
    setAttachment(nullptr);
    clearUsageEntries();
}

void GApplication::forgetActionProcessor(GActionProcessorBase* processor) {
    if (!processor)
        return;
    // The default goes first, so that setCurrentActionProcessor does not meet the vanishing
    // processor there.
    if (defaultProcessor == processor)
        defaultProcessor = nullptr;
    if (currentProcessor == processor)
        setCurrentActionProcessor(nullptr);
}

// The two editor interfaces are tried first, and any other id goes to the base class.
int32 GApplication::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IMenuCommandBinder>(this, iid, obj) ||
        supplyInterface<IEditorApplication>(this, iid, obj))
        return kResultOk;
    return UApplication::getInterface(iid, obj);
}

void GApplication::setAttachment(CmObject* object) {
    // The new object gains its reference before the old one loses its own. In the other order,
    // setting the same object again could destroy it in between.
    if (object)
        object->addReference();
    if (attachment)
        attachment->dropReference();
    attachment = object;
}

// --- Menus -----------------------------------------------------------------------------

bool GApplication::bindMenuItem(UMenuItem* item, const char* category, const char* name, int32) {
    if (!item || !GCommandManager::instance())
        return false;
    attachCommand(item, category, name, nullptr);
    // attachCommand reports nothing, so success is read off the item: its handler must now be a
    // command.
    return item->getHandler() != nullptr &&
           item->getHandler()->isOfClass(GCommand::kClassName, true);
}

void GApplication::attachCommand(UMenuItem* item, const char* category, const char* name,
                                 const char16* title) {
    GCommandManager* manager = GCommandManager::instance();
    if (!item || !manager)
        return;
    GCommand* command = manager->registerCommand(category, name, title);
    if (!command)
        return;
    item->setHandler(command, false);
    // The flag is the reverse of the command's answer: a command that may not be hidden sets
    // kCannotHide.
    item->changeFlags(UMenuItem::kCannotHide, !command->isHideable());
    if (!command->isImplemented())
        item->setHidden(true);
    CmArray keys;
    if (manager->collectKeys(category, name, keys) && keys.getCount() > 0) {
        // A command can have several keys, but the item shows only the first. Its character is put
        // in upper case for display, on a copy, so the registered key stays as it was.
        UKeyCode key = static_cast<GKeyCommand*>(keys.at(0))->getKey();
        key.character = toUpperChar16(key.character);
        item->setKey(key);
    }
}

UMenuItem* GApplication::connectMenuItem(UMenu* menu, int32 tag, const char* category,
                                         const char* name) {
    UMenuItem* item = menu ? menu->findItemByTag(tag) : nullptr;
    if (item)
        attachCommand(item, category, name, nullptr);
    return item;
}

UMenuBar* GApplication::createMenuBar() {
    UMenuBar* bar = UApplication::createMenuBar();
    for (const DefaultItem& entry : defaultItems) {
        UMenu* menu = entry.tag <= kQuitTag ? getFileMenu() : getEditMenu();
        UMenuItem* item = menu ? menu->findItemByTag(entry.tag) : nullptr;
        if (!item)
            continue;
        // Attaching a command may rename the item, so the platform's name is copied out first and
        // put back afterwards. The copy is a string of its own and does not depend on the item's
        // storage.
        std::string platformName = item->getName();
        connectMenuItem(menu, entry.tag, entry.category, entry.name);
        item->setName(platformName.c_str());
    }
    UMenu* file = getFileMenu();
    UMenuItem* revert = file ? file->findItemByTag(kRevertTag) : nullptr;
    if (revert) {
        // All three insertions use this same index, so the last one made ends up first. With
        // Revert at 5, after is 6 and the result is the separator at 6, Preferences at 7 and Key
        // Commands at 8.
        int32 after = file->indexOfItem(revert) + 1;
        insertCommandItem(file, "File", "Key Commands", TranslatedString::get(keyCommandsText),
                          after);
        if (UMenuItem* preferences = insertCommandItem(
                file, "File", "Preferences", TranslatedString::get(preferencesText), after))
            preferences->setName("preferences item");
        file->insertItemAt(after, kSeparatorTitle);
    }
    return bar;
}

// Looks among the recent menus, then the macro menus, and stops at the first place that knows the
// object; the base class is asked only when neither does. Returning right after erase matters, as
// the iterator is no longer valid then.
int32 GApplication::unregisterObject(CmObject* object) {
    for (auto at = recentMenus.begin(); at != recentMenus.end(); ++at)
        if (*at == object) {
            recentMenus.erase(at);
            return 1;
        }
    if (GCommandManager* manager = GCommandManager::instance())
        if (manager->getMacroMenus().containsIdentical(object)) {
            manager->removeMacroMenu(object);
            return 1;
        }
    return UApplication::unregisterObject(object);
}

bool GApplication::runKeyCommandsDialog() {
    GCommandManager* manager = GCommandManager::instance();
    if (!manager)
        return false;
    manager->runKeyCommandsDialog();
    return true;
}

bool GApplication::openPreferenceEditor() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager)
        return false;
    manager->openEditor(nullptr);
    return true;
}

// Without a processor both items fall back to their bare, disabled form, the same as with a busy
// one.
void GApplication::updateUndoRedoItems(UMenuBar* bar, GActionProcessorBase* processor) {
    if (!bar)
        return;
    const char16* undo = TranslatedString::get(undoText);
    const char16* redo = TranslatedString::get(redoText);
    bool busy = processor && processor->isBusy();
    int32 updated = 0;
    for (UMenu* menu : bar->getMenus()) {
        // Both items are done, so the remaining menus need no look.
        if (updated >= 2)
            break;
        UMenuItem* undoItem = menu->findItemByTag(kUndoTag);
        // Tags may repeat across menus, so the title has to agree as well before an item is taken
        // for Undo.
        if (undoItem && titleBeginsWith(undoItem, undo)) {
            updateItem(undoItem, undo, processor ? processor->getUndoAction() : nullptr, busy);
            updated++;
        }
        UMenuItem* redoItem = menu->findItemByTag(kRedoTag);
        if (redoItem && titleBeginsWith(redoItem, redo)) {
            updateItem(redoItem, redo, processor ? processor->getRedoAction() : nullptr, busy);
            updated++;
        }
    }
}

void GApplication::updateEditMenus() {
    // In this kind of application the windows have menu bars of their own, and each bar follows
    // the processor of its own window's edit controller. In the others one bar follows
    // currentProcessor.
    if (getApplicationKind() == 1) {
        CmArray windows;
        // The array only lists the windows; without ownership it does not release them when it
        // goes.
        windows.setOwnership(0);
        UDesktop::instance()->collectWindowsByClass(UWindow::kClassName, windows);
        for (int32 i = 0; i < windows.getCount(); i++) {
            auto* window = static_cast<UWindow*>(windows.at(i));
            if (!window->getMenuBar() || !window->getController())
                continue;
            CmObject* object = queryInterface<CmObject>(window->getController());
            if (!object)
                continue;
            // The reference from queryInterface is given back at once. The object stays usable
            // below because the window still has its controller.
            object->dropReference();
            if (object->isOfClass("GEditController", true))
                if (GActionProcessorBase* processor =
                        static_cast<GEditController*>(object)->getActionProcessor())
                    updateUndoRedoItems(window->getMenuBar(), processor);
        }
        return;
    }
    if (UController* controller = UController::peekInstance())
        updateUndoRedoItems(controller->getMenuBar(), currentProcessor);
}

// --- Documents ---------------------------------------------------------------------------

void GApplication::addDocument(GDocument* document) {
    // Only the pointer is kept and no reference is added, so a document has to be taken out
    // through removeDocument before it goes.
    if (document)
        documents.push_back(document);
}

void GApplication::removeDocument(GDocument* document) {
    for (auto at = documents.begin(); at != documents.end(); ++at)
        if (*at == document) {
            documents.erase(at);
            return;
        }
}

FFileType& GApplication::getDocumentFileType() {
    // One object for the whole process, made at the first call; callers get a reference to it and
    // can change it for everyone.
    static FFileType type;
    return type;
}

bool GApplication::collectDocumentFileTypes(int32, CmContainer& list) {
    list.add(&getDocumentFileType());
    return true;
}

bool GApplication::canOpenDocument(FNPath* path) {
    if (!path)
        return false;
    CmArray types;
    // The list receives the address of a static file type, which an owning array would try to
    // release.
    types.setOwnership(0);
    collectDocumentFileTypes(1, types);
    for (int32 i = 0; i < types.getCount(); i++)
        if (path->getFileType().matches(*static_cast<FFileType*>(types.at(i))))
            return true;
    return false;
}

bool GApplication::openFile(FNPath* path, int32) {
    return canOpenDocument(path) && openDocument(path, 0) != nullptr;
}

// With a path given, the document is read straight from it. Without one the user picks a file,
// starting in the folder last used, and flags 0 then brings back a document already open from that
// file instead of reading it twice.
GDocument* GApplication::openDocument(FNPath* given, int32 flags) {
    Held<FNPath> path;
    if (given) {
        // Held takes over a reference without adding one, so the caller's path needs an extra one
        // here, while the chosen path below already comes with its own.
        given->addReference();
        path = Held<FNPath>(given);
    } else {
        FNFileSystem* fileSystem = FNFileSystem::instance();
        if (!fileSystem)
            return nullptr;
        Held<FNPath> start(new FNPath(FPath::kFolder));
        start->loadDefaultPath(kProjectKey);
        CmArray types;
        types.setOwnership(0);
        collectDocumentFileTypes(1, types);
        FNPath* chosen = runFileSelector(TranslatedString::get(openText), &types, 0, start.get(),
                                         nullptr, 0, nullptr);
        if (!chosen)
            return nullptr;
        path = Held<FNPath>(chosen);
        path->storeAsDefaultPath(kProjectKey);
        if (flags == 0)
            for (GDocument* document : documents)
                if (document->getPath() && document->getPath()->isEqual(path.get()))
                    return document;
    }
    GDocument* document = readDocument(path.get());
    if (!document)
        return nullptr;
    // The path is set before open, so the document already knows its file while it opens.
    document->setPath(path.get());
    if (!document->open()) {
        // A document that refuses to open is released here, as nothing else has taken it over.
        document->dropReference();
        return nullptr;
    }
    document->show(0);
    // Asked again and not taken from the local path, since the document may have changed its path
    // while opening.
    if (document->getPath())
        addRecentDocument(document->getPath());
    return document;
}

bool GApplication::saveDocument(GDocument* document, FNPath* given) {
    if (!document)
        return false;
    // Falls back to the document's own path when given is null or not a native path.
    FNPath* path = nativePathOf(given);
    if (!path)
        path = document->getPath();
    if (!path || !writeDocument(document, path))
        return false;
    // A save to a path passed in does not enter the recent list; only saves under the document's
    // own path do.
    if (!given && document->getPath())
        addRecentDocument(document->getPath());
    // Reached only after the file has been replaced, so a failed save leaves the document's state
    // as it was.
    document->documentSaved();
    return true;
}

// --- Messages ------------------------------------------------------------------------------

int32 GApplication::handleMessage(FMessage& message) {
    if (message.isMessage("UpdateEditMenus")) {
        updateEditMenus();
        return 1;
    }
    if (message.isMessage("ServiceAction")) {
        const char* command = message.getString8("Command");
        if (!command || std::strcmp(command, "OpenFile") != 0)
            return 0;
        UApplication* application = getApplication();
        FNPath* path = nativePathOf(static_cast<CmObject*>(
            message.getUnknown("Path") ? queryInterface<CmObject>(message.getUnknown("Path"))
                                       : nullptr));
        // Gives back the reference from queryInterface; the message still holds the path while it
        // is used below.
        if (path)
            path->dropReference();
        // Goes through the virtual openFile of the running application, which need not be this
        // object.
        if (application && path)
            application->openFile(path, 0);
        return 1;
    }
    bool canOnly = message.isMessage("CanInterpret");
    if (canOnly || message.isMessage("Interpret")) {
        int32 result = interpret(message, canOnly);
        // Any result but 0 ends the message here, so -1 also keeps it from the base class; only
        // commands unknown to interpret travel on.
        if (result != 0)
            return result;
    }
    return UApplication::handleMessage(message);
}

// Answers 1 for a command that is carried out or can be, -1 for one that is known but cannot run
// now, and 0 for one that is not handled here. With canOnly nothing is carried out, which lets
// menus ask before they enable an item.
int32 GApplication::interpret(FMessage& message, bool canOnly) {
    FUnknown* unknown = message.getUnknown("Action");
    CmObject* object = unknown ? queryInterface<CmObject>(unknown) : nullptr;
    if (!object)
        return 0;
    // The sender keeps the action alive for the length of the message, so the reference can go
    // before the object is used.
    object->dropReference();
    if (!object->isOfClass("GAction", true))
        return 0;
    auto* action = static_cast<GAction*>(object);
    if (is(action->getCategory(), "File"))
        return interpretFile(action->getName().chars8(), canOnly);
    if (is(action->getCategory(), "Edit")) {
        bool undo = is(action->getName(), "Undo");
        if (!undo && !is(action->getName(), "Redo"))
            return 0;
        GActionProcessorBase* processor = currentProcessor;
        if (canOnly) {
            if (!processor)
                return 0;
            // Undo and Redo answer 0 and not -1 when there is nothing to do, so the question goes
            // on to the base class.
            return (undo ? processor->getUndoAction() : processor->getRedoAction()) ? 1 : 0;
        }
        if (processor)
            undo ? processor->undo() : processor->redo();
        return 1;
    }
    if (is(action->getCategory(), "Windows")) {
        UController* controller = UController::peekInstance();
        // The menu bar handles window commands itself and receives the whole message, canOnly or
        // not.
        if (UMenuBar* bar = controller ? controller->getMenuBar() : nullptr)
            return bar->handleMessage(message);
    }
    return 0;
}

// Each branch first settles whether the command applies, then either answers the question or acts.
// Save, Save As and Revert need an active document, and Revert also needs a path to read from.
int32 GApplication::interpretFile(const char* name, bool canOnly) {
    std::string command = name ? name : "";
    GDocument* active = getActiveDocument();
    if (command == "New") {
        if (!canOnly)
            newDocument(0);
        return 1;
    }
    if (command == "Open") {
        // The question is answered before the wait cursor is made, so merely updating a menu does
        // not make it flicker.
        if (canOnly)
            return 1;
        WaitCursor wait;
        openDocument(nullptr, 0);
        return -1;
    }
    if (command == "Close") {
        // Close acts on a window found through the desktop, not on the active document, so it also
        // works when no document is active.
        UWindow* window = UDesktop::instance()->findWindowByType(0);
        if (!window)
            return -1;
        if (canOnly)
            return window->canClose() ? 1 : -1;
        window->requestClose();
        return -1;
    }
    if (command == "Save" || command == "Save New Version") {
        if (!active || !active->canSave())
            return -1;
        // Both commands share this branch; any name but plain "Save" asks for a new version.
        return canOnly ? 1 : saveActiveDocument(active, command != "Save");
    }
    if (command == "Save As") {
        if (!active)
            return -1;
        return canOnly ? 1 : saveActiveDocumentAs(active);
    }
    if (command == "Revert") {
        if (!active || !active->getPath())
            return -1;
        return canOnly ? 1 : revertDocument(active);
    }
    if (command == "Preferences") {
        if (!GPreferenceManager::instance())
            return -1;
        if (!canOnly)
            openPreferenceEditor();
        return 1;
    }
    if (command == "Key Commands") {
        if (!canOnly)
            runKeyCommandsDialog();
        return 1;
    }
    if (command == "Quit") {
        if (!canOnly)
            if (UController* controller = UController::peekInstance())
                controller->quit(0);
        return 1;
    }
    return 0;
}

// Settles the path first: the document's own, a numbered sibling for a new version, or one chosen
// by the user when the document has none yet. A cancelled selector returns before anything is
// changed.
int32 GApplication::saveActiveDocument(GDocument* document, bool newVersion) {
    Held<FNPath> path;
    if (FNPath* own = document->getPath()) {
        if (newVersion) {
            // A clone is renamed, so the document's present path is untouched until setPath below.
            path = Held<FNPath>(static_cast<FNPath*>(own->clone()));
            String stem;
            path->getNameWithoutExtension(stem, false);
            String extension;
            // The extension is set aside so that the number goes on the stem and not behind the
            // extension; the dot is added back only when there was one.
            bool hasExtension = path->getExtension(extension) && !extension.isEmpty();
            stem.incrementNumberSuffix(0, u' ', 2);
            if (hasExtension) {
                stem.appendText8(".");
                stem.appendString(extension);
            }
            path->setName(stem);
        } else {
            // Takes a reference for Held to give back, and also keeps the path alive while setPath
            // is handed the document's own path.
            own->addReference();
            path = Held<FNPath>(own);
        }
    } else {
        FNFileSystem* fileSystem = FNFileSystem::instance();
        Held<FNPath> proposed(new FNPath(FPath::kFile));
        document->proposePath(*proposed);
        CmArray types;
        types.setOwnership(0);
        collectDocumentFileTypes(0, types);
        FNPath* chosen =
            fileSystem ? fileSystem->runSaveSelector(TranslatedString::get(saveAsText), &types, 0,
                                                     proposed.get(), nullptr, 0, nullptr)
                       : nullptr;
        if (!chosen)
            return 1;
        path = Held<FNPath>(chosen);
    }
    document->setPath(path.get());
    // Passing null makes saveDocument use the path just set and add it to the recent documents.
    saveDocument(document, nullptr);
    return 1;
}

int32 GApplication::saveActiveDocumentAs(GDocument* document) {
    FNFileSystem* fileSystem = FNFileSystem::instance();
    if (!fileSystem)
        return -1;
    Held<FNPath> start(new FNPath(FPath::kFile));
    if (FNPath* own = document->getPath())
        *start = *own;
    else
        document->proposePath(*start);
    CmArray types;
    types.setOwnership(0);
    collectDocumentFileTypes(0, types);
    FNPath* chosen = fileSystem->runSaveSelector(TranslatedString::get(saveAsText), &types, 0,
                                                 start.get(), nullptr, 0, nullptr);
    if (!chosen)
        return -1;
    Held<FNPath> newPath(chosen);
    Held<FNPath> oldPath;
    if (FNPath* own = document->getPath()) {
        // Setting the new path may release the old one, so a reference is held in case the old
        // path must come back.
        own->addReference();
        oldPath = Held<FNPath>(own);
    }
    document->setPath(newPath.get());
    if (!saveDocument(document, nullptr))
        document->setPath(oldPath.get());
    return 1;
}

int32 GApplication::revertDocument(GDocument* document) {
    // The first button, Revert, answers 1; any other answer leaves the document as it is.
    if (showAlert(TranslatedString::get(revertQuestion), 1, TranslatedString::get(revertText),
                  TranslatedString::get(cancelText)) != 1)
        return -1;
    WaitCursor wait;
    // The stored version is opened first and the edited one closed only if that worked, so a file
    // that cannot be read does not cost the user the open document.
    if (openDocument(document->getPath(), 1))
        document->close();
    return -1;
}

}  // namespace Kestrovan
