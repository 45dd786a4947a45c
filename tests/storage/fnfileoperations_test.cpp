/*
 * Tries the file system's operations on single items, such as renaming, moving, copying, trashing
 * and linking, on real files in a temporary folder. A test puts files on disk, passes path objects
 * to the operation and then checks the result, the disk and often the path object, which follows a
 * successful rename or move and keeps its old location after a failed one. A recording monitor
 * gathers the change notices, so a test can also see that a refused operation announced nothing.
 * The rule tested again and again is that an existing item is not overwritten.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "containers/ffiletype.h"
#include "storage/fnfilesystem.h"
#include "storage/fnposixtext.h"
#include "support/nativepaths.h"
#include "support/recordingmonitor.h"
#include "support/scopedenvironment.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Reads the folder with plain POSIX calls, independent of the code under test. Skipping names with
// a leading dot drops "." and ".." but hidden files as well. A folder that cannot be opened gives
// an empty list, and the order is whatever readdir returns.
std::vector<std::string> namesIn(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

class FNFileOperationsTest : public ::testing::Test {
protected:
    FNFileSystem& system = *FNFileSystem::instance();
    TemporaryFolder folder;
    // The monitor is new for each test, so the counts of changes start from nothing.
    RecordingMonitor monitor;
};

TEST_F(FNFileOperationsTest, RemovingAFileIsAnnounced) {
    ASSERT_TRUE(folder.write("gone.txt", "x"));
    PathPtr file = nativePath(folder / "gone.txt");
    EXPECT_TRUE(system.remove(file.get()));
    EXPECT_FALSE(folder.exists("gone.txt"));
    ASSERT_EQ(monitor.changes().size(), 1u);
    EXPECT_EQ(monitor.changes()[0].kind, FNFileSystem::kChangeRemoved);
    // The path object still names the removed file, and a second removal reports false.
    EXPECT_FALSE(system.remove(file.get()));
}

TEST_F(FNFileOperationsTest, FailedRenameKeepsTheOldName) {
    ASSERT_TRUE(folder.write("keep.txt", "x"));
    PathPtr file = nativePath(folder / "keep.txt");
    // The new name contains slashes and leads to a folder that does not exist. The path object
    // must keep its old location, since the file is still there.
    EXPECT_FALSE(system.rename(file.get(), u"no/such/folder.txt"));
    EXPECT_EQ(posixOf(file.get()), folder / "keep.txt");
    EXPECT_TRUE(monitor.changes().empty());
}

TEST_F(FNFileOperationsTest, RenamingNeverReplacesAndStaysInTheFolder) {
    ASSERT_TRUE(folder.write("a.txt", "a"));
    ASSERT_TRUE(folder.write("b.txt", "b"));
    ASSERT_TRUE(folder.makeFolder("sub"));
    PathPtr a = nativePath(folder / "a.txt");
    // One name is held by a file and the other by a folder; both block the rename.
    for (const char16* taken : {u"b.txt", u"sub"}) {
        EXPECT_FALSE(system.rename(a.get(), taken));
        EXPECT_EQ(posixOf(a.get()), folder / "a.txt");
    }
    for (const char16* notOneName : {u"../x.txt", u"sub/x.txt", u"", u".", u".."})
        EXPECT_FALSE(system.rename(a.get(), notOneName));
    EXPECT_FALSE(system.rename(a.get(), nullptr));
    EXPECT_EQ(folder.read("a.txt"), "a");
    EXPECT_EQ(folder.read("b.txt"), "b");
    EXPECT_FALSE(folder.exists("x.txt"));
    EXPECT_TRUE(monitor.changes().empty());

    // Renaming to the present name succeeds without a notice. That is why the list below holds a
    // single change, the one for c.txt.
    EXPECT_TRUE(system.rename(a.get(), u"a.txt")) << "the same name";
    EXPECT_TRUE(system.rename(a.get(), u"c.txt"));
    EXPECT_EQ(folder.read("c.txt"), "a");
    ASSERT_EQ(monitor.changes().size(), 1u);
    EXPECT_EQ(monitor.changes()[0].kind, FNFileSystem::kChangeRenamed);

    // A folder is not renamed over another, even an empty one.
    ASSERT_TRUE(folder.makeFolder("empty"));
    PathPtr sub = nativePath(folder / "sub", FPath::kFolder);
    // The system's own rename would replace an empty folder with another folder, so this refusal
    // needs more than a plain call to it.
    EXPECT_FALSE(system.rename(sub.get(), u"empty"));
    EXPECT_TRUE(folder.exists("sub"));
}

TEST_F(FNFileOperationsTest, RenamingByLinkingNeverReplacesEither) {
    // What file systems without RENAME_NOREPLACE go through.
    ASSERT_TRUE(folder.write("a", "a"));
    ASSERT_TRUE(folder.write("b", "b"));
    ASSERT_TRUE(folder.makeFolder("d"));
    ASSERT_TRUE(folder.makeFolder("e"));
    // The function returns the error number itself, or 0 for success. EEXIST is expected for a
    // file onto a file, a folder onto a folder and a file onto a folder.
    EXPECT_EQ(renameByLinking((folder / "a").c_str(), (folder / "b").c_str()), EEXIST);
    EXPECT_EQ(renameByLinking((folder / "d").c_str(), (folder / "e").c_str()), EEXIST);
    EXPECT_EQ(renameByLinking((folder / "a").c_str(), (folder / "e").c_str()), EEXIST);
    EXPECT_EQ(folder.read("a"), "a");
    EXPECT_EQ(folder.read("b"), "b");
    EXPECT_TRUE(folder.exists("d"));

    EXPECT_EQ(renameByLinking((folder / "a").c_str(), (folder / "c").c_str()), 0);
    EXPECT_FALSE(folder.exists("a"));
    EXPECT_EQ(folder.read("c"), "a");
    ASSERT_TRUE(folder.write("d/inside", "x"));
    // Linux does not allow hard links to folders, so this success shows that folders are renamed
    // in some other way. The contents must come along.
    EXPECT_EQ(renameByLinking((folder / "d").c_str(), (folder / "f").c_str()), 0);
    EXPECT_FALSE(folder.exists("d"));
    EXPECT_EQ(folder.read("f/inside"), "x");
    // A missing source gives ENOENT and must leave nothing behind under the new name.
    EXPECT_EQ(renameByLinking((folder / "none").c_str(), (folder / "g").c_str()), ENOENT);
    EXPECT_FALSE(folder.exists("g"));
}

TEST_F(FNFileOperationsTest, ALinkWhoseTargetIsMissingStillHoldsItsName) {
    ASSERT_TRUE(folder.write("a.txt", "a"));
    // The target does not exist, so a check that followed the link would find its name free. The
    // link itself has to be looked at, or the move and the rename below would replace it.
    ASSERT_EQ(symlink("nowhere", (folder / "link").c_str()), 0);
    PathPtr a = nativePath(folder / "a.txt");
    PathPtr link = nativePath(folder / "link");
    EXPECT_TRUE(system.exists(link.get()));
    EXPECT_FALSE(system.move(a.get(), link.get(), true));
    EXPECT_TRUE(system.isSymbolicLink(link.get()));
    EXPECT_EQ(folder.read("a.txt"), "a");
    EXPECT_FALSE(system.rename(a.get(), u"link"));
    EXPECT_TRUE(system.isSymbolicLink(link.get()));
}

TEST_F(FNFileOperationsTest, MovesOnlyOntoFreeDestinations) {
    ASSERT_TRUE(folder.write("a.txt", "a"));
    ASSERT_TRUE(folder.write("b.txt", "b"));
    PathPtr a = nativePath(folder / "a.txt");
    PathPtr b = nativePath(folder / "b.txt");
    // The refused move must leave both the file and the path object a as they were, because a is
    // used again for the move to c.txt.
    EXPECT_FALSE(system.move(a.get(), b.get(), true));
    EXPECT_EQ(folder.read("b.txt"), "b");
    EXPECT_EQ(posixOf(a.get()), folder / "a.txt");

    PathPtr c = nativePath(folder / "c.txt");
    EXPECT_TRUE(system.move(a.get(), c.get(), true));
    EXPECT_EQ(folder.read("c.txt"), "a");
    EXPECT_EQ(posixOf(a.get()), folder / "c.txt");
    // One move is announced as two changes, first the removal at the old place and then the
    // writing at the new. The total of 2 also shows that the refused move sent none.
    ASSERT_EQ(monitor.changes().size(), 2u);
    EXPECT_EQ(monitor.changes()[0].kind, FNFileSystem::kChangeRemoved);
    EXPECT_EQ(monitor.changes()[0].path, folder / "a.txt");
    EXPECT_EQ(monitor.changes()[1].kind, FNFileSystem::kChangeWritten);
    EXPECT_EQ(monitor.changes()[1].path, folder / "c.txt");
}

TEST_F(FNFileOperationsTest, CopiesFilesIntoFoldersButNeverOverFilesOrFromFolders) {
    ASSERT_TRUE(folder.write("src.txt", "contents"));
    ASSERT_TRUE(folder.makeFolder("dir"));
    PathPtr source = nativePath(folder / "src.txt");
    PathPtr into = nativePath(folder / "dir", FPath::kFolder);
    // A destination of the folder kind takes the file in under its own name, giving dir/src.txt.
    EXPECT_TRUE(system.copy(source.get(), into.get(), nullptr, nullptr));
    EXPECT_EQ(folder.read("dir/src.txt"), "contents");
    // The same call now fails, because the first copy holds the name inside dir.
    EXPECT_FALSE(system.copy(source.get(), into.get(), nullptr, nullptr));
    EXPECT_FALSE(system.copy(into.get(), source.get(), nullptr, nullptr));
    PathPtr missingFolder = nativePath(folder / "nowhere", FPath::kFolder);
    // A missing destination folder is not created on the way; the copy fails.
    EXPECT_FALSE(system.copy(source.get(), missingFolder.get(), nullptr, nullptr));
}

TEST_F(FNFileOperationsTest, RecursiveRemovalTakesLinksButNotWhatTheyPointTo) {
    ASSERT_TRUE(folder.makeFolder("keep"));
    ASSERT_TRUE(folder.write("keep/precious.txt", "x"));
    ASSERT_TRUE(folder.makeFolder("doomed"));
    ASSERT_TRUE(folder.makeFolder("doomed/inner"));
    ASSERT_TRUE(folder.write("doomed/inner/f.txt", "x"));
    // The link inside doomed leads to keep. Removal has to delete the link itself; stepping
    // through it would delete precious.txt.
    ASSERT_EQ(symlink((folder / "keep").c_str(), (folder / "doomed/link").c_str()), 0);
    PathPtr doomed = nativePath(folder / "doomed", FPath::kFolder);
    EXPECT_TRUE(system.removeFolder(doomed.get(), true));
    EXPECT_FALSE(folder.exists("doomed"));
    EXPECT_EQ(folder.read("keep/precious.txt"), "x");

    ASSERT_TRUE(folder.makeFolder("full"));
    ASSERT_TRUE(folder.write("full/f", "x"));
    PathPtr full = nativePath(folder / "full", FPath::kFolder);
    // Without the recursive flag a folder that still holds something is refused.
    EXPECT_FALSE(system.removeFolder(full.get(), false));
}

TEST_F(FNFileOperationsTest, TrashKeepsARecordAndStampsNamesItHoldsAlready) {
    // Sends the trash into the temporary folder, so the test can read it there and leaves the
    // user's own trash alone.
    ScopedEnvironment data("XDG_DATA_HOME", (folder / "data").c_str());
    // Both rounds trash a file of the same name. The contents "0" and "1" tell them apart
    // afterwards.
    for (int i = 0; i < 2; i++) {
        ASSERT_TRUE(folder.write("Report.txt", std::to_string(i)));
        PathPtr file = nativePath(folder / "Report.txt");
        EXPECT_TRUE(system.moveToTrash(file.get()));
        EXPECT_FALSE(folder.exists("Report.txt"));
    }
    std::vector<std::string> trashed = namesIn(folder / "data/Trash/files");
    ASSERT_EQ(trashed.size(), 2u);
    // The listing order is open, so the stamped name is whichever of the two is not the plain one.
    std::string stamped = trashed[0] == "Report.txt" ? trashed[1] : trashed[0];
    // The stamp is three numbers joined by hyphens, as in "Report 14-5-9.txt", set before the
    // extension. The first file keeps its plain name and the second gets the stamp.
    EXPECT_TRUE(std::regex_match(stamped, std::regex("Report [0-9]+-[0-9]+-[0-9]+\\.txt")))
        << stamped;
    EXPECT_EQ(folder.read("data/Trash/files/Report.txt"), "0");
    std::string record = folder.read("data/Trash/info/Report.txt.trashinfo");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the record begins with this text. The date that follows is not compared.
    EXPECT_EQ(record.rfind("[Trash Info]\nPath=" + folder / "Report.txt" + "\nDeletionDate=", 0),
              0u)
        << record;
    EXPECT_TRUE(folder.exists("data/Trash/info/" + stamped + ".trashinfo"));
    EXPECT_EQ(monitor.changes().back().kind, FNFileSystem::kChangeRemoved);

    PathPtr missing = nativePath(folder / "missing.txt");
    EXPECT_FALSE(system.moveToTrash(missing.get()));
    // The failed call must not leave a record without a file, so there are still two.
    EXPECT_EQ(namesIn(folder / "data/Trash/info").size(), 2u);
}

TEST_F(FNFileOperationsTest, ValidNamesAndFolderTexts) {
    // A replacement of 0 means the default, an underscore. In the first case trimming takes the
    // spaces from both ends and "/", "*" and "?" each become one, giving "a_b_c_". Without
    // trimming, outer spaces stay and the name counts as unchanged.
    struct Case {
        const char16* name;
        char16 replacement;
        bool trim;
        const char* result;
        bool changed;
    } cases[] = {{u"  a/b*c?  ", 0, true, "a_b_c_", true},
                 {u"valid name", 0, false, "valid name", false},
                 {u" spaced ", 0, false, " spaced ", false},
                 {u"x?y", u'-', false, "x-y", true}};
    for (const Case& c : cases) {
        String name(c.name);
        EXPECT_EQ(system.makeValidName(name, c.replacement, c.trim), c.changed);
        EXPECT_EQ(text8(name), c.result);
        EXPECT_TRUE(name.isWideText());
    }
    String longName;
    longName.assignChar16(u'n', 1100);
    // Cutting 1100 characters down to 1024 counts as a change even though no character was
    // replaced.
    EXPECT_TRUE(system.makeValidName(longName, 0, false));
    EXPECT_EQ(longName.length(), 1024);

    String folderText(u"/a*/b?/");
    EXPECT_TRUE(FNFileSystem::makeValidFolderText(folderText, 0));
    // In a folder text the slashes stay as separators. With a replacement of 0, "*" becomes "x"
    // and "?" becomes "S" here, unlike the underscore used for names.
    EXPECT_EQ(text8(folderText), "/ax/bS/");
    // The text is valid after the first call, so the second has nothing to change and returns
    // false.
    EXPECT_FALSE(FNFileSystem::makeValidFolderText(folderText, u'_'));
}

