// Values that keep their attribute form in a sub-tree of their holder's
// attributes (a brush's colour, a shadow's offset and colour).
#pragma once

#include "containers/cmobject.h"
#include "containers/fattributes.h"

namespace Kestrovan {

// Writes the object's attributes into a new sub-tree under the key.
inline void saveSubTree(FAttributes& attributes, const char* key, CmObject& object) {
    FAttributes* tree = FAttributes::newTree();
    if (!tree)
        return;
    object.saveAttributes(*tree);
    if (!attributes.setObject(key, tree, true))
        tree->dropReference();
}

// Lets the object read the sub-tree under the key when there is one.
inline void loadSubTree(FAttributes& attributes, const char* key, CmObject& object) {
    if (FAttributes* tree = attributes.getAttributes(key))
        object.loadAttributes(*tree);
}

}  // namespace Kestrovan
