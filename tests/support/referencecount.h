// The reference count of a framework object, read without changing it.
#pragma once

#include "base/fobject.h"

namespace KestrovanTest {

inline int32 referencesOf(Kestrovan::FObject& object) {
    object.addReference();
    return object.dropReference();
}

}  // namespace KestrovanTest