TEST_F(FNFileOperationsTest, FileSizesAsText) {
    ASSERT_TRUE(folder.write("2k", std::string(2048, 'x')));
    ASSERT_TRUE(folder.write("3m", std::string(3 * 1024 * 1024, 'x')));
    ASSERT_TRUE(folder.write("empty", ""));
    // The last argument limits the unit: 0 sets no limit, 1 stays at bytes and 2 stops at KB. So
    // 2048 bytes read as 2.000 KB or 2048.000 Bytes, and 3 MB held to KB reads 3 * 1024 =
    // 3072.000.
    struct Case {
        const char* name;
        int32 largestUnit;
        const char* text;
    } cases[] = {{"2k", 0, "2.000 KB"},
                 {"2k", 1, "2048.000 Bytes"},
                 {"3m", 0, "3.000 MB"},
                 {"3m", 2, "3072.000 KB"}};
    for (const Case& c : cases) {
        PathPtr file = nativePath(folder / c.name);
        String text;
        EXPECT_TRUE(system.formatFileSize(file.get(), text, c.largestUnit));
        EXPECT_EQ(text8(text), c.text);
    }
    PathPtr empty = nativePath(folder / "empty");
    String untouched("before");
    // An empty file gives no text: the call returns false and leaves the caller's string as it
    // was.
    EXPECT_FALSE(system.formatFileSize(empty.get(), untouched, 0));
    EXPECT_EQ(text8(untouched), "before");
}

