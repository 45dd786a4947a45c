// CmDictionary: a dictionary of key/value associations kept in a doubly
// linked list, in the order they were added; lookups walk the list. The
// protocol is that of every dictionary (cmdictionaryprotocol.h).
#pragma once

#include "containers/cmdictionaryprotocol.h"
#include "containers/cmdlinkedlist.h"

namespace Kestrovan {

class CmDictionary : public CmDictionaryProtocol<CmDLinkedList> {
    CMCLASS(CmDictionary, CmDLinkedList)

public:
    // An empty dictionary in mode 0.
    CmDictionary();
    // The other's mode, and an entry of its own for each of the other's
    // elements (clones in mode 1); the elements are not checked.
    explicit CmDictionary(const CmContainer& other);
    CmDictionary(const CmDictionary& other);
    ~CmDictionary() override;

    // Empties this dictionary, then takes the other's mode and, as entries
    // of its own, its associations with keys new here.
    CmDictionary& operator=(const CmDictionary& other);

    CmDictionary* clone() const override;
    static FObject* create();

    // The key of the first entry, in list order, whose value's isEqual
    // accepts the object (entries without a value are passed over), or null.
    CmObject* findKey(const CmObject* object) const;
};

}  // namespace Kestrovan
