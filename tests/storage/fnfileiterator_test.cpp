/*
 * Runs the folder iterator, the folder walker and the tree operations of the file system on real
 * folders and compares the result with what was put there. Tests create entries on disk, turn
 * their locations into path objects with nativePath and hand these to an iterator or to the shared
 * file system instance, then read the outcome back as plain strings. The fixtures build on one
 * another: the first holds the temporary folder, the next adds a source tree and the last a link
 * loop. Since a directory has no fixed listing order, tests sort names or take their expected
 * order from a first listing.
 */
#include "storage/fnfileiterator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "containers/cmarray.h"
#include "storage/fnfilesystem.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

std::string nameOf(const FPath* path) {
    return text8(path->getName());
}

struct Entry {
    int kind;
    bool hidden;
    std::string unixType;
    std::string dosType;
};

// Reads the iterator to its end and copies what it needs from an entry before asking for the next,
// so no path pointer outlives its turn. Names are the keys, so two entries of the same name would
// count as one.
std::map<std::string, Entry> listAll(FFileIterator* iterator) {
    std::map<std::string, Entry> entries;
    while (FPath* entry = iterator->next()) {
        FFileType& type = entry->getFileType();
        entries[nameOf(entry)] = {entry->getKind(), !entry->isVisible(), text8(type.getUnixType()),
                                  text8(type.getExtension())};
    }
    return entries;
}

// Keeps the names in the order delivered. The iterator is left at its end, so it needs a reset
// before it can list again.
std::vector<std::string> namesOf(FFileIterator* iterator) {
    std::vector<std::string> names;
    while (FPath* entry = iterator->next()) names.push_back(nameOf(entry));
    return names;
}

class FNFileIteratorTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the folder starts out fresh, while the
    // file system instance is fetched from its class.
    FNFileSystem& system = *FNFileSystem::instance();
    TemporaryFolder folder;
};

TEST_F(FNFileIteratorTest, ListsKindsHiddenNamesAndTypesFromTheNames) {
    ASSERT_TRUE(folder.write(".profile", "x"));
    ASSERT_TRUE(folder.write("a.TXT", "hello"));
    ASSERT_TRUE(folder.write("archive.tar.gz", "x"));
    ASSERT_TRUE(folder.makeFolder("b"));
    // The target "gone" is never created, so this link leads nowhere, while the next one reaches
    // the folder b beside it. The pipe is neither file, folder nor link.
    ASSERT_EQ(symlink("gone", (folder / "dangling").c_str()), 0);
    ASSERT_EQ(symlink("b", (folder / "tofolder").c_str()), 0);
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    PathPtr root = nativePath(folder.path(), FPath::kFolder);
    FNFileIterator iterator(root.get(), 0);
    std::map<std::string, Entry> entries = listAll(&iterator);

    // Seven entries were made and six are listed, because the pipe is left out. The size is
    // checked before the lookups below, since operator[] on a map adds a zeroed entry for a name
    // it does not find.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_TRUE(entries[".profile"].hidden);
    EXPECT_EQ(entries["a.TXT"].kind, FPath::kFile);
    EXPECT_FALSE(entries["a.TXT"].hidden);
    // Types come from the text after the last dot, in lower case: "a.TXT" gives "txt" and
    // "archive.tar.gz" gives "gz".
    EXPECT_EQ(entries["a.TXT"].unixType, "txt");
    EXPECT_EQ(entries["a.TXT"].dosType, "txt");
    EXPECT_EQ(entries["archive.tar.gz"].unixType, "gz");
    EXPECT_EQ(entries["archive.tar.gz"].dosType, "gz");
    EXPECT_EQ(entries["b"].kind, FPath::kFolder);
    EXPECT_EQ(entries["dangling"].kind, FPath::kUnresolvedLink);
    // A link that leads to a folder takes the kind of its target; one that leads nowhere has a
    // kind of its own.
    EXPECT_EQ(entries["tofolder"].kind, FPath::kFolder);
    EXPECT_EQ(entries.count("pipe"), 0u);
}