TEST(FNFileSystemErrors, TextsOfErrorNumbersAndSystemCodes) {
    const std::string unexpected = "An unexpected error occurred. The system's description is: ";
    // The codes mix positive errno values with negative system codes. Those without a text of
    // their own, here EINVAL and -50, get the general sentence followed by strerror. Calling
    // strerror here too keeps the test independent of the library's wording.
    struct Case {
        int32 code;
        std::string text;
    } cases[] = {{ENAMETOOLONG, "This name is too long."},
                 {-43, "The file/folder could not be found at this location."},
                 {0, "No error occurred."},
                 {EACCES, "This operation is not allowed."},
                 {EINVAL, unexpected + strerror(EINVAL)},
                 {-50, unexpected + strerror(-50)}};
    for (const Case& c : cases) {
        String text;
        FNFileSystem::getErrorText(c.code, text);
        EXPECT_EQ(text8(text), c.text) << c.code;
    }
}

TEST_F(FNFileOperationsTest, WritableAndHiddenItems) {
    ASSERT_TRUE(folder.write("open.txt", "x"));
    ASSERT_TRUE(folder.write("locked.txt", "x"));
    ASSERT_TRUE(folder.write(".secret", "x"));
    ASSERT_EQ(chmod((folder / "locked.txt").c_str(), 0444), 0);
    PathPtr open = nativePath(folder / "open.txt");
    PathPtr locked = nativePath(folder / "locked.txt");
    PathPtr secret = nativePath(folder / ".secret");
    PathPtr missing = nativePath(folder / "missing");
    EXPECT_TRUE(system.isWritable(open.get()));
    EXPECT_FALSE(system.isWritable(locked.get()));
    EXPECT_FALSE(system.isWritable(missing.get()));
    EXPECT_FALSE(system.isHidden(open.get()));
    EXPECT_TRUE(system.isHidden(secret.get()));
    // A missing item counts as hidden, and so does a null path, so a true result does not prove
    // that the item exists.
    EXPECT_TRUE(system.isHidden(missing.get()));
    EXPECT_TRUE(system.isHidden(nullptr));
    // The flag on the path object is enough to hide an item whose name has no leading dot.
    open->setFlags(FPath::kInvisible);
    EXPECT_TRUE(system.isHidden(open.get()));
}

