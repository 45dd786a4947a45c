#include "appkit/nsobject.h"

#include <vector>

namespace {

std::vector<NSObject*>& pending() {
    static std::vector<NSObject*> objects;
    return objects;
}

int& openPools() {
    static int count = 0;
    return count;
}

}  // namespace

void NSObject::release() {
    if (--references == 0)
        delete this;
}

NSObject* NSObject::autorelease() {
    if (openPools() == 0)
        release();
    else
        pending().push_back(this);
    return this;
}

NSAutoreleasePool::NSAutoreleasePool() : mark(pending().size()) {
    ++openPools();
}

void NSAutoreleasePool::drain() {
    if (!open)
        return;
    open = false;
    // Releasing may autorelease more into this pool: keep going until it is
    // back to its mark.
    auto& objects = pending();
    while (objects.size() > mark) {
        NSObject* object = objects.back();
        objects.pop_back();
        object->release();
    }
    --openPools();
}

NSUInteger NSAutoreleasePool::pendingCount() {
    return pending().size();
}
