// FVFileSystem: one location shown as a file system of its own whose paths
// start at a virtual root. The location is a native folder, served by the
// native file system below that folder, or a file of a registered type (an
// archive), served by the file system that the type's handler makes for it.
// Callers use the same virtual paths either way. Every operation translates
// its paths into paths of the base file system and forwards; operations that
// change files are refused unless the virtual file system is writable:
// createFile, remove, rename, move, copy, createFolder, removeFolder, and
// openRead in a mode that writes too.
//
// Virtual paths below a native folder never leave it: a path that holds a
// ".." part translates to no base path, and the operation fails.
#pragma once

#include "storage/ffilesystem.h"

namespace Kestrovan {

class FFileType;
class FNPath;

class FVFileSystem : public FFileSystem {
    FCLASS(FVFileSystem, FFileSystem)

public:
    // Makes a file system for the root path (one reference for the caller),
    // or null when the file cannot be served.
    typedef FFileSystem* (*CreateFunction)(const FPath* root);
    enum Flags : uint8 { kAlwaysSet = 1, kWritable = 2 };
    // The open modes in which a stream writes as well as reads: the native
    // file system's read-write modes (FNFileSystem::kModeReadWrite and
    // kModeReadWriteToo; an archive's write access is the first).
    static constexpr int32 kWritingModes = 2 | 8;

    FVFileSystem(const FPath* root, bool readOnly);
    ~FVFileSystem() override;

    // Another virtual file system of the same root and writability.
    FVFileSystem* clone() const override;

    FStream* createFile(FPath* path, int32 mode, int32* error) override;
    FStream* openRead(FPath* path, int32 mode, int32* error) override;
    bool closeStream(FStream* stream) override;
    bool remove(FPath* path) override;
    bool exists(FPath* path) override;
    bool rename(FPath* path, const char16* newName) override;
    bool move(FPath* source, FPath* destination, bool updateSource) override;
    bool copy(FPath* source, FPath* destination, UProgressHook* hook, int32* error) override;
    bool createFolder(FPath* path) override;
    bool setCurrentFolder(FPath* folder) override;
    bool getVolumeName(FPath* path, String& name) override;
    bool removeFolder(FPath* folder, bool recursive) override;
    bool getFileTime(FPath* path, CmTime& modified, CmTime& created) override;
    int64 getFileSize(FPath* path) override;
    int64 getStreamFileSize(FStream* stream) override;
    bool makeValidName(String& name, char16 replacement, bool trim) override;
    FFileIterator* newIterator(FPath* folder, int32 flags) override;

    // A base file system is set.
    virtual bool isValid();
    virtual void setWritable(bool writable);
    // A new path of the base file system (caller releases), or null.
    virtual FPath* toBasePath(FPath* path);
    // A new virtual path (caller releases).
    virtual FPath* toVirtualPath(FPath* basePath);

    FFileSystem* getBase() const { return base; }
    bool isWritable() const { return (flags & kWritable) != 0; }

    // Appends a handler for files of the type; true.
    static bool registerHandler(FFileType* type, CreateFunction create);

private:
    FPath* root;
    FFileSystem* base;
    bool baseIsShared;
    FNPath* nativeRoot;
    uint8 flags;
};

// One registered handler.
class FVfsHandler : public CmObject {
    CMCLASS(FVfsHandler, CmObject)

public:
    FVfsHandler(FFileType* type, FVFileSystem::CreateFunction create)
        : type(type), create(create) {}
    FVfsHandler* clone() const override { return new FVfsHandler(type, create); }

    FFileType* getType() const { return type; }
    FVFileSystem::CreateFunction getCreateFunction() const { return create; }

private:
    FFileType* type;
    FVFileSystem::CreateFunction create;
};

class FVFileIterator : public FFileIterator {
    FCLASS(FVFileIterator, FFileIterator)

public:
    // Keeps the virtual file system (not counted), the translated folder
    // and the base iterator (owned).
    FVFileIterator(FVFileSystem* system, FPath* baseFolder, FFileIterator* baseIterator);
    ~FVFileIterator() override;

    // Not copied: the base iterator belongs to one iterator.
    FFileIterator* clone() const override;
    FPath* current() override;
    FPath* next() override;
    void reset() override;

private:
    FVFileSystem* system;
    FFileIterator* baseIterator;
    FPath* currentPath;
    FPath* baseFolder;
};

}  // namespace Kestrovan
