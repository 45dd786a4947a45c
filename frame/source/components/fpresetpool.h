// The preset pool: the process-wide home of preset lists. A list is asked
// for by name and kind: kind 0 is held in the pool file "RAMPresets.xml",
// kind 1 (FPresetListOwnFile) in a file "<ID>.pxml" of its own, kind 2
// mirrors a folder of preset files (FFilePresetList). The files lie in the
// folder "Presets" of the preferences folder.
//
// The pool is read by the load procedure and written by the save procedure,
// which run as a load and a save hook of the defaults store. The older form
// "Presets2.bin" in the application's folder is read when no XML form is
// found, and removed only once a save of the XML forms has succeeded.
#pragma once

#include <vector>

#include "components/fpreset.h"
#include "containers/cmlinkedlist.h"

namespace Kestrovan {

class FNPath;

// A pool list stored in a file of its own.
class FPresetListOwnFile : public FPresetList {
    CMCLASS(FPresetListOwnFile, FPresetList)

public:
    FPresetListOwnFile() = default;
    explicit FPresetListOwnFile(const char16* id) : FPresetList(id) {}

    int32 getKind() override;
    FPresetListOwnFile* clone() const override;

    static FObject* create();

private:
    FPresetListOwnFile(const FPresetListOwnFile& other) = default;
};

class FPresetPool : public CmObject {
    CMCLASS(FPresetPool, CmObject)

public:
    typedef void (*LoadCallback)();

    // Names of the stored forms.
    static constexpr const char16* kFolderName = u"Presets";
    static constexpr const char16* kPoolFileName = u"RAMPresets";
    static constexpr const char16* kOldFileName = u"Presets2.bin";
    static constexpr const char* kDocumentElement = "Presets";
    static constexpr const char* kPoolRoot = "Pool";
    static constexpr const char* kListRoot = "PresetList";

    FPresetPool();
    // Saves nothing; releases the lists.
    ~FPresetPool() override;
    FPresetPool& operator=(const FPresetPool&) = delete;

    // The pool of the process, from static initialisation to exit.
    static FPresetPool* instance();

    // The global pool is not counted.
    int32 addReference() override;
    int32 dropReference() override;

    // Kinds 0 and 1: the pool's list of that name (made when missing), no
    // reference added. Any other kind: the folder list of that name below
    // "Presets" of the folder (the preferences folder when null), with a
    // reference for the caller, who gives it back with release. Null for a
    // null name, and for a folder list whose name is no safe file name.
    FPresetList* getPresetList(const char16* name, int32 kind, FNPath* folder);
    // The first list with exactly that ID, else a new empty one (own file
    // when ownFile); an existing list keeps its class.
    FPresetList* findOrCreateList(const char16* name, bool ownFile);
    // The first list with exactly that ID, or null.
    FPresetList* findList(const ConstString& name) const;

    // Writes the pool file and a file per own-file list into the folder,
    // each replacing the old one only once it is complete. True when the
    // pool holds no list, or every file was written; false when one could
    // not be written (the old file then stays as it was) or an own-file
    // list's ID is no safe file name (the list is not written).
    bool saveToFolder(const FNPath& folder);
    // Reads the pool file and the list files of the folder, adding to what
    // the pool holds. True when at least one of them was read and none that
    // could be opened failed to read.
    bool loadFromFolder(const FNPath& folder);

    // The load and save procedures of the defaults hooks; each answers
    // whether it went without failure (nothing to load is no failure).
    // The presets that come with the application (its folder's "Presets")
    // are read as the program's own files (FXmlArchive::openProgramFile).
    static bool runLoadProcedure();
    static bool runSaveProcedure();
    // Whether the save procedure writes the pool, as the program quits: it
    // holds lists, or the older file waits to go. Only then does a save keep
    // a refused pool file, which its notice promises.
    bool savesAtQuit() const;
    // The hooks themselves: the procedures, their answers dropped.
    static void loadHook();
    static void saveHook();

    void addLoadCallback(LoadCallback callback);
    static std::vector<LoadCallback> getLoadCallbacks() {
        return loadCallbacks ? *loadCallbacks : std::vector<LoadCallback>();
    }
    // Adds every folder list to the target; false when there is none.
    bool copyFileListsTo(CmContainer* target);
    // Takes a folder list off the pool (its last holder releases it).
    void removeFileList(FPresetList* list);

    CmLinkedList& getLists() { return lists; }
    CmLinkedList& getFileLists() { return fileLists; }

    // The kind-0 lists, each a sub-tree in "Lists"; loading merges them.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    // The older binary form: the container form of the lists, whose presets
    // are added to the pool's lists of the same IDs. Nothing is added when
    // the form cannot be read whole.
    bool load(FArchive& archive) override;
    FPresetPool* clone() const override;

    static FObject* create();

    // What a folder load met.
    struct FolderLoad {
        int32 read = 0;
        int32 failed = 0;
    };
    // The files of the folder, read as settings files (refused, told, kept
    // by the next save), or with programFiles as the program's own files
    // (what is no regular file is passed over, and nothing told).
    FolderLoad loadFolder(const FNPath& folder, bool programFiles = false);

private:
    FPresetPool(const FPresetPool& other);
    bool isGlobal() const;
    // Reads "Presets2.bin" from the application's folder; true when there is
    // none or it was read, false when it could not be read (it stays).
    bool loadOldFile(bool& found);

    CmLinkedList lists;
    CmLinkedList fileLists;
    // Whether "Presets2.bin" was read and waits for a successful save before
    // it is removed.
    bool oldFilePending;

    inline static std::vector<LoadCallback>* loadCallbacks = nullptr;
};

}  // namespace Kestrovan
