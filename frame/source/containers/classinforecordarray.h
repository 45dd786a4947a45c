// ClassInfoRecordArray: the growable array in which the component registry
// collects the class records of a module's factory while it enumerates them,
// one record per class, reached by index.
//
// The layout of a record belongs to the registry, so the record type is a
// parameter. Records are plain data: a new block is zero-filled and records
// are carried over byte for byte.
#pragma once

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "base/ftypes.h"

namespace Kestrovan {

template <typename Record>
class ClassInfoRecordArray {
    static_assert(std::is_trivially_copyable_v<Record>,
                  "records are zero-filled and copied byte for byte");

public:
    ClassInfoRecordArray() = default;
    ~ClassInfoRecordArray() { std::free(records); }
    ClassInfoRecordArray(const ClassInfoRecordArray&) = delete;
    ClassInfoRecordArray& operator=(const ClassInfoRecordArray&) = delete;

    // Makes the array hold exactly n records: the first min(n, count) are
    // kept, new ones are all zero bytes. False, with nothing changed, for a
    // negative n or when the memory cannot be had.
    bool resize(int32 n);

    int32 getCount() const { return count; }
    // Null exactly when the count is 0.
    Record* getRecords() { return records; }
    const Record* getRecords() const { return records; }

    // The record at the index, growing the array to index + 1 records first
    // when it is shorter. Null for a negative index or when the array cannot
    // grow; the array is then unchanged.
    Record* at(int32 index);

private:
    int32 count = 0;
    Record* records = nullptr;
};

template <typename Record>
bool ClassInfoRecordArray<Record>::resize(int32 n) {
    if (n < 0)
        return false;
    if (n == 0) {
        std::free(records);
        records = nullptr;
        count = 0;
        return true;
    }
    auto* block = static_cast<Record*>(std::calloc(static_cast<size_t>(n), sizeof(Record)));
    if (block == nullptr)
        return false;
    if (records != nullptr) {
        std::memcpy(static_cast<void*>(block), records,
                    static_cast<size_t>(n < count ? n : count) * sizeof(Record));
        std::free(records);
    }
    records = block;
    count = n;
    return true;
}

template <typename Record>
Record* ClassInfoRecordArray<Record>::at(int32 index) {
    if (index < 0)
        return nullptr;
    if (index >= count) {
        if (index == 0x7FFFFFFF || !resize(index + 1))
            return nullptr;
    }
    return &records[index];
}

}  // namespace Kestrovan
