// FNFileSystem: the file system of the local disks, the one implementation of
// FFileSystem that touches the operating system. A single static object,
// reached by all code through gFileSystem. It opens files as FFileStreams,
// tests, lists, creates, renames, moves, copies, trashes and removes files and
// folders, and describes them (sizes, dates, writable, hidden, links).
//
// Before the system is asked, a path inside a mounted archive is handed to
// that archive's file system (FArchiveManager), and every change made on disk
// is reported to the file-system monitor (FNMonitor).
//
// Open modes (bit flags, kept by the stream): 1 lets openRead take a URL
// path through its handler; 2 and 8 open for reading and writing; 4 is only
// passed on; 32 opens a descriptor with the system cache turned down instead
// of a buffered handle (refused inside archives).
//
// The operations take FPaths and turn them into native paths first
// (toNativePath); an operation fails (false, null, 0) when that gives none.
#pragma once

#include <memory>

#include "base/fslotregistry.h"
#include "storage/ffilesystem.h"

namespace Kestrovan {

class CmContainer;
class CmLinkedList;
class FFileType;
class FNPath;
class FUrl;

class FNFileSystem : public FFileSystem {
    FCLASS(FNFileSystem, FFileSystem)

public:
    enum OpenMode : int32 {
        kModeUrl = 1,
        kModeReadWrite = 2,
        kModePassOn = 4,
        kModeReadWriteToo = 8,
        kModeDescriptor = 32
    };
    // Kinds of reported changes.
    enum ChangeKind : int32 { kChangeWritten = 1, kChangeRemoved = 2, kChangeRenamed = 4 };
    // The creator code that means none is set ("????").
    static constexpr uint32 kNoCreator = 0x3F3F3F3F;
    // All kinds of volumes.
    static constexpr int32 kAllVolumeKinds = 126;
    // The defaults key of the global default folder.
    static constexpr const char* kGlobalDefaultKey = "Global Default";

    // Becomes gFileSystem; an empty default path of kind file.
    FNFileSystem();
    ~FNFileSystem() override;

    // The one native file system of the process.
    static FNFileSystem* instance();
    // The defaults pool's hooks: saving stores the global default folder
    // with the defaults (an empty one is not stored), loading reads it again.
    static void saveGlobalDefaultHook();
    static void loadGlobalDefaultHook();

    // Never deleted through a reference: both answer 1.
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }

    // The same default path, listeners and creator; it does not become
    // gFileSystem.
    FNFileSystem* clone() const override;

    // FFileSystem
    FStream* createFile(FPath* path, int32 mode, int32* error) override;
    FStream* openRead(FPath* path, int32 mode, int32* error) override;
    bool closeStream(FStream* stream) override;
    bool remove(FPath* file) override;
    // Whether anything holds the name (lstat): a dangling link counts.
    bool exists(FPath* path) override;
    // The new name must be one component (no '/', not "." or ".."); an item
    // of that name is never replaced. The same name answers true.
    bool rename(FPath* path, const char16* newName) override;
    bool move(FPath* source, FPath* destination, bool updateSource) override;
    bool copy(FPath* source, FPath* destination, UProgressHook* hook, int32* error) override;
    bool createFolder(FPath* path) override;
    bool setCurrentFolder(FPath* folder) override;
    bool removeFolder(FPath* folder, bool recursive) override;
    bool getFileTime(FPath* path, CmTime& modified, CmTime& created) override;
    int64 getFileSize(FPath* path) override;
    int64 getStreamFileSize(FStream* stream) override;
    int32 archiveQuery(FPath* path) override;
    // Trims white space (with trim), cuts the name to 1024 characters and
    // replaces '/', '*' and '?' (by '_' for a replacement of 0); the name is
    // 16-bit afterwards. True when anything changed.
    bool makeValidName(String& name, char16 replacement, bool trim) override;
    FFileIterator* newIterator(FPath* folder, int32 flags) override;

