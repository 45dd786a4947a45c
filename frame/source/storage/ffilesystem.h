// FFileSystem: the abstract file system. Its operations create, open, close,
// test, rename, move, copy and remove files and folders named by paths, read
// their sizes and dates and hand out iterators over folders. Every file of
// the program is reached through a file-system object, never through the
// operating system directly; gFileSystem names the one of the local disks.
// An operation that an implementation does not supply answers that nothing
// was done (false, null, 0), except getFileTime and makeValidName.
//
// FFileIterator: the abstract iterator over the entries of one folder. An
// entry is a path that belongs to the iterator and stays valid only until the
// next call; a caller that keeps it makes a copy.
#pragma once

#include "containers/cmobject.h"

namespace Kestrovan {

class CmTime;
class FFileIterator;
class FPath;
class FStream;
class String;
class UProgressHook;

class FFileSystem : public CmObject {
    CMCLASS(FFileSystem, CmObject)

public:
    // The size of the blocks of file copies.
    static constexpr int32 kCopyBlockSize = 65536;
    // Open modes of the copies: the source is read, the destination written.
    static constexpr int32 kCopyReadMode = 5;
    static constexpr int32 kCopyWriteMode = 2;
    // createFile: makes the file only when nothing holds its name yet, in
    // one step with the test (the native file system opens with O_EXCL).
    static constexpr int32 kModeExclusive = 64;
    // createFile: a file made new is readable and writable by its owner
    // alone (0600) from the moment it is there, whatever the umask: the
    // mode is given to the open that makes it.
    static constexpr int32 kModePrivate = 128;
    // newIterator: alias files are resolved to what they point to.
    static constexpr int32 kResolveAliases = 1;

    FFileSystem() = default;

    FFileSystem* clone() const override = 0;

    // Makes (or truncates) a file; a new stream open for writing, one
    // reference for the caller, to be handed back through closeStream. The
    // mode's bits go on to the stream; a failed open puts the system's error
    // number where error points, when it is not null.
    virtual FStream* createFile(FPath* path, int32 mode, int32* error);
    // A new stream on an existing file, as createFile.
    virtual FStream* openRead(FPath* path, int32 mode, int32* error);
    // Closes the stream and drops the caller's reference.
    virtual bool closeStream(FStream* stream);
    virtual bool remove(FPath* file);
    // Whether the path names something that can be opened.
    virtual bool exists(FPath* path);
    // A new name in the same folder; the path object takes it.
    virtual bool rename(FPath* path, const char16* newName);
    // To a full destination that must not exist yet; with updateSource the
    // source path object names the destination afterwards.
    virtual bool move(FPath* source, FPath* destination, bool updateSource);
    // Copies one file; the base copies within this file system.
    virtual bool copy(FPath* source, FPath* destination, UProgressHook* hook, int32* error);
    virtual bool createFolder(FPath* path);
    virtual bool setCurrentFolder(FPath* folder);
    virtual bool getVolumeName(FPath* path, String& name);
    // With recursive the folder is emptied first.
    virtual bool removeFolder(FPath* folder, bool recursive);
    // The modification and the creation time; the base answers true and
    // leaves both.
    virtual bool getFileTime(FPath* path, CmTime& modified, CmTime& created);
    virtual int64 getFileSize(FPath* path);
    virtual int64 getStreamFileSize(FStream* stream);
    virtual int32 reservedQuery();
    virtual int32 archiveQuery(FPath* path);
    // Makes the text a legal file name in place; true when it changed
    // anything. A replacement of 0 means the file system's own character;
    // trim removes white space at both ends. The base answers true.
    virtual bool makeValidName(String& name, char16 replacement, bool trim);
    // A new iterator over the folder's entries, or null.
    virtual FFileIterator* newIterator(FPath* folder, int32 flags);
    // The number of entries below the folder: files always, folders when
    // countFolders is set, the sub-folders' entries when recursive is set.
    // With totalSize the files' sizes are added to what it holds.
    virtual int32 countEntries(FPath* folder, bool countFolders, bool recursive, int64* totalSize);

    // Copies one file, also between two file systems. False when the source
    // is missing or the destination exists (unless overwrite; a destination
    // made by someone else after the test is not replaced either), when either
    // cannot be opened, when a write falls short or the hook cancels; a
    // failed or cancelled copy leaves no destination behind. The hook is not
    // touched for a source of size 0.
    static bool copyFile(FFileSystem* sourceSystem, FPath* source, FFileSystem* destinationSystem,
                         FPath* destination, UProgressHook* hook, bool overwrite, int32* error);
};

// The file system of the local disks, which all code uses.
extern FFileSystem* gFileSystem;

class FFileIterator : public CmObject {
    FCLASS(FFileIterator, CmObject)

public:
    // Keeps the folder (null allowed) with a reference.
    explicit FFileIterator(FPath* folder = nullptr);
    ~FFileIterator() override;

    // A new iterator of the same kind over the same folder.
    FFileIterator* clone() const override;
    // The entry at the position, or null at the end; the position stays.
    virtual FPath* current();
    // The entry at the position, then one further; null at the end.
    virtual FPath* next();
    // Back to the first entry.
    virtual void reset();

    FPath* getFolder() const { return folder; }

protected:
    FPath* folder;
};

}  // namespace Kestrovan
