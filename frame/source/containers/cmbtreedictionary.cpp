#include "containers/cmbtreedictionary.h"

#include <memory>

namespace Kestrovan {

MetaClass CmBTreeDictionary::metaClass("CmBTreeDictionary", &CmBTreeDictionary::create, nullptr,
                                       &CmBTree::metaClass);

CmBTreeDictionary::CmBTreeDictionary(int32 order) : CmDictionaryProtocol(order) {}

CmBTreeDictionary::CmBTreeDictionary(const CmBTreeDictionary& other)
    : CmDictionaryProtocol(other.order) {
    copyFrom(other);
}

CmBTreeDictionary::~CmBTreeDictionary() = default;

CmBTreeDictionary& CmBTreeDictionary::operator=(const CmBTreeDictionary& other) {
    if (&other != this) {
        removeAll();
        order = other.order;
        copyFrom(other);
    }
    return *this;
}

CmBTreeDictionary* CmBTreeDictionary::clone() const {
    return new CmBTreeDictionary(*this);
}

FObject* CmBTreeDictionary::create() {
    return new CmBTreeDictionary(3);
}

bool CmBTreeDictionary::insertEntry(CmAssociation* association) {
    if (CmBTree::containsEqual(association) || !CmBTree::add(association))
        return false;
    // In mode 2 the tree took a reference of its own: the one the association
    // was made with is not needed.
    if (ownership == kShares)
        association->dropReference();
    return true;
}

bool CmBTreeDictionary::remove(CmObject* key) {
    CmAssociation probe(key);
    return CmBTree::remove(&probe);
}

void CmBTreeDictionary::removeItem(CmBTreeNode* node, int32 index) {
    auto* association = static_cast<CmAssociation*>(node->items[index]);
    CmObject* key = association->getKey();
    CmObject* value = association->getValue();
    CmBTree::removeItem(node, index);
    releaseElement(key);
    releaseElement(value);
    // The tree released the association in modes 1 and 2.
    if (!releasesElements())
        association->dropReference();
}

void CmBTreeDictionary::copyFrom(const CmContainer& other) {
    // Sharing the other's associations would give each up twice, once per
    // dictionary, and in mode 2 release its key and value twice: the copy
    // makes associations of its own.
    ownership = other.getOwnership();
    int32 remaining = other.getCount();
    std::unique_ptr<CmIterator> iterator(other.newIterator());
    for (; remaining > 0 && !iterator->done(); remaining--) {
        auto* association = dynamic_cast<CmAssociation*>(iterator->next());
        if (!association)
            continue;
        CmAssociation* entry;
        if (ownership == kOwns) {
            entry = association->clone();
        } else {
            entry = new CmAssociation(association->getKey(), association->getValue());
            retainElement(entry->getKey());
            retainElement(entry->getValue());
        }
        if (!insertEntry(entry))
            giveUp(entry);
    }
}

void CmBTreeDictionary::giveUp(CmAssociation* association) const {
    releaseElement(association->getKey());
    releaseElement(association->getValue());
    association->dropReference();
}

}  // namespace Kestrovan
