// TLockedDLinkedList: the doubly linked list of values used as a queue
// between threads. Every operation takes the list's own lock (recursive), and
// owners that must do more than one step at a time take it themselves
// (getLock).
#pragma once

#include "base/flock.h"
#include "containers/tdlinkedlist.h"

namespace Kestrovan {

template <class T>
class TLockedDLinkedList {
public:
    TLockedDLinkedList() : lock("FLock") {}

    TLockedDLinkedList(const TLockedDLinkedList&) = delete;
    TLockedDLinkedList& operator=(const TLockedDLinkedList&) = delete;

    bool append(const T& value) {
        FGuard guard(lock);
        return list.append(value);
    }
    bool prepend(const T& value) {
        FGuard guard(lock);
        return list.prepend(value);
    }
    // The first (last) value, or the empty value (T()) when empty.
    T removeFirst() {
        FGuard guard(lock);
        return list.removeFirst();
    }
    T removeLast() {
        FGuard guard(lock);
        return list.removeLast();
    }
    bool isEmpty() {
        FGuard guard(lock);
        return list.isEmpty();
    }
    int32 getCount() {
        FGuard guard(lock);
        return list.getCount();
    }

    FLock& getLock() { return lock; }

private:
    FLock lock;
    TDLinkedList<T> list;
};

}  // namespace Kestrovan
