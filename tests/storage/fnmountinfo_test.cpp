/*
 * Checks how mount table text becomes entries and how a path is matched to its mount. Most tests
 * feed hand-written lines through parseMounts(), so they do not depend on the mounts of the
 * machine; the last one reads the table of the running process. That test also redirects the file
 * name used by readMountTable(), which is shared state and has to be reset afterwards.
 */
#include "storage/fnmountinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kestrovan;

namespace {

// Drops any result of parseTable(), so tests judge a text only by the entries it yields.
std::vector<FNMountEntry> parseMounts(const std::string& text) {
    std::vector<FNMountEntry> entries;
    FNMountInfo::parseTable(text.data(), text.size(), entries);
    return entries;
}

}  // namespace

TEST(FNMountInfo, ParsesEveryFieldOfALine) {
    // The fields master:1 and shared:2 are optional and vary in number. The file system type is
    // therefore found after the lone "-", not at a fixed position.
    auto entries = parseMounts(
        "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 shared:2 - ext3 /dev/root "
        "rw,errors=continue\n");
    ASSERT_EQ(1u, entries.size());
    const FNMountEntry& entry = entries[0];
    EXPECT_EQ(36, entry.mountId);
    EXPECT_EQ(35, entry.parentId);
    EXPECT_EQ(98u, entry.major);
    EXPECT_EQ(0u, entry.minor);
    EXPECT_EQ("/mnt1", entry.root);
    EXPECT_EQ("/mnt/parent", entry.mountPoint);
    EXPECT_EQ("rw,noatime", entry.options);
    EXPECT_EQ("ext3", entry.fsType);
    EXPECT_EQ("/dev/root", entry.source);
    EXPECT_EQ("rw,errors=continue", entry.superOptions);
}

TEST(FNMountInfo, UndoesOctalEscapesOnly) {
    // An escape is a backslash and three octal digits with a value of at most 255: \040 is 32, a
    // space, while \400 would be 256 and stays as written.
    struct Case {
        std::string escaped;
        std::string plain;
    } cases[] = {
        {"/media/My\\040Disk", "/media/My Disk"},
        {"a\\011b\\012c\\134d", std::string("a\tb\nc\\d")},
        {"\\04", "\\04"},    // cut short at the end
        {"\\400", "\\400"},  // no byte value
        {"\\09x", "\\09x"},  // no octal digit
        {"end\\", "end\\"},
        {"\\000", std::string(1, '\0')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.plain, FNMountInfo::unescape(c.escaped.data(), c.escaped.size())) << c.escaped;
}

TEST(FNMountInfo, LeavesOutLinesOfAnotherShape) {
    auto entries = parseMounts(
        "\n"
        "garbage\n"
        "1 2 3:4 / /ok rw - ext4 /dev/sda1 rw\n"
        "1 2 3:4 / /no-separator rw ext4 /dev/sda1 rw\n"
        "x 2 3:4 / /bad-id rw - ext4 /dev/sda1 rw\n"
        "1 2 34 / /bad-device rw - ext4 /dev/sda1 rw\n"
        "1 2 3:4 / relative rw - ext4 /dev/sda1 rw\n"
        "1 2 3:4 / /cut rw -\n"
        "1 2 3:4 / /cut2 rw - ext4\n"
        "1 2 99999999999:4 / /huge rw - ext4 /dev/sda1 rw\n"
        "5 2 3:4 / /last\\040line rw - tmpfs tmpfs");
    // Only the /ok line and the last one survive. A bad line is left out by itself and does not
    // stop the parsing of those after it.
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("/ok", entries[0].mountPoint);
    EXPECT_EQ("/last line", entries[1].mountPoint);
    // The last line has neither super options nor a newline and still counts, whereas /cut2, which
    // lacks its source, does not.
    EXPECT_EQ("", entries[1].superOptions);
}

TEST(FNMountInfo, FindsTheDeepestAndLatestMountOfAPath) {
    auto entries = parseMounts(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 8:2 / /home rw - ext4 /dev/sda2 rw\n"
        "3 1 8:3 / /home rw - ext4 /dev/sda3 rw\n"
        "4 1 8:4 / /home/user/disk rw - vfat /dev/sdb1 rw\n");
    // /home is mounted twice and the later entry, sda3, hides the earlier one. /homework only
    // shares its first letters with /home, so it belongs to the root mount: a match has to end at
    // a separator.
    struct Case {
        const char* path;
        const char* source;
    } cases[] = {
        {"/", "/dev/sda1"},         {"/etc/passwd", "/dev/sda1"},
        {"/home", "/dev/sda3"},     {"/home/user/file", "/dev/sda3"},
        {"/homework", "/dev/sda1"}, {"/home/user/disk/a", "/dev/sdb1"},
    };
    for (const Case& c : cases) {
        const FNMountEntry* found = FNMountInfo::findMount(entries, c.path);
        ASSERT_NE(nullptr, found) << c.path;
        EXPECT_EQ(c.source, found->source) << c.path;
    }
    EXPECT_EQ(nullptr, FNMountInfo::findMount({}, "/"));
}

TEST(FNMountInfo, ReadsTheProcessMountTable) {
    std::vector<FNMountEntry> entries;
    ASSERT_TRUE(FNMountInfo::readMountTable(entries));
    EXPECT_NE(nullptr, FNMountInfo::findMount(entries, "/"));

    FNMountInfo::setMountInfoFile("/nonexistent/mountinfo");
    std::vector<FNMountEntry> none;
    EXPECT_FALSE(FNMountInfo::readMountTable(none));
    // Null brings back the default file name, which the next line confirms; otherwise later reads
    // in this process would keep failing.
    FNMountInfo::setMountInfoFile(nullptr);
    EXPECT_STREQ("/proc/self/mountinfo", FNMountInfo::getMountInfoFile());
}
