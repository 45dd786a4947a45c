/*
 * Handles here are heap blocks whose first member is the data pointer, so a Handle converts
 * straight back to its block. The resource calls find nothing and only record an error code per
 * thread, which ResError reads back.
 */
#include "carbon/resources.h"

#include <cstddef>
#include <vector>

namespace {

thread_local int16_t gLastError = 0;

// A handle points at the block's first member.
struct HandleBlock {
    char* bytes;
    std::vector<char> storage;
};

}  // namespace

Handle NewHandle(Size size) {
    if (size < 0)
        return nullptr;
    auto* block = new HandleBlock;
    block->storage.assign(std::size_t(size), 0);
    // Taken only once the vector has its final size, because resizing it could move the storage
    // and leave this pointer stale.
    block->bytes = block->storage.data();
    return &block->bytes;
}

void DisposeHandle(Handle handle) {
    delete reinterpret_cast<HandleBlock*>(handle);
}

ResFileRefNum CurResFile() {
    gLastError = 0;
    return 0;
}

void UseResFile(ResFileRefNum file) {
    gLastError = file == 0 ? 0 : resFNotFound;
}

Handle Get1Resource(ResType, int16_t) {
    gLastError = resNotFound;
    return nullptr;
}

Size GetHandleSize(Handle handle) {
    gLastError = handle ? 0 : resNotFound;
    return handle ? Size(reinterpret_cast<HandleBlock*>(handle)->storage.size()) : 0;
}

void HLock(Handle handle) {
    gLastError = handle ? 0 : resNotFound;
}

void ReleaseResource(Handle handle) {
    gLastError = handle ? 0 : resNotFound;
}

int16_t ResError() {
    return gLastError;
}
