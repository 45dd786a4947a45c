// IFileSystem, IFileSystem2 and IFileIterator: the host's file system and its
// folder listings as components and plug-in modules see them. Arguments and
// results cross as interface pointers; paths must be the host's own path
// objects, streams its own streams.
//
// Results: 0 done, 1 not done, 2 invalid argument, 4 no iterator could be
// made, 5 the iterator was not started.
//
// IHostList: the list object of the host into which the chosen paths of a
// file selector are put (made through the class registry under
// kHostListClassID by the platform layer).
#pragma once

#include "base/funknown.h"
#include "storage/ipath.h"

namespace Kestrovan {

class IBStream;

enum FileSystemResult : int32 {
    kFileSystemDone = 0,
    kFileSystemNotDone = 1,
    kFileSystemInvalidArgument = 2,
    kFileSystemNoIterator = 4,
    kFileSystemNotStarted = 5
};

class IFileSystem : public FUnknown {
public:
    static constexpr FUID iid{0xDDFB5BF3, 0x0A344F94, 0x839A2C9E, 0x0B681856};

    virtual int32 createFile(FUnknown* path, int32 mode, IBStream** stream) = 0;
    virtual int32 openFile(FUnknown* path, int32 mode, IBStream** stream) = 0;
    virtual int32 closeFile(FUnknown* stream) = 0;
    virtual int32 remove(FUnknown* path) = 0;
    virtual int32 fileExists(FUnknown* path, int32* exists) = 0;
    virtual int32 rename(FUnknown* path, const char16* newName) = 0;
    virtual int32 move(FUnknown* source, FUnknown* destination, int32 updateSource) = 0;
    // name is a buffer of IPath::kPathBufferSize units.
    virtual int32 makeValidName(char16* name) = 0;
    virtual int32 createPath(const char16* text, IPath** path) = 0;
    virtual int32 runFileSelector(int32 save, const char16* title, FileTypeInfo* type,
                                  IPath** path) = 0;
    virtual int32 folderExists(FUnknown* path) = 0;
    virtual int32 createFolder(FUnknown* path) = 0;
    virtual int32 getFlags(FUnknown* path, int32* flags) = 0;
    virtual int32 selectFolder(int32 option, const char16* title, FUnknown* initialPath,
                               IPath** folder) = 0;
    // which: 0 creation, 1 modification; time is a CmTime.
    virtual int32 getFileTime(FUnknown* path, int32 which, FUnknown* time) = 0;

protected:
    ~IFileSystem() = default;
};

class IFileSystem2 : public IFileSystem {
public:
    static constexpr FUID iid{0x947AA480, 0xC04A406F, 0x8BF3DD24, 0x4E98340D};

    // flags: 4 save, else 2 open one file, else open several.
    virtual int32 runFileSelector2(const char16* title, FileTypeInfo* types, int32 count,
                                   int16 typeIndex, FUnknown* initialPath, int32 flags,
                                   FUnknown** result) = 0;

protected:
    ~IFileSystem2() = default;
};

class IFileIterator : public FUnknown {
public:
    static constexpr FUID iid{0x7F0AA4F4, 0x2A5D42DD, 0xB579F7DC, 0x65E28D60};

    virtual int32 start(FUnknown* folder, int32 flags) = 0;
    // The next entry's IPath face (a reference for the caller), null at the
    // end or before start.
    virtual IPath* next() = 0;
    virtual int32 reset() = 0;

protected:
    ~IFileIterator() = default;
};

class IHostList : public FUnknown {
public:
    static constexpr FUID iid{0xAA874847, 0xAEB24808, 0xAE9CEF67, 0x994ACB8A};

    // Appends the item (the list adds its own reference).
    virtual int32 addItem(FUnknown* item) = 0;

protected:
    ~IHostList() = default;
};

// The class ID under which the platform layer registers its host list.
inline constexpr FUID kHostListClassID{0x3E6C8D21, 0x5B7A4F90, 0x9D1E2C43, 0x8A6F0B57};

}  // namespace Kestrovan
