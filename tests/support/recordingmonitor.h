// RecordingMonitor: a file-system monitor that keeps every change delivered
// to it, installed for the life of the object. changes() first runs a
// delivery pass of the messenger, so that what was posted is seen.
#pragma once

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "components/fmessenger.h"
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
    ~RecordingMonitor() override {
        setInstance(nullptr);
        if (Kestrovan::FMessenger* messenger = Kestrovan::FMessenger::instance())
            messenger->cancelPosted(this);
    }

    int32 handleMessage(Kestrovan::FMessage& message) override {
        if (!message.isMessage(kPathChangedMessage))
            return 0;
        auto* change = static_cast<Kestrovan::FileSystemChange*>(message.getObject(kChangeKey));
        if (change && change->isOfClass(Kestrovan::FileSystemChange::kClassName, true)) {
            Change seen{
                change->getKind(), posixOf(change->getPath()), posixOf(change->getPath2()),
                change->getPath() != change->getPath1() && change->getPath() != change->getPath2()};
            recorded.push_back(seen);
        }
        return 1;
    }

    // Every change delivered so far.
    std::vector<Change>& changes() {
        if (Kestrovan::FMessenger* messenger = Kestrovan::FMessenger::instance())
            messenger->dispatchPosted();
        return recorded;
    }

private:
    std::vector<Change> recorded;
};

}  // namespace KestrovanTest