TEST_F(FNFileOperationsTest, SymbolicLinksAreMadeReadAndResolvedFromTheirFolder) {
    ASSERT_TRUE(folder.makeFolder("d"));
    ASSERT_TRUE(folder.write("d/target.txt", "x"));
    PathPtr target = nativePath(folder / "d/target.txt");
    PathPtr link = nativePath(folder / "absolute");
    EXPECT_TRUE(system.makeSymbolicLink(target.get(), link.get()));
    EXPECT_TRUE(system.isSymbolicLink(link.get()));
    EXPECT_FALSE(system.isSymbolicLink(target.get()));
    String text;
    EXPECT_TRUE(system.readSymbolicLink(link.get(), text));
    // The link stores the full path of its target, so it does not depend on the folder it lies in.
    EXPECT_EQ(text8(text), folder / "d/target.txt");
    EXPECT_FALSE(system.readSymbolicLink(target.get(), text));

    // The target is stored as a bare name and must be looked up in d, where the link lies, not in
    // the current folder of the process.
    ASSERT_EQ(symlink("target.txt", (folder / "d/relative").c_str()), 0);
    PathPtr relative = nativePath(folder / "d/relative");
    EXPECT_TRUE(system.resolveAlias(relative.get()));
    // Resolving changes the path object itself, which now names the target instead of the link.
    EXPECT_EQ(posixOf(relative.get()), folder / "d/target.txt");

    ASSERT_EQ(symlink("gone", (folder / "d/dangling").c_str()), 0);
    PathPtr dangling = nativePath(folder / "d/dangling");
    // Resolving fails for a link that leads nowhere and also for a plain file, which has nothing
    // to resolve.
    EXPECT_FALSE(system.resolveAlias(dangling.get()));
    EXPECT_FALSE(system.resolveAlias(target.get()));
    EXPECT_FALSE(system.canMakeAlias(target.get(), link.get()));
}

