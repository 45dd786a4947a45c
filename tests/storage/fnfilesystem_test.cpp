#include "storage/fnfilesystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "containers/cmdate.h"
#include "containers/cmtime.h"
#include "containers/fmemorystream.h"
#include "storage/farchivemanager.h"
#include "storage/ffilestream.h"
#include "storage/fnpath.h"
#include "support/deadline.h"
#include "support/nativepaths.h"
#include "support/recordingmonitor.h"
#include "support/scopedenvironment.h"
#include "support/temporaryfolder.h"
#include "support/unprivilegeduser.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A new fixture is built for each test, so the folder and the monitor are fresh, while system
// refers to the same object throughout.
class FNFileSystemTest : public ::testing::Test {
protected:
    FNFileSystem& system = *FNFileSystem::instance();
    TemporaryFolder folder;
    RecordingMonitor monitor;
};

TEST_F(FNFileSystemTest, IsTheOneFileSystemOfTheProcessAndNeverDeleted) {
    EXPECT_EQ(gFileSystem, &system);
    // The count reads 1 after adding as well as after dropping, so callers may treat the file
    // system as a counted object without a drop ever ending it.
    EXPECT_EQ(system.addReference(), 1);
    EXPECT_EQ(system.dropReference(), 1);
    system.setCreator(0x4B535456);
    // A clone takes over the creator and the default path but not the place of gFileSystem, and
    // deleting it leaves that global pointing to the original.
    FNFileSystem* copy = system.clone();
    EXPECT_EQ(gFileSystem, &system);
    EXPECT_EQ(copy->getCreator(), 0x4B535456u);
    EXPECT_EQ(copy->getDefaultPath(), system.getDefaultPath());
    // The creator belongs to the shared instance and would otherwise carry over into later tests.
    system.setCreator(FNFileSystem::kNoCreator);
    delete copy;
    EXPECT_EQ(gFileSystem, &system);
}

TEST_F(FNFileSystemTest, OpeningAFolderOrAMissingFileGivesNull) {
    int32 error = 0;
    PathPtr missing = nativePath(folder / "missing.txt");
    EXPECT_EQ(system.openRead(missing.get(), 1, &error), nullptr);
    EXPECT_EQ(error, ENOENT);

    PathPtr asFolder = nativePath(folder.path(), FPath::kFolder);
    // The same folder described as a file: the kind kept in the path cannot reveal the mistake
    // here, so the disk has to be asked.
    PathPtr asFile = nativePath(folder.path(), FPath::kFile);
    for (int32 mode : {1, 1 | FNFileSystem::kModeDescriptor}) {
        EXPECT_EQ(system.openRead(asFolder.get(), mode, nullptr), nullptr);
        error = 0;
        EXPECT_EQ(system.openRead(asFile.get(), mode, &error), nullptr);
        // POSIX lets a folder be opened for reading, so a successful open is not enough to accept
        // the path; without a further check the error would show up as late as the first read.
        EXPECT_EQ(error, EISDIR);
    }
}

TEST_F(FNFileSystemTest, CreatingAFileMakesItsMissingFoldersAndAnnouncesBoth) {
    // "a" exists beforehand and "b" does not, so one folder has to be made and one folder
    // announcement is expected, for "a/b".
    ASSERT_TRUE(folder.makeFolder("a"));
    PathPtr file = nativePath(folder / "a/b/c.txt");
    FStream* stream = system.createFile(file.get(), 2, nullptr);
    ASSERT_NE(stream, nullptr);
    // The new folder is announced while the file is being created. The file itself follows when
    // its stream is closed, after its five bytes have been written.
    ASSERT_EQ(monitor.changes().size(), 1u);
    EXPECT_EQ(monitor.changes()[0].kind, FNFileSystem::kChangeWritten);
    EXPECT_EQ(monitor.changes()[0].path, folder / "a/b");
    EXPECT_TRUE(monitor.changes()[0].ownMainPath);
    EXPECT_EQ(stream->writeRaw("hello", 5), 5);
    EXPECT_TRUE(system.closeStream(stream));
    ASSERT_EQ(monitor.changes().size(), 2u);
    EXPECT_EQ(monitor.changes()[1].kind, FNFileSystem::kChangeWritten);
    EXPECT_EQ(monitor.changes()[1].path, folder / "a/b/c.txt");
    EXPECT_EQ(folder.read("a/b/c.txt"), "hello");
}