TEST_F(FNFileIteratorTest, EntriesKnowTheirFolderAndSize) {
    ASSERT_TRUE(folder.write("f.bin", "12345"));
    PathPtr root = nativePath(folder.path(), FPath::kFolder);
    FNFileIterator iterator(root.get(), 0);
    // Asking for the current entry before any call to next gives the first entry and does not move
    // on. The next call therefore returns this same pointer, and the one after it null, as the
    // folder holds a single file.
    FPath* entry = iterator.current();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(posixOf(entry), folder / "f.bin");
    // For a listed file the native reference holds its size, here the 5 bytes of "12345".
    EXPECT_EQ(static_cast<FNPath*>(entry)->getNativeRef(), 5);
    EXPECT_EQ(iterator.current(), entry);
    EXPECT_EQ(iterator.next(), entry);
    EXPECT_EQ(iterator.next(), nullptr);
}

TEST_F(FNFileIteratorTest, ResetReplaysTheScanAndClonesGoOnFromTheSamePlace) {
    for (const char* name : {"1", "2", "3"}) ASSERT_TRUE(folder.write(name, "x"));
    PathPtr root = nativePath(folder.path(), FPath::kFolder);
    FNFileIterator iterator(root.get(), 0);
    std::vector<std::string> first = namesOf(&iterator);
    EXPECT_EQ(first.size(), 3u);
    // The file "4" is made after the scan. A reset goes back to the start of the list already
    // gathered, so the second pass must match the first and leave "4" out.
    ASSERT_TRUE(folder.write("4", "x"));
    iterator.reset();
    EXPECT_EQ(namesOf(&iterator), first);

    iterator.reset();
    iterator.next();
    // The copy is taken after one step, so it continues with the second name. Reading it to the
    // end must not move the original, which then gives the same two names.
    FNFileIterator* copy = iterator.clone();
    std::vector<std::string> rest(first.begin() + 1, first.end());
    EXPECT_EQ(namesOf(copy), rest);
    EXPECT_EQ(namesOf(&iterator), rest);
    copy->dropReference();
}

TEST_F(FNFileIteratorTest, FoldersThatCannotBeScannedListNothing) {
    PathPtr missing = nativePath(folder / "missing", FPath::kFolder);
    FNFileIterator iterator(missing.get(), 0);
    // A count of -1 marks a folder that could not be scanned, while current and next simply return
    // null.
    EXPECT_EQ(iterator.getCount(), -1);
    EXPECT_EQ(iterator.current(), nullptr);
    FNFileIterator empty;
    EXPECT_EQ(empty.next(), nullptr);
    // Without a folder the file system returns no iterator at all, so callers have to test the
    // pointer before using it.
    EXPECT_EQ(system.newIterator(nullptr, 0), nullptr);
}

TEST_F(FNFileIteratorTest, WalkerGoesDepthFirstListingFoldersFoundLastFirst) {
    ASSERT_TRUE(folder.makeFolder("A"));
    ASSERT_TRUE(folder.makeFolder("A/A1"));
    ASSERT_TRUE(folder.write("A/A1/deep.txt", "x"));
    ASSERT_TRUE(folder.makeFolder("B"));
    ASSERT_TRUE(folder.write("B/b.txt", "x"));
    ASSERT_TRUE(folder.makeFolder(".hidden"));
    ASSERT_TRUE(folder.write(".hidden/unseen.txt", "x"));
    PathPtr root = nativePath(folder.path(), FPath::kFolder);
    // A plain iterator lists the root first, because the walker's expected order depends on the
    // order in which the disk gives A and B.
    FNFileIterator rootList(root.get(), 0);
    std::vector<std::string> expected = namesOf(&rootList);
    // The visible folders of the root, the one listed last entered first.
    std::vector<std::string> order;
    // Inserting at the front reverses the listing: if A comes before B, order becomes B, A. The
    // hidden folder is left out here, so its own name is expected but not the file inside it.
    for (const std::string& name : expected)
        if (name == "A" || name == "B")
            order.insert(order.begin(), name);
    // With a root listing of A, .hidden, B the expected walk is A, .hidden, B, b.txt, A1,
    // deep.txt: first the whole root, then the contents of B, then those of A down to the deepest
    // folder.
    for (const std::string& name : order) {
        if (name == "B")
            expected.push_back("b.txt");
        else
            expected.insert(expected.end(), {"A1", "deep.txt"});
    }

    // The walker is given the raw pointer together with a reference of its own. Without this extra
    // one, the walker and root would both release the same reference.
    root->addReference();
    FNFolderWalker walker(root.get());
    std::vector<std::string> walked;
    while (FPath* entry = walker.next()) walked.push_back(nameOf(entry));
    EXPECT_EQ(walked, expected);
    // The walk has reached its end by now, so an entry after restart shows that it begins again
    // from the root.
    walker.restart();
    EXPECT_NE(walker.next(), nullptr);
}

