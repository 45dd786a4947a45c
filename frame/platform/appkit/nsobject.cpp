#include "appkit/nsobject.h"

#include <vector>

namespace {

// The autoreleased objects of one thread: those of its open pools, from the
// outermost pool's mark up, and below the outermost mark those that were
// autoreleased with no pool open, released when the thread ends.
struct ThreadPools {
    std::vector<NSObject*> objects;
    int open = 0;
    ~ThreadPools() {
        while (!objects.empty()) {
            NSObject* object = objects.back();
            objects.pop_back();
            object->release();
        }
    }
};

ThreadPools& pools() {
    thread_local ThreadPools perThread;
    return perThread;
}

}  // namespace

void NSObject::release() {
    if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

NSObject* NSObject::autorelease() {
    pools().objects.push_back(this);
    return this;
}

NSAutoreleasePool::NSAutoreleasePool() : mark(pools().objects.size()) {
    ++pools().open;
}

void NSAutoreleasePool::drain() {
    if (!open)
        return;
    open = false;
    // Releasing may autorelease more into this pool: keep going until it is
    // back to its mark.
    auto& objects = pools().objects;
    while (objects.size() > mark) {
        NSObject* object = objects.back();
        objects.pop_back();
        object->release();
    }
    --pools().open;
}

NSUInteger NSAutoreleasePool::pendingCount() {
    return pools().open == 0 ? 0 : pools().objects.size();
}