TEST_F(FNFileSystemTest, WritesAndReadsBackInBothWays) {
    // Creating over a longer file keeps nothing of its old tail, in either way.
    for (int32 mode : {2, FNFileSystem::kModeDescriptor | 2, FNFileSystem::kModeDescriptor | 0}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(folder.write("data.bin", "0123456789"));
        PathPtr file = nativePath(folder / "data.bin");
        auto* out = static_cast<FFileStream*>(system.createFile(file.get(), mode, nullptr));
        ASSERT_NE(out, nullptr);
        // The pointers are equal, so the stream refers to the caller's path object and not to a
        // copy of it.
        EXPECT_EQ(out->getPath(), file.get());
        EXPECT_EQ(out->writeRaw("abc", 3), 3);
        if (mode & FNFileSystem::kModeDescriptor) {
            EXPECT_GT(out->getBlockSize(), 0);
        }
        // Closing comes before the comparison, since written bytes may be held back in a buffer
        // until then.
        system.closeStream(out);
        EXPECT_EQ(folder.read("data.bin"), "abc");

        // Reads back the same way the file was written: the descriptor flag is carried over and
        // the rest of the mode replaced by 1, so 2 becomes 1 and kModeDescriptor | 2 becomes
        // kModeDescriptor | 1.
        FStream* in =
            system.openRead(file.get(), 1 | (mode & FNFileSystem::kModeDescriptor), nullptr);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(system.getStreamFileSize(in), 3);
        char buffer[3];
        EXPECT_EQ(in->readRaw(buffer, 3), 3);
        EXPECT_EQ(std::string(buffer, 3), "abc");
        // Drops the entries left by writing, so that the empty list below shows that closing a
        // stream opened for reading announces nothing.
        monitor.changes().clear();
        system.closeStream(in);
        EXPECT_TRUE(monitor.changes().empty());
    }
}

