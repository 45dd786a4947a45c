/*
 * Registers the class for creation by name and clones it, assigning the text through the string
 * base class and carrying the id over separately.
 */
#include "containers/cmstringwithid.h"

namespace Kestrovan {

MetaClass CmStringWithId::metaClass("CmStringWithId", &CmStringWithId::create, nullptr,
                                    &CmString::metaClass);

FObject* CmStringWithId::create() {
    return new CmStringWithId;
}

CmStringWithId* CmStringWithId::clone() const {
    auto* copy = new CmStringWithId;
    static_cast<String&>(*copy) = static_cast<const ConstString&>(*this);
    copy->id = id;
    return copy;
}

}  // namespace Kestrovan
