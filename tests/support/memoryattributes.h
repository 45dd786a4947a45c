// An attribute tree in memory for the tests: IAttributes over a map of value
// holders, each holding its own copy of a text.
#pragma once

#include <map>
#include <string>

#include "base/iattributes.h"
#include "base/variantvalue.h"

namespace Kestrovan {

class MemoryAttributes : public IAttributes {
public:
    ~MemoryAttributes() {
        for (auto& entry : values) entry.second.empty();
    }

    int32 getInterface(const FUID& id, void** obj) override {
        if (supplyInterface<IAttributes>(this, id, obj) || supplyInterface<FUnknown>(this, id, obj))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return ++references; }
    int32 dropReference() override { return --references; }

    int32 set(const char* key, VariantValue& value) override {
        if (!key)
            return kInvalidArgument;
        values[key] = value;  // a copy owns its text
        return kResultOk;
    }
    int32 get(const char* key, VariantValue& value) override {
        auto found = key ? values.find(key) : values.end();
        if (found == values.end())
            return kResultFalse;
        value = found->second;
        return kResultOk;
    }

    // No lists and no binary values.
    int32 queue(const char*, VariantValue&) override { return kResultFalse; }
    int32 unqueue(const char*, VariantValue&) override { return kResultFalse; }
    int32 getQueueItemCount(const char*) override { return 0; }
    int32 resetQueue(const char*) override { return kResultFalse; }
    int32 resetAllQueues() override { return kResultOk; }
    int32 setBinary(const char*, const void*, uint32, bool) override { return kResultFalse; }
    int32 getBinary(const char*, void*, uint32) override { return kResultFalse; }
    uint32 getBinarySize(const char*) override { return 0; }

    std::map<std::string, VariantValue> values;
    int32 references = 1;
};

}  // namespace Kestrovan