class FolderTreeTest : public FNFileIteratorTest {
protected:
    // source: f1, x/ (f2, y/ (f3)), z/, empty/
    void makeSource() {
        // Parents come before their children in the list, so a folder's parent exists by the time
        // it is made.
        for (const char* name : {"src", "src/x", "src/x/y", "src/z", "src/empty"})
            ASSERT_TRUE(folder.makeFolder(name));
        // Each file contains its own relative path, so a copy can be traced to its source by
        // reading it.
        for (const char* name : {"src/f1", "src/x/f2", "src/x/y/f3"})
            ASSERT_TRUE(folder.write(name, name));
    }
    // The path is given the folder kind without a look at the disk, so it can also name a
    // destination that does not exist yet.
    PathPtr at(const std::string& relative) {
        return nativePath(folder / relative, FPath::kFolder);
    }
};

TEST_F(FolderTreeTest, FolderTreeIsRecreatedWithoutWalkingIntoItself) {
    makeSource();
    PathPtr source = at("src");
    // The destination lies inside the source. A walk that entered it would find the folders it had
    // just made and recreate them one level deeper, again and again.
    PathPtr destination = at("src/copy");
    EXPECT_TRUE(system.createFolderTree(source.get(), destination.get()));
    for (const char* made : {"src/copy/x", "src/copy/x/y", "src/copy/z", "src/copy/empty"})
        EXPECT_TRUE(folder.exists(made)) << made;
    EXPECT_FALSE(folder.exists("src/copy/copy"));
    // Folders alone are recreated; the files of the source stay behind.
    EXPECT_FALSE(folder.exists("src/copy/f1"));
}

TEST_F(FolderTreeTest, CopyingContentsFollowsTheDepth) {
    makeSource();
    // The depth counts the levels of subfolders entered. 0 copies the top files and does not even
    // create x, 1 adds x with its files but not x/y, and -1 sets no limit and brings the empty
    // folders along too.
    struct Case {
        int32 depth;
        std::vector<std::string> present, absent;
    } cases[] = {{0, {"f1"}, {"x", "x/f2"}},
                 {1, {"f1", "x/f2"}, {"x/y"}},
                 {-1, {"f1", "x/f2", "x/y/f3", "z", "empty"}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        // Adding one keeps a minus sign out of the name: depth -1 goes to out0, 0 to out1 and 1 to
        // out2.
        std::string target = "out" + std::to_string(c.depth + 1);
        ASSERT_TRUE(folder.makeFolder(target));
        PathPtr source = at("src");
        PathPtr destination = at(target);
        system.copyFolderContents(source.get(), destination.get(), c.depth);
        for (const std::string& name : c.present)
            EXPECT_TRUE(folder.exists(target + "/" + name)) << name;
        for (const std::string& name : c.absent)
            EXPECT_FALSE(folder.exists(target + "/" + name)) << name;
    }
    EXPECT_EQ(folder.read("out0/x/y/f3"), "src/x/y/f3");
}

TEST_F(FolderTreeTest, EmptyFoldersAreRemovedAndFilesKeepTheirChain) {
    for (const char* name : {"t", "t/a", "t/a/b", "t/c", "t/d", "t/d/e"})
        ASSERT_TRUE(folder.makeFolder(name));
    PathPtr top = at("t");
    EXPECT_FALSE(system.isFolderEmpty(top.get()));
    // Folders that hold nothing but empty folders go as well: once t/a/b is removed, t/a is empty
    // too. The top folder itself stays.
    EXPECT_TRUE(system.removeEmptyFolders(top.get()));
    EXPECT_TRUE(folder.exists("t"));
    EXPECT_TRUE(system.isFolderEmpty(top.get()));

    for (const char* name : {"t/a", "t/a/b", "t/c"}) ASSERT_TRUE(folder.makeFolder(name));
    // An empty hidden file is enough to keep b and, through it, a. The call then reports false,
    // yet it still removes t/c, so one kept chain does not stop the rest.
    ASSERT_TRUE(folder.write("t/a/b/.keep", ""));
    EXPECT_FALSE(system.removeEmptyFolders(top.get()));
    EXPECT_TRUE(folder.exists("t/a/b/.keep"));
    EXPECT_FALSE(folder.exists("t/c"));
}

TEST_F(FolderTreeTest, FindsFilesByExactNameAtAnyDepth) {
    makeSource();
    ASSERT_TRUE(folder.write("src/z/f2", "again"));
    // This name differs in case alone and must not be found.
    ASSERT_TRUE(folder.write("src/F2", "other case"));
    PathPtr source = at("src");
    CmArray results;
    // The array owns the paths that findFiles adds, so they are released with it.
    results.setOwnership(CmContainer::kOwns);
    // The result is a status, 0 here although two files are found; the number of matches is read
    // from the array.
    EXPECT_EQ(system.findFiles("f2", source.get(), &results), 0);
    std::vector<std::string> found;
    for (int32 i = 0; i < results.getCount(); i++)
        found.push_back(posixOf(static_cast<FPath*>(results.at(i))));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{folder / "src/x/f2", folder / "src/z/f2"}));
}

