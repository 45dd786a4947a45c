// The framework object behind an interface pointer that a call handed out
// with a reference of its own, that reference dropped.
#pragma once

#include "base/fobject.h"

namespace KestrovanTest {

template <class T>
T* objectOf(Kestrovan::FUnknown* unknown) {
    Kestrovan::FObject* object = Kestrovan::FObject::unknownToObject(unknown);
    if (object)
        object->dropReference();
    return static_cast<T*>(object);
}

}  // namespace KestrovanTest
