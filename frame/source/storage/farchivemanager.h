// FArchiveManager: the process-wide holder of the archives mounted under
// archive paths. An archive (any file system, in practice an FFileArchive)
// is registered under a scheme name and a 16-byte ID; from then on a path
// such as krf://0123456789ABCDEF0123456789ABCDEF/images/knob.png names the
// member /images/knob.png of that archive. The native file system asks the
// manager, for each path it is given, whether the path lies inside a mounted
// archive and then hands the operation to that archive's file system.
//
// Archive path = scheme "://" ID [ "/" member path ]. Only texts that begin
// with "qzwsound:", "tamblivore:" or "krf:" are archive paths. The ID is
// compared in upper case. Registrations of one ID are counted.
//
// The manager is made on first use and may be used from any thread: one lock
// guards it. FFileIteratorUrlWrapper lists an archive folder as archive
// paths.
#pragma once

#include "base/flock.h"
#include "base/thashtable.h"
#include "containers/cmstring.h"
#include "storage/ffilesystem.h"
#include "storage/fnpath.h"

namespace Kestrovan {

class CmContainer;
class FUID;

// One mounted archive.
class ArchiveEntry : public CmObject {
    CMCLASS(ArchiveEntry, CmObject)

public:
    // Keeps the archive with one reference.
    ArchiveEntry(const ConstString& name, const ConstString& key, FFileSystem* archive);
    ~ArchiveEntry() override;

    // Another entry of the same name, key and archive (one more reference).
    ArchiveEntry* clone() const override;

    const String& getName() const { return name; }
    const String& getKey() const { return key; }
    FFileSystem* getArchive() const { return archive; }
    int32 getUseCount() const { return useCount; }
    void setUseCount(int32 count) { useCount = count; }

private:
    FString name;
    FString key;
    FFileSystem* archive;
    int32 useCount;
};

class FArchiveManager : public CmObject {
    CMCLASS(FArchiveManager, CmObject)

public:
    // The mounted archives by their key (the ID text): each key a copy of
    // its own, the entries not owned by the table (the manager holds one
    // reference of each); keys equal as whole texts, case-sensitive.
    typedef THashDictionary<FString, ArchiveEntry*> EntryTable;
    enum : int32 { kEntryBuckets = 10 };
    // The table's hash: the 16-bit text hash of the key (h = h * 64 + c
    // modulo size); 0 for an empty key.
    static int32 hashKey(const EntryTable::Association& entry, int32 size);

    FArchiveManager();
    ~FArchiveManager() override;

    // Not copied: there is one manager.
    CmObject* clone() const override;

    // The manager of the process, made on first use.
    static FArchiveManager* instance();
    // Releases the manager; a later instance() makes a fresh, empty one.
    static void release();

    // False for no archive, an empty name or the zero ID. A second
    // registration of a mounted ID counts up and keeps the first archive.
    bool registerArchive(FFileSystem* archive, const String& name, const FUID& id);
    // The ID as 32 hexadecimal digits; false when it does not parse.
    bool registerArchive(FFileSystem* archive, const String& name, const String& idText);
    // Counts a registration down; removes the entry (true) when it was the
    // last one or with force.
    bool unregisterArchive(const String& name, const FUID& id, bool force);
    bool unregisterArchive(const String& name, const String& idText, bool force);

    // Whether the text begins with one of the archive schemes.
    virtual bool isArchiveUrlText(const ConstString& text);
    // The same test on the path's full text; false for null.
    virtual bool isArchivePath(const FPath* path);
    // The file system of the archive that holds the path (no reference
    // added); null when its archive is not mounted.
    virtual FFileSystem* archiveForPath(const FPath* path);
    // The same with one reference for the caller: the archive stays while
    // it is used, even when another thread unmounts it.
    virtual FFileSystem* retainArchiveForPath(const FPath* path);
    // The path of the member inside its archive, new for the caller.
    virtual FPath* memberPath(const FPath* path);
    // A new iterator over an archive folder whose entries are archive paths;
    // null when there is none.
    virtual FFileIterator* newIterator(const FPath* path);
    // Adds the root path of each mounted archive (new, owned by the list).
    virtual void addVolumes(CmContainer* list);
    // Whether an archive text names the root of its archive.
    virtual bool isArchiveRootText(const ConstString& text);
    virtual bool isArchiveRoot(const FPath* path);
    // The archive's own answer for the path; 0 when none is mounted for it.
    virtual int32 archiveQuery(const FPath* path);
    // scheme "://" ID; "file://" for the scheme "file". False without both.
    virtual bool getArchiveUrlText(const FPath* path, String& out);

    bool getScheme(const FPath* path, String& out);
    bool getArchiveId(const FPath* path, String& out);
    // A URL becomes a plain path of its decoded text; any other path is
    // itself (one reference added either way).
    FPath* asPlainPath(const FPath* path);
    // The entry of the ID text, tried as it is, in upper and in lower case.
    ArchiveEntry* findEntry(const ConstString& idText);
    bool containsEntry(const ConstString& idText);
    bool hasArchiveForPath(const FPath* path);
    bool hasArchiveForText(const ConstString& text);
    // scheme "://" key as a new folder path; null when not mounted.
    FNPath* getRootPath(const ConstString& idText);

    // The ID of an archive path text, upper-cased; false without one.
    static bool idOfText(const ConstString& text, String& id);

private:
    // The lock of the manager and of the instance pointer.
    static FLock& lock();

    // Built with kEntryBuckets and hashKey; a key not there finds a null
    // entry.
    EntryTable entries;
};

class FFileIteratorUrlWrapper : public FFileIterator {
    FCLASS(FFileIteratorUrlWrapper, FFileIterator)

public:
    // Keeps the member folder (a reference added), the prefix (scheme "://"
    // key) and the inner iterator (owned; null allowed).
    FFileIteratorUrlWrapper(FPath* memberFolder, const ConstString& prefix, FFileIterator* inner);
    ~FFileIteratorUrlWrapper() override;

    // Not copied: the inner iterator belongs to one wrapper.
    FFileIterator* clone() const override;
    FPath* current() override;
    FPath* next() override;

private:
    FPath* wrap(FPath* member);

    FNPath currentPath;
    FPath* memberFolder;
    FString prefix;
    FFileIterator* inner;
};

}  // namespace Kestrovan
