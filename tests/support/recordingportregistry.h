// RecordingPortRegistry: a port registry for the tests that becomes the
// registry of the process while it lives and records every change announced
// to it (port and code).
#pragma once

#include <utility>
#include <vector>

#include "devices/pportregistry.h"

namespace KestrovanTest {

class RecordingPortRegistry : public PPortRegistry {
public:
    void notifyChange(PPort* port, int32 code) override { changes.emplace_back(port, code); }

    std::vector<std::pair<PPort*, int32>> changes;
};

}  // namespace KestrovanTest
