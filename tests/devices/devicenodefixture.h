// Device nodes for the tests of stored forms, snapshots, automation and
// presets: ParamNode has two automatable integer parameters (tag 10 over
// 0..127, tag 11 over 0..100); FixedBank is a bank of named presets in
// memory; a ParamNode given a bank offers it as its first preset bank.
#pragma once

#include <string>
#include <vector>

#include "containers/iptr.h"
#include "devices/pdevice.h"
#include "devices/ppresetbank.h"
#include "gui/values/unumericvalue.h"

namespace KestrovanTest {

class ParamNode : public PDeviceNode {
public:
    explicit ParamNode(const char* name, PPresetBank* bank = nullptr)
        : PDeviceNode(name, nullptr, nullptr), first(0, 127), second(0, 100), bank(bank) {}

    intptr_t perform(int32 selector, int32 arg, void* ptr) override {
        if (selector == kCountParameters)
            return 2;
        return performTable(this, selector, arg, ptr, table, 2);
    }
    int32 countPresetBanks() override { return bank ? 1 : 0; }
    PPresetBank* getPresetBank(int32 index) override { return index == 0 ? bank : nullptr; }

    Kestrovan::UIntValue first;
    Kestrovan::UIntValue second;
    PPresetBank* bank;

    static inline const ParameterEntry table[2] = {
        {10, &PDeviceNode::valueMember<ParamNode, &ParamNode::first>, "first", nullptr, nullptr,
         1, 0},
        {11, &PDeviceNode::valueMember<ParamNode, &ParamNode::second>, "second", nullptr,
         nullptr, 1, 0},
    };
};

class FixedBank : public PPresetBank {
public:
    FixedBank(std::vector<std::u16string> names, Kestrovan::FNode* parent = nullptr)
        : PPresetBank("Fixed", parent), names(std::move(names)) {}

    int32 getBankType() override { return 1; }
    int32 countPresets() override { return static_cast<int32>(names.size()); }
    const char16* getPresetName(int32 index) override {
        return index >= 0 && index < countPresets() ? names[index].c_str() : nullptr;
    }
    int32 getCurrentPreset(PDeviceNode*) override { return current; }

    std::vector<std::u16string> names;
    int32 current = 0;
};

}  // namespace KestrovanTest
