// RecordingMonitor: a file-system monitor, installed for the life of the
// object with a messenger double of its own, that listens to itself on the
// root folder and keeps every change passed to it. changes() first delivers
// what was posted, so that it is seen.
#pragma once

#include <string>
#include <vector>

#include "storage/fnmonitor.h"
#include "support/messengerdouble.h"
#include "support/nativepaths.h"

namespace KestrovanTest {

class RecordingMonitor : public Kestrovan::FNMonitor, public Kestrovan::FNMonitorListener {
public:
    struct Change {
        int kind;
        std::string path;    // POSIX text of the main path; empty without one
        std::string second;  // POSIX text of the second path; empty without one
        bool ownMainPath;    // the main path is an object apart from the two others
    };

    RecordingMonitor() {
        setInstance(this);
        PathPtr root = nativePath("/", Kestrovan::FPath::kFolder);
        addListenerPath(this, root.get());
    }
    ~RecordingMonitor() override {
        if (instance() == this)
            setInstance(nullptr);
    }

    void pathChanged(Kestrovan::FileSystemChange* change) override {
        recorded.push_back(
            {change->getKind(), posixOf(change->getPath()), posixOf(change->getPath2()),
             change->getPath() != change->getPath1() && change->getPath() != change->getPath2()});
    }

    // Every change delivered so far.
    std::vector<Change>& changes() {
        messenger.deliver();
        return recorded;
    }

private:
    MessengerDouble messenger;
    std::vector<Change> recorded;
};

}  // namespace KestrovanTest
