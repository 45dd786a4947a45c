// Dependents that record the updates they hear: the values a choice took,
// and how often an action was performed (message 1).
#pragma once

#include <vector>

#include "containers/cmobject.h"
#include "gui/values/uvalue.h"

namespace KestrovanTest {

class ChoiceTarget : public Kestrovan::CmObject {
public:
    void objectUpdated(Kestrovan::CmObject* changed, int32) override {
        heard.push_back(static_cast<Kestrovan::UValue*>(changed)->getValue());
    }
    std::vector<int32> heard;
};

class PerformedTarget : public Kestrovan::CmObject {
public:
    void objectUpdated(Kestrovan::CmObject*, int32 message) override {
        if (message == 1)
            performed++;
    }
    Kestrovan::CmObject* clone() const override { return nullptr; }
    int performed = 0;
};

}  // namespace KestrovanTest
