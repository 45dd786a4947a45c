// CmHashDictionary: a dictionary of key/value associations kept in a hash
// table, so that a key is found by walking one bucket (the key's hash chooses
// it). The protocol is that of every dictionary (cmdictionaryprotocol.h).
#pragma once

#include "containers/cmdictionaryprotocol.h"
#include "containers/cmhashtable.h"

namespace Kestrovan {

class CmHashDictionary : public CmDictionaryProtocol<CmHashTable> {
    CMCLASS(CmHashDictionary, CmHashTable)

public:
    // An empty dictionary in mode 0 with that many buckets.
    explicit CmHashDictionary(int32 buckets);
    // The other's bucket count, auto-grow flag, hash function and mode, and
    // entries of its own for each of the other's (clones in mode 1).
    CmHashDictionary(const CmHashDictionary& other);
    ~CmHashDictionary() override;

    // Empties this dictionary, takes the other's bucket count and hash
    // function (keeping its own auto-grow flag) and mode, then the other's
    // associations with keys new here, as entries of its own.
    CmHashDictionary& operator=(const CmHashDictionary& other);

    CmHashDictionary* clone() const override;
    // A dictionary of 10 buckets.
    static FObject* create();
};

}  // namespace Kestrovan
