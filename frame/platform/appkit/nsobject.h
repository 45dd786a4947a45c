// The object model of the window-system stand-in: reference-counted objects
// with retain, release and autorelease into the innermost autorelease pool
// of the calling thread, and a message send that answers 0 for a null
// receiver, as the callers of the window system rely on. Retain and release
// are safe from any thread (an event made on one thread is posted to the
// main thread's queue).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

typedef long NSInteger;
typedef unsigned long NSUInteger;
typedef double NSTimeInterval;

class NSObject {
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    NSObject* retain() {
        references.fetch_add(1, std::memory_order_relaxed);
        return this;
    }
    // Drops a reference; the object is deleted with the last one.
    void release();
    // Hands a reference to the calling thread's innermost autorelease pool;
    // without an open pool the thread keeps it until the thread ends, so
    // the caller may still use the object it was given.
    NSObject* autorelease();
    NSUInteger retainCount() const { return references.load(std::memory_order_relaxed); }

    virtual const char* className() const { return "NSObject"; }

protected:
    virtual ~NSObject() = default;

private:
    std::atomic<NSUInteger> references{1};
};

// A pool of deferred releases, on the thread that made it. Pools nest;
// drain releases what went into this pool (and into pools made inside it
// that are still open).
class NSAutoreleasePool {
public:
    NSAutoreleasePool();
    ~NSAutoreleasePool() { drain(); }
    NSAutoreleasePool(const NSAutoreleasePool&) = delete;
    NSAutoreleasePool& operator=(const NSAutoreleasePool&) = delete;
    void drain();
    // Objects waiting in every open pool of the calling thread.
    static NSUInteger pendingCount();

private:
    size_t mark = 0;
    bool open = true;
};

// Sends a message to a receiver that may be null: with null the answer is
// the zero of the method's result type (nothing for a void method).
template <class R, class C, class T, class... Params, class... Args>
R NSSend(T* receiver, R (C::*method)(Params...), Args&&... args) {
    if (!receiver)
        return R();
    return (static_cast<C*>(receiver)->*method)(std::forward<Args>(args)...);
}
template <class R, class C, class T, class... Params, class... Args>
R NSSend(const T* receiver, R (C::*method)(Params...) const, Args&&... args) {
    if (!receiver)
        return R();
    return (static_cast<const C*>(receiver)->*method)(std::forward<Args>(args)...);
}
