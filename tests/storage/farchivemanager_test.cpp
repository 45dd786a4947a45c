#include "storage/farchivemanager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/fuid.h"
#include "containers/cmarray.h"
#include "containers/fmemorystream.h"
#include "storage/ffilearchive.h"
#include "storage/fnfilesystem.h"
#include "storage/furl.h"
#include "support/nativepaths.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Upper-case digits, the form in which the manager gives an id back; paths in the tests also spell
// it in lower case.
constexpr const char* kId = "0123456789ABCDEF0123456789ABCDEF";

// An archive over a memory stream of 20 bytes: /img/knob.png (the first 10)
// and /top.txt (the next 10).
class MemoryArchive : public FFileArchive {
public:
    // Gives up the reference the stream was created with, so that the archive's own hold on it
    // decides how long it lives.
    MemoryArchive() : FFileArchive(makeStream()) {
        archiveStream->dropReference();
        // The numbers are the member's start in the stream and then its length, given twice:
        // knob.png covers bytes 0 to 9, "0123456789", and top.txt bytes 10 to 19, "abcdefghij".
        makeNode(FPath(ConstString(u"/img/"), FPath::kFolder))
            ->addChild(new FFileArchiveMember(false, ConstString(u"knob.png"), 0, 10, 10));
        root->addChild(new FFileArchiveMember(false, ConstString(u"top.txt"), 10, 10, 10));
    }
    FFileArchiveNode* createNode(bool isFolder) override {
        return new FFileArchiveMember(isFolder);
    }
    // A value unlike the 0 that the manager answers for an unmounted path, so a 7 shows that the
    // query came through to this archive.
    int32 archiveQuery(FPath*) override { return 7; }

private:
    // Static because it runs while the base class is still waiting for its argument. Writing
    // leaves the position at 20, hence the rewind before the stream is handed over.
    static FStream* makeStream() {
        auto* stream = new FMemoryStream;
        stream->writeRaw("0123456789abcdefghij", 20);
        stream->rewind();
        return stream;
    }
};

String text16(const std::string& text) {
    String result;
    result.assignUtf8(text.c_str());
    return result;
}

PathPtr archivePath(const std::string& text, int16 kind = FPath::kFile) {
    return PathPtr(new FNPath(text16(text), kind));
}

class FArchiveManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = FArchiveManager::instance();
        archive = new MemoryArchive;
        ASSERT_TRUE(manager->registerArchive(archive, String("krf"), String(kId)));
    }
    // Unmounts before dropping the test's own reference, so the manager gives up the archive while
    // it is certainly alive. The archive must still be mounted once or the call has nothing to
    // undo, which is why a test that unmounts it registers it again.
    void TearDown() override {
        manager->unregisterArchive(String("krf"), String(kId), true);
        archive->dropReference();
    }

    FArchiveManager* manager;
    MemoryArchive* archive;
};

TEST_F(FArchiveManagerTest, TellsArchivePathsAndTheirParts) {
    // Only the text decides here, as nothing is mounted under X. The type must stand at the start
    // in its exact case, a single slash after the colon is enough for an archive path, and a root
    // needs an id with nothing but an optional slash behind it.
    struct Case {
        const char16* text;
        bool archivePath;
        bool root;
    } cases[] = {
        {u"krf://X/a", true, false},      {u"/krf://X/a", false, false},
        {u"Krf://X/a", false, false},     {u"qzwsound://X", true, true},
        {u"tamblivore://X/", true, true}, {u"krf://", true, false},
        {u"krf:/X", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager->isArchiveUrlText(c.text), c.archivePath) << text8(ConstString(c.text));
        EXPECT_EQ(manager->isArchiveRootText(c.text), c.root) << text8(ConstString(c.text));
    }
    // The type before the colon may be neither empty nor contain a slash. The id comes back in
    // upper case, "ab" as "AB".
    String id;
    EXPECT_FALSE(FArchiveManager::idOfText(ConstString(u"a/b://ID/x"), id));
    EXPECT_FALSE(FArchiveManager::idOfText(ConstString(u"://ID/x"), id));
    EXPECT_TRUE(FArchiveManager::idOfText(ConstString(u"krf://ab/x"), id));
    EXPECT_EQ(text8(id), "AB");
    EXPECT_FALSE(manager->isArchivePath(nullptr));

    for (const char* text :
         {"krf://0123456789ABCDEF0123456789ABCDEF/", "krf://0123456789ABCDEF0123456789ABCDEF"}) {
        PathPtr root = archivePath(text, FPath::kFolder);
        Held<FPath> member(manager->memberPath(root.get()));
        ASSERT_TRUE(member) << text;
        EXPECT_TRUE(member->isRoot());
    }
    // The lower-case id still finds the mount, and the URL built from the path carries the
    // upper-case id.
    PathPtr knob = archivePath("krf://0123456789abcdef0123456789abcdef/img/knob.png");
    Held<FPath> member(manager->memberPath(knob.get()));
    ASSERT_TRUE(member);
    EXPECT_EQ(text8(member->getFolder()), "/img/");
    EXPECT_EQ(text8(member->getName()), "knob.png");
    String url;
    EXPECT_TRUE(manager->getArchiveUrlText(knob.get(), url));
    EXPECT_EQ(text8(url), std::string("krf://") + kId);
}

