// The volumes coming and going: the comparison of two readings of the mount
// table, and the delegate's watcher, which tells the file system's volume
// listeners on the main thread, from a stand-in table (started directly and
// by the application's launch) and from a real mount in a mount namespace of
// the test's own; copies of the process forked while changes are read end
// at once. Where /proc is hidden, the tests of the kernel's own table and of
// the watcher's thread skip.
#include "frame/mac/volumewatcher.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "appkit/nsapplication.h"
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
#include "support/scopedenvironment.h"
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

// Whether /proc shows this process: the kernel's mount table, which the
// watcher follows (it cannot start without it), and the list of the
// process's threads, where the tests find the watcher's by its name. A
// container that mounts no /proc hides both.
bool procShowsThisProcess() {
    return access("/proc/self/mountinfo", R_OK) == 0 && access("/proc/self/task", R_OK) == 0;
}

#define SKIP_UNLESS_PROC_SHOWS_THIS_PROCESS()                                             \
    if (!procShowsThisProcess())                                                          \
    GTEST_SKIP() << "/proc is hidden here: the watcher follows the kernel's mount table " \
                    "in /proc/self/mountinfo, and the test finds its thread by name in "  \
                    "/proc/self/task"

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

// The application's launch starts the installed delegate's watcher, here on
// a stand-in table: a change read on another thread (as the watcher's own
// reads one) reaches a volume listener on the main thread.
void checkTheLaunchWatchesAStandInTable() {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.write("mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"));
    FNMountInfo::setMountInfoFile((folder / "mountinfo").c_str());
    DWQLCocoa1250611512_AppDelegate* delegate = DWQLCocoa1250611512_AppDelegate::instance();
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->getVolumeWatcher(), nullptr) << "watching before the launch";
    NSApp->finishLaunching();
    VolumeWatcher* watcher = delegate->getVolumeWatcher();
    ASSERT_NE(watcher, nullptr) << "the launch started no watcher";
    EXPECT_TRUE(watcher->isWatching());
    HeardVolumes listener;
    FNFileSystem::instance()->addVolumeListener(&listener);

    ASSERT_TRUE(folder.write("mountinfo",
                             "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                             "3 1 8:17 / /media/PULSAR rw - vfat /dev/sdb1 rw\n"));
    std::thread([watcher] { watcher->checkTable(); }).join();
    EXPECT_TRUE(turnUntil([&] { return !listener.heard.empty(); }))
        << "waited for the mount to be heard";
    EXPECT_EQ(listener.heard, std::vector<std::string>{"VolMount /media/PULSAR"});
    EXPECT_EQ(listener.offMainThread, 0);
    FNFileSystem::instance()->removeVolumeListener(&listener);
    FNMountInfo::setMountInfoFile(nullptr);
}

// Set in a copy the burst test forks, as it exits. The exit handlers
// registered after this file's statics were made (the delegate's stop of
// its watcher among them) have run when this one runs, and the copy ends
// here: what the parent's threads held at the fork is in the copy without
// the threads that knew it, which the leak checker of a sanitizer build,
// registered before, would report at length.
bool gCopyEndsAfterTheExitHandlers = false;
const bool copyEndRegistered = [] {
    return std::atexit([] {
               if (gCopyEndsAfterTheExitHandlers)
                   _exit(0);
           }) == 0;
}();

// Copies of the process forked while another thread reads a burst of
// changes, as the watcher's thread reads each (queueing them and posting to
// the messenger under their locks), each end at once: their exit handler,
// which stops the delegate's watcher, takes no lock that thread may have
// held at the fork.
void checkCopiesForkedDuringABurstExitAtOnce() {
    // Two tables with no mount in common: each reading of the other queues
    // every mount of the one gone and every one of the other come.
    TemporaryFolder folder;
    std::string tables[2];
    for (int table = 0; table < 2; table++) {
        std::string text = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
        for (int mount = 0; mount < 10; mount++)
            text += std::to_string(2 + mount) + " 1 8:" + std::to_string(16 + table) +
                    " / /media/" + std::to_string(mount) + " rw - vfat /dev/sdb rw\n";
        // Names of one length: the name read changes in place.
        const std::string name = "table-" + std::to_string(table);
        ASSERT_TRUE(folder.write(name, text));
        tables[table] = folder / name;
    }
    FNMountInfo::setMountInfoFile(tables[0].c_str());
    auto* delegate = new DWQLCocoa1250611512_AppDelegate;
    ASSERT_TRUE(delegate->startWatchingVolumes());
    VolumeWatcher* watcher = delegate->getVolumeWatcher();

    std::atomic<bool> bursting{true};
    std::atomic<int> readings{0};
    std::thread burst([&] {
        for (int i = 1; bursting.load(); i++) {
            FNMountInfo::setMountInfoFile(tables[i % 2].c_str());
            watcher->checkTable();
            readings++;
        }
    });
    int copies = 0;
    bool ended = true;
    while (copies < 100 && ended) {
        std::fflush(nullptr);
        const pid_t copy = fork();
        if (copy == 0) {
            gCopyEndsAfterTheExitHandlers = true;
            std::exit(0);
        }
        if (copy < 0)
            break;
        copies++;
        ended = childEnded(copy);
        // The main thread delivers what was read meanwhile.
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true);
    }
    bursting = false;
    burst.join();
    EXPECT_TRUE(ended) << "copy " << copies << " did not end";
    EXPECT_EQ(copies, 100) << "fork failed";
    EXPECT_GT(readings.load(), copies) << "the burst did not last";
    delegate->release();
    FNMountInfo::setMountInfoFile(nullptr);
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

TEST(VolumeWatcherThreaded, TheApplicationsLaunchWatchesAStandInTable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            checkTheLaunchWatchesAStandInTable();
            exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

TEST(VolumeWatcherThreaded, CopiesForkedDuringABurstOfChangesExitAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Under the race checker a process pauses a second as it exits, which
    // the copies need not.
    const char* raceOptions = getenv("TSAN_OPTIONS");
    ScopedEnvironment noPauseAtExit(
        "TSAN_OPTIONS",
        (std::string(raceOptions ? raceOptions : "") + " atexit_sleep_ms=0").c_str());
    EXPECT_EXIT(
        {
            checkCopiesForkedDuringABurstExitAtOnce();
            exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// A tmpfs mounted and unmounted in a mount namespace of a child's own, with
// the watcher started as the application launches.
TEST(VolumeWatcherThreaded, AMountAndItsUnmountAreHeardByAVolumeListener) {
    SKIP_UNLESS_PROC_SHOWS_THIS_PROCESS();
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
    SKIP_UNLESS_PROC_SHOWS_THIS_PROCESS();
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
