/*
 * Registers the stack's class record under CmLinkedList's and creates stacks, empty or copied from
 * another.
 */
#include "containers/cmstack.h"

namespace Kestrovan {

MetaClass CmStack::metaClass("CmStack", &CmStack::create, nullptr, &CmLinkedList::metaClass);

CmStack::~CmStack() = default;

CmStack* CmStack::clone() const {
    return new CmStack(*this);
}

FObject* CmStack::create() {
    return new CmStack;
}

}  // namespace Kestrovan
