// IMemoryAllocator: the host's memory allocator, offered to components
// through the class registry under the interface's own ID. Blocks are freed
// and resized only through the same allocator.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IMemoryAllocator : public FUnknown {
public:
    static constexpr FUID iid{0x3B8E0F5A, 0x61C94D27, 0xA8D34E19, 0x5F72C06B};

    // A new block of size bytes, or null.
    virtual void* allocate(uint32 size) = 0;
    // The block resized (moved when needed), or null with the block intact.
    virtual void* reallocate(void* block, uint32 size) = 0;
    // Nothing for null.
    virtual void free(void* block) = 0;

protected:
    ~IMemoryAllocator() = default;
};

}  // namespace Kestrovan
