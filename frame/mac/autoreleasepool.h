// AutoreleasePool: a scope that holds one autorelease pool of the window
// system; what is autoreleased inside it is released when the scope ends.
#pragma once

class NSAutoreleasePool;

namespace Kestrovan {

class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

private:
    NSAutoreleasePool* pool;
};

}  // namespace Kestrovan