TEST_F(FolderTreeTest, CountsEntriesWithAndWithoutFoldersAndRecursion) {
    ASSERT_TRUE(folder.makeFolder("c"));
    ASSERT_TRUE(folder.write("c/one", "1"));
    ASSERT_TRUE(folder.write("c/two", "22"));
    ASSERT_TRUE(folder.makeFolder("c/sub"));
    ASSERT_TRUE(folder.write("c/sub/three", "333"));
    PathPtr top = at("c");
    // The top holds files of 1 and 2 bytes, giving size 3, and sub adds one of 3 bytes, giving 6
    // when recursion is on. Counting folders adds one for sub but leaves the size unchanged.
    struct Case {
        bool folders, recursive;
        int32 count;
        int64 size;
    } cases[] = {
        {false, false, 2, 3}, {true, false, 3, 3}, {false, true, 3, 6}, {true, true, 4, 6}};
    for (const Case& c : cases) {
        int64 size = 0;
        EXPECT_EQ(system.countEntries(top.get(), c.folders, c.recursive, &size), c.count);
        EXPECT_EQ(size, c.size);
    }
}

// Names on disk as Linux keeps them: decomposed, or not UTF-8 at all.
TEST_F(FNFileIteratorTest, EveryNameOnDiskIsListedOpenedRenamedAndRemoved) {
    // The first and third names look alike on screen but differ in their bytes, so Linux keeps two
    // files and both must be listed. A backslash is an ordinary character in a name here. Each
    // file contains its own name.
    const std::vector<std::string> names = {"cafe\xCC\x81", "bad\xFF\xFEname", "caf\xC3\xA9",
                                            "a\\b"};
    ASSERT_TRUE(folder.makeFolder("odd"));
    for (const std::string& name : names) ASSERT_TRUE(folder.write("odd/" + name, name));
    ASSERT_TRUE(folder.makeFolder("odd/sub\xFF"));
    ASSERT_TRUE(folder.write("odd/sub\xFF/inner\xFE", "x"));

    PathPtr odd = nativePath(folder / "odd", FPath::kFolder);
    Held<FFileIterator> iterator(system.newIterator(odd.get(), 0));
    ASSERT_TRUE(iterator);
    std::vector<std::string> listed;
    while (FPath* entry = iterator->next()) {
        std::string onDisk = posixOf(entry);
        // The comparison uses the bytes after the last slash, so a name changed on its way through
        // the path object would be noticed.
        listed.push_back(onDisk.substr(onDisk.rfind('/') + 1));
        EXPECT_TRUE(system.exists(entry)) << onDisk;
        // The folder among the entries is checked for existence but cannot be opened as a stream.
        if (entry->isFolder())
            continue;
        FStream* stream = system.openRead(entry, 1, nullptr);
        ASSERT_NE(stream, nullptr) << onDisk;
        system.closeStream(stream);
    }
    std::vector<std::string> expected = names;
    expected.push_back("sub\xFF");
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);

    PathPtr bad = nativePath(folder / "odd/bad\xFF\xFEname");
    // The lone surrogate DCFF stands for the byte FF, so the new name on disk ends in that single
    // byte.
    std::u16string renamed = u"renamed\xDCFF";  // keeps one undecodable byte
    EXPECT_TRUE(system.rename(bad.get(), reinterpret_cast<const char16*>(renamed.c_str())));
    EXPECT_EQ(folder.read("odd/renamed\xFF"), "bad\xFF\xFEname");

    // To empty the tree, the removal must also get through the undecodable folder name and the one
    // inside it.
    EXPECT_TRUE(system.removeFolder(odd.get(), true));
    EXPECT_FALSE(folder.exists("odd"));
}

