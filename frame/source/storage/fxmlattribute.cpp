/*
 * Registers the attribute class under its name with its factory and parent class, and makes copies
 * that carry both strings.
 */
#include "storage/fxmlattribute.h"

namespace Kestrovan {

MetaClass FXmlAttribute::metaClass("FXmlAttribute", &FXmlAttribute::create, nullptr,
                                   &CmObject::metaClass);

FXmlAttribute* FXmlAttribute::clone() const {
    auto* copy = new FXmlAttribute;
    copy->name = name;
    copy->value = value;
    return copy;
}

FObject* FXmlAttribute::create() {
    return new FXmlAttribute;
}

}  // namespace Kestrovan
