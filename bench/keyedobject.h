// Objects for the container benchmarks: ordered by an int32 key, pointed to
// (never owned) by the containers under test.
#pragma once

#include <vector>

#include "containers/cmobject.h"

namespace KestrovanBench {

class Keyed : public Kestrovan::CmObject {
public:
    explicit Keyed(int32 key = 0) : key(key) {}
    int32 compare(const Kestrovan::CmObject* other) const override {
        int32 otherKey = static_cast<const Keyed*>(other)->key;
        return key < otherKey ? -1 : key > otherKey ? 1 : 0;
    }
    int32 key;
};

// n objects whose keys are a scrambled 0..n-1.
inline std::vector<Keyed> scrambled(int32 n) {
    std::vector<Keyed> objects(n);
    for (int32 i = 0; i < n; i++) objects[i].key = static_cast<int32>((int64(i) * 7919) % n);
    return objects;
}

}  // namespace KestrovanBench
