/*
 * Creates the pool on entry and deletes it here, where NSAutoreleasePool is complete.
 */
#include "frame/mac/autoreleasepool.h"

#include "appkit/nsobject.h"

namespace Kestrovan {

AutoreleasePool::AutoreleasePool() : pool(new NSAutoreleasePool) {}

AutoreleasePool::~AutoreleasePool() {
    delete pool;  // drains it
}

}  // namespace Kestrovan
