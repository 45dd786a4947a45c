// UPlugFileSys: the file system through which a description's resources
// (bitmaps and the like) are read from the plug-in that supplies the
// description (IPlugResourceProvider). Reading only; every resource comes
// as a memory stream over a block of this file system's own.
#pragma once

#include <set>

#include "base/funknown.h"
#include "storage/ffilesystem.h"

namespace Kestrovan {

class FMemoryStream;

class IPlugResourceProvider : public FUnknown {
public:
    static constexpr FUID iid{0x5AE3C7D1, 0x90F24B6E, 0x8B17D4A5, 0x3C60E92F};
    // Slots 3 and 4 are kept for the plug-ins' other providers.
    virtual int32 reserved1() = 0;
    virtual int32 reserved2() = 0;
    // With a null buffer the resource's size into *size; else up to *size
    // bytes into the buffer. 0: done.
    virtual int32 readResource(const char* path, void* buffer, int32* size) = 0;

protected:
    ~IPlugResourceProvider() = default;
};

class UPlugFileSys : public FFileSystem {
    FCLASS(UPlugFileSys, FFileSystem)

public:
    // The provider is not held: its creator keeps it alive while the file
    // system is used.
    explicit UPlugFileSys(IPlugResourceProvider* provider);
    UPlugFileSys& operator=(const UPlugFileSys&) = delete;
    // Frees the blocks of streams still open.
    ~UPlugFileSys() override;

    // A file system over the same provider (streams are not shared).
    UPlugFileSys* clone() const override { return new UPlugFileSys(provider); }

    // Only read modes (bits 0x1 and 0x4); null for an empty or missing
    // resource.
    FStream* openRead(FPath* path, int32 mode, int32* error) override;
    // Only streams this file system opened: their block is freed; false for
    // any other stream.
    bool closeStream(FStream* stream) override;
    int64 getFileSize(FPath* path) override;
    int64 getStreamFileSize(FStream* stream) override;

private:
    IPlugResourceProvider* provider;
    // The streams opened and not closed yet (each an FMemoryStream).
    std::set<FStream*> opened;

    // The resource's size, or 0.
    int32 resourceSize(const String& path);
};

}  // namespace Kestrovan
