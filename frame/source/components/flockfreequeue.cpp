/*
 * Releases the items left in a queue by popping them, which makes clearing the popping thread's
 * work.
 */
#include "components/flockfreequeue.h"

namespace Kestrovan {

FLockFreeQueue::~FLockFreeQueue() {
    clear();
}

void FLockFreeQueue::clear() {
    void* item = nullptr;
    while (pop(item)) {
        if (!item)
            return;
        if (releaseFunction)
            releaseFunction(item);
    }
}

}  // namespace Kestrovan
