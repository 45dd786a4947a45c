/*
 * Checks how FVFileSystem maps virtual paths, rooted at "/", onto a native folder or onto an
 * archive made by a handler registered for a file's type. The fixture builds a small folder to
 * serve as the root and puts one more file beside it, outside the root. Each test sends virtual
 * paths through a system of its own; those on the native folder compare the answers with the files
 * on disk, so that a refusal is shown by the unchanged files and not by the return value alone.
 * Paths the system returns are released by the test, and streams go back through closeStream.
 */
#include "storage/fvfilesystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "containers/ffiletype.h"
#include "containers/fmemorystream.h"
#include "storage/ffilearchive.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

std::string fullOf(const FPath* path) {
    String text;
    path->getFullPath(text);
    return text8(text);
}

class FVFileSystemTest : public ::testing::Test {
protected:
    // Runs before each test on a new temporary folder, so no test sees another's changes. Parents
    // are made before what they hold, and a failed step here keeps the test body from running. The
    // file secret.txt lies next to skin, where only a path that climbs out of the root could reach
    // it.
    void SetUp() override {
        ASSERT_TRUE(folder.makeFolder("skin"));
        ASSERT_TRUE(folder.makeFolder("skin/images"));
        ASSERT_TRUE(folder.write("skin/images/knob.png", "png!"));
        ASSERT_TRUE(folder.write("skin/skin.xml", "<skin/>"));
        ASSERT_TRUE(folder.write("secret.txt", "secret"));
        root = nativePath(folder / "skin", FPath::kFolder);
    }

    TemporaryFolder folder;
    PathPtr root;
};

TEST_F(FVFileSystemTest, TranslatesVirtualPathsBelowANativeFolder) {
    FVFileSystem system(root.get(), true);
    ASSERT_TRUE(system.isValid());
    FPath rootPath(ConstString(u"/"), FPath::kFolder);
    // The path returned is a new object that the test has to release, which Held does.
    Held<FPath> base(system.toBasePath(&rootPath));
    EXPECT_EQ(posixOf(base.get()), folder / "skin");

    FPath knob(ConstString(u"/images/knob.png"), FPath::kFile);
    Held<FPath> knobBase(system.toBasePath(&knob));
    EXPECT_EQ(posixOf(knobBase.get()), folder / "skin/images/knob.png");
    // Back again from the native path: the part up to skin is cut off and the virtual path from
    // the start comes out.
    Held<FPath> back(system.toVirtualPath(knobBase.get()));
    EXPECT_EQ(fullOf(back.get()), "/images/knob.png");

    EXPECT_TRUE(system.exists(&knob));
    EXPECT_EQ(system.getFileSize(&knob), 4);
    FStream* stream = system.openRead(&knob, 1, nullptr);
    ASSERT_NE(stream, nullptr);
    char bytes[4];
    EXPECT_EQ(stream->readRaw(bytes, 4), 4);
    EXPECT_TRUE(system.closeStream(stream));

    FFileIterator* iterator = system.newIterator(&rootPath, 0);
    ASSERT_NE(iterator, nullptr);
    // A new iterator stands before its first entry, so current gives null until next has been
    // called.
    EXPECT_EQ(iterator->current(), nullptr);
    std::vector<std::string> entries;
    while (FPath* entry = iterator->next()) entries.push_back(fullOf(entry));
    iterator->dropReference();
    // A folder's entries come in no set order, so they are sorted before the comparison. Only the
    // root's direct entries are expected: knob.png, one level down, is not among them.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"/images", "/skin.xml"}));
}

TEST_F(FVFileSystemTest, ReadOnlyRefusesEveryWrite) {
    FVFileSystem system(root.get(), true);
    FPath xml(ConstString(u"/skin.xml"), FPath::kFile);
    FPath copyPath(ConstString(u"/copy.xml"), FPath::kFile);
    FPath folderPath(ConstString(u"/images"), FPath::kFolder);
    FPath newFolder(ConstString(u"/made"), FPath::kFolder);
    EXPECT_EQ(system.createFile(&copyPath, 2, nullptr), nullptr);
    // Opening for writing (read-write, or read-write as well) is a write.
    for (int32 mode : {int32(FNFileSystem::kModeReadWrite), int32(FNFileSystem::kModeReadWriteToo),
                       int32(FNFileSystem::kModeReadWrite | FNFileSystem::kModeDescriptor)}) {
        SCOPED_TRACE(mode);
        FStream* opened = system.openRead(&xml, mode, nullptr);
        EXPECT_EQ(opened, nullptr);
        // Should a stream be opened after all, it is closed here, so that the failure does not
        // also leave a file open for the checks that follow.
        if (opened)
            system.closeStream(opened);
    }
    EXPECT_FALSE(system.remove(&xml));
    EXPECT_FALSE(system.rename(&xml, u"other.xml"));
    EXPECT_FALSE(system.move(&xml, &copyPath, false));
    EXPECT_FALSE(system.copy(&xml, &copyPath, nullptr, nullptr));
    EXPECT_FALSE(system.createFolder(&newFolder));
    EXPECT_FALSE(system.removeFolder(&folderPath, true));
    // The disk is asked directly, past the system under test: the old files are whole, and no
    // target of a refused call exists.
    EXPECT_EQ(folder.read("skin/skin.xml"), "<skin/>");
    EXPECT_TRUE(folder.exists("skin/images/knob.png"));
    for (const char* name : {"skin/copy.xml", "skin/other.xml", "skin/made"})
        EXPECT_FALSE(folder.exists(name)) << name;

    // Reading stays open to it.
    FStream* reading = system.openRead(&xml, 1, nullptr);
    ASSERT_NE(reading, nullptr);
    EXPECT_TRUE(system.closeStream(reading));

    // The same object now allows writing, and the same kinds of call succeed. This shows that the
    // refusals above came from the read-only setting and not from bad paths.
    system.setWritable(true);
    EXPECT_TRUE(system.copy(&xml, &copyPath, nullptr, nullptr));
    EXPECT_EQ(folder.read("skin/copy.xml"), "<skin/>");
    FStream* writing = system.openRead(&copyPath, FNFileSystem::kModeReadWrite, nullptr);
    ASSERT_NE(writing, nullptr);
    // Writes the character the file already starts with, so its text stays "<skin/>".
    EXPECT_EQ(writing->writeRaw("<", 1), 1);
    EXPECT_TRUE(system.closeStream(writing));
    // The new name is a bare name, not a path: the file stays in its folder and is found as
    // /other.xml.
    EXPECT_TRUE(system.rename(&copyPath, u"other.xml"));
    FPath other(ConstString(u"/other.xml"), FPath::kFile);
    EXPECT_TRUE(system.remove(&other));
    EXPECT_FALSE(folder.exists("skin/other.xml"));
    FStream* made = system.createFile(&copyPath, 2, nullptr);
    ASSERT_NE(made, nullptr);
    system.closeStream(made);
    EXPECT_TRUE(system.remove(&copyPath));
    EXPECT_FALSE(folder.exists("skin/copy.xml"));
}

