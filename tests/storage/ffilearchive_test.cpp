/*
 * Checks FFileArchive, a tree of named members over one archive file. A path leads to a node; its
 * bytes come from a local file if the node has one, and otherwise from a window on the archive at
 * the node's offset. The fixture builds a small archive by hand and turns the scratch folder to a
 * temporary folder, so that cache folders land there. Writing, attaching and removing change the
 * local side or the tree, and later reads follow that. Further tests try names, paths and links
 * that lead outside the tree or the target folder.
 */
#include "storage/ffilearchive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "storage/fconsole.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "support/nativepaths.h"
#include "support/standardfolders.h"
#include "support/temporaryfolder.h"
#include "support/unprivilegeduser.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// An archive file of the tests: the bytes of every member one after the
// other; the members are linked in by hand, as a derived archive's reader
// does.
class TestFileArchive : public FFileArchive {
public:
    using FFileArchive::FFileArchive;
    FFileArchiveNode* createNode(bool isFolder) override {
        return new FFileArchiveMember(isFolder);
    }
    // Lets a test turn kOwnStreamPerMember on after the archive has been opened.
    void setFlags(uint32 value) { flags = value; }
    // A file member at offset with size bytes below the folder path.
    FFileArchiveNode* addFile(const char16* folder, const char16* name, int64 offset, int64 size) {
        // makeNode adds folders that are not there yet, which is how /img/ comes into the tree. It
        // answers null for a path that climbs above the root.
        FFileArchiveNode* parent =
            makeNode(FPath(ConstString(u""), ConstString(folder), FPath::kFolder));
        if (!parent)
            return nullptr;
        auto* node = new FFileArchiveMember(false, ConstString(name), offset, size, size);
        return parent->addChild(node) ? node : nullptr;
    }
};

FPath member(const char16* full, int16 kind = FPath::kFile) {
    return FPath(ConstString(full), kind);
}

// The application stands in so that the standard folders exist; location 2
// is a folder of the test's own.
class FFileArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(folder.makeFolder("utmp"));
        // The scratch folder is shared by the whole program. Its old value is kept here so that
        // TearDown can put it back for later tests.
        saved = KestrovanTest::localScratchFolder();
        KestrovanTest::localScratchFolder().setFromPosixPath((folder / "utmp").c_str());
        KestrovanTest::localScratchFolder().setKind(FPath::kFolder);
        setApplication(KestrovanTest::applicationMark());
        ASSERT_TRUE(folder.write("data.bin", "0123456789abcdefghij"));
        archivePath = nativePath(folder / "data.bin");
        archive = new TestFileArchive(*archivePath);
        ASSERT_TRUE(archive->open());
        // The members share the 20 bytes of data.bin: knob.png has 0 to 9 and top.txt has 10 to
        // 19. empty.txt has no bytes and so the same offset as top.txt. With the folder img that
        // makes four members.
        ASSERT_NE(archive->addFile(u"/img/", u"knob.png", 0, 10), nullptr);
        ASSERT_NE(archive->addFile(u"/", u"empty.txt", 10, 0), nullptr);
        ASSERT_NE(archive->addFile(u"/", u"top.txt", 10, 10), nullptr);
    }
    // The archive goes first, while the scratch folder still points to the test's own folder,
    // because releasing it also removes its cache folder. A test that has released the archive
    // itself sets the pointer to null.
    void TearDown() override {
        if (archive)
            archive->dropReference();
        setApplication(nullptr);
        KestrovanTest::localScratchFolder() = saved;
    }

    // Reads from the current position, not from the start, in pieces of 64 bytes. An error ends
    // the loop just as the end of the data does, so it shows as a text that is too short.
    std::string readAll(FStream* stream) {
        std::string text;
        char buffer[64];
        int64 got;
        while ((got = stream->readRaw(buffer, sizeof buffer)) > 0) text.append(buffer, got);
        return text;
    }

    TemporaryFolder folder;
    FNPath saved;
    PathPtr archivePath;
    TestFileArchive* archive = nullptr;
};

