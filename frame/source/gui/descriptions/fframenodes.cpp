#include "gui/descriptions/fframenodes.h"

#include "containers/cmobject.h"

namespace Kestrovan {

FTemplateNode::~FTemplateNode() {
    setShapeObject(nullptr);
}

void FTemplateNode::setShapeObject(CmObject* object) {
    if (object)
        object->addReference();
    if (shapeObject)
        shapeObject->dropReference();
    shapeObject = object;
}

}  // namespace Kestrovan
