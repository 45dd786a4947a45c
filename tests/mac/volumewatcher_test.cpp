// The volumes coming and going: the comparison of two readings of the mount
// table, and the delegate's watcher, which tells the file system's volume
// listeners on the main thread, from a stand-in table and from a real mount
// in a mount namespace of the test's own.
#include "frame/mac/volumewatcher.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "corefoundation/cfrunloop.h"
#include "frame/mac/cocoaapplication.h"
#include "storage/fnfilesystem.h"
#include "storage/fnmountinfo.h"
#include "storage/fnpath.h"
#include "support/freshprocess.h"
#include "support/nativepaths.h"
#include "support/privilegedsetup.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

FNMountEntry mountEntry(int32 id, const char* point, uint32 minor = 1) {
    FNMountEntry entry;
    entry.mountId = id;
    entry.mountPoint = point;
    entry.major = 8;
    entry.minor = minor;
    entry.root = "/";
    entry.fsType = "ext4";
    return entry;
}

// What a volume listener heard: the message, the root's POSIX text, and
// whether it came on the main thread.
class HeardVolumes : public CmObject {
public:
    ~HeardVolumes() override {
        if (FMessenger* messenger = FMessenger::instance())
            messenger->cancelPosted(this);
    }
    int32 handleMessage(FMessage& message) override {
        auto* root = static_cast<FNPath*>(message.getObject("kRootPath"));
        heard.push_back(std::string(message.getMessageID()) + " " + posixOf(root));
        if (syscall(SYS_gettid) != getpid())
            offMainThread++;
        return 1;
    }
    std::vector<std::string> heard;
    int offMainThread = 0;
};

// Turns the main run loop (and with it the messenger's deliveries) until the
// condition holds; false after a few seconds without.
template <class Condition>
bool turnUntil(Condition&& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
    }
    return true;
}

// Whether a thread of this process carries the name.
bool hasThreadNamed(const std::string& name) {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return false;
    bool found = false;
    while (dirent* task = readdir(tasks)) {
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string threadName;
        if (std::getline(comm, threadName) && threadName == name)
            found = true;
    }
    closedir(tasks);
    return found;
}

bool waitForWatcherThread(bool running) {
    return turnUntil([running] { return hasThreadNamed("VolumeWatcher") == running; });
}