TEST_F(FFileArchiveTest, FindsMembersByLooseAndCaseInsensitivePaths) {
    EXPECT_EQ(archive->findNode(member(u"/", FPath::kFolder)), archive->getRoot());
    FFileArchiveNode* knob = archive->findNode(member(u"/img/knob.png"));
    ASSERT_NE(knob, nullptr);
    // Doubled slashes, another case and spaces around a name still lead to the same node. The path
    // asked from the node afterwards has the spelling of the tree, not that of the search.
    EXPECT_EQ(archive->findNode(member(u"//IMG// Knob.PNG ")), knob);
    EXPECT_EQ(archive->findNode(member(u"/img/missing")), nullptr);
    FPath path;
    knob->getMemberPath(path);
    EXPECT_EQ(text8(path.getFolder()), "/img/");
    EXPECT_EQ(text8(path.getName()), "knob.png");
    int64 total = 0;
    // The four are img, knob.png, empty.txt and top.txt, with 10 + 0 + 10 bytes. With both
    // switches off, two are left: the files directly in the root, without img and what it holds.
    EXPECT_EQ(archive->getRoot()->countMembers(true, true, &total), 4);
    EXPECT_EQ(total, 20);
    EXPECT_EQ(archive->getRoot()->countMembers(false, false, nullptr), 2);
}

TEST_F(FFileArchiveTest, ReadsMembersThroughWindowsOnTheArchiveFile) {
    FPath knobPath = member(u"/img/knob.png");
    FPath topPath = member(u"/top.txt");
    FStream* knob = archive->openRead(&knobPath, 1, nullptr);
    FStream* top = archive->openRead(&topPath, 1, nullptr);
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(top, nullptr);
    char first[4] = {};
    EXPECT_EQ(knob->readRaw(first, 3), 3);
    // The shared archive stream is positioned anew for every read.
    EXPECT_EQ(readAll(top), "abcdefghij");
    // This stream goes on at its own byte 3, although reading top.txt has moved the shared archive
    // stream since then.
    EXPECT_EQ(readAll(knob), "3456789");
    EXPECT_EQ(archive->getStreamFileSize(knob), 10);
    // Positions count within the window: 10 - 2 = 8. Going back 100 from there stops at 0, so a
    // member's stream does not reach the bytes in front of it.
    EXPECT_EQ(knob->seek(-2, FStreamer::kSeekEnd), 8);
    EXPECT_EQ(knob->seek(-100, FStreamer::kSeekCurrent), 0);
    archive->closeStream(knob);
    archive->closeStream(top);

    FPath empty = member(u"/empty.txt");
    FPath folderPath = member(u"/img", FPath::kFolder);
    // A member without bytes gets no stream, just as a folder does. A null answer here therefore
    // does not mean that the member is missing.
    EXPECT_EQ(archive->openRead(&empty, 1, nullptr), nullptr);
    EXPECT_EQ(archive->openRead(&folderPath, 1, nullptr), nullptr);
    EXPECT_EQ(archive->getFileSize(&folderPath), 0);
    EXPECT_EQ(archive->getFileSize(&knobPath), 10);

    // With this flag the member gets a stream of its own class, FFileArchiveSubStream, with the
    // same bytes to read.
    archive->setFlags(FFileArchive::kOwnStreamPerMember);
    FStream* own = archive->openRead(&knobPath, 1, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isOfClass("FFileArchiveSubStream", true));
    EXPECT_EQ(readAll(own), "0123456789");
    archive->closeStream(own);
}

