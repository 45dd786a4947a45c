/*
 * Checks the volume queries of FNFileSystem, first against a mount table written by the test and
 * then against the machine's real root file system. ScopedMountTable redirects FNMountInfo for as
 * long as it lives, so expected kinds, roots and names do not depend on the machine. The rest
 * covers kind names, the cutting of a disk id, and mount broadcasts, which reach listeners only
 * when the messenger dispatches them. In each test the TemporaryFolder is declared before the
 * table, so the file outlives the redirection.
 */
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <climits>
#include <string>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/cmlinkedlist.h"
#include "storage/fnfilesystem.h"
#include "storage/fnmountinfo.h"
#include "storage/fnpath.h"
#include "support/messagerecorder.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Points the volume queries at a mount table of the test's own.
class ScopedMountTable {
public:
    ScopedMountTable(const TemporaryFolder& folder, const std::string& text) {
        folder.write("mountinfo", text);
        FNMountInfo::setMountInfoFile((folder / "mountinfo").c_str());
    }
    // Null puts the queries back on the system's own table, which
    // TheRootFileSystemIsListedWithItsFreeSpace needs.
    ~ScopedMountTable() { FNMountInfo::setMountInfoFile(nullptr); }
};

std::vector<std::string> posixTexts(CmContainer& list) {
    std::vector<std::string> texts;
    // The iterator belongs to the caller, hence the unique_ptr. The texts keep the order of the
    // list, and the tests compare that order too.
    std::unique_ptr<CmIterator> iterator(list.newIterator());
    while (!iterator->done()) texts.push_back(posixOf(static_cast<FPath*>(iterator->next())));
    return texts;
}

// Lines in the kernel's mountinfo format, where \040 stands for a space. /data appears twice, and
// the later tmpfs hides the ext4 disk, so it is not listed as a hard disk. The line for
// /etc/hostname mounts a part of the first disk on a single file and must not make that disk show
// up twice among the ordinary volumes.
const char* kTable =
    "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
    "2 1 0:5 / /proc rw - proc proc rw\n"
    "3 1 8:17 / /media/user/USB\\040Stick rw - vfat /dev/sdb1 rw\n"
    "4 1 0:40 / /mnt/share rw - nfs4 server:/export rw\n"
    "5 1 0:41 / /mnt/win rw - cifs //server/share rw\n"
    "6 1 8:2 / /data rw - ext4 /dev/sda2 rw\n"
    "7 1 0:30 / /data rw - tmpfs tmpfs rw\n"
    "8 1 8:1 /var/lib/x /etc/hostname rw - ext4 /dev/sda1 rw\n"
    "9 1 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n";

}  // namespace

TEST(FNVolumes, CollectsTheVolumesOfTheAskedKinds) {
    TemporaryFolder folder;
    ScopedMountTable table(folder, kTable);
    FNFileSystem& system = *FNFileSystem::instance();
    struct Case {
        // Kinds are bits of a mask. INT32_MIN has the top bit alone, which asks for mounts that
        // kAllVolumeKinds leaves out.
        int32 kinds;
        std::vector<std::string> roots;
    } cases[] = {
        {FNFileSystem::kAllVolumeKinds, {"/", "/media/user/USB Stick", "/mnt/share", "/mnt/win"}},
        {2, {"/"}},
        {4, {"/media/user/USB Stick"}},
        {32, {"/mnt/share", "/mnt/win"}},
        // The kernel's own file systems, and /data as mounted over last.
        {INT32_MIN, {"/proc", "/data", "/etc/hostname", "/snap/core/1"}},
    };
    for (const Case& c : cases) {
        CmLinkedList list;
        // The collected paths belong to the list, which releases them when the round ends.
        list.setOwnership(CmContainer::kOwns);
        EXPECT_EQ(0, system.collectVolumes(&list, c.kinds));
        EXPECT_EQ(c.roots, posixTexts(list)) << c.kinds;
    }
    // A null list is accepted and answered with the same 0.
    EXPECT_EQ(0, system.collectVolumes(nullptr, 126));
}

