// CmDictionaryProtocol: the protocol that the dictionaries share, over the
// container that keeps their associations (Container: a CmContainer
// subclass). Keys are found through a probe association on the stack, so that
// the container's own equality search asks each stored association, and so
// its key, about the given key.
//
// References: each association belongs to the dictionary, which holds one
// reference on it in every mode. Keys and values are never retained; in
// modes 1 and 2 the caller hands one reference to the key and one to the
// value over with them, and the dictionary releases both when the entry
// leaves. removeAt and removeAtIterator are the container's: they release the
// association in modes 1 and 2 and leave its key and value to the caller,
// unless the dictionary hooks the container's removal (CmBTreeDictionary).
#pragma once

#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>

#include "containers/cmassociation.h"
#include "containers/cmcontainer.h"

namespace Kestrovan {

template <class Container>
class CmDictionaryProtocol : public Container {
public:
    template <class... Arguments>
    explicit CmDictionaryProtocol(Arguments&&... arguments)
        : Container(std::forward<Arguments>(arguments)...) {}
    ~CmDictionaryProtocol() override { removeAll(); }

    // The first association whose key is equal to the given one, or null.
    CmAssociation* findAssociation(const CmObject* key) const {
        if (!key)
            return nullptr;
        if constexpr (kHashes) {
            // An association hashes as its key: without a hash function the
            // key alone chooses the bucket.
            if (!this->getHashFunction()) {
                CmAssociation* exact = nullptr;
                CmObject* found = Container::findInBucketOfHash(key, keyMatcher(key, exact));
                return found == exact ? exact : CmAssociation::from(found);
            }
        }
        CmAssociation probe(const_cast<CmObject*>(key), nullptr);
        return CmAssociation::from(findStored(&probe));
    }
    CmObject* getValue(const CmObject* key) const {
        CmAssociation* association = findAssociation(key);
        return association ? association->getValue() : nullptr;
    }
    // Replaces the value of a present key: the old value is released in modes
    // 1 and 2, the new one stored without a reference being added.
    bool setValue(const CmObject* key, CmObject* value) {
        CmAssociation* association = findAssociation(key);
        if (!association)
            return false;
        this->releaseElement(association->getValue());
        association->setValue(value);
        return true;
    }
    // A new entry; false, with key and value untouched, when the key is
    // present already.
    bool addEntry(CmObject* key, CmObject* value) {
        auto* association = new CmAssociation(key, value);
        bool added;
        if constexpr (kHashes) {
            // An association hashes as its key: one hash and one walk of the
            // bucket both search and place it.
            added =
                Container::addUnlessFound(association, key, [association](const CmObject* element) {
                    return CmAssociation::equalsProbe(element, *association);
                }) == association;
        } else {
            added = !findStored(association) && Container::add(association);
        }
        if (!added) {
            CmAssociation::release(association);
            return false;
        }
        // In mode 2 the container took a reference of its own.
        if (this->ownership == CmContainer::kShares)
            association->dropReference();
        return true;
    }
    bool containsKey(const CmObject* key) const { return findAssociation(key) != nullptr; }

    // An association with a new key; anything else is refused and left to the
    // caller.
    bool add(CmObject* object) override {
        CmAssociation* association = CmAssociation::from(object);
        if (!association || !takes(object) || !Container::add(object))
            return false;
        // The dictionary releases the key and value of a read association
        // from now on, under its mode.
        association->handContentsOver();
        return true;
    }
    // Removes the entry of the key, releasing its key and value in modes 1
    // and 2 and the association in every mode.
    bool remove(CmObject* key) override {
        CmAssociation* association;
        if constexpr (kHashes) {
            // The entry findAssociation answers, taken out in the same walk.
            association = CmAssociation::from(takeAssociation(key));
        } else {
            association = findAssociation(key);
        }
        if (!association)
            return false;
        CmObject* storedKey = association->getKey();
        CmObject* value = association->getValue();
        if constexpr (kHashes) {
            // The container's reference, as its removal would drop it.
            if (this->releasesElements())
                CmAssociation::release(association);
        } else if (!removeStored(association)) {
            return false;
        }
        this->releaseElement(storedKey);
        this->releaseElement(value);
        if (!this->releasesElements())
            CmAssociation::release(association);
        return true;
    }
    // Empties the dictionary, releasing keys and values in modes 1 and 2 and
    // the associations in every mode; the mode stays.
    void removeAll() override {
        int16 mode = this->ownership;
        if (this->releasesElements()) {
            std::unique_ptr<CmIterator> iterator(this->newIterator());
            while (!iterator->done()) {
                if (auto* association = CmAssociation::from(iterator->next())) {
                    this->releaseElement(association->getKey());
                    this->releaseElement(association->getValue());
                }
            }
        }
        this->ownership = CmContainer::kOwns;
        if constexpr (kHashes)
            Container::removeAllReleasing(&CmAssociation::release);
        else
            Container::removeAll();
        this->ownership = mode;
    }

