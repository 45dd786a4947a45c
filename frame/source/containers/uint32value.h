// What the value objects whose whole state is one uint32 (a date's day number,
// a time's seconds) share: how they compare and hash among objects of their
// class, and how the value travels through an object archive.
#pragma once

#include "containers/cmobject.h"

namespace Kestrovan {

namespace UInt32Value {

// The other object as a T when it is of T's class or a class derived from
// it; null otherwise.
template <class T>
const T* asClass(const CmObject* other) {
    return other && other->isOfClass(T::kClassName, true) ? static_cast<const T*>(other) : nullptr;
}

// -1, 0 or 1 by unsigned value.
inline int32 compare(uint32 value, uint32 other) {
    return value < other ? -1 : value > other ? 1 : 0;
}

// A bucket below size; 0 for a size of 0.
inline uint32 hash(uint32 value, uint32 size) {
    return size ? value % size : 0;
}

// The value as uint32 through the archive's stream. A failed load leaves the
// value as it was.
bool save(FArchive& archive, uint32 value);
bool load(FArchive& archive, uint32& value);

}  // namespace UInt32Value

}  // namespace Kestrovan