// The path of an open descriptor, "/proc/self/fd/<N>", stands for the
// folder it holds where the file system asks relative to a held folder;
// one that holds no folder (a pipe handed on as a path) opens what it
// holds, as the system opens it.
TEST_F(FNFileSystemTest, ADescriptorsPathThatHoldsNoFolderOpensWhatItHolds) {
    if (access("/proc/self/fd", F_OK) != 0)
        GTEST_SKIP() << "a pipe's path needs /proc, which is not mounted here";
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    ASSERT_EQ(4, ::write(ends[1], "pipe", 4));
    // With the last writer gone, a reader meets the end of the data after four bytes instead of
    // waiting for more.
    close(ends[1]);
    PathPtr piped = nativePath("/proc/self/fd/" + std::to_string(ends[0]));
    FStream* in = system.openRead(piped.get(), 1, nullptr);
    ASSERT_NE(in, nullptr);
    char buffer[4];
    EXPECT_EQ(in->readRaw(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "pipe");
    system.closeStream(in);
    // The stream had a descriptor of its own, so closing it left this end of the pipe open.
    close(ends[0]);
}

// Existence is what holds the name, not what opens for reading: a link
// whose target is gone still names something no caller may take over.
TEST_F(FNFileSystemTest, ADanglingLinkExistsSoItsNameIsNeverTakenAsFree) {
    // The target is not created, so following the link fails while the link itself can still be
    // found.
    ASSERT_EQ(symlink("gone", (folder / "link").c_str()), 0);
    PathPtr link = nativePath(folder / "link");
    EXPECT_TRUE(system.exists(link.get()));
}

TEST_F(FNFileSystemTest, TellsFilesFromFoldersAndReadsSizes) {
    ASSERT_TRUE(folder.write("f.txt", "12345"));
    ASSERT_TRUE(folder.makeFolder("d"));
    PathPtr file = nativePath(folder / "f.txt");
    // Described as a file on purpose, so that the kind checked below can have come from nowhere
    // but the disk.
    PathPtr sub = nativePath(folder / "d", FPath::kFile);
    PathPtr missing = nativePath(folder / "none");
    EXPECT_TRUE(system.exists(file.get()));
    EXPECT_TRUE(system.exists(sub.get()));
    EXPECT_FALSE(system.exists(missing.get()));
    EXPECT_FALSE(system.folderExists(file.get()));
    // A negative answer leaves the kind of the path as it was.
    EXPECT_EQ(file->getKind(), FPath::kFile);
    EXPECT_TRUE(system.folderExists(sub.get()));
    // folderExists also corrects the path it is given: after finding a folder it turns kFile into
    // kFolder.
    EXPECT_EQ(sub->getKind(), FPath::kFolder);
    EXPECT_EQ(system.getFileSize(file.get()), 5);
    // A missing file gives 0, just as an empty one would, so the size cannot serve as a test of
    // existence.
    EXPECT_EQ(system.getFileSize(missing.get()), 0);
    EXPECT_FALSE(system.exists(nullptr));
}

TEST_F(FNFileSystemTest, FileTimeIsTheLocalTimeOfTheLastChange) {
    // The result is in local time, so the zone is fixed; elsewhere the hour checked below would be
    // shifted by the machine's offset.
    ScopedTimeZone zone("UTC");
    ASSERT_TRUE(folder.write("t.txt", "x"));
    // 15 March 2021, 10:20:30 UTC.
    struct timeval times[2] = {{1615803630, 0}, {1615803630, 0}};
    ASSERT_EQ(utimes((folder / "t.txt").c_str(), times), 0);
    PathPtr file = nativePath(folder / "t.txt");
    CmTime modified, created;
    ASSERT_TRUE(system.getFileTime(file.get(), modified, created));
    EXPECT_EQ(modified.getDate().getDayNumber(), CmDate(15, 3, 2021).getDayNumber());
    EXPECT_EQ(modified.getHour(), 10);
    EXPECT_EQ(modified.getMinute(), 20);
    EXPECT_EQ(modified.getRawSecond(), 30);
    // The creation time is not among the two times that utimes sets, so the test asks just that
    // something was filled in.
    EXPECT_NE(created.getSeconds(), 0u);
    PathPtr missing = nativePath(folder / "none");
    EXPECT_FALSE(system.getFileTime(missing.get(), modified, created));
}

TEST_F(FNFileSystemTest, AbsoluteAndRootPaths) {
    // The folder part decides: a leading slash makes the path absolute, while an empty folder, as
    // with the bare name "n", counts as relative.
    struct Case {
        const char16* folder;
        bool absolute;
    } cases[] = {{u"/usr/", true}, {u"../x/", false}, {u"", false}, {u"a/", false}};
    for (const Case& c : cases) {
        FPath path(ConstString(u"n"), ConstString(c.folder), FPath::kFile);
        EXPECT_EQ(system.isAbsolutePath(&path), c.absolute);
    }
    EXPECT_TRUE(system.isRootPath(u"/"));
    EXPECT_FALSE(system.isRootPath(u"/a"));
    EXPECT_FALSE(system.isRootPath(u""));
    EXPECT_FALSE(system.isRootPath(nullptr));
}

TEST_F(FNFileSystemTest, RenamingIsAnnouncedWithTheNewAndTheOldPath) {
    ASSERT_TRUE(folder.write("old.txt", "x"));
    PathPtr file = nativePath(folder / "old.txt");
    // The second argument is a bare name, so the file stays in its folder. In the announcement
    // path is where the file is now and second where it was.
    ASSERT_TRUE(system.rename(file.get(), u"new.txt"));
    ASSERT_EQ(monitor.changes().size(), 1u);
    EXPECT_EQ(monitor.changes()[0].kind, FNFileSystem::kChangeRenamed);
    EXPECT_EQ(monitor.changes()[0].path, folder / "new.txt");
    EXPECT_EQ(monitor.changes()[0].second, folder / "old.txt");
    EXPECT_TRUE(monitor.changes()[0].ownMainPath);
}

TEST_F(FNFileSystemTest, NothingIsAnnouncedWithoutAMonitor) {
    // Uninstalls the fixture's monitor but keeps the object, so an announcement that still reached
    // it would be seen.
    FNMonitor::setInstance(nullptr);
    PathPtr made = nativePath(folder / "quiet", FPath::kFolder);
    EXPECT_TRUE(system.createFolder(made.get()));
    EXPECT_TRUE(monitor.changes().empty());
}

// An archive mounted under "krf://" + kArchiveId: its members live in a
// memory file system.
constexpr const char16* kArchiveId = u"0123456789ABCDEF0123456789ABCDEF";

// Judges a path by its name alone and ignores the folder part, so the same two names are found
// wherever they are asked for. It keeps the mode and error pointer of the latest openRead for the
// tests to inspect.
class MemberFileSystem : public FFileSystem {
public:
    MemberFileSystem* clone() const override { return nullptr; }
    FStream* openRead(FPath* path, int32 mode, int32* error) override {
        lastMode = mode;
        lastError = error;
        if (!exists(path))
            return nullptr;
        auto* stream = new FMemoryStream;
        stream->writeRaw("member", 6);
        // Writing leaves the position behind the last byte; without going back, the first read
        // would find nothing.
        stream->rewind();
        return stream;
    }
    bool exists(FPath* path) override {
        String name(path->getName());
        return name.compareFrom(0, ConstString("m.txt")) == 0 ||
               name.compareFrom(0, ConstString("sub")) == 0;
    }
    // Agrees with the six bytes of "member" that openRead supplies.
    int64 getFileSize(FPath*) override { return 6; }
    int32 archiveQuery(FPath*) override { return 3; }
    // Gives up the reference that openRead handed to the caller, which ends the memory stream.
    bool closeStream(FStream* stream) override {
        if (stream)
            stream->dropReference();
        return true;
    }
    int32 lastMode = -1;
    int32* lastError = nullptr;
};

// Keeps the archive registered for the length of a scope. The manager is given the address of a
// member, so unregistering has to happen in the destructor body, which runs before the members are
// destroyed.
class MountedArchive {
public:
    MountedArchive() {
        FArchiveManager::instance()->registerArchive(&archive, String("krf"), String(kArchiveId));
    }
    ~MountedArchive() {
        FArchiveManager::instance()->unregisterArchive(String("krf"), String(kArchiveId), true);
    }

    MemberFileSystem archive;
};

// The member text follows the id directly: "/" gives the archive's top folder, "/m.txt" a whole
// member path, and an empty text the name of the volume.
std::u16string inArchive(const char16* member) {
    return std::u16string(u"krf://") + kArchiveId + member;
}

TEST_F(FNFileSystemTest, ArchivePathsGoToTheArchivesFileSystem) {
    MountedArchive manager;
    FPath member(ConstString(u"m.txt"), ConstString(inArchive(u"/").c_str()), FPath::kFile);
    FPath sub(ConstString(u"sub"), ConstString(inArchive(u"/").c_str()), FPath::kFolder);
    int32 error = 0;
    FStream* stream = system.openRead(&member, 1, &error);
    ASSERT_NE(stream, nullptr);
    // The mode given as 1 arrives as 5, that is 1 | 4, so a bit is added on the way. The caller's
    // error pointer is not handed on; the archive receives null.
    EXPECT_EQ(manager.archive.lastMode, 5);
    EXPECT_EQ(manager.archive.lastError, nullptr);
    system.closeStream(stream);
    // The member exists, yet asking for it by descriptor gives null: this way of opening is
    // refused for archive paths.
    EXPECT_EQ(system.openRead(&member, FNFileSystem::kModeDescriptor, nullptr), nullptr);

    EXPECT_TRUE(system.exists(&member));
    // The archive itself answers yes for "sub", so the refusal comes from the path's folder kind.
    // For members exists wants a file and folderExists a folder, unlike on disk, where exists
    // accepts both.
    EXPECT_FALSE(system.exists(&sub));
    EXPECT_TRUE(system.folderExists(&sub));
    EXPECT_FALSE(system.folderExists(&member));
    EXPECT_EQ(system.getFileSize(&member), 6);
    EXPECT_EQ(system.archiveQuery(&member), 3);
    EXPECT_FALSE(system.isWritable(&member));
    EXPECT_TRUE(system.isAbsolutePath(&member));
    EXPECT_EQ(system.getVolumeKind(&member), 64);
    String volume;
    EXPECT_TRUE(system.getVolumeName(&member, volume));
    EXPECT_EQ(text8(volume), text8(ConstString(inArchive(u"").c_str())));
    EXPECT_TRUE(system.isRootPath(u"krf://X"));
    EXPECT_FALSE(system.isRootPath(u"krf://X/y"));
}

// A file exists for reading only when it can be opened: a folder, a link
// whose target is missing and a file its user may not read do not count.
TEST_F(FNFileSystemTest, AFileExistsOnlyWhenItCanBeOpenedForReading) {
    ASSERT_TRUE(folder.write("f.txt", "12345") && folder.write("locked.txt", "x"));
    ASSERT_TRUE(folder.makeFolder("d"));
    ASSERT_EQ(symlink((folder / "f.txt").c_str(), (folder / "link").c_str()), 0);
    ASSERT_EQ(symlink((folder / "gone").c_str(), (folder / "dangling").c_str()), 0);
    // Opening a named pipe for reading normally waits for a writer, and none comes here. The check
    // has to answer yes without waiting, and the deadline below guards against a hang.
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(chmod((folder / "locked.txt").c_str(), 0), 0);
    const struct {
        const char* name;
        bool readable;
    } cases[] = {{"f.txt", true}, {"link", true},      {"pipe", true},       {"d", false},
                 {"none", false}, {"dangling", false}, {"locked.txt", false}};
    // The superuser may read a file even with all permission bits cleared, so "locked.txt" would
    // count as readable without the change of user.
    EXPECT_TRUE(runAsUnprivilegedUser(folder.path(), [&] {
        KestrovanTest::Deadline deadline(10, "the tests of the files, a named pipe among them");
        for (const auto& c : cases) {
            PathPtr path = nativePath(folder / c.name);
            EXPECT_EQ(system.fileExists(path.get()), c.readable) << c.name;
        }
    }));
    MountedArchive manager;
    FPath member(ConstString(u"m.txt"), ConstString(inArchive(u"/").c_str()), FPath::kFile);
    FPath sub(ConstString(u"sub"), ConstString(inArchive(u"/").c_str()), FPath::kFolder);
    EXPECT_TRUE(system.fileExists(&member));
    // The archive knows the name "sub", but a path of the folder kind does not count as a file to
    // read.
    EXPECT_FALSE(system.fileExists(&sub));
}

TEST_F(FNFileSystemTest, CopiesOutOfAMountedArchiveThroughItsFileSystem) {
    MountedArchive manager;
    String memberText;
    memberText.assignText16(inArchive(u"/m.txt").c_str());
    // Code page 65001 is UTF-8: the 16-bit text is narrowed because nativePath is given 8-bit
    // text.
    memberText.narrow(65001);
    PathPtr member = nativePath(memberText.chars8());
    PathPtr copied = nativePath(folder / "copied.txt");
    EXPECT_TRUE(system.copy(member.get(), copied.get(), nullptr, nullptr));
    // The mode left in the archive shows that copy read the member through the mounted file
    // system, with the mode reserved for copying.
    EXPECT_EQ(manager.archive.lastMode, FFileSystem::kCopyReadMode);
    EXPECT_EQ(folder.read("copied.txt"), "member");
}

}  // namespace