TEST_F(FNFileOperationsTest, TrashingNeverReplacesAFileOfTheStampedName) {
    ScopedEnvironment data("XDG_DATA_HOME", (folder / "data").c_str());
    ASSERT_TRUE(folder.write("Report.txt", "first"));
    PathPtr first = nativePath(folder / "Report.txt");
    // The first file takes the plain name in the trash, so the second one will need a stamp.
    ASSERT_TRUE(system.moveToTrash(first.get()));
    // The folder already holds every name the stamp can give in the next
    // seconds.
    std::vector<std::string> stamped;
    time_t now = time(nullptr);
    // Three seconds are covered because the clock may move on before the file is trashed. Starting
    // at 14:05:09, the names are "Report 14-5-9.txt", "Report 14-5-10.txt" and "Report
    // 14-5-11.txt", placed beside Report.txt and not in the trash.
    for (int second = 0; second < 3; second++) {
        time_t then = now + second;
        struct tm local;
        localtime_r(&then, &local);
        char name[64];
        std::snprintf(name, sizeof name, "Report %d-%d-%d.txt", local.tm_hour, local.tm_min,
                      local.tm_sec);
        stamped.push_back(name);
        ASSERT_TRUE(folder.write(name, "keep"));
    }
    ASSERT_TRUE(folder.write("Report.txt", "second"));
    PathPtr second = nativePath(folder / "Report.txt");
    // With the stamped names taken, the call has to give up and leave the file in place under its
    // old name.
    EXPECT_FALSE(system.moveToTrash(second.get()));
    EXPECT_EQ(folder.read("Report.txt"), "second");
    for (const std::string& name : stamped) EXPECT_EQ(folder.read(name), "keep") << name;
}