TEST(FNVolumes, AnswersKindRootNameAndDiskOfAPath) {
    TemporaryFolder folder;
    ScopedMountTable table(folder, kTable);
    FNFileSystem& system = *FNFileSystem::instance();
    struct Case {
        // The path need not exist: the answer comes from the mount point above it, and the name is
        // that mount point's last part. /proc has a root and a name but the kind 0.
        const char* path;
        int32 kind;
        const char* root;
        const char* name;
    } cases[] = {
        {"/media/user/USB Stick/missing/file.txt", 4, "/media/user/USB Stick", "USB Stick"},
        {"/mnt/share/a", 32, "/mnt/share", "share"},
        {"/proc/x", 0, "/proc", "proc"},
    };
    for (const Case& c : cases) {
        PathPtr path = nativePath(c.path);
        EXPECT_EQ(c.kind, system.getVolumeKind(path.get())) << c.path;
        // The root is a new reference for the caller, so Held releases it.
        Held<FNPath> root(system.getVolumeRoot(path.get()));
        ASSERT_TRUE(root) << c.path;
        EXPECT_EQ(c.root, posixOf(root.get()));
        EXPECT_TRUE(root->isFolder());
        String name;
        EXPECT_TRUE(system.getVolumeName(path.get(), name));
        EXPECT_EQ(c.name, text8(name)) << c.path;
    }
    String id;
    PathPtr share = nativePath("/mnt/share/a");
    EXPECT_FALSE(system.getDiskId(share.get(), id)) << "a network volume has no device";
    PathPtr stick = nativePath("/media/user/USB Stick/a");
    // The id is the device without its folder: /dev/sdb1 gives sdb1.
    ASSERT_TRUE(system.getDiskId(stick.get(), id));
    EXPECT_EQ("sdb1", text8(id));

    // With no table to read, the queries answer 0, null and false instead of failing in some other
    // way.
    FNMountInfo::setMountInfoFile((folder / "missing").c_str());
    EXPECT_EQ(0, system.getVolumeKind(stick.get()));
    EXPECT_EQ(nullptr, system.getVolumeRoot(stick.get()));
    EXPECT_FALSE(system.getVolumeName(stick.get(), id));
}

TEST(FNVolumes, TheRootFileSystemIsListedWithItsFreeSpace) {
    FNFileSystem& system = *FNFileSystem::instance();
    CmLinkedList list;
    list.setOwnership(CmContainer::kOwns);
    system.collectVolumes(&list, FNFileSystem::kAllVolumeKinds);
    auto roots = posixTexts(list);
    // Looks for "/" alone, since the other volumes differ from machine to machine.
    EXPECT_NE(roots.end(), std::find(roots.begin(), roots.end(), "/"));

    PathPtr root = nativePath("/", FPath::kFolder);
    EXPECT_NE(0, system.getVolumeKind(root.get()));
    int64 freeBytes = -1, total = -1;
    ASSERT_TRUE(system.getFreeSpace(root.get(), freeBytes, &total));
    struct statvfs sizes;
    ASSERT_EQ(0, statvfs("/", &sizes));
    // Block counts are in units of f_frsize. Both factors are widened before the product, so a
    // large disk does not overflow a narrower type.
    int64 expectedTotal = static_cast<int64>(sizes.f_blocks) * static_cast<int64>(sizes.f_frsize);
    int64 expectedFree = static_cast<int64>(sizes.f_bavail) * static_cast<int64>(sizes.f_frsize);
    EXPECT_EQ(expectedTotal, total);
    // Other programs write meanwhile: within a few megabytes.
    EXPECT_NEAR(static_cast<double>(expectedFree), static_cast<double>(freeBytes),
                64.0 * 1024 * 1024);

    // A missing item counts as its folder; a path without a native form
    // leaves the figure untouched.
    TemporaryFolder folder;
    PathPtr missing = nativePath(folder / "not-there.txt");
    EXPECT_TRUE(system.getFreeSpace(missing.get(), freeBytes, nullptr));
    FPath foreign(u"/tmp/x", FPath::kFile);
    // A marker to show that the free figure is not written on failure. The total still holds the
    // size of the root volume at this point and is expected to be set to 0.
    freeBytes = 5;
    EXPECT_FALSE(system.getFreeSpace(&foreign, freeBytes, &total));
    EXPECT_EQ(5, freeBytes);
    EXPECT_EQ(0, total);
}