TEST_F(FArchiveManagerTest, NativePathsReachTheMembersOfAMountedArchive) {
    FNFileSystem* system = FNFileSystem::instance();
    PathPtr knob = archivePath("krf://0123456789abcdef0123456789abcdef/img/knob.png");
    EXPECT_EQ(manager->archiveForPath(knob.get()), archive);
    EXPECT_TRUE(system->exists(knob.get()));
    EXPECT_EQ(system->getFileSize(knob.get()), 10);
    EXPECT_EQ(system->archiveQuery(knob.get()), 7);
    FStream* stream = system->openRead(knob.get(), 1, nullptr);
    ASSERT_NE(stream, nullptr);
    char bytes[10];
    EXPECT_EQ(stream->readRaw(bytes, 10), 10);
    EXPECT_EQ(std::string(bytes, 10), "0123456789");
    system->closeStream(stream);

    PathPtr img = archivePath(std::string("krf://") + kId + "/img", FPath::kFolder);
    EXPECT_TRUE(system->folderExists(img.get()));
    PathPtr root = archivePath(std::string("krf://") + kId + "/", FPath::kFolder);
    // Lists the direct children only: knob.png, one level down, is not among them, and the folder
    // comes without a trailing slash.
    FFileIterator* iterator = system->newIterator(root.get(), 0);
    ASSERT_NE(iterator, nullptr);
    std::vector<std::string> found;
    while (FPath* entry = iterator->next()) {
        String full;
        entry->getFullPath(full);
        found.push_back(text8(full));
    }
    iterator->dropReference();
    EXPECT_EQ(found, (std::vector<std::string>{std::string("krf://") + kId + "/img",
                                               std::string("krf://") + kId + "/top.txt"}));

    // A file URL of an archive path is decoded first.
    FUrl url(u"krf://0123456789ABCDEF0123456789ABCDEF/top%2etxt");
    // The escape %2e stands for a full stop, so the member's name must come out as top.txt.
    Held<FPath> fromUrl(manager->memberPath(&url));
    ASSERT_TRUE(fromUrl);
    EXPECT_EQ(text8(fromUrl->getName()), "top.txt");

    // A well-formed path whose id nobody mounted: each call answers empty-handed, with false, null
    // or 0.
    PathPtr unmounted = archivePath("krf://FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF/top.txt");
    EXPECT_FALSE(system->exists(unmounted.get()));
    EXPECT_EQ(system->openRead(unmounted.get(), 1, nullptr), nullptr);
    EXPECT_EQ(manager->newIterator(unmounted.get()), nullptr);
    EXPECT_EQ(manager->archiveQuery(unmounted.get()), 0);
}

