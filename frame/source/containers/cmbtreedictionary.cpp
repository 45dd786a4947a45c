#include "containers/cmbtreedictionary.h"

#include <memory>

#include "containers/cmassociation.h"

namespace Kestrovan {

MetaClass CmBTreeDictionary::metaClass("CmBTreeDictionary", &CmBTreeDictionary::create, nullptr,
                                       &CmBTree::metaClass);

CmBTreeDictionary::CmBTreeDictionary(int32 order) : CmBTree(order) {}

CmBTreeDictionary::CmBTreeDictionary(const CmBTreeDictionary& other) : CmBTree(other.order) {
    copyFrom(other);
}

CmBTreeDictionary::~CmBTreeDictionary() {
    CmBTreeDictionary::removeAll();
}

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

CmAssociation* CmBTreeDictionary::findAssociation(const CmObject* key) const {
    // The probe's compare asks the given key about each stored key.
    CmAssociation probe(const_cast<CmObject*>(key));
    return static_cast<CmAssociation*>(CmBTree::findEqual(&probe));
}

CmObject* CmBTreeDictionary::getValue(const CmObject* key) const {
    CmAssociation* association = findAssociation(key);
    return association ? association->getValue() : nullptr;
}

bool CmBTreeDictionary::setValue(const CmObject* key, CmObject* value) {
    CmAssociation* association = findAssociation(key);
    if (!association)
        return false;
    releaseElement(association->getValue());
    association->setValue(value);
    return true;
}

bool CmBTreeDictionary::addEntry(CmObject* key, CmObject* value) {
    auto* association = new CmAssociation(key, value);
    if (insertEntry(association))
        return true;
    association->dropReference();
    return false;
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

bool CmBTreeDictionary::containsKey(const CmObject* key) const {
    return findAssociation(key) != nullptr;
}

bool CmBTreeDictionary::add(CmObject* association) {
    if (!association || !association->isOfClass(CmAssociation::kClassName, true) ||
        CmBTree::containsEqual(association))
        return false;
    return CmBTree::add(association);
}

bool CmBTreeDictionary::remove(CmObject* key) {
    CmAssociation probe(key);
    return CmBTree::remove(&probe);
}

void CmBTreeDictionary::removeItem(CmBTreeNode* node, int32 index) {
    auto* association = static_cast<CmAssociation*>(node->items[index]);
    CmObject* key = association->getKey();
    CmObject* value = association->getValue();
    bool releasedByTree = ownership == kOwns || ownership == kShares;
    CmBTree::removeItem(node, index);
    releaseElement(key);
    releaseElement(value);
    if (!releasedByTree)
        association->dropReference();
}

void CmBTreeDictionary::removeAll() {
    int16 mode = ownership;
    if (mode == kOwns || mode == kShares) {
        std::unique_ptr<CmIterator> iterator(newIterator());
        while (!iterator->done()) {
            auto* association = static_cast<CmAssociation*>(iterator->next());
            releaseElement(association->getKey());
            releaseElement(association->getValue());
        }
    }
    // The tree releases every association once, whatever the mode.
    ownership = kOwns;
    CmBTree::removeAll();
    ownership = mode;
}

CmObject* CmBTreeDictionary::findEqual(const CmObject* key) const {
    CmAssociation* association = findAssociation(key);
    return association ? association->getKey() : nullptr;
}

bool CmBTreeDictionary::containsEqual(const CmObject* key) const {
    return containsKey(key);
}

int32 CmBTreeDictionary::countEqual(const CmObject* key) const {
    CmAssociation probe(const_cast<CmObject*>(key));
    return CmBTree::countEqual(&probe);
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

void CmBTreeDictionary::discardRefused(CmObject* object) {
    // An archive hands an association written twice back twice: the one
    // held here keeps its key and value.
    int32 index = 0;
    auto* association = dynamic_cast<CmAssociation*>(object);
    if (association && !findNodeOfPointer(association, index))
        association->dropContents();
    object->dropReference();
}

}  // namespace Kestrovan