TEST(FNVolumes, NamesTheKinds) {
    // Names exist for single kinds only in this set; 64 and 0 have none and give null.
    FNFileSystem& system = *FNFileSystem::instance();
    EXPECT_EQ(std::u16string(u"Harddisk"), system.getVolumeKindName(2));
    EXPECT_EQ(std::u16string(u"Removable Drive"), system.getVolumeKindName(4));
    EXPECT_EQ(std::u16string(u"Compact Disc"), system.getVolumeKindName(8));
    EXPECT_EQ(std::u16string(u"Network Drive"), system.getVolumeKindName(32));
    EXPECT_EQ(nullptr, system.getVolumeKindName(64));
    EXPECT_EQ(nullptr, system.getVolumeKindName(0));
}

// The name is cut behind its first run of digits: in disk12s3 that run is 12, which leaves disk12.
// Text without digits, or with nothing after them, comes back whole.
TEST(FNVolumes, WholeDiskNameEndsAfterTheFirstDigits) {
    struct Case {
        const char16* id;
        const char16* whole;
    } cases[] = {
        {u"disk0s10", u"disk0"},        {u"disk12s3", u"disk12"},
        {u"/dev/disk1", u"/dev/disk1"}, {u"", u""},
        {u"nodigits", u"nodigits"},     {u"nvme0n1p2", u"nvme0"},
    };
    for (const Case& c : cases) {
        String whole;
        EXPECT_TRUE(FNFileSystem::wholeDiskName(String(c.id), whole));
        EXPECT_EQ(std::u16string(c.whole), std::u16string(whole.chars16())) << text8(String(c.id));
    }
}

TEST(FNVolumes, BroadcastsMountMessagesToEachListener) {
    FNFileSystem& system = *FNFileSystem::instance();
    MessageRecorder first, second;
    std::vector<std::string> roots;
    // Both recorders write into the same list, so one broadcast heard by two listeners gives the
    // root twice.
    auto rootOf = [&](FMessage& message) {
        roots.push_back(posixOf(static_cast<FPath*>(message.getObject("kRootPath"))));
    };
    first.handler = rootOf;
    second.handler = rootOf;
    system.addVolumeListener(&first);
    system.addVolumeListener(&second);

    EXPECT_FALSE(system.broadcastVolumeMessage("VolOther", nullptr));
    // The test does not release this path: it goes into the message, where the listeners find it
    // under kRootPath.
    auto* root = new FNPath(FPath::kFolder);
    root->setFromPosixPath("/media/stick");
    EXPECT_TRUE(system.broadcastVolumeMessage("VolMount", root));
    EXPECT_TRUE(first.ids.empty()) << "posted, not delivered at once";
    FMessenger::instance()->dispatchPosted();
    // The recorders are locals, so they have to be taken out before the test returns, but only
    // after the dispatch that should reach them.
    system.removeVolumeListener(&first);
    system.removeVolumeListener(&second);

    EXPECT_EQ(std::vector<std::string>{"VolMount"}, first.ids);
    EXPECT_EQ(std::vector<std::string>{"VolMount"}, second.ids);
    EXPECT_EQ((std::vector<std::string>{"/media/stick", "/media/stick"}), roots);
}
