// The file selectors of the native file system: opening one or several files,
// saving and choosing a folder through the platform's UFileSelector, with the
// last folder used remembered for each file type in the defaults.
#include "containers/cmcontainer.h"
#include "containers/cmlinkedlist.h"
#include "containers/ffiletype.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/ufileselector.h"

namespace Kestrovan {

namespace {

// The folder loaded from or stored to the defaults for a file type, shared
// by all selectors.
FNPath& rememberedFolder() {
    static FNPath* folder = new FNPath(FPath::kFolder);
    return *folder;
}

// The chosen path's folder into target.
void setToFolderOf(FNPath& target, const FNPath& chosen) {
    target = chosen;
    target.ascend();
    target.setKind(FPath::kFolder);
}

// Runs a selector in the mode; for one file or a folder the first path (with
// a reference for the caller) goes to first, for several files every path to
// results. The count of chosen paths.
int32 runSelector(FNFileSystem& system, int32 mode, const char16* title, CmContainer* results,
                  CmContainer* types, int32 typeIndex, FNPath* initialPath, FObject* customView,
                  FObject* focusWindow, FNPath** first) {
    if (first)
        *first = nullptr;
    FNPath* start = initialPath;
    String key;
    bool keyMade = false;
    if (!initialPath) {
        FNPath* found = nullptr;
        keyMade = system.lookupDefaultPath(&found, key, types, typeIndex);
        start = found;
    }
    UFileSelector selector(mode, title, types, typeIndex, start);
    selector.customView = customView;
    selector.focusWindow = focusWindow;
    int32 count = selector.run();
    if (count > 0) {
        if (results) {
            results->setOwnership(2);
            for (int32 i = 0; i < count; i++) {
                results->add(selector.getPath(i));
            }
        } else if (first) {
            *first = selector.getPath(0);
            (*first)->addReference();
        }
        const FNPath& chosen = *selector.getPath(0);
        if (initialPath) {
            setToFolderOf(*initialPath, chosen);
        } else if (keyMade) {
            setToFolderOf(rememberedFolder(), chosen);
            String key8(key);
            key8.narrow(0);
            rememberedFolder().storeAsDefaultPath(key8.chars8());
        }
    }
    // The caller keeps the file types.
    if (types)
        types->setOwnership(0);
    return count;
}

}  // namespace

FNPath* runFileSelector(const char16* title, CmContainer* types, int32 typeIndex,
                        FNPath* initialPath, FObject* customView, int32 option,
                        FObject* focusWindow) {
    (void)option;
    FNPath* chosen = nullptr;
    runSelector(*FNFileSystem::instance(), UFileSelector::kOpenFile, title, nullptr, types,
                typeIndex, initialPath, customView, focusWindow, &chosen);
    return chosen;
}

FNPath* FNFileSystem::runSaveSelector(const char16* title, CmContainer* types, int32 typeIndex,
                                      FNPath* initialPath, FObject* customView, int32 option,
                                      FObject* focusWindow) {
    (void)option;
    FNPath* chosen = nullptr;
    runSelector(*this, UFileSelector::kSave, title, nullptr, types, typeIndex, initialPath,
                customView, focusWindow, &chosen);
    return chosen;
}

int32 FNFileSystem::runMultiFileSelector(const char16* title, CmContainer* results,
                                         CmContainer* types, int32 typeIndex, FNPath* initialPath,
                                         FObject* customView, int32 option, FObject* focusWindow) {
    (void)option;
    if (!results)
        return 0;
    return runSelector(*this, UFileSelector::kOpenFiles, title, results, types, typeIndex,
                       initialPath, customView, focusWindow, nullptr);
}

namespace {

// A one-element list of the type, for the selectors of one type.
struct OneType {
    explicit OneType(FFileType* type) {
        if (type)
            list.add(type);
    }
    CmContainer* get() { return &list; }
    CmLinkedList list;
};

}  // namespace

FNPath* FNFileSystem::runFileSelectorForType(const char16* title, FFileType* type,
                                             FNPath* initialPath, FObject* customView,
                                             int32 option) {
    OneType types(type);
    return runFileSelector(title, types.get(), 0, initialPath, customView, option, nullptr);
}

FNPath* FNFileSystem::runSaveSelectorForType(const char16* title, FFileType* type,
                                             FNPath* initialPath, FObject* customView, int32 option,
                                             FObject* focusWindow) {
    OneType types(type);
    return runSaveSelector(title, types.get(), 0, initialPath, customView, option, focusWindow);
}

FNPath* FNFileSystem::selectFolder(const char16* title, FNPath* initialPath) {
    FNPath* start = initialPath ? initialPath : defaultPath;
    UFileSelector selector(UFileSelector::kChooseFolder, title, start);
    if (selector.run() <= 0)
        return nullptr;
    FNPath* chosen = selector.getPath(0);
    if (!folderExists(chosen))
        return nullptr;
    chosen->addReference();
    *start = *chosen;
    return chosen;
}

bool FNFileSystem::lookupDefaultPath(FNPath** ioPath, String& key, CmContainer* types,
                                     int32 typeIndex) {
    if (!types || !ioPath)
        return false;
    CmObject* element = types->at(typeIndex);
    if (!element || !element->isOfClass(FFileType::kClassName, true))
        return false;
    String extension(static_cast<FFileType*>(element)->getExtension());
    extension.narrow(0);
    key.assignText8("Default Path for \".");
    key.appendString(extension);
    key.appendText8("\" Files");
    if (rememberedFolder().loadDefaultPath(key.chars8()))
        *ioPath = &rememberedFolder();
    return true;
}

}  // namespace Kestrovan
