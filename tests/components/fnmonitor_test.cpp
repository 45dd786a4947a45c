/*
 * Checks how file system changes reach listeners: a listener registers folders with FNMonitor, a
 * change arrives inside a message, and pathChanged is called for a listener whose folder lies
 * above the path. The fixture hands its messages straight to receiveMessage, so the result is
 * there when the call returns. Two cases go through FMessenger instead, where nothing is heard
 * before dispatchPosted runs. The cases that use the process-wide monitor call
 * setInstance(nullptr) at their start and end, so that they neither inherit an instance nor leave
 * one behind.
 */
#include "storage/fnmonitor.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "storage/ffilestream.h"
#include "storage/fnfilesystem.h"
#include "support/nativepaths.h"
#include "support/scopedenvironment.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Copies kind and paths into plain values during the call, so a test can compare them after the
// change object is gone. The two vectors grow together: entry i of threads is the thread that
// delivered entry i of seen.
class Listener : public FNMonitorListener {
public:
    void pathChanged(FileSystemChange* change) override {
        seen.push_back(
            {change->getKind(), posixOf(change->getPath()), posixOf(change->getPath2())});
        threads.push_back(std::this_thread::get_id());
    }
    struct Seen {
        int32 kind;
        std::string path;
        std::string second;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    std::vector<std::thread::id> threads;
};

// A change of the kind for the POSIX path (and the path under its old name).
Held<FileSystemChange> changeOf(int32 kind, const std::string& posix, const std::string& old = "") {
    // Each call makes a new path object, so the change gets separate ones for its arguments. Empty
    // text gives null, which is how a change without an old name is built.
    auto copy = [](const std::string& text) -> FNPath* {
        if (text.empty())
            return nullptr;
        auto* path = new FNPath(FPath::kFile);
        path->setFromPosixPath(text.c_str());
        return path;
    };
    FNPath* first = copy(posix);
    return Held<FileSystemChange>(new FileSystemChange(kind, copy(posix), first, copy(old)));
}

class FNMonitorTest : public ::testing::Test {
protected:
    void watch(Listener& listener, const std::string& folder) {
        // This path object goes out of scope when the call returns, while the registration goes
        // on.
        PathPtr path = nativePath(folder, FPath::kFolder);
        monitor.addListenerPath(&listener, path.get());
    }
    // Posts the change as the file system does and delivers it.
    int32 deliver(FileSystemChange* change, const char* id = FNMonitor::kPathChangedMessage) {
        auto* message = new FMessage(id);
        // Without a change the message carries no kChangeKey entry at all, which is the case
        // AcceptsMessagesWithoutAChangeAndRefusesOthers needs.
        if (change)
            message->setUnknown(FNMonitor::kChangeKey, static_cast<FObject*>(change));
        int32 result = monitor.receiveMessage(message);
        message->dropReference();
        return result;
    }

