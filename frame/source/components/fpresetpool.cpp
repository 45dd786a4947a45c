/*
 * Keeps preset lists by name, reads them from files when the defaults store loads and writes them
 * back when it saves. One static pool serves the process, and a static registration object ties
 * its two procedures to the defaults hooks. Loading tries the preferences folder, then the
 * application's folder, then the older binary file, each later source only when the earlier ones
 * gave neither a success nor a failure. Lists that are read are merged by ID into the pool's own,
 * so loading adds and does not replace. Folder lists are kept apart, and neither saving nor
 * loading the pool touches them.
 */
#include "components/fpresetpool.h"

#include <memory>

#include "components/ffilepresetlist.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/ffiletype.h"
#include "containers/fstream.h"
#include "containers/iptr.h"
#include "storage/fdefaults.h"
#include "storage/ffilesystem.h"
#include "storage/fnewarchive.h"
#include "storage/fnfileiterator.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fxmlarchive.h"

namespace Kestrovan {

MetaClass FPresetListOwnFile::metaClass("FPresetListOwnFile", &FPresetListOwnFile::create, nullptr,
                                        &FPresetList::metaClass);
MetaClass FPresetPool::metaClass("FPresetPool", &FPresetPool::create, nullptr,
                                 &CmObject::metaClass);

namespace {

constexpr const char* kLists = "Lists";
// Copies of the application's presets go all levels deep.
constexpr int32 kAllLevels = -1;

// Set by the constructor of the pool below and cleared by its destructor, so instance() answers
// null outside that span. It must stay a plain pointer with a constant initial value, since the
// constructor writes it during static initialisation.
FPresetPool* gInstalled = nullptr;

// The process's pool, from static initialisation to exit.
FPresetPool gPresetPool;

// The pool is read and written only through the defaults' hooks.
struct HookRegistration {
    // The registration object stands after gPresetPool in the same source file, so the pool is
    // built before the hooks can be called.
    HookRegistration() {
        FDefaultPool::addLoadHook(&FPresetPool::loadHook);
        FDefaultPool::addSaveHook(&FPresetPool::saveHook);
    }
} gHookRegistration;

// A path of the name in a standard folder, or null when the application has
// no such folder (so that nothing lands in the working folder).
FNPath* inStandardFolder(int32 location, const char16* name, int16 kind, bool create) {
    // The path comes with a reference that the caller must drop, which callers do through Held. A
    // location that resolves to an empty or relative folder is refused, because such a path would
    // depend on the working folder.
    FNPath* path = FNPath::newInStandardFolder(ConstString(name), location, kind, nullptr, create);
    if (!path)
        return nullptr;
    const String& folder = path->getFolder();
    if (folder.isEmpty() || folder.charAt16(0) != FPath::kSeparator) {
        path->dropReference();
        return nullptr;
    }
    return path;
}

// A file of the name and type in the folder.
Held<FNPath> fileIn(const FNPath& folder, const ConstString& name, const FFileType& type) {
    // The extension comes from the type, so the name is passed without one: a list with the ID
    // "Drums" becomes "Drums.pxml".
    Held<FNPath> file(new FNPath(name, folder, FPath::kFile));
    file->setFileType(type);
    file->applyFileTypeExtension(false);
    return file;
}

}  // namespace

// --- FPresetListOwnFile ------------------------------------------------------------

int32 FPresetListOwnFile::getKind() {
    return kOwnFileList;
}

FPresetListOwnFile* FPresetListOwnFile::clone() const {
    return new FPresetListOwnFile(*this);
}

FObject* FPresetListOwnFile::create() {
    return new FPresetListOwnFile;
}

// --- FPresetPool ------------------------------------------------------------------

FPresetPool::FPresetPool() : oldFilePending(false) {
    lists.setOwnership(CmContainer::kOwns);
    // The address tells the process's pool from those made by create() or clone(), which must not
    // take its place as the installed one.
    if (this == &gPresetPool)
        gInstalled = this;
}

// The lists are copied into the new pool, but oldFilePending starts false, so the duty to remove
// the older file stays with the original.
FPresetPool::FPresetPool(const FPresetPool& other) : CmObject(), oldFilePending(false) {
    lists.copyFrom(other.lists);
    // The folder lists are shared; the copy holds a reference on each, so
    // that none goes while it still lists it.
    fileLists.setOwnership(CmContainer::kShares);
    forEachElement(other.fileLists, [this](CmObject* list) { fileLists.add(list); });
}

FPresetPool::~FPresetPool() {
    // A copy shares the folder lists of its original, which stay its own.
    forEachElement(fileLists, [this](CmObject* element) {
        // A folder list may outlive the pool when someone else holds a reference, so its way back
        // to the pool is cut first. This must come before removeAll, after which the lists can no
        // longer be reached from here.
        auto* list = static_cast<FFilePresetList*>(element);
        if (list->getOwner() == this)
            list->setOwner(nullptr);
    });
    fileLists.removeAll();
    lists.removeAll();
    // The callbacks are static and shared by all pools, so the end of a mere copy must not delete
    // them. With gInstalled null, both procedures return false from then on.
    if (isGlobal()) {
        delete loadCallbacks;
        loadCallbacks = nullptr;
        gInstalled = nullptr;
    }
}

bool FPresetPool::isGlobal() const {
    return this == &gPresetPool;
}

FPresetPool* FPresetPool::instance() {
    return gInstalled;
}

FObject* FPresetPool::create() {
    return new FPresetPool;
}

FPresetPool* FPresetPool::clone() const {
    return new FPresetPool(*this);
}

int32 FPresetPool::addReference() {
    // The static object must not be deleted by reference counting, so its count is fixed at 1 and
    // balanced or unbalanced calls make no difference.
    return isGlobal() ? 1 : CmObject::addReference();
}

int32 FPresetPool::dropReference() {
    return isGlobal() ? 1 : CmObject::dropReference();
}

FPresetList* FPresetPool::findList(const ConstString& name) const {
    FPresetList* found = nullptr;
    forEachElement(lists, [&](CmObject* element) {
        auto* list = static_cast<FPresetList*>(element);
        // The walk goes on to the end, so the test of found is what makes the first match win over
        // later ones.
        if (!found && list->hasID(name))
            found = list;
    });
    return found;
}

FPresetList* FPresetPool::findOrCreateList(const char16* name, bool ownFile) {
    if (!name)
        return nullptr;
    // The name alone decides: ownFile matters only for a list made here. A kind-0 list asked for
    // with ownFile true comes back as kind 0 and continues to be saved in the pool file.
    if (FPresetList* list = findList(ConstString(name)))
        return list;
    FPresetList* list = ownFile ? new FPresetListOwnFile(name) : new FPresetList(name);
    lists.append(list);
    return list;
}

FPresetList* FPresetPool::getPresetList(const char16* name, int32 kind, FNPath* folder) {
    if (!name)
        return nullptr;
    // The cast to unsigned handles both ends in one comparison. Kinds 0 and 1 pass, while 2 and
    // also -1, which becomes 4294967295, go on to the folder lists.
    if (static_cast<uint32>(kind) <= FPresetList::kOwnFileList)
        return findOrCreateList(name, kind == FPresetList::kOwnFileList);

    ConstString wanted(name);
    FPresetList* found = nullptr;
    forEachElement(fileLists, [&](CmObject* element) {
        auto* list = static_cast<FPresetList*>(element);
        if (!found && list->hasID(wanted))
            found = list;
    });
    if (found) {
        // The caller gives back one reference per call, so a list that already exists needs a new
        // one for each request.
        found->retain();
        return found;
    }
    // The name becomes a folder name on disk, so it is tested before a path is built from it. A
    // null result here leaves the pool unchanged.
    if (!PresetFiles::isSafeName(wanted))
        return nullptr;
    Held<FNPath> presets(
        folder ? new FNPath(ConstString(kFolderName), *folder, FPath::kFolder)
               : inStandardFolder(FNPath::kPreferencesFolder, kFolderName, FPath::kFolder, true));
    if (!presets)
        return nullptr;
    auto* path = new FNPath(wanted, *presets, FPath::kFolder);
    // This second check looks at the finished path, not just the name. The path is a bare
    // reference at this point, so the refusal has to drop it; otherwise it is handed to the list.
    if (!PresetFiles::isInside(*path, *presets)) {
        path->dropReference();
        return nullptr;
    }
    auto* list = new FFilePresetList(path, nullptr);
    // The owner is what the destructor compares with itself to decide which folder lists to
    // detach.
    list->setOwner(this);
    fileLists.append(list);
    return list;
}

void FPresetPool::removeFileList(FPresetList* list) {
    if (list)
        fileLists.removeElement(list);
}

void FPresetPool::addLoadCallback(LoadCallback callback) {
    if (!callback)
        return;
    // Made on first use, so a callback can be added from another file's static initialisation,
    // whatever the order in which the files are initialised.
    if (!loadCallbacks) {
        loadCallbacks = new std::vector<LoadCallback>;
        loadCallbacks->reserve(5);
    }
    loadCallbacks->push_back(callback);
}

bool FPresetPool::copyFileListsTo(CmContainer* target) {
    if (!target || fileLists.isEmpty())
        return false;
    return target->addAll(fileLists);
}

// --- Stored forms -----------------------------------------------------------------

bool FPresetPool::saveAttributes(FAttributes& attributes) {
    forEachElement(lists, [&](CmObject* element) {
        // Own-file lists are left out because saveToFolder writes each to its own file; storing
        // them here too would merge them twice on the next load.
        if (static_cast<FPresetList*>(element)->getKind() == FPresetList::kPoolList)
            attributes.appendObjectAttributes(kLists, element, false);
    });
    return true;
}

bool FPresetPool::loadAttributes(FAttributes& attributes) {
    for (;;) {
        // Each round needs a fresh list, since it is filled from one stored sub-tree. Merging into
        // the list of the same ID keeps presets already in the pool, and the temporary list is
        // released at the end of the round.
        Held<FPresetList> list(new FPresetList);
        if (!attributes.loadNextObject(kLists, list.get()))
            break;
        findOrCreateList(const_cast<FString&>(list->getID()).chars16(), false)->merge(list.get());
    }
    return true;
}

bool FPresetPool::load(FArchive& archive) {
    // Everything is read into a local list first, and the pool is touched only after the whole
    // form has been read without an error.
    CmLinkedList read;
    if (!read.CmContainer::load(archive) || archive.getError() != 0)
        return false;
    forEachElement(read, [&](CmObject* element) {
        if (!element->isOfClass(FPresetList::kClassName, true))
            return;
        auto* list = static_cast<FPresetList*>(element);
        FPresetList* target =
            findOrCreateList(const_cast<FString&>(list->getID()).chars16(), false);
        if (target == list)
            return;
        CmArray& presets = list->getPresets();
        // The presets are moved, not copied. The array gives up ownership before they are added to
        // the target, so that removeAll empties it without releasing them; ownership is then
        // restored for the emptied array. With three presets read, the target gains those three
        // objects and the list ends with none.
        presets.setOwnership(CmContainer::kPointsOnly);
        for (int32 index = 0; index < presets.getCount(); index++)
            target->getPresets().add(presets.at(index));
        presets.removeAll();
        presets.setOwnership(CmContainer::kOwns);
    });
    return true;
}

bool FPresetPool::saveToFolder(const FNPath& folder) {
    // An empty pool writes nothing, so files already in the folder stay as they are.
    if (lists.isEmpty())
        return true;
    bool saved = true;
    Held<FNPath> poolFile(
        fileIn(folder, ConstString(kPoolFileName), PresetFiles::getPresetFileType()));
    saved = PresetFiles::writeFile(*poolFile, true, [&](FStream* stream) {
        FXmlArchive archive(stream, FArchive::kWriting);
        archive.addInlineRoot(kPoolRoot, this);
        return archive.writeRootObjects(kDocumentElement);
    });
    forEachElement(lists, [&](CmObject* element) {
        auto* list = static_cast<FPresetList*>(element);
        if (list->getKind() != FPresetList::kOwnFileList)
            return;
        // An ID read from a file names no file outside the folder.
        if (!PresetFiles::isSafeName(list->getID())) {
            // The return leaves only the lambda: one refused list makes the result false, but the
            // lists after it are still written.
            saved = false;
            return;
        }
        Held<FNPath> file(fileIn(folder, list->getID(), PresetFiles::getListFileType()));
        if (!PresetFiles::isInside(*file, folder)) {
            saved = false;
            return;
        }
        bool written = PresetFiles::writeFile(*file, true, [&](FStream* stream) {
            FXmlArchive archive(stream, FArchive::kWriting);
            archive.addInlineRoot(kListRoot, list);
            return archive.writeRootObjects(kDocumentElement);
        });
        // A failure sticks. If the first list is written, the second fails and the third is
        // written, saved goes true, false, false.
        saved = written && saved;
    });
    return saved;
}

FPresetPool::FolderLoad FPresetPool::loadFolder(const FNPath& folder, bool programFiles) {
    FolderLoad result;
    Held<FNPath> poolFile(
        fileIn(folder, ConstString(kPoolFileName), PresetFiles::getPresetFileType()));
    // The files are read as the settings files are: what is no file (a
    // named pipe would hold up the start) is refused, told and kept by the
    // next save (the pool file's by the save at quit, where the pool writes
    // it then; a list's only by a save of that list, which the program
    // makes when the user asks). The program's own are only read.
    auto openFile = [programFiles](FNPath* file, bool* refused,
                                   const FXmlArchive::WrittenAgain& kept) {
        return programFiles ? FXmlArchive::openProgramFile(file)
                            : FXmlArchive::openSettingsFile(file, file->getName(), refused, kept);
    };
    bool refused = false;
    if (FStream* stream = openFile(poolFile.get(), &refused, [] {
            // Asked when the opener calls it, not when the file is opened here, so the answer
            // reflects the pool's state at that moment.
            FPresetPool* pool = instance();
            return pool && pool->savesAtQuit();
        })) {
        // The inner block ends the archive's life before the stream it works on is closed.
        bool read;
        {
            FXmlArchive archive(stream, FArchive::kReading);
            read = archive.readRootObjects(kDocumentElement, nullptr, false) &&
                   archive.loadInlineRoot(kPoolRoot, this);
        }
        gFileSystem->closeStream(stream);
        (read ? result.read : result.failed)++;
    } else if (refused) {
        // A pool file that is simply absent sets no refusal and counts as neither read nor failed.
        // The load procedure relies on this: 0 read and 0 failed means it may try the next source.
        result.failed++;
    }

    Held<FNPath> listFolder(static_cast<FNPath*>(folder.clone()));
    FNFileIterator entries(listFolder.get(), 0);
    while (FPath* entry = entries.next()) {
        auto* native = static_cast<FNPath*>(entry);
        // Entries passed over here are not counted, so foreign files in the folder do not turn a
        // load into a failure.
        if ((entry->getFlags() & FPath::kSymbolicLink) != 0 ||
            !PresetFiles::isSafeName(entry->getName()) ||
            !PresetFiles::isFileOfType(*native, PresetFiles::getListFileType()))
            continue;
        FStream* stream = openFile(native, nullptr, FXmlArchive::neverWritten);
        if (!stream) {
            // No refusal flag is needed here: the entry was just listed by the iterator, so
            // failing to open it counts as a failure, except among the program's own files.
            result.failed += programFiles ? 0 : 1;
            continue;
        }
        bool read = false;
        {
            FXmlArchive archive(stream, FArchive::kReading);
            Held<FPresetListOwnFile> list(new FPresetListOwnFile);
            if (archive.readRootObjects(kDocumentElement, nullptr, false) &&
                archive.loadInlineRoot(kListRoot, list.get())) {
                // The ID stored in the file picks the pool list, not the file's name, so two files
                // with the same ID end up in one list. The pool file was read earlier, and a list
                // it brought in with that ID keeps its kind.
                findOrCreateList(const_cast<FString&>(list->getID()).chars16(), true)
                    ->merge(list.get());
                read = true;
            }
        }
        gFileSystem->closeStream(stream);
        (read ? result.read : result.failed)++;
    }
    return result;
}

bool FPresetPool::loadFromFolder(const FNPath& folder) {
    FolderLoad result = loadFolder(folder);
    // Stricter than the load procedure: a folder with nothing to read (0 read, 0 failed) gives
    // false here, as does 3 read and 1 failed.
    return result.read > 0 && result.failed == 0;
}

bool FPresetPool::loadOldFile(bool& found) {
    found = false;
    Held<FNPath> file(
        inStandardFolder(FNPath::kApplicationFolder, kOldFileName, FPath::kFile, false));
    FStream* stream = file ? FXmlArchive::openProgramFile(file.get()) : nullptr;
    if (!stream)
        return true;
    found = true;
    bool read;
    {
        FNewArchive archive(stream, FArchive::kReading);
        read = load(archive);
    }
    // Closed before the flag is set, and on failure too; a file that could not be read leaves
    // oldFilePending false and is therefore never removed by a save.
    gFileSystem->closeStream(stream);
    // The file goes only once the XML forms have been saved.
    if (read)
        oldFilePending = true;
    return read;
}

// --- The procedures ---------------------------------------------------------------

bool FPresetPool::runLoadProcedure() {
    FPresetPool* pool = instance();
    if (!pool)
        return false;
    Held<FNPath> preferences(
        inStandardFolder(FNPath::kPreferencesFolder, kFolderName, FPath::kFolder, false));
    Held<FNPath> application(
        inStandardFolder(FNPath::kApplicationFolder, kFolderName, FPath::kFolder, false));
    FNFileSystem* fileSystem = FNFileSystem::instance();
    bool shipped = application && fileSystem->folderExists(application.get());

    // The presets that come with the application are copied once into the
    // preferences folder.
    if (shipped && !preferences)
        preferences.reset(
            inStandardFolder(FNPath::kPreferencesFolder, kFolderName, FPath::kFolder, true));
    // The copy is made only while the preferences folder does not exist, so shipped presets that a
    // user has deleted do not come back at the next start.
    if (shipped && preferences && !fileSystem->exists(preferences.get()) &&
        fileSystem->createFolder(preferences.get()))
        fileSystem->copyFolderContents(application.get(), preferences.get(), kAllLevels);

    bool succeeded = true;
    FolderLoad result;
    if (preferences)
        result = pool->loadFolder(*preferences);
    // A failure in the preferences folder blocks the fallback: with 0 read and 1 failed, the
    // procedure reports failure and does not load the shipped presets in place of the user's.
    if (result.read == 0 && result.failed == 0 && application)
        result = pool->loadFolder(*application, true);
    succeeded = result.failed == 0;
    if (result.read == 0 && result.failed == 0) {
        bool found = false;
        succeeded = pool->loadOldFile(found);
    }

    if (loadCallbacks) {
        // Indexing and asking for the size on each round allow a callback to add another one,
        // which may move the vector's storage; the new one then runs in the same pass. The
        // callbacks run after failed loads as well.
        for (size_t index = 0; index < loadCallbacks->size(); index++) (*loadCallbacks)[index]();
    }
    return succeeded;
}

bool FPresetPool::savesAtQuit() const {
    // The pending flag counts by itself, so the save procedure still gets to remove the older file
    // when the pool holds no lists.
    return !lists.isEmpty() || oldFilePending;
}

bool FPresetPool::runSaveProcedure() {
    FPresetPool* pool = instance();
    if (!pool)
        return false;
    if (!pool->savesAtQuit())
        return true;
    Held<FNPath> preferences(
        inStandardFolder(FNPath::kPreferencesFolder, kFolderName, FPath::kFolder, true));
    // The save must succeed before the older file is touched, since until then that file may be
    // the only stored form of the presets.
    if (!preferences || !pool->saveToFolder(*preferences))
        return false;
    if (pool->oldFilePending) {
        Held<FNPath> old(
            inStandardFolder(FNPath::kApplicationFolder, kOldFileName, FPath::kFile, false));
        // When the removal fails, the flag stays set and the next save tries again.
        if (!old || !gFileSystem->remove(old.get()))
            return false;
        pool->oldFilePending = false;
    }
    return true;
}

void FPresetPool::loadHook() {
    runLoadProcedure();
}

void FPresetPool::saveHook() {
    runSaveProcedure();
}

}  // namespace Kestrovan
