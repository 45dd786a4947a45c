// VolumeWatcher: tells the main thread when a file system is mounted or
// unmounted, as the desktop reports volumes coming and going.
//
// The kernel marks the mount table (/proc/self/mountinfo, or the file
// FNMountInfo reads instead) readable with priority (POLLPRI, with POLLERR)
// each time a mount is added, removed or moved. A thread of the watcher
// sleeps in poll until that mark or until it is stopped; on the mark it reads
// the table again and compares it with the one read before
// (diffMountTables). What came and went is queued, and the watcher posts
// itself one message through the messenger, so that the sink hears each
// change in order on the main thread, in a delivery pass, as everything
// posted from other threads reaches the main thread. Between changes the
// thread costs nothing.
//
// A copy of the process made by fork has no such thread, while the parent's
// may have held the queue's lock or the messenger's at the fork (their
// copies stay held for ever): the copy's watcher takes neither and touches
// nothing the thread works with (stop, checkTable and handleMessage there
// leave it alone), so that the copy's exit, whose handler stops the
// application delegate's watcher, never waits.
//
// A mount is one entry of the table, by its mount ID, mount point and device:
// a file system mounted over another, or a folder mounted elsewhere again (a
// bind mount), is a mount of its own; a mount whose options change (a
// remount) is the same mount.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "containers/cmobject.h"
#include "storage/fnmountinfo.h"

namespace Kestrovan {

class VolumeWatcherThread;

// One mount that came or went: its mount point.
struct VolumeChange {
    bool mounted;
    std::string mountPoint;
    bool operator==(const VolumeChange&) const = default;
};

// The mounts of after that before lacks (mounted) and those of before that
// after lacks (unmounted): the unmounts first, then the mounts, each in the
// order of its table.
std::vector<VolumeChange> diffMountTables(const std::vector<FNMountEntry>& before,
                                          const std::vector<FNMountEntry>& after);

class VolumeWatcher : public CmObject {
    FCLASS(VolumeWatcher, CmObject)

public:
    // Called on the main thread for each change.
    using Sink = std::function<void(const VolumeChange&)>;

    explicit VolumeWatcher(Sink sink);
    // Stops the thread and takes back what is still posted.
    ~VolumeWatcher() override;
    VolumeWatcher(const VolumeWatcher&) = delete;
    VolumeWatcher& operator=(const VolumeWatcher&) = delete;

    // Reads the table as it is now and starts the thread that waits for its
    // changes. False when the table cannot be opened or the thread cannot be
    // made (nothing is watched then); true at once when it runs already.
    bool start();
    // Ends the thread and waits for it; what it queued and posted and the
    // sink has not heard yet is dropped. Main thread. In a copy made by
    // fork, where the thread does not run, only the descriptors are closed:
    // the parent's thread, what it shares with the main thread and what is
    // posted are left as they are, and the watcher keeps itself (the
    // messenger's copy may still hold a message to it).
    void stop();
    bool isWatching() const;

    // Reads the table and queues and posts what changed since the last
    // reading; the thread calls it on each change mark. Any thread. A table
    // that cannot be read changes nothing; in a copy made by fork nothing
    // is read.
    void checkTable();

    // "VolumesChanged": each queued change goes to the sink (none in a copy
    // made by fork).
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override { return nullptr; }

    static constexpr const char* kChangedMessage = "VolumesChanged";

private:
    friend class VolumeWatcherThread;
    // What the thread shares with the main thread. Apart from the watcher,
    // so that a copy made by fork, where the parent's thread may have been
    // changing it, never frees it.
    struct Shared {
        // The table last read; under tableLock (the thread and checkTable).
        std::mutex tableLock;
        std::vector<FNMountEntry> table;
        // Changes the sink has not heard yet; under queueLock.
        std::mutex queueLock;
        std::vector<VolumeChange> queued;
    };
    // The thread's body: waits for the change mark or the stop.
    void watch();
    void closeDescriptors();
    // Whether this is the copy, made by fork, of a watcher whose thread
    // another process started.
    bool isForkedCopy() const;
    // Stops a forked copy: see stop. The watcher keeps itself unless it is
    // going.
    void leaveToParent(bool going);

    Sink sink;
    Shared* shared;
    VolumeWatcherThread* thread = nullptr;
    // The process that started the thread.
    int process = 0;
    int tableFd = -1;
    int stopFd = -1;
};

}  // namespace Kestrovan