    // Recreates below destination every visible folder of the tree below
    // source (no files); false when an entry cannot be placed relative to
    // the source.
    virtual bool createFolderTree(FPath* source, FPath* destination);
    // Copies the files of source into destination, and the sub-folders'
    // down to depth levels (-1: no limit, 0: the files of source only).
    virtual void copyFolderContents(FPath* source, FPath* destination, int32 depth);
    // Removes every sub-folder below the folder that holds no file, at any
    // depth; the folder itself stays. True when no file is left below it.
    virtual bool removeEmptyFolders(FPath* folder);
    // No entries, hidden ones counted.
    virtual bool isFolderEmpty(FPath* folder);
    // Moves the item into the trash; a name the trash holds already gets the
    // time of day (" H-M-S") before its extension first.
    virtual bool moveToTrash(FPath* path);
    // Gives the path the type and its extension and renames the file so;
    // false, the path keeping its name and type, when the rename fails (a
    // file of the new name is never replaced).
    virtual bool changeFileType(FPath* path, const FFileType& type);
    // Whether the path names a file that can be opened for reading (a
    // folder, a dangling link or an unreadable file does not count).
    virtual bool fileExists(FPath* path);
    // Whether the path names a folder; the path's kind becomes folder then.
    virtual bool folderExists(FPath* path);
    // Adds a copy of every entry named name below the folder (at any depth,
    // case-sensitive) to results; answers 0. After each folder's entries the
    // main thread's idle pass and pending events run (idlePass), so that a
    // long search keeps the user interface alive: main thread only.
    virtual int32 findFiles(const char* name, FPath* folder, CmContainer* results);
    // One idle pass of the application and its pending events.
    using IdlePass = void (*)();
    static inline IdlePass idlePass = nullptr;
    static inline const FSlot idlePassSlot{&idlePass, "FNFileSystem::idlePass", "kestrovan_storage",
                                           FSlot::filledBy("kestrovan_gui_core")};
    virtual bool reservedFlag();
    // The size as text, "%.3f" and a unit from "Bytes" up to largestUnit
    // (1 Bytes, 2 KB, 3 MB, 4 GB; another value lets it go up to GB); false
    // for a missing or empty file.
    virtual bool formatFileSize(FPath* path, String& text, int32 largestUnit);
    // Volumes.
    virtual void addVolumeListener(CmObject* listener);
    virtual void removeVolumeListener(CmObject* listener);
    virtual int32 collectVolumes(CmContainer* list, int32 kinds);
    virtual int32 getVolumeKind(FPath* path);
    virtual const char16* getVolumeKindName(int32 kind);
    virtual FNPath* getVolumeRoot(FPath* path);
    virtual bool getFreeSpace(FPath* path, int64& freeBytes, int64* totalBytes);
    // The volume's label, else its mount point's name, else its device's.
    bool getVolumeName(FPath* path, String& name) override;
    // The block device of the path's volume ("sda1", "nvme0n1p2"); false for
    // a volume without one.
    virtual bool getDiskId(FPath* path, String& id);
    // The disk that holds that device ("sda", "nvme0n1").
    virtual bool getWholeDiskId(FPath* path, String& id);
    // The id up to the end of its first run of digits; an empty id or one
    // beginning with '/' is taken whole. True.
    static bool wholeDiskName(const String& id, String& whole);
    // Posts a copy of a "VolMount" or "VolUnmount" message, with the root
    // (whose reference it takes over) under "kRootPath", to every volume
    // listener; false for any other ID.
    virtual bool broadcastVolumeMessage(const char* messageId, FNPath* root);
    // Shows the item in the desktop's file manager (its folder opened by the
    // launcher); false for a missing item or when that cannot be started.
    virtual bool revealInFinder(FPath* path);
    // File selectors; see fnfileselector.cpp. Chosen paths carry a reference
    // for the caller.
    virtual FNPath* runSaveSelector(const char16* title, CmContainer* types, int32 typeIndex,
                                    FNPath* initialPath, FObject* customView, int32 option,
                                    FObject* focusWindow);
    virtual int32 runMultiFileSelector(const char16* title, CmContainer* results,
                                       CmContainer* types, int32 typeIndex, FNPath* initialPath,
                                       FObject* customView, int32 option, FObject* focusWindow);
    virtual FNPath* runFileSelectorForType(const char16* title, FFileType* type,
                                           FNPath* initialPath, FObject* customView, int32 option);
    virtual FNPath* runSaveSelectorForType(const char16* title, FFileType* type,
                                           FNPath* initialPath, FObject* customView, int32 option,
                                           FObject* focusWindow);
    virtual FNPath* selectFolder(const char16* title, FNPath* initialPath);
    virtual bool lookupDefaultPath(FNPath** ioPath, String& key, CmContainer* types,
                                   int32 typeIndex);
    // The IFileSystem2 face for components (fnfilesysteminterface.cpp).
    int32 getInterface(const FUID& iid, void** obj) override;
    // Writable for this process's real user or group, or for everybody.
    virtual bool isWritable(FPath* path);
    virtual bool reservedPathFlag(FPath* path);
    virtual bool isHidden(FPath* path);
    // The stream of a URL's handler with one reference for the caller;
    // null when no handler opens it.
    virtual FStream* openUrl(FUrl* url);
    virtual bool reservedCapability();
    virtual bool isAbsolutePath(FPath* path);
    virtual bool isRootPath(const char16* text);
    // The creator code given to the files createFile makes.
    virtual void setCreator(uint32 code);
    virtual uint32 getCreator();
    // Reports a change (kind 1 created or written, 2 removed, 4 renamed: the
    // path under its new name and the second path under its old one) to the
    // file-system monitor; nothing without one.
    virtual void signalPathChange(int32 kind, FPath* path, FPath* secondPath);