    // The stored key equal to the given one, or null.
    CmObject* findEqual(const CmObject* key) const override {
        CmAssociation* association = findAssociation(key);
        return association ? association->getKey() : nullptr;
    }
    bool containsEqual(const CmObject* key) const override { return containsKey(key); }
    // The number of entries whose key is equal (0 or 1 when every entry came
    // in through the dictionary).
    int32 countEqual(const CmObject* key) const override {
        if (!key)
            return 0;
        CmAssociation probe(const_cast<CmObject*>(key), nullptr);
        return Container::countEqual(&probe);
    }

protected:
    // Adds other's elements in other's mode, so that this dictionary holds
    // entries of its own: clones in mode 1; otherwise new associations of the
    // same key and value (whose key and value get one reference each in mode
    // 2). An element that is no association is added as it is, with one
    // reference for this dictionary. When checked, only associations with new
    // keys are taken.
    void copyEntries(const CmContainer& other, bool checked) {
        this->ownership = other.getOwnership();
        int32 remaining = other.getCount();
        std::unique_ptr<CmIterator> iterator(other.newIterator());
        for (; remaining > 0 && !iterator->done(); remaining--) {
            CmObject* element = iterator->next();
            if (checked && !takes(element))
                continue;
            CmObject* entry = entryFor(element);
            if (Container::add(entry) && this->ownership == CmContainer::kShares)
                entry->dropReference();
        }
    }

    bool holdsElementsAlone() const override { return true; }

    // A refused association read for this dictionary gives up the key and
    // value it came with, unless it is one this dictionary holds already.
    void discardRefused(CmObject* object) override {
        auto* association = dynamic_cast<CmAssociation*>(object);
        if (association && !Container::containsIdentical(object))
            association->dropContents();
        object->dropReference();
    }

private:
    // Containers that hash keep a bucket per key: the search asks the
    // stored associations' keys directly, and removal takes the very
    // association found.
    static constexpr bool kHashes = requires(const Container& container, const CmObject* object) {
        container.findInBucket(object, [](const CmObject*) { return true; });
    };

    // Whether a stored element is the entry of key: an association of
    // exactly this class is asked about its key directly (and kept in exact
    // when it is), an element of another class asks a probe association.
    static auto keyMatcher(const CmObject* key, CmAssociation*& exact) {
        return [key, &exact](const CmObject* element) {
            if (typeid(*element) == typeid(CmAssociation)) {
                auto* association = static_cast<CmAssociation*>(const_cast<CmObject*>(element));
                const CmObject* stored = association->getKey();
                if (!stored || !stored->isEqual(key))
                    return false;
                exact = association;
                return true;
            }
            CmAssociation probe(const_cast<CmObject*>(key), nullptr);
            return element->isEqual(&probe);
        };
    }

    // Takes the element that findAssociation (key) answers out of the
    // container, releasing nothing: the first element of the key's bucket
    // that accepts the key, when it is an association (else nothing is
    // taken). Null when there is none.
    CmObject* takeAssociation(const CmObject* key) {
        if (!key)
            return nullptr;
        CmAssociation* exact = nullptr;
        auto isAssociation = [&exact](const CmObject* element) {
            return element == exact || CmAssociation::from(const_cast<CmObject*>(element));
        };
        if (!this->getHashFunction())
            return Container::takeFromBucket(key, key, keyMatcher(key, exact), isAssociation);
        CmAssociation probe(const_cast<CmObject*>(key), nullptr);
        return Container::takeFromBucket(
            &probe, nullptr,
            [&probe](const CmObject* element) {
                return CmAssociation::equalsProbe(element, probe);
            },
            isAssociation);
    }

    // Container::findEqual (association).
    CmObject* findStored(const CmAssociation* association) const {
        if constexpr (kHashes) {
            return Container::findInBucket(association, [association](const CmObject* element) {
                return CmAssociation::equalsProbe(element, *association);
            });
        } else {
            return Container::findEqual(association);
        }
    }
    // Container::remove of the association that findAssociation answered.
    bool removeStored(CmAssociation* association) {
        if constexpr (kHashes)
            return Container::removeIdentical(association);
        else
            return Container::remove(association);
    }

    bool takes(const CmObject* object) const {
        // The container's own search: its containsEqual may ask the
        // dictionary's findEqual, which takes the object for a key.
        return object && object->isOfClass(CmAssociation::kClassName, true) &&
               !Container::findEqual(object);
    }

    // An entry for a copy of element, carrying one reference for this
    // dictionary.
    CmObject* entryFor(CmObject* element) const {
        if (this->ownership == CmContainer::kOwns)
            return element->clone();
        auto* association = dynamic_cast<CmAssociation*>(element);
        if (!association) {
            element->addReference();
            return element;
        }
        this->retainElement(association->getKey());
        this->retainElement(association->getValue());
        return new CmAssociation(association->getKey(), association->getValue());
    }
};

}  // namespace Kestrovan