    FNMonitor monitor;
    Listener listener;
};

TEST_F(FNMonitorTest, PassesAChangeOnceToEachListenerWatchingAFolderAboveIt) {
    // The first listener registers two folders and must still be told once. The 1 in the expected
    // entry below is the value of kCreated.
    Listener other, elsewhere;
    watch(listener, "/a/");
    watch(listener, "/a/b/");
    watch(other, "/a/b");  // the prefix rule: /a/bc is inside /a/b
    watch(elsewhere, "/z/");
    EXPECT_EQ(deliver(changeOf(FileSystemChange::kCreated, "/a/bc/x").get()), 1);
    EXPECT_EQ(listener.seen, (std::vector<Listener::Seen>{{1, "/a/bc/x", ""}}));
    EXPECT_EQ(other.seen.size(), 1u);
    EXPECT_TRUE(elsewhere.seen.empty());
}

TEST_F(FNMonitorTest, AcceptsMessagesWithoutAChangeAndRefusesOthers) {
    watch(listener, "/");
    // The message id alone decides the answer: the right id gives 1 even with nothing to pass on,
    // another id gives 0 although it carries a change under a watched folder.
    EXPECT_EQ(deliver(nullptr), 1);
    EXPECT_EQ(deliver(changeOf(1, "/x").get(), "Other"), 0);
    EXPECT_TRUE(listener.seen.empty());
}

TEST_F(FNMonitorTest, IgnorePatternsKeepChangesFromListenersAndAreKeptOnceIgnoringCase) {
    watch(listener, "/");
    monitor.addIgnorePattern(u"*/.cache/*");
    // Differs from the first pattern in case alone, so the count stays at 1. The removal further
    // down uses a third spelling and must find the same entry.
    monitor.addIgnorePattern(u"*/.CACHE/*");
    EXPECT_EQ(monitor.countIgnorePatterns(), 1);
    deliver(changeOf(FileSystemChange::kRemoved, "/home/u/.Cache/f").get());
    EXPECT_TRUE(listener.seen.empty());
    deliver(changeOf(FileSystemChange::kRemoved, "/home/u/f").get());
    EXPECT_EQ(listener.seen.size(), 1u);
    monitor.removeIgnorePattern(u"*/.Cache/*");
    EXPECT_EQ(monitor.countIgnorePatterns(), 0);
    deliver(changeOf(FileSystemChange::kRemoved, "/home/u/.cache/f").get());
    EXPECT_EQ(listener.seen.size(), 2u);
}

TEST_F(FNMonitorTest, RemovingAListenerReleasesItsPathsAndStopsTheMonitor) {
    PathPtr a = nativePath("/a/", FPath::kFolder);
    PathPtr b = nativePath("/b/", FPath::kFolder);
    // Entries count their uses: after these calls there are two entries, a with one use and b with
    // two.
    monitor.addPathEntry(a.get());
    monitor.addPathEntry(b.get());
    monitor.addPathEntry(b.get());
    monitor.addListenerPath(&listener, a.get());
    monitor.addListenerPath(&listener, b.get());
    monitor.start();
    EXPECT_TRUE(monitor.isStarted());
    // The address is not that of a listener, so the monitor may compare the pointer but must not
    // call through it.
    EXPECT_FALSE(monitor.removeListener(reinterpret_cast<FNMonitorListener*>(&a), nullptr));

    // With a path given, just that registration goes. It takes the single use of a with it, so the
    // entries fall from 2 to 1, and of the two changes below only /b/x is heard.
    EXPECT_TRUE(monitor.removeListener(&listener, a.get()));
    EXPECT_EQ(monitor.countPathEntries(), 1);
    EXPECT_TRUE(monitor.isStarted());
    deliver(changeOf(1, "/b/x").get());
    deliver(changeOf(1, "/a/x").get());
    EXPECT_EQ(listener.seen.size(), 1u);

    // b is used twice: one release leaves its entry, and the monitor runs on.
    EXPECT_TRUE(monitor.removeListener(&listener));
    EXPECT_EQ(monitor.countPathEntries(), 1);
    EXPECT_TRUE(monitor.isStarted());
    EXPECT_FALSE(monitor.removeListener(&listener));
    // The last use of b, so the entry goes with it and the same call right after finds nothing to
    // release.
    EXPECT_TRUE(monitor.releasePathEntry(b.get()));
    EXPECT_FALSE(monitor.releasePathEntry(b.get()));

    // No entry is left by now, so when this listener goes too the monitor has nothing to run for
    // and must be found stopped.
    monitor.addListenerPath(&listener, a.get());
    EXPECT_TRUE(monitor.removeListener(&listener));
    EXPECT_FALSE(monitor.isStarted());
}

TEST_F(FNMonitorTest, MakesWatchPatternsWithDoubledBackslashes) {
    PathPtr path = nativePath("/", FPath::kFolder);
    // The literals hide the count: the folder is /a\b/ with one backslash, and the patterns are
    // /a\\b/\\* and /a\\b/ with two at each place.
    path->setFolder(ConstString(u"/a\\b/"));
    String pattern;
    FNMonitor::makeWatchPattern(*path, true, pattern);
    EXPECT_EQ(text8(pattern), "/a\\\\b/\\\\*");
    // The string still holds the first pattern, so the call has to replace the text and not append
    // to it.
    FNMonitor::makeWatchPattern(*path, false, pattern);
    EXPECT_EQ(text8(pattern), "/a\\\\b/");
}

TEST(FNMonitor, AReleasedMonitorGetsNoMessageStillPosted) {
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    auto* monitor = new FNMonitor;
    Listener listener;
    PathPtr root = nativePath("/", FPath::kFolder);
    monitor->addListenerPath(&listener, root.get());
    auto* message = new FMessage(FNMonitor::kPathChangedMessage);
    message->setUnknown(FNMonitor::kChangeKey, static_cast<FObject*>(changeOf(1, "/x").get()));
    messenger->post(static_cast<FObject*>(monitor), message);
    EXPECT_EQ(messenger->hasPosted(static_cast<FObject*>(monitor)), kResultOk);
    // The monitor's end must take its pending message out of the queue; otherwise dispatchPosted
    // below would deliver to an object that is gone.
    monitor->dropReference();
    EXPECT_EQ(messenger->hasPosted(static_cast<FObject*>(monitor)), kResultFalse);
    messenger->dispatchPosted();
    EXPECT_TRUE(listener.seen.empty());
}

TEST(FNMonitor, IsMadeOnceForTheProcessAndStartsAThreadThatEndsAtOnce) {
    FNMonitor::setInstance(nullptr);
    FNMonitor* made = FNMonitor::instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(FNMonitor::instance(), made);
    made->start();
    // Starts are not counted: after two of them a single stop is enough.
    made->start();
    EXPECT_TRUE(made->isStarted());
    made->stop();
    EXPECT_FALSE(made->isStarted());
    FNMonitor::setInstance(nullptr);
}

// The file operations run on a thread of their own; the listener hears of
// them on the thread that delivers the messenger's messages.
TEST(FNMonitorThreaded, TheFileSystemsChangesReachAListenerInOrderOnTheMainThread) {
    TemporaryFolder folder;
    // The user's trash lies below XDG_DATA_HOME, so the file thrown away by the worker lands in
    // the temporary folder and not in the real trash.
    ScopedEnvironment data("XDG_DATA_HOME", (folder / "data").c_str());
    FNMonitor::setInstance(nullptr);
    FNMonitor* monitor = FNMonitor::instance();
    ASSERT_NE(monitor, nullptr);
    ASSERT_NE(FMessenger::instance(), nullptr);
    Listener listener;
    PathPtr watched = nativePath(folder.path() + "/", FPath::kFolder);
    monitor->addListenerPath(&listener, watched.get());

    // A failing ASSERT in here leaves just the lambda. The main thread still goes on to compare
    // the list, which then comes out short.
    std::thread worker([&] {
        FNFileSystem& system = *FNFileSystem::instance();
        PathPtr file = nativePath(folder / "a.txt");
        FStream* stream = system.createFile(file.get(), 2, nullptr);
        ASSERT_NE(stream, nullptr);
        stream->writeRaw("abc", 3);
        system.closeStream(stream);
        ASSERT_TRUE(system.rename(file.get(), u"b.txt"));
        PathPtr renamed = nativePath(folder / "b.txt");
        ASSERT_TRUE(system.moveToTrash(renamed.get()));
        // Written past FNFileSystem, so no creation of c.txt is reported; the expected list has
        // its removal alone.
        ASSERT_TRUE(folder.write("c.txt", "c"));
        PathPtr other = nativePath(folder / "c.txt");
        ASSERT_TRUE(system.remove(other.get()));
    });
    worker.join();
    // The worker has ended and its changes are all posted, yet nothing was heard: the listener is
    // not called on the thread that makes the change.
    EXPECT_TRUE(listener.seen.empty());
    FMessenger::instance()->dispatchPosted();
    // A rename carries the new path first and the old one second, and a move to the trash is
    // reported as a removal.
    std::vector<Listener::Seen> expected{
        {FileSystemChange::kCreated, folder / "a.txt", ""},
        {FileSystemChange::kRenamed, folder / "b.txt", folder / "a.txt"},
        {FileSystemChange::kRemoved, folder / "b.txt", ""},
        {FileSystemChange::kRemoved, folder / "c.txt", ""}};
    EXPECT_EQ(listener.seen, expected);
    for (std::thread::id id : listener.threads) EXPECT_EQ(id, std::this_thread::get_id());
    monitor->removeListener(&listener);
    FNMonitor::setInstance(nullptr);
}

}  // namespace