// Whether the child ended by itself within a few seconds (it is killed
// otherwise).
bool childEnded(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::yield();
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(VolumeTableDiff, ReportsTheMountsThatCameAndWent) {
    FNMountEntry root = mountEntry(1, "/");
    FNMountEntry stick = mountEntry(20, "/media/STICK", 17);
    FNMountEntry remounted = stick;
    remounted.options = "ro";
    remounted.superOptions = "ro";
    FNMountEntry moved = mountEntry(20, "/mnt/STICK", 17);
    FNMountEntry over = mountEntry(21, "/media/STICK", 33);
    struct Case {
        const char* what;
        std::vector<FNMountEntry> before, after;
        std::vector<VolumeChange> changes;
    } cases[] = {
        {"unchanged", {root, stick}, {root, stick}, {}},
        {"mounted", {root}, {root, stick}, {{true, "/media/STICK"}}},
        {"unmounted", {root, stick}, {root}, {{false, "/media/STICK"}}},
        {"remounted read-only", {root, stick}, {root, remounted}, {}},
        {"moved", {root, stick}, {root, moved}, {{false, "/media/STICK"}, {true, "/mnt/STICK"}}},
        {"mounted over", {root, stick}, {root, stick, over}, {{true, "/media/STICK"}}},
        {"the upper of two at one point unmounted",
         {root, stick, over},
         {root, stick},
         {{false, "/media/STICK"}}},
        {"one gone and another come",
         {root, stick},
         {root, over},
         {{false, "/media/STICK"}, {true, "/media/STICK"}}},
        {"the table unreadable before", {}, {root}, {{true, "/"}}},
    };
    for (const Case& c : cases) {
        std::vector<VolumeChange> changes = diffMountTables(c.before, c.after);
        ASSERT_EQ(changes.size(), c.changes.size()) << c.what;
        for (size_t i = 0; i < changes.size(); i++) {
            EXPECT_EQ(changes[i].mounted, c.changes[i].mounted) << c.what << " #" << i;
            EXPECT_EQ(changes[i].mountPoint, c.changes[i].mountPoint) << c.what << " #" << i;
        }
    }
}

// Two readings on another thread before the main thread delivers: the sink
// hears every change of both, in order, and only on the main thread.
TEST(VolumeWatcherThreaded, TheSinkHearsEveryQueuedChangeInOrderOnTheMainThread) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.write("mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"));
    FNMountInfo::setMountInfoFile((folder / "mountinfo").c_str());
    std::vector<std::string> heard;
    int offMainThread = 0;
    auto* watcher = new VolumeWatcher([&](const VolumeChange& change) {
        heard.push_back((change.mounted ? "+" : "-") + change.mountPoint);
        if (syscall(SYS_gettid) != getpid())
            offMainThread++;
    });
    ASSERT_TRUE(watcher->start());
    std::thread([&] {
        folder.write("mountinfo",
                     "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                     "2 1 8:17 / /media/A rw - vfat /dev/sdb1 rw\n");
        watcher->checkTable();
        folder.write("mountinfo",
                     "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                     "3 1 8:33 / /media/B rw - vfat /dev/sdc1 rw\n");
        watcher->checkTable();
    }).join();
    EXPECT_TRUE(turnUntil([&] { return heard.size() >= 3; })) << "waited for three changes";
    EXPECT_EQ(heard, (std::vector<std::string>{"+/media/A", "-/media/A", "+/media/B"}));
    EXPECT_EQ(offMainThread, 0);
    watcher->dropReference();
    FNMountInfo::setMountInfoFile(nullptr);
}

// A change read on another thread (as the watcher's own reads one) reaches
// every volume listener on the main thread, in the order of the changes;
// once the delegate goes, its thread has ended.
TEST(VolumeWatcherThreaded, AStandInTablesChangesReachTheListenersOnTheMainThread) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.write("mountinfo",
                             "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                             "2 1 8:2 / /mnt/old rw - ext4 /dev/sda2 rw\n"));
    FNMountInfo::setMountInfoFile((folder / "mountinfo").c_str());
    auto* delegate = new DWQLCocoa1250611512_AppDelegate;
    ASSERT_TRUE(delegate->startWatchingVolumes());
    VolumeWatcher* watcher = delegate->getVolumeWatcher();
    ASSERT_NE(watcher, nullptr);
    HeardVolumes first, second;
    FNFileSystem::instance()->addVolumeListener(&first);
    FNFileSystem::instance()->addVolumeListener(&second);

    ASSERT_TRUE(folder.write("mountinfo",
                             "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                             "3 1 8:17 / /media/PULSAR rw - vfat /dev/sdb1 rw\n"));
    std::thread([watcher] { watcher->checkTable(); }).join();
    const std::vector<std::string> expected{"VolUnmount /mnt/old", "VolMount /media/PULSAR"};
    EXPECT_TRUE(turnUntil([&] { return first.heard.size() >= 2 && second.heard.size() >= 2; }))
        << "waited for both listeners to hear the unmount and the mount";
    EXPECT_EQ(first.heard, expected);
    EXPECT_EQ(second.heard, expected);
    EXPECT_EQ(first.offMainThread + second.offMainThread, 0);

    FNFileSystem::instance()->removeVolumeListener(&first);
    FNFileSystem::instance()->removeVolumeListener(&second);
    delegate->release();
    FNMountInfo::setMountInfoFile(nullptr);
    EXPECT_TRUE(waitForWatcherThread(false)) << "waited for the watcher's thread to end";
}

// A tmpfs mounted and unmounted in a mount namespace of a child's own, with
// the watcher started as the application launches.
TEST(VolumeWatcherThreaded, AMountAndItsUnmountAreHeardByAVolumeListener) {
    // Whether this process may make a mount namespace (root, and a system
    // that lets it): a child tries.
    pid_t probe = fork();
    if (probe == 0)
        _exit(unshare(CLONE_NEWNS) == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(probe, &status, 0), probe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return KestrovanTest::skipPrivilegedSetUp(
            "no mount namespace can be made here (it needs root); the stand-in table's test "
            "covers the way to the listeners");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                ASSERT_EQ(unshare(CLONE_NEWNS), 0);
                // Nothing mounted here reaches the rest of the machine.
                ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
                TemporaryFolder folder;
                const std::string point = folder / "volume";
                ASSERT_EQ(mkdir(point.c_str(), 0700), 0);

                auto* delegate = new DWQLCocoa1250611512_AppDelegate;
                delegate->applicationDidFinishLaunching();
                EXPECT_TRUE(waitForWatcherThread(true)) << "waited for the watcher's thread";
                // A copy made by fork that lets the delegate go neither
                // waits for a thread it does not have nor ends this one.
                pid_t copy = fork();
                if (copy == 0) {
                    delegate->release();
                    _exit(0);
                }
                EXPECT_TRUE(childEnded(copy)) << "waited for the forked copy to end";
                HeardVolumes listener;
                FNFileSystem::instance()->addVolumeListener(&listener);

                ASSERT_EQ(mount("pulsar", point.c_str(), "tmpfs", 0, "size=64k"), 0);
                EXPECT_TRUE(turnUntil([&] { return !listener.heard.empty(); }))
                    << "waited for the mount to be heard";
                ASSERT_EQ(umount(point.c_str()), 0);
                EXPECT_TRUE(turnUntil([&] { return listener.heard.size() >= 2; }))
                    << "waited for the unmount to be heard";
                EXPECT_EQ(listener.heard,
                          (std::vector<std::string>{"VolMount " + point, "VolUnmount " + point}));
                EXPECT_EQ(listener.offMainThread, 0);

                FNFileSystem::instance()->removeVolumeListener(&listener);
                delegate->release();
                EXPECT_TRUE(waitForWatcherThread(false)) << "waited for the thread to end";
            }
            exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// The installed delegate lives to the end of the process: its watcher's
// thread ends as the process exits.
TEST(VolumeWatcherThreaded, TheWatchersThreadEndsAsTheProcessExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Runs after the exit handlers registered later, the watcher's
            // among them. A joined thread leaves the task list a moment
            // after the join.
            std::atexit([] {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (hasThreadNamed("VolumeWatcher") &&
                       std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
                std::fputs(
                    hasThreadNamed("VolumeWatcher") ? "thread left running\n" : "no thread left\n",
                    stderr);
            });
            auto* delegate = new DWQLCocoa1250611512_AppDelegate;
            EXPECT_TRUE(delegate->startWatchingVolumes());
            EXPECT_TRUE(waitForWatcherThread(true)) << "waited for the watcher's thread";
            if (testing::Test::HasFailure())
                exitWithTheFailures();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "no thread left\n");
}