TEST_F(FVFileSystemTest, VirtualPathsNeverClimbAboveTheRoot) {
    // Made writable, so that the refused removal below can only come from the path.
    FVFileSystem system(root.get(), false);
    FPath climbing(ConstString(u"/../secret.txt"), FPath::kFile);
    // From skin, one step up would lead to the real secret.txt. The path has no native counterpart
    // at all, so the answer is null and the calls below fail without touching the file.
    EXPECT_EQ(system.toBasePath(&climbing), nullptr);
    EXPECT_FALSE(system.exists(&climbing));
    EXPECT_EQ(system.openRead(&climbing, 1, nullptr), nullptr);
    EXPECT_FALSE(system.remove(&climbing));
    EXPECT_TRUE(folder.exists("secret.txt"));
}

// The handler the last test registers. It ignores the path it is given and returns a new archive
// held in memory, with a single member a.txt of three bytes; the test can thus tell the handler's
// answers from those of the file on disk.
FFileSystem* memoryArchiveFor(const FPath*) {
    class Archive : public FFileArchive {
    public:
        // The base gets no stream at first; the stream and the tree are put in place in this body.
        // A virtual call made from here reaches the createNode below, which it would not do from
        // the base's constructor.
        Archive() : FFileArchive(static_cast<FStream*>(nullptr)) {
            auto* stream = new FMemoryStream;
            stream->writeRaw("abc", 3);
            archiveStream = stream;
            makeNode(FPath(ConstString(u"/"), FPath::kFolder))
                ->addChild(new FFileArchiveMember(false, ConstString(u"a.txt"), 0, 3, 3));
        }
        FFileArchiveNode* createNode(bool folder) override {
            return new FFileArchiveMember(folder);
        }
    };
    return new Archive;
}

TEST_F(FVFileSystemTest, AFileOfARegisteredTypeIsServedByItsHandler) {
    // Static because the registration keeps to the process, not to the test: the type's address is
    // handed over and must stay good. The flag keeps a repeated run in the same process from
    // registering the handler twice.
    static FFileType type(0x6B726678);
    static bool registered = false;
    type.setDosType(String("krfx"));
    if (!registered) {
        FVFileSystem::registerHandler(&type, &memoryArchiveFor);
        registered = true;
    }
    ASSERT_TRUE(folder.write("pack.krfx", "packed"));
    PathPtr packed = nativePath(folder / "pack.krfx");
    // The type is set on the path itself, and it is the type the handler was registered for.
    packed->setFileType(type);
    FVFileSystem system(packed.get(), true);
    ASSERT_TRUE(system.isValid());
    FPath member(ConstString(u"/a.txt"), FPath::kFile);
    // Over an archive there is no native folder to translate to, so the virtual path comes back
    // unchanged.
    Held<FPath> same(system.toBasePath(&member));
    EXPECT_EQ(fullOf(same.get()), "/a.txt");
    EXPECT_TRUE(system.exists(&member));
    EXPECT_EQ(system.getFileSize(&member), 3);

    ASSERT_TRUE(folder.write("plain.unknowntype", "x"));
    PathPtr plain = nativePath(folder / "plain.unknowntype");
    // A file of a type without a handler gives a system that is not valid but can still be asked:
    // the calls below answer false or null.
    FVFileSystem invalid(plain.get(), true);
    EXPECT_FALSE(invalid.isValid());
    String volume("untouched");
    EXPECT_FALSE(invalid.getVolumeName(&member, volume));
    // The text is emptied even though the call fails, so a caller does not go on with an old name.
    EXPECT_EQ(text8(volume), "");
    EXPECT_FALSE(invalid.exists(&member));
    EXPECT_EQ(invalid.openRead(&member, 1, nullptr), nullptr);
}

}  // namespace
