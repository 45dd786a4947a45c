// The MIDI event pool: one process-wide allocator of fixed-size entries for
// the MIDI event classes, made by this file's static initialisation and
// destroyed at exit. An entry holds the largest of the pooled classes.
#include <algorithm>
#include <new>

#include "base/fallocator.h"
#include "devices/pmidistring.h"
#include "devices/pscoreevent.h"
#include "devices/psysexevent.h"

using namespace Kestrovan;

namespace {

template <class... Pooled>
constexpr std::size_t largestOf() {
    return std::max({sizeof(Pooled)...});
}

constexpr std::size_t kEntrySize =
    largestOf<PMidiEvent, PSysexEvent, PMidiString, PDirection, PCrescendo>();
// Freed entries kept for reuse.
constexpr int32 kFreeEntriesKept = 2000;

static_assert(sizeof(PMidiEvent) <= kEntrySize && sizeof(PSysexEvent) <= kEntrySize &&
                  sizeof(PMidiString) <= kEntrySize && sizeof(PDirection) <= kEntrySize &&
                  sizeof(PCrescendo) <= kEntrySize,
              "every pooled MIDI event class fits an entry of the pool");
FFixedSizeAllocator& pool() {
    static FFixedSizeAllocator allocator(kFreeEntriesKept, static_cast<int32>(kEntrySize));
    return allocator;
}

// Made while the program starts, so that its destruction at exit follows
// every static that frees events later.
struct PoolMaker {
    PoolMaker() { pool(); }
} poolMaker;

}  // namespace

void* PMidiEvent::operator new(std::size_t size) {
    void* memory = size <= kEntrySize ? pool().alloc() : ::operator new(size, std::nothrow);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void PMidiEvent::operator delete(void* memory, std::size_t size) {
    if (!memory)
        return;
    if (size <= kEntrySize)
        pool().free(memory);
    else
        ::operator delete(memory);
}

std::size_t PMidiEvent::getPoolEntrySize() {
    return kEntrySize;
}
