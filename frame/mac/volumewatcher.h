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
    // sink has not heard yet is dropped. Main thread. In a child made by
    // fork, where the thread does not run, the parent's thread is left
    // alone.
    void stop();
    bool isWatching() const;

    // Reads the table and queues and posts what changed since the last
    // reading; the thread calls it on each change mark. Any thread. A table
    // that cannot be read changes nothing.
    void checkTable();

    // "VolumesChanged": each queued change goes to the sink.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override { return nullptr; }

    static constexpr const char* kChangedMessage = "VolumesChanged";

private:
    friend class VolumeWatcherThread;
    // The thread's body: waits for the change mark or the stop.
    void watch();
    void closeDescriptors();

    Sink sink;
    // The table last read; under tableLock (the thread and checkTable).
    std::mutex tableLock;
    std::vector<FNMountEntry> table;
    // Changes the sink has not heard yet; under queueLock.
    std::mutex queueLock;
    std::vector<VolumeChange> queued;
    VolumeWatcherThread* thread = nullptr;
    // The process that started the thread.
    int process = 0;
    int tableFd = -1;
    int stopFd = -1;
};

}  // namespace Kestrovan
