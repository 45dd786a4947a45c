/*
 * Keeps a dictionary's entries in insertion order on a doubly linked list and adds the copying and
 * reverse lookup that the shared protocol leaves open.
 */
#include "containers/cmdictionary.h"

namespace Kestrovan {

MetaClass CmDictionary::metaClass("CmDictionary", &CmDictionary::create, nullptr,
                                  &CmDLinkedList::metaClass);

CmDictionary::CmDictionary() = default;

CmDictionary::CmDictionary(const CmContainer& other) {
    copyEntries(other, false);
}

CmDictionary::CmDictionary(const CmDictionary& other)
    : CmDictionary(static_cast<const CmContainer&>(other)) {}

CmDictionary::~CmDictionary() = default;

CmDictionary& CmDictionary::operator=(const CmDictionary& other) {
    // Without this test removeAll would empty the source before copyEntries reads it.
    if (&other != this) {
        removeAll();
        copyEntries(other, true);
    }
    return *this;
}

CmDictionary* CmDictionary::clone() const {
    return new CmDictionary(*this);
}

FObject* CmDictionary::create() {
    return new CmDictionary;
}

CmObject* CmDictionary::findKey(const CmObject* object) const {
    std::unique_ptr<CmIterator> iterator(newIterator());
    while (!iterator->done()) {
        // The cast gives null for an element that is no association, which the unchecked copy of
        // another container can bring in; such elements are skipped.
        auto* association = dynamic_cast<CmAssociation*>(iterator->next());
        CmObject* value = association ? association->getValue() : nullptr;
        if (value && value->isEqual(object))
            return association->getKey();
    }
    return nullptr;
}

}  // namespace Kestrovan