TEST_F(FArchiveManagerTest, CountsRegistrationsOfOneId) {
    FUID id;
    ASSERT_TRUE(id.fromHexText(kId));
    Held<MemoryArchive> second(new MemoryArchive);
    // A second archive under a taken id is accepted and raises the count to 2, but paths go on
    // leading to the first one.
    EXPECT_TRUE(manager->registerArchive(second.get(), String("krf"), id));
    PathPtr top = archivePath(std::string("krf://") + kId + "/top.txt");
    EXPECT_EQ(manager->archiveForPath(top.get()), archive);
    // The count falls from 2 to 1, so the answer is false and the entry stays. The call with
    // another type is refused and takes nothing off the count, so the next one brings it to 0 and
    // answers true.
    EXPECT_FALSE(manager->unregisterArchive(String("krf"), id, false));
    EXPECT_TRUE(manager->containsEntry(ConstString(kId)));
    EXPECT_FALSE(manager->unregisterArchive(String("tamblivore"), id, true));
    EXPECT_TRUE(manager->unregisterArchive(String("krf"), id, false));
    EXPECT_FALSE(manager->containsEntry(ConstString(kId)));

    // One argument is unusable in each of these calls, and each is refused with false instead of
    // being mounted.
    EXPECT_FALSE(manager->registerArchive(nullptr, String("krf"), id));
    EXPECT_FALSE(manager->registerArchive(archive, String(""), id));
    EXPECT_FALSE(manager->registerArchive(archive, String("krf"), FUID()));
    EXPECT_FALSE(manager->registerArchive(archive, String("krf"), String("not an id")));
    // Registered again for the fixture's tear-down.
    EXPECT_TRUE(manager->registerArchive(archive, String("krf"), id));
}

TEST_F(FArchiveManagerTest, ListsMountedArchivesAsVolumes) {
    CmArray volumes;
    volumes.setOwnership(CmContainer::kOwns);
    manager->addVolumes(&volumes);
    // Exactly one holds only while no other test has left an archive mounted.
    ASSERT_EQ(volumes.getCount(), 1);
    auto* root = static_cast<FNPath*>(volumes.at(0));
    EXPECT_EQ(manager->archiveForPath(root), archive);
    Held<FPath> member(manager->memberPath(root));
    ASSERT_TRUE(member);
    EXPECT_TRUE(member->isRoot());
    EXPECT_TRUE(manager->isArchiveRoot(root));
    CmArray all;
    all.setOwnership(CmContainer::kOwns);
    FNFileSystem::instance()->collectVolumes(&all, 64);
    // Just a lower bound, since what else the file system lists is not fixed by this test.
    EXPECT_GE(all.getCount(), 1);
}

// The readers' archive stays mounted throughout, while the third thread works on a different type
// and id. Each of the 2 x 200 opens must therefore succeed, and a single one lost to a mount in
// progress leaves the count below 400.
TEST(FArchiveManagerThreaded, OpensArchivePathsFromTwoThreadsWhileMounting) {
    FArchiveManager* manager = FArchiveManager::instance();
    Held<MemoryArchive> archive(new MemoryArchive);
    manager->registerArchive(archive.get(), String("krf"), String(kId));
    std::atomic<int> opened{0};
    auto reader = [&] {
        PathPtr top = archivePath(std::string("krf://") + kId + "/top.txt");
        for (int i = 0; i < 200; i++) {
            if (FStream* stream = FNFileSystem::instance()->openRead(top.get(), 1, nullptr)) {
                opened++;
                FNFileSystem::instance()->closeStream(stream);
            }
        }
    };
    auto mounter = [&] {
        for (int i = 0; i < 200; i++) {
            // A fresh archive each round, unmounted before Held lets go of it at the end of the
            // loop body.
            Held<MemoryArchive> other(new MemoryArchive);
            manager->registerArchive(other.get(), String("qzwsound"),
                                     String("FEDCBA9876543210FEDCBA9876543210"));
            manager->unregisterArchive(String("qzwsound"),
                                       String("FEDCBA9876543210FEDCBA9876543210"), true);
        }
    };
    std::thread a(reader), b(reader), c(mounter);
    // All three threads must have ended before the count is read and the archive they use is
    // unmounted.
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(opened.load(), 400);
    manager->unregisterArchive(String("krf"), String(kId), true);
}

}  // namespace
