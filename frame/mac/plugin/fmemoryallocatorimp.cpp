#include "frame/mac/plugin/fmemoryallocatorimp.h"

#include <cstdlib>

namespace Kestrovan {

FMemoryAllocatorImp& FMemoryAllocatorImp::shared() {
    static FMemoryAllocatorImp allocator;
    return allocator;
}

int32 FMemoryAllocatorImp::getInterface(const FUID& iid, void** obj) {
    if (iid == FUnknown::iid) {
        *obj = static_cast<FUnknown*>(static_cast<IMemoryAllocator*>(this));
        return kResultOk;
    }
    if (iid == IMemoryAllocator::iid) {
        *obj = static_cast<IMemoryAllocator*>(this);
        return kResultOk;
    }
    return FObject::getInterface(iid, obj);
}

void* FMemoryAllocatorImp::allocate(uint32 size) {
    return std::malloc(size);
}

void* FMemoryAllocatorImp::reallocate(void* block, uint32 size) {
    // realloc of 0 bytes may free the block and answer null; a block of one
    // byte keeps the contract that null leaves the block intact.
    return std::realloc(block, size ? size : 1);
}

void FMemoryAllocatorImp::free(void* block) {
    std::free(block);
}

FObject* FMemoryAllocatorImp::create() {
    return &shared();
}

}  // namespace Kestrovan
