// A class made by the class factory for one of its faces, as outside code
// asks for it: by class ID and the face's interface ID. On the way it checks
// that the class's create function answers the object itself, never a face
// passed off as one.
#pragma once

#include <gtest/gtest.h>

#include "base/classfactory.h"

namespace KestrovanTest {

// The face with the caller's one reference, or null.
template <class I>
I* createdFace(const void* classID) {
    Kestrovan::ClassFactory* factory = Kestrovan::ClassFactory::instance();
    if (Kestrovan::FObject* made = factory->createByCID(classID)) {
        Kestrovan::FObject* object = Kestrovan::FObject::unknownToObject(made);
        EXPECT_EQ(object, made) << "the create function answers something else than the object";
        if (object)
            object->dropReference();
        made->dropReference();
    }
    return factory->createInstance<I>(classID);
}

}  // namespace KestrovanTest