TEST_F(FNFileIteratorTest, FindsANameWhateverFormTheDiskKeepsItIn) {
    ASSERT_TRUE(folder.makeFolder("f"));
    ASSERT_TRUE(folder.write("f/cafe\xCC\x81", "decomposed"));
    PathPtr top = nativePath(folder / "f", FPath::kFolder);
    CmArray results;
    results.setOwnership(CmContainer::kOwns);
    // The search text has the composed letter while the disk has a plain e followed by a combining
    // accent. The two must match, and the path found must keep the bytes of the disk so that it
    // still leads to the file.
    system.findFiles("caf\xC3\xA9", top.get(), &results);
    ASSERT_EQ(results.getCount(), 1);
    EXPECT_EQ(posixOf(static_cast<FPath*>(results.at(0))), folder / "f/cafe\xCC\x81");
}

// A tree whose folder holds a link back up to it: the walks end and treat the
// link as an entry, never as a folder to enter.
class LinkLoopTest : public FolderTreeTest {
protected:
    void SetUp() override {
        for (const char* name : {"loop", "loop/a"}) ASSERT_TRUE(folder.makeFolder(name));
        ASSERT_TRUE(folder.write("loop/a/f", "f"));
        // The target ".." is resolved from loop/a, where the link lies, so it leads back to loop.
        ASSERT_EQ(symlink("..", (folder / "loop/a/up").c_str()), 0);
    }
};

TEST_F(LinkLoopTest, TheWalkerListsTheLinkButDoesNotEnterIt) {
    PathPtr root = at("loop");
    root->addReference();
    FNFolderWalker walker(root.get());
    std::vector<std::string> walked;
    while (FPath* entry = walker.next()) {
        walked.push_back(nameOf(entry));
        // The link counts as a folder, so isFolder alone cannot tell the walker to stay out. The
        // symbolic link flag marks the difference.
        if (nameOf(entry) == "up") {
            EXPECT_TRUE(entry->isFolder());
            EXPECT_TRUE(entry->getFlags() & FPath::kSymbolicLink);
        }
        // Three entries are expected. Should the walker follow the link, this limit ends the loop
        // at the eleventh entry and lets the comparison below fail.
        if (walked.size() > 10)
            break;
    }
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(walked, (std::vector<std::string>{"a", "f", "up"}));
}

TEST_F(LinkLoopTest, CountingCopyingAndRecreatingEnd) {
    PathPtr root = at("loop");
    // The three are a, a/f and a/up, the link counting once. The size may be left out by passing
    // null.
    EXPECT_EQ(system.countEntries(root.get(), true, true, nullptr), 3);

    ASSERT_TRUE(folder.makeFolder("copy"));
    PathPtr copy = at("copy");
    // With no depth limit, staying out of the link is what makes the copy end. The link is not
    // copied either.
    system.copyFolderContents(root.get(), copy.get(), -1);
    EXPECT_EQ(folder.read("copy/a/f"), "f");
    EXPECT_FALSE(folder.exists("copy/a/up"));

    ASSERT_TRUE(folder.makeFolder("tree"));
    PathPtr tree = at("tree");
    EXPECT_TRUE(system.createFolderTree(root.get(), tree.get()));
    EXPECT_TRUE(folder.exists("tree/a"));
    EXPECT_FALSE(folder.exists("tree/a/up"));

    ASSERT_TRUE(folder.makeFolder("only"));
    ASSERT_TRUE(folder.makeFolder("only/b"));
    ASSERT_EQ(symlink("..", (folder / "only/b/up").c_str()), 0);
    PathPtr only = at("only");
    // The folder b holds nothing but the link, and that is enough to keep b and make the call
    // report false.
    EXPECT_FALSE(system.removeEmptyFolders(only.get())) << "the link stays, as a file would";
    EXPECT_TRUE(folder.exists("only/b/up"));
}

}  // namespace
