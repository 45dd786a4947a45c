// The native file system's face for components (IFileSystem2) and
// IFileIteratorImpl, the IFileIterator over any FFileIterator. Both are made
// through the class registry: the file-system IDs answer the one native file
// system, the iterator ID a new iterator.
#pragma once

#include "storage/ffilesystem.h"
#include "storage/ifilesystem.h"

namespace Kestrovan {

class IFileIteratorImpl : public FObject, public IFileIterator {
    FCLASS(IFileIteratorImpl, FObject)

public:
    IFileIteratorImpl() = default;
    ~IFileIteratorImpl() override;

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }

    // folder: any FPath; replaces an earlier listing.
    int32 start(FUnknown* folder, int32 flags) override;
    IPath* next() override;
    int32 reset() override;

private:
    FFileIterator* iterator = nullptr;
};

}  // namespace Kestrovan
