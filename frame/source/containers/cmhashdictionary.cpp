/*
 * Gives the hash-table dictionary its construction, copying and assignment, which set up the table
 * first and then let the shared protocol copy the entries.
 */
#include "containers/cmhashdictionary.h"

namespace Kestrovan {

MetaClass CmHashDictionary::metaClass("CmHashDictionary", &CmHashDictionary::create, nullptr,
                                      &CmHashTable::metaClass);

CmHashDictionary::CmHashDictionary(int32 buckets) : CmDictionaryProtocol(buckets) {}

CmHashDictionary::CmHashDictionary(const CmHashDictionary& other)
    : CmDictionaryProtocol(other.getSize()) {
    setAutoGrow(other.getAutoGrow());
    // Set before the entries are copied, because the hash function decides each entry's bucket.
    setHashFunction(other.getHashFunction());
    copyEntries(other, false);
}

CmHashDictionary::~CmHashDictionary() = default;

CmHashDictionary& CmHashDictionary::operator=(const CmHashDictionary& other) {
    if (&other != this) {
        removeAll();
        setHashFunction(other.getHashFunction());
        // The table is empty here, so only the bucket array is replaced; a size below 1 gives one
        // bucket.
        rehash(other.getSize());
        copyEntries(other, true);
    }
    return *this;
}

CmHashDictionary* CmHashDictionary::clone() const {
    return new CmHashDictionary(*this);
}

FObject* CmHashDictionary::create() {
    return new CmHashDictionary(10);
}

}  // namespace Kestrovan