TEST_F(FNFileOperationsTest, ChangingTheTypeRenamesTheFileToItsExtensionButNeverOverAnother) {
    ASSERT_TRUE(folder.write("song.txt", "new"));
    ASSERT_TRUE(folder.write("song.mid", "old"));
    PathPtr file = nativePath(folder / "song.txt");
    FFileType type;
    type.setDosType("mid");
    type.setUnixType("mid");
    // The new type calls for the name song.mid, which is taken. The call fails as a whole: neither
    // file changes, and the path object keeps its old name and stored type.
    EXPECT_FALSE(system.changeFileType(file.get(), type));
    EXPECT_EQ(folder.read("song.mid"), "old");
    EXPECT_EQ(folder.read("song.txt"), "new");
    EXPECT_EQ(posixOf(file.get()), folder / "song.txt");
    EXPECT_NE(text8(file->getStoredFileType().getExtension()), "mid");

    // With the name free, the same call succeeds and the content "new" moves to song.mid.
    ASSERT_EQ(unlink((folder / "song.mid").c_str()), 0);
    EXPECT_TRUE(system.changeFileType(file.get(), type));
    EXPECT_EQ(folder.read("song.mid"), "new");
    EXPECT_FALSE(folder.exists("song.txt"));
}

TEST_F(FNFileOperationsTest, FoldersAreMadeWithTheirParentsAndCurrentFolderChanges) {
    PathPtr deep = nativePath(folder / "p/q/r", FPath::kFolder);
    EXPECT_TRUE(system.createFolder(deep.get()));
    EXPECT_TRUE(folder.exists("p/q/r"));
    // One notice comes for each folder made: p, q and r.
    EXPECT_EQ(monitor.changes().size(), 3u);
    // A folder that exists already counts as success, and so does the root below, which has no
    // parent to make.
    EXPECT_TRUE(system.createFolder(deep.get()));
    PathPtr root = nativePath("/", FPath::kFolder);
    EXPECT_TRUE(system.createFolder(root.get()));

    // The current folder belongs to the whole process, so it is saved and restored; otherwise
    // later tests would run from inside this temporary folder. Given a null buffer, getcwd
    // allocates the text itself, hence the calls to free.
    char* before = getcwd(nullptr, 0);
    EXPECT_TRUE(system.setCurrentFolder(deep.get()));
    char* now = getcwd(nullptr, 0);
    EXPECT_EQ(std::string(now), folder / "p/q/r");
    EXPECT_EQ(chdir(before), 0);
    free(now);
    free(before);
}

}  // namespace
