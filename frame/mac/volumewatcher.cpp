#include "frame/mac/volumewatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

#include "base/fthread.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"

namespace Kestrovan {

namespace {

// What makes a mount the same mount in two readings of the table.
using MountKey = std::tuple<int32, std::string, uint32, uint32>;

MountKey keyOf(const FNMountEntry& entry) {
    return {entry.mountId, entry.mountPoint, entry.major, entry.minor};
}

// The entries of from whose key to lacks, as changes of the given direction.
void addMissing(const std::vector<FNMountEntry>& from, const std::vector<FNMountEntry>& to,
                bool mounted, std::vector<VolumeChange>& changes) {
    std::map<MountKey, int32> present;
    for (const FNMountEntry& entry : to) ++present[keyOf(entry)];
    for (const FNMountEntry& entry : from) {
        auto found = present.find(keyOf(entry));
        if (found != present.end() && found->second > 0)
            --found->second;
        else
            changes.push_back({mounted, entry.mountPoint});
    }
}

// What watchers copied into a child by fork leave to the parent: the
// thread, which does not run there, and what it shares, whose locks it may
// have held at the fork. Kept, never joined, locked or freed.
std::vector<std::pair<FThread*, void*>>& forkedAway() {
    static auto* left = new std::vector<std::pair<FThread*, void*>>;
    return *left;
}

}  // namespace

std::vector<VolumeChange> diffMountTables(const std::vector<FNMountEntry>& before,
                                          const std::vector<FNMountEntry>& after) {
    std::vector<VolumeChange> changes;
    addMissing(before, after, false, changes);
    addMissing(after, before, true, changes);
    return changes;
}

class VolumeWatcherThread : public FThread {
public:
    explicit VolumeWatcherThread(VolumeWatcher* watcher)
        : FThread("VolumeWatcher"), watcher(watcher) {}
    ~VolumeWatcherThread() override { join(-1); }
    VolumeWatcherThread(const VolumeWatcherThread&) = delete;
    VolumeWatcherThread& operator=(const VolumeWatcherThread&) = delete;

    int32 run() override {
        watcher->watch();
        return 0;
    }

private:
    VolumeWatcher* watcher;
};

VolumeWatcher::VolumeWatcher(Sink sink) : sink(std::move(sink)), shared(new Shared) {}

VolumeWatcher::~VolumeWatcher() {
    if (isForkedCopy()) {
        leaveToParent(true);
        return;
    }
    stop();
    delete shared;
}

bool VolumeWatcher::isForkedCopy() const {
    return process != 0 && getpid() != process;
}

void VolumeWatcher::leaveToParent(bool going) {
    if (shared) {
        forkedAway().emplace_back(thread, shared);
        thread = nullptr;
        shared = nullptr;
        // A message posted to the watcher before the fork may still be in
        // the messenger's copy, which cannot be asked to take it back.
        if (!going)
            addReference();
    }
    closeDescriptors();
}

bool VolumeWatcher::start() {
    if (thread)
        return true;
    // Opened before the first reading: a change between the two is marked
    // on the descriptor and read again, never missed.
    tableFd = open(FNMountInfo::getMountInfoFile(), O_RDONLY | O_CLOEXEC);
    stopFd = eventfd(0, EFD_CLOEXEC);
    std::vector<FNMountEntry> now;
    if (tableFd < 0 || stopFd < 0 || !FNMountInfo::readMountTable(now)) {
        closeDescriptors();
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(shared->tableLock);
        shared->table = std::move(now);
    }
    process = getpid();
    thread = new VolumeWatcherThread(this);
    thread->setPriority(0);
    thread->start();
    if (!thread->isRunning()) {
        delete thread;
        thread = nullptr;
        closeDescriptors();
        return false;
    }
    return true;
}

void VolumeWatcher::stop() {
    if (isForkedCopy()) {
        // The thread is the parent's, which the stop mark on the shared
        // descriptor would end; the locks it may have held at the fork
        // (the queue's, the messenger's) stay held here.
        leaveToParent(false);
        return;
    }
    if (thread) {
        const uint64_t one = 1;
        ssize_t written = write(stopFd, &one, sizeof one);
        (void)written;
        delete thread;  // joins
        thread = nullptr;
    }
    closeDescriptors();
    {
        std::lock_guard<std::mutex> guard(shared->queueLock);
        shared->queued.clear();
    }
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
}

bool VolumeWatcher::isWatching() const {
    return thread != nullptr;
}

void VolumeWatcher::closeDescriptors() {
    for (int* fd : {&tableFd, &stopFd})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

void VolumeWatcher::watch() {
    pollfd fds[2] = {{tableFd, POLLPRI, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        int ready = poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        if (fds[0].revents & (POLLPRI | POLLERR))
            checkTable();
        else if (fds[0].revents & (POLLHUP | POLLNVAL))
            return;
    }
}

void VolumeWatcher::checkTable() {
    std::vector<FNMountEntry> now;
    if (isForkedCopy() || !FNMountInfo::readMountTable(now))
        return;
    std::vector<VolumeChange> changes;
    {
        std::lock_guard<std::mutex> guard(shared->tableLock);
        changes = diffMountTables(shared->table, now);
        shared->table = std::move(now);
    }
    if (changes.empty())
        return;
    {
        std::lock_guard<std::mutex> guard(shared->queueLock);
        shared->queued.insert(shared->queued.end(), changes.begin(), changes.end());
    }
    // One message stands for every change queued before its delivery.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(static_cast<CmObject*>(this), new FMessage(kChangedMessage), true);
}

int32 VolumeWatcher::handleMessage(FMessage& message) {
    if (!message.isMessage(kChangedMessage))
        return CmObject::handleMessage(message);
    if (isForkedCopy())
        return 1;
    std::vector<VolumeChange> changes;
    {
        std::lock_guard<std::mutex> guard(shared->queueLock);
        changes.swap(shared->queued);
    }
    for (const VolumeChange& change : changes)
        if (sink)
            sink(change);
    return 1;
}

}  // namespace Kestrovan
