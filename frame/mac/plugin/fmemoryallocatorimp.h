// FMemoryAllocatorImp: the host's memory allocator (IMemoryAllocator). One
// static object serves every component that creates it through the class
// registry; its reference counting does nothing. Blocks come from malloc and
// are resized and freed with realloc and free.
#pragma once

#include "base/fobject.h"
#include "base/imemoryallocator.h"

namespace Kestrovan {

class FMemoryAllocatorImp : public FObject, public IMemoryAllocator {
    FCLASS(FMemoryAllocatorImp, FObject)

public:
    FMemoryAllocatorImp() = default;
    FMemoryAllocatorImp(const FMemoryAllocatorImp&) = delete;
    FMemoryAllocatorImp& operator=(const FMemoryAllocatorImp&) = delete;

    // The one allocator of the process.
    static FMemoryAllocatorImp& shared();

    // FUnknown: FUnknown and IMemoryAllocator with the object itself; the
    // counting answers 1 and does nothing.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }

    // IMemoryAllocator
    void* allocate(uint32 size) override;
    void* reallocate(void* block, uint32 size) override;
    void free(void* block) override;

    // The create function of the registration: the shared allocator.
    static FObject* create();
};

}  // namespace Kestrovan
