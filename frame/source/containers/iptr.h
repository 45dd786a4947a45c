// IPtr: holds one reference on a reference-counted object for as long as it
// points at it. As an element of the template arrays it keeps the elements
// alive without an ownership mode.
#pragma once

#include <memory>
#include <utility>

namespace Kestrovan {

// T offers addReference and dropReference (FUnknown and every FObject).
template <class T>
class IPtr {
public:
    IPtr() : ptr(nullptr) {}
    IPtr(T* pointer) : ptr(pointer) {
        if (ptr)
            ptr->addReference();
    }
    IPtr(const IPtr<T>& other) : IPtr(other.ptr) {}
    // Takes over the other's reference; the other becomes null.
    IPtr(IPtr<T>&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)) {}
    ~IPtr() {
        if (ptr)
            ptr->dropReference();
    }

    // Assigning the pointer already held changes nothing. Otherwise the new
    // object gets its reference before the old one loses it, so an old object
    // that is the last holder of the new one cannot take it down with it.
    IPtr<T>& operator=(T* pointer) {
        if (pointer != ptr) {
            if (pointer)
                pointer->addReference();
            T* old = ptr;
            ptr = pointer;
            if (old)
                old->dropReference();
        }
        return *this;
    }
    IPtr<T>& operator=(const IPtr<T>& other) { return *this = other.ptr; }
    IPtr<T>& operator=(IPtr<T>&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(ptr, std::exchange(other.ptr, nullptr));
            if (old)
                old->dropReference();
        }
        return *this;
    }

    bool operator==(const IPtr<T>& other) const { return ptr == other.ptr; }
    bool operator==(const T* pointer) const { return ptr == pointer; }

    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    operator T*() const { return ptr; }
    T* get() const { return ptr; }

private:
    T* ptr;
};

// Drops a reference; the deleter of Held.
struct DropReference {
    template <class T>
    void operator()(T* object) const {
        if (object)
            object->dropReference();
    }
};

// Holds a reference it takes over (unlike IPtr, which adds its own): for an
// object or interface made or handed out for the caller, dropped at the end
// of the scope.
template <class T>
using Held = std::unique_ptr<T, DropReference>;

}  // namespace Kestrovan