    // The native path of a path, one reference for the caller, or null.
    FNPath* toNativePath(FPath* path);

    // The resource fork of a file; there is none here: true.
    bool copyResourceFork(FPath* source, FPath* target, UProgressHook* hook);
    // The text of an error number (errno values) or of a system error code
    // (negative), translated.
    static void getErrorText(int32 code, String& text);
    // Replaces '*' and '?' of a folder text ('x' and 'S' for a replacement of
    // 0); true when anything changed.
    static bool makeValidFolderText(String& text, char16 replacement);
    // Sets a symbolic link's path to its target when the target exists.
    bool resolveAlias(FPath* path);
    bool isSymbolicLink(FPath* path);
    // The link's target text; false when the item is no link.
    bool readSymbolicLink(FPath* path, String& target);
    bool makeSymbolicLink(FPath* target, FPath* link);
    // There are no alias records here: false.
    bool canMakeAlias(FPath* from, FPath* target);

    FNPath* getDefaultPath() const { return defaultPath; }

    // Whether a mounted archive's manager claims the path.
    static bool isArchivePath(FPath* path);
    // Routes a path inside a mounted archive: the archive's file system and
    // the member path, each with one reference for the caller; null when the
    // path is none.
    static FFileSystem* routeToArchive(FPath* path, FPath** member);

protected:
    // Copies of the path and its parents' creation for createFolder.
    bool createFolderOf(FNPath* path);
    // Moves an item into the trash folder; EEXIST when the trash holds that
    // name already, otherwise 0 or the system's error.
    int trashItem(FNPath* path);

    FNPath* defaultPath;
    CmLinkedList* volumeListeners;
    class Interface;
    struct FaceDeleter {
        void operator()(Interface* face) const;
    };
    std::unique_ptr<Interface, FaceDeleter> componentFace;
    uint32 creator = kNoCreator;
};

// Runs the file selector for opening one file (see fnfileselector.cpp): the
// chosen path with a reference for the caller, or null.
FNPath* runFileSelector(const char16* title, CmContainer* types, int32 typeIndex,
                        FNPath* initialPath, FObject* customView, int32 option,
                        FObject* focusWindow);

}  // namespace Kestrovan
