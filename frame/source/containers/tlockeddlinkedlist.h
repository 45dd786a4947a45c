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
    bool remove(const T& value) {
        FGuard guard(lock);
        return list.remove(value);
    }
    bool contains(const T& value) {
        FGuard guard(lock);
        return list.contains(value);
    }
    // The index of the first value equal to value, or -1.
    int32 indexOf(const T& value) {
        FGuard guard(lock);
        int32 index = 0;
        TDLinkedListIterator<T> iterator(&list);
        while (!iterator.done()) {
            if (*iterator.next() == value)
                return index;
            index++;
        }
        return -1;
    }
    // The value at the index, or the empty value.
    T at(int32 index) {
        FGuard guard(lock);
        return *list.at(index);
    }
    bool removeAt(int32 index) {
        FGuard guard(lock);
        return list.removeAt(index);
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
