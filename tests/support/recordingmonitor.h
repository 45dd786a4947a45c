// RecordingMonitor: a file-system monitor that keeps every change reported
// to it, installed for the life of the object.
#pragma once

#include <string>
#include <vector>

#include "storage/fnmonitor.h"
#include "support/nativepaths.h"

namespace KestrovanTest {

class RecordingMonitor : public Kestrovan::FNMonitor {
public:
    struct Change {
        int kind;
        std::string path;    // POSIX text of the main path; empty without one
        std::string second;  // POSIX text of the second path; empty without one
        bool ownMainPath;    // the main path is an object apart from the two others
    };

    RecordingMonitor() { setInstance(this); }
    ~RecordingMonitor() override { setInstance(nullptr); }

    void postChange(Kestrovan::FileSystemChange* change) override {
        Change seen{
            change->getKind(), posixOf(change->getPath()), posixOf(change->getPath2()),
            change->getPath() != change->getPath1() && change->getPath() != change->getPath2()};
        changes.push_back(seen);
        change->dropReference();
    }

    std::vector<Change> changes;
};

}  // namespace KestrovanTest
