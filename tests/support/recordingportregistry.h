// RecordingPortRegistry: a port registry for the tests that becomes the
// registry of the process while it lives (the one before it takes the place
// back afterwards) and records every change announced to its listeners
// (port and code).
#pragma once

#include <utility>
#include <vector>

#include "devices/pport.h"
#include "devices/pportregistry.h"

namespace KestrovanTest {

class RecordingPortRegistry : public PPortRegistry, public IPortRegistryNotification {
public:
    RecordingPortRegistry() { addNotification(this); }
    ~RecordingPortRegistry() override { removeNotification(this); }

    void portChanged(Kestrovan::IPort* port, int32 code) override {
        changes.emplace_back(port ? static_cast<PPort*>(port) : nullptr, code);
    }

    // The codes announced, in order.
    std::vector<int32> codes() const {
        std::vector<int32> result;
        for (const auto& change : changes) result.push_back(change.second);
        return result;
    }

    std::vector<std::pair<PPort*, int32>> changes;
};

}  // namespace KestrovanTest