TEST_F(FFileArchiveTest, WriteAccessCopiesTheMemberIntoThePrivateCacheOnce) {
    FPath knobPath = member(u"/img/knob.png");
    // Readers pass 1; the 3 here asks for writing as well. The answer is then a stream on a copy
    // in the cache folder, not a window on the archive.
    FStream* stream = archive->openRead(&knobPath, 3, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->isOfClass("FFileStream", true));
    stream->seek(0, FStreamer::kSeekEnd);
    stream->writeRaw("XY", 2);
    archive->closeStream(stream);
    // The size now comes from the local copy: 10 bytes and the two added.
    EXPECT_EQ(archive->getFileSize(&knobPath), 12);
    // Opening again has to find the existing copy. Copying the member a second time would lose the
    // XY.
    stream = archive->openRead(&knobPath, 1, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(readAll(stream), "0123456789XY");
    archive->closeStream(stream);

    FNPath* cache = archive->getCacheFolder();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(text8(cache->getName()), "data.bin");
    struct stat info;
    // Both the shared ~Cache folder and the archive's own folder in it are open to the user alone,
    // since the copies in them may hold private data.
    ASSERT_EQ(stat((folder / "utmp/~Cache").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(posixOf(cache).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The path is taken as text first, because the cache folder object belongs to the archive that
    // is released next.
    std::string cacheText = posixOf(cache);
    archive->dropReference();
    archive = nullptr;
    // Releasing the archive has removed its cache folder together with the changed copy.
    EXPECT_NE(stat(cacheText.c_str(), &info), 0);
}

// Under a umask that leaves new files read-only, a member opened for
// writing is copied into the cache folder made before (a file made new
// opens for writing whatever its mode), but the copy cannot be opened again
// for writing: the writer gets nothing and the system's reason, never a
// window onto the archive that it cannot write. Readers get the copy from
// then on.
TEST_F(FFileArchiveTest, AWriterWhoseLocalCopyCannotBeOpenedGetsNoStream) {
    // Root may open files whatever their mode, so the refusal can be seen only as another user.
    EXPECT_TRUE(runAsUnprivilegedUser(folder.path(), [&] {
        ASSERT_NE(archive->getCacheFolder(), nullptr);
        // Files asked for with 0666 now get 0666 & ~0277 = 0400, readable by the owner and
        // writable by nobody. A folder made under this mask with 0700 would get 0500 and could
        // take no files.
        umask(0277);
        FPath topPath = member(u"/top.txt");
        int32 error = 0;
        FStream* refused = archive->openRead(&topPath, 3, &error);
        EXPECT_EQ(refused, nullptr);
        if (refused)
            archive->closeStream(refused);
        EXPECT_EQ(error, EACCES);
        FStream* stream = archive->openRead(&topPath, 1, nullptr);
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->isOfClass("FFileStream", true)) << "the local copy";
        EXPECT_EQ(readAll(stream), "abcdefghij");
        archive->closeStream(stream);
    }));
}

TEST_F(FFileArchiveTest, CacheFoldersOfTwoArchivesOfOneNameDiffer) {
    ASSERT_TRUE(folder.makeFolder("other"));
    ASSERT_TRUE(folder.write("other/data.bin", "x"));
    PathPtr otherPath = nativePath(folder / "other/data.bin");
    TestFileArchive other(*otherPath);
    // Both archives are called data.bin, so a cache folder chosen by name alone would mix their
    // members.
    ASSERT_NE(archive->getCacheFolder(), nullptr);
    ASSERT_NE(other.getCacheFolder(), nullptr);
    EXPECT_NE(posixOf(archive->getCacheFolder()), posixOf(other.getCacheFolder()));

    String first, second;
    String full1, full2;
    archivePath->getFullPath(full1);
    otherPath->getFullPath(full2);
    FFileArchive::persistentCacheName(full1, ConstString(u"data.bin"), first);
    FFileArchive::persistentCacheName(full2, ConstString(u"data.bin"), second);
    EXPECT_NE(text8(first), text8(second));
    // The prefix has a fixed length, four hexadecimal digits in parentheses; the digits in this
    // sample only stand for the length.
    EXPECT_EQ(text8(first).size(), std::string("(1A2B)data.bin").size());
    String known;
    FFileArchive::persistentCacheName(ConstString(u"AB"), ConstString(u"x"), known);
    // ('A' * 64 + 'B') mod 65535 = 4226 = 0x1082.
    EXPECT_EQ(text8(known), "(1082)x");

    // The cast picks the constructor that takes a stream. Such an archive has no path to take a
    // name from, so its cache folder gets a name that begins with "File Archive"; rfind with
    // position 0 tests just the beginning.
    TestFileArchive overStream(static_cast<FStream*>(nullptr));
    ASSERT_NE(overStream.getCacheFolder(), nullptr);
    EXPECT_EQ(text8(overStream.getCacheFolder()->getName()).rfind("File Archive", 0), 0u);
}

TEST_F(FFileArchiveTest, RemovedMembersStayListedButCannotBeOpened) {
    FPath topPath = member(u"/top.txt");
    // Removing marks the node and leaves it in the tree: exists and openRead refuse it, while the
    // iterator below still lists it.
    EXPECT_TRUE(archive->remove(&topPath));
    EXPECT_FALSE(archive->exists(&topPath));
    EXPECT_EQ(archive->openRead(&topPath, 1, nullptr), nullptr);
    FPath rootPath = member(u"/", FPath::kFolder);
    FFileIterator* iterator = archive->newIterator(&rootPath, 0);
    ASSERT_NE(iterator, nullptr);
    std::vector<std::string> names;
    while (FPath* entry = iterator->next()) names.push_back(text8(entry->getName()));
    EXPECT_EQ(names, (std::vector<std::string>{"img", "empty.txt", "top.txt"}));
    // After a reset, current answers the first entry without a call to next.
    iterator->reset();
    ASSERT_NE(iterator->current(), nullptr);
    EXPECT_EQ(text8(iterator->current()->getName()), "img");
    iterator->dropReference();

    // A file written in place of the removed member: the member stays
    // removed.
    FStream* written = archive->createFile(&topPath, 2, nullptr);
    ASSERT_NE(written, nullptr);
    written->writeRaw("new", 3);
    archive->closeStream(written);
    EXPECT_FALSE(archive->exists(&topPath));

    FPath emptyPath = member(u"/empty.txt");
    EXPECT_TRUE(archive->rename(&emptyPath, u"renamed.txt"));
    FPath renamed = member(u"/renamed.txt");
    EXPECT_TRUE(archive->exists(&renamed));
    // A new name has to be a plain name, as for added members. One that climbs would lead the
    // local file out of its folder.
    EXPECT_FALSE(archive->rename(&renamed, u"../escape"));
    FPath missing = member(u"/nothing");
    EXPECT_FALSE(archive->remove(&missing));
    // There is no iterator for a path that is not in the tree, so the caller has to check for null
    // before using it.
    EXPECT_EQ(archive->newIterator(&missing, 0), nullptr);
}

TEST_F(FFileArchiveTest, ExtractsEverythingWithProgress) {
    class Hook : public UProgressHook {
    public:
        void setTitle(const char16* text) override { texts.push_back(text8(ConstString(text))); }
        void setMax(int32 value) override { max = value; }
        void setValue(int32 v) override { value = v; }
        int32 getValue() const override { return value; }
        std::vector<std::string> texts;
        int32 max = -1;
        int32 value = 0;
    } hook;
    ASSERT_TRUE(folder.makeFolder("out"));
    PathPtr out = nativePath(folder / "out", FPath::kFolder);
    ASSERT_TRUE(archive->extractAll(out.get(), &hook));
    EXPECT_EQ(folder.read("out/img/knob.png"), "0123456789");
    EXPECT_EQ(folder.read("out/top.txt"), "abcdefghij");
    // The maximum is the sum of the member sizes, 10 + 0 + 10, and the value ends exactly there.
    EXPECT_EQ(hook.max, 20);
    EXPECT_EQ(hook.value, 20);
    // The hook is left without a cancel flag and with no open nesting. A pointer left behind could
    // outlive the variable it points to, and the caller may use the hook again.
    EXPECT_EQ(hook.getCancelFlag(), nullptr);
    EXPECT_EQ(hook.getNesting(), 0);
    // The title is cleared first and then names each file, including the empty one. The folder img
    // gets no title of its own.
    EXPECT_EQ(hook.texts, (std::vector<std::string>{"", "knob.png", "empty.txt", "top.txt"}));

    ASSERT_TRUE(folder.makeFolder("one"));
    PathPtr one = nativePath(folder / "one", FPath::kFolder);
    FPath imgPath = member(u"/img", FPath::kFolder);
    // The folder itself is made in the target, so the file lands in one/img and not directly in
    // one.
    EXPECT_TRUE(archive->extractFolder(imgPath, one.get(), nullptr));
    EXPECT_EQ(folder.read("one/img/knob.png"), "0123456789");
    EXPECT_FALSE(archive->extractFolder(imgPath, nullptr, nullptr));
    EXPECT_FALSE(archive->extractFile(member(u"/top.txt"), nullptr, nullptr));
}

TEST_F(FFileArchiveTest, ExtractionNeverWritesThroughALinkInTheTarget) {
    // Links in the destination under members' names: a folder link and a
    // file link, each pointing outside it.
    ASSERT_TRUE(folder.makeFolder("outside"));
    ASSERT_TRUE(folder.write("victim.txt", "keep"));
    // The empty member matters too: it writes no bytes, but opening its target for writing through
    // the link would already cut victim.txt to nothing.
    const struct {
        const char* link;
        const char* pointsAt;
    } cases[] = {
        {"img", "../outside"}, {"top.txt", "../victim.txt"}, {"empty.txt", "../victim.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        std::string out = std::string("out-") + c.link;
        // Each link has a target folder to itself, so that a failure at one link does not hide
        // what happens at the next.
        ASSERT_TRUE(folder.makeFolder(out));
        // A relative link is resolved from the folder it stands in, so "../outside" inside out-img
        // means the folder next to out-img.
        ASSERT_EQ(0, symlink(c.pointsAt, (folder / out + "/" + c.link).c_str()));
        PathPtr target = nativePath(folder / out, FPath::kFolder);
        EXPECT_FALSE(archive->extractAll(target.get(), nullptr));
        EXPECT_FALSE(folder.exists("outside/knob.png"));
        EXPECT_EQ("keep", folder.read("victim.txt"));
    }
    // This folder still holds the link from the loop. Extracting a single file takes another entry
    // point than extractAll and has to refuse the link as well.
    PathPtr direct = nativePath(folder / "out-top.txt", FPath::kFolder);
    EXPECT_FALSE(archive->extractFile(member(u"/top.txt"), direct.get(), nullptr));
    EXPECT_EQ("keep", folder.read("victim.txt"));
}

TEST_F(FFileArchiveTest, HostileMemberNamesNeverReachTheTree) {
    FFileArchiveNode* root = archive->getRoot();
    const char16* hostile[] = {u"..", u".", u"", u"a/b", u"/etc/x"};
    for (const char16* name : hostile)
        EXPECT_FALSE(root->addChild(new FFileArchiveMember(false, ConstString(name), 0, 5, 5)))
            << text8(ConstString(name));
    const char16 withZero[] = {u'a', 0, u'b'};
    String zeroName;
    zeroName.assignText16(withZero, 3, false);
    // Makes sure that the zero has not cut the text. With the length 1 the check below would only
    // see the harmless name "a".
    ASSERT_EQ(zeroName.length(), 3);
    EXPECT_FALSE(FFileArchiveNode::isSafeMemberName(zeroName));
    // 300 characters are more than the 255 bytes that common file systems accept for one name.
    EXPECT_FALSE(root->addChild(
        new FFileArchiveMember(false, String(std::string(300, 'n').c_str()), 0, 5, 5)));
    EXPECT_EQ(archive->makeNode(member(u"/../x")), nullptr);
    // This path goes down once and up twice, so looking at its first part alone would not show
    // that it leaves the root.
    EXPECT_EQ(archive->makeNode(member(u"/a/../../x")), nullptr);
    // The count is still that of the fixture: neither the refused names nor the folder "a" of the
    // refused path has left a node behind.
    EXPECT_EQ(root->countMembers(true, true, nullptr), 4);

    // Paths that climb never leave the cache folder.
    FPath climbing = member(u"/../../outside.txt");
    EXPECT_EQ(archive->createFile(&climbing, 2, nullptr), nullptr);
    EXPECT_EQ(archive->getLocalPath(&climbing, nullptr), nullptr);
    EXPECT_FALSE(archive->attachLocalFile(&climbing, nullptr));
    ASSERT_TRUE(folder.makeFolder("out"));
    PathPtr out = nativePath(folder / "out", FPath::kFolder);
    EXPECT_FALSE(archive->extractFile(member(u"/.."), out.get(), nullptr));
    // The whole extraction still succeeds, because the refused names are not in the tree and
    // cannot stop it.
    EXPECT_TRUE(archive->extractAll(out.get(), nullptr));
    EXPECT_FALSE(folder.exists("outside.txt"));
}

TEST_F(FFileArchiveTest, AttachedFilesAndTheLocalFolderServeMembers) {
    // The local folder lies next to the archive and has its name without the ending: data for
    // data.bin.
    ASSERT_TRUE(folder.makeFolder("data"));
    ASSERT_TRUE(folder.makeFolder("data/img"));
    ASSERT_TRUE(folder.write("data/img/knob.png", "overlay"));
    ASSERT_TRUE(folder.write("data/extra.txt", "extra!"));
    // With false the folder only serves members the tree already has: knob.png now has the 7 bytes
    // of "overlay", while extra.txt stays unknown. With true, files without a member are added as
    // well.
    EXPECT_TRUE(archive->attachLocalFolder(false));
    FPath knobPath = member(u"/img/knob.png");
    FPath extraPath = member(u"/extra.txt");
    EXPECT_EQ(archive->getFileSize(&knobPath), 7);
    EXPECT_FALSE(archive->exists(&extraPath));
    EXPECT_TRUE(archive->attachLocalFolder(true));
    EXPECT_TRUE(archive->exists(&extraPath));
    FStream* stream = archive->openRead(&extraPath, 1, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(readAll(stream), "extra!");
    archive->closeStream(stream);

    PathPtr attached = nativePath(folder / "data.bin");
    FPath newPath = member(u"/new/file.bin");
    // Neither the folder /new nor the file was in the tree; attaching adds them. The size is that
    // of the attached file, 20 bytes.
    EXPECT_TRUE(archive->attachLocalFile(&newPath, attached.get()));
    EXPECT_EQ(archive->getFileSize(&newPath), 20);

    TestFileArchive overStream(static_cast<FStream*>(nullptr));
    // An archive over a stream has no place on disk, so there is no folder next to it to attach.
    EXPECT_FALSE(overStream.attachLocalFolder(true));
}

TEST_F(FFileArchiveTest, DumpsTheTreeAsIndentedLines) {
    class Console : public FConsole {
    public:
        // Collects the 8-bit text the dump writes. The other two overrides are there because the
        // console needs them, and the dump's text does not pass through them.
        int32 write(const char* text) override {
            output += text;
            return 0;
        }
        int32 writeNow(const char16*) override { return 0; }
        char16 readChar() override { return 0; }
        std::string output;
    } console;
    // The indent is one tab for each level below the level passed in, so with 0 the root starts at
    // the margin and knob.png has two tabs.
    archive->getRoot()->dumpNode(&console, 0);
    EXPECT_EQ(console.output,
              "<root>\n\t<img>\n\t\t\"knob.png\" size = 10 Bytes, offset = 0\n"
              "\t\"empty.txt\" size = 0 Bytes, offset = 10\n"
              "\t\"top.txt\" size = 10 Bytes, offset = 10\n");
}

TEST_F(FFileArchiveTest, NodesOrderFoldersFirstThenByName) {
    FFileArchiveMember folderNode(true, ConstString(u"zeta"));
    FFileArchiveMember file(false, ConstString(u"Alpha"));
    FFileArchiveMember same(false, ConstString(u"ALPHA"));
    // The folder comes first although "zeta" sorts behind "Alpha": the kind is compared before the
    // name.
    EXPECT_EQ(folderNode.compare(&file), -1);
    EXPECT_EQ(file.compare(&folderNode), 1);
    // Case does not count, so these two are equal, which agrees with the search for members.
    EXPECT_EQ(file.compare(&same), 0);
    EXPECT_TRUE(file.isEqual(&same));
    EXPECT_FALSE(file.isEqual(&folderNode));
    EXPECT_TRUE(file.isOfClass("CmILink", true));

    archive->close();
    // Closing gives up the tree, so node pointers taken before must not be used afterwards. The
    // archive's name comes from its path and is still there.
    EXPECT_EQ(archive->getRoot(), nullptr);
    EXPECT_FALSE(archive->isOpen());
    String name;
    archive->getArchiveName(name);
    EXPECT_EQ(text8(name), "data.bin");
}

}  // namespace
