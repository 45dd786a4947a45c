// FReceiver: a receiver handle, an ID taken from the process's receiver IDs
// (from 1000 up) and given back when the handle goes, with one pointer-sized
// value. Handles compare by ID.
#pragma once

#include <cstdint>

#include "containers/cmobject.h"

namespace Kestrovan {

class FReceiver : public CmObject {
    CMCLASS(FReceiver, CmObject)

public:
    explicit FReceiver(uintptr_t value = 0);
    ~FReceiver() override;

    FReceiver(const FReceiver&) = delete;
    FReceiver& operator=(const FReceiver&) = delete;

    int32 getID() const { return id; }
    uintptr_t getValue() const { return value; }

    bool isEqual(const CmObject* other) const override;
    // -1, 0 or 1 by ID; against anything else CmObject's address order.
    int32 compare(const CmObject* other) const override;

    static FObject* create();

private:
    int32 id;
    uintptr_t value;
};

}  // namespace Kestrovan
