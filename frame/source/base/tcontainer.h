// TContainer and TIterator: the abstract bases of every typed container of
// values. A template container copies its values in and out; it never adds or
// drops references on pointer elements and owns nothing but its own storage.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

// Walks a container. A new iterator stands on the first element; next and
// previous answer the element at the position and then move; at or beyond
// either end every access answers the container's empty element.
template <class T>
class TIterator {
public:
    virtual ~TIterator() = default;

    // True when the iterator stands on no element.
    virtual bool done() const = 0;
    virtual T* next() = 0;
    virtual T* previous() = 0;
    virtual T* current() = 0;
    virtual void first() = 0;
    virtual void last() = 0;
};

// The base of the typed containers. The accesses that answer an element
// answer a pointer into the container's storage, or to the empty element (a
// value-initialised T) when there is none: never null.
template <class T>
class TContainer {
public:
    TContainer() : emptyElement(), size(0) {}
    virtual ~TContainer() = default;

    TContainer(const TContainer&) = delete;
    TContainer& operator=(const TContainer&) = delete;

    // A new, empty container of the same kind, owned by the caller.
    virtual TContainer<T>* newInstance() const = 0;
    virtual int32 getCount() const { return size; }
    virtual bool isEmpty() const { return getCount() == 0; }
    virtual int32 getSize() const { return size; }
    virtual bool add(const T& value) = 0;
    // Removes the first element equal to the value.
    virtual bool remove(const T& value) = 0;
    // Removes the first element equal to the iterator's current element; the
    // iterator does not move. False for a null iterator.
    virtual bool removeAtIterator(TIterator<T>* iterator) = 0;
    virtual bool removeAt(int32 index) = 0;
    virtual void removeAll() = 0;

    // The generic bodies walk a new iterator; the concrete containers answer
    // most of these directly.
    virtual T* at(int32 index) {
        if (index < 0 || index >= getCount())
            return &emptyElement;
        T* result = &emptyElement;
        TIterator<T>* iterator = newIterator();
        for (int32 position = 0; !iterator->done(); position++) {
            T* element = iterator->next();
            if (position == index) {
                result = element;
                break;
            }
        }
        delete iterator;
        return result;
    }
    virtual T* find(const T& value) {
        T* result = &emptyElement;
        TIterator<T>* iterator = newIterator();
        while (!iterator->done()) {
            T* element = iterator->next();
            if (*element == value) {
                result = element;
                break;
            }
        }
        delete iterator;
        return result;
    }
    virtual bool contains(const T& value) const {
        bool found = false;
        TIterator<T>* iterator = newIterator();
        while (!found && !iterator->done()) found = *iterator->next() == value;
        delete iterator;
        return found;
    }
    virtual int32 countEqual(const T& value) const {
        int32 equal = 0;
        TIterator<T>* iterator = newIterator();
        while (!iterator->done()) {
            if (*iterator->next() == value)
                equal++;
        }
        delete iterator;
        return equal;
    }
    // A new iterator on the first element, owned by the caller. The container
    // must outlive it.
    virtual TIterator<T>* newIterator() const = 0;

    // Adds every element of other through add; elements that add refuses are
    // skipped.
    void addAll(const TContainer<T>& other) {
        TIterator<T>* iterator = other.newIterator();
        while (!iterator->done()) add(*iterator->next());
        delete iterator;
    }
    // Adds the elements of other until add refuses one: false then, with the
    // elements added before it kept; true when all were added.
    bool tryAddAll(const TContainer<T>& other) {
        bool added = true;
        TIterator<T>* iterator = other.newIterator();
        while (added && !iterator->done()) added = add(*iterator->next());
        delete iterator;
        return added;
    }

    // The value answered where there is no element.
    const T& getEmptyElement() const { return emptyElement; }

protected:
    T emptyElement;
    // The element count of the lists, the capacity of the arrays, the bucket
    // count of the hash tables.
    int32 size;
};

}  // namespace Kestrovan
