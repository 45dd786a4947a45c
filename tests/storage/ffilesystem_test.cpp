/*
 * Checks the copying of a file from one file system to another, and what the base file system
 * answers for operations that a derived class does not supply. Most copies run between two
 * in-memory file systems, which can misstate a size or fail reads on demand. Data comes from the
 * source's openRead, goes into the stream made by the target's createFile, and is stored as a file
 * there once closeStream is called. A recording hook follows the progress and can cancel midway.
 * One further test uses real files to check that a destination is not replaced without leave.
 */
#include "storage/ffilesystem.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "containers/cmtime.h"
#include "containers/fmemorystream.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fpath.h"
#include "storage/uprogresshook.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;

namespace {

// The text is widened first so that chars16 can supply it. A null result becomes an empty key,
// because a std::u16string must not be built from a null pointer.
std::u16string keyOf(FPath* path) {
    String text;
    path->getFullPath(text);
    text.widen(0);
    return text.chars16() ? std::u16string(text.chars16()) : std::u16string();
}

// A stream that fails every read.
class BrokenStream : public FMemoryStream {
public:
    // Writing still works, so openRead can fill this stream like any other. The -1 sets an error
    // apart from the 0 that marks the end.
    int64 readRaw(void*, int64) override { return -1; }
};

// A file system of files held in memory; what is written reaches it when the
// stream is closed.
class MemoryFileSystem : public FFileSystem {
public:
    MemoryFileSystem* clone() const override { return nullptr; }

    FStream* openRead(FPath* path, int32, int32*) override {
        auto found = files.find(keyOf(path));
        if (found == files.end())
            return nullptr;
        FMemoryStream* stream = failReads ? new BrokenStream : new FMemoryStream;
        stream->writeRaw(found->second.data(), static_cast<int64>(found->second.size()));
        // Filling the stream left its position at the end; without this the copy would read
        // nothing.
        stream->rewind();
        return stream;
    }
    FStream* createFile(FPath* path, int32, int32*) override {
        auto* stream = new FMemoryStream;
        // Only streams made for writing are entered here. closeStream relies on that to tell them
        // from those of openRead, whose contents must not be stored again.
        written[stream] = keyOf(path);
        // The name exists, with its old contents gone, from the moment of creation and not only
        // after closing.
        files[keyOf(path)] = "";
        return stream;
    }
    bool closeStream(FStream* stream) override {
        auto found = written.find(stream);
        // If the name was removed while the stream was open, closing must not bring the file back.
        // The cast below holds because createFile enters nothing but FMemoryStream objects.
        if (found != written.end() && files.count(found->second)) {
            auto* memory = static_cast<FMemoryStream*>(stream);
            files[found->second].assign(reinterpret_cast<char*>(memory->getData()),
                                        static_cast<size_t>(memory->getSize()));
        }
        // The entry goes before the reference is dropped, since a later stream could be given the
        // same address and be taken for this one. For a stream opened for reading, erase finds
        // nothing.
        written.erase(stream);
        stream->dropReference();
        return true;
    }
    bool exists(FPath* path) override { return files.count(keyOf(path)) != 0; }
    bool remove(FPath* path) override { return files.erase(keyOf(path)) != 0; }
    int64 getFileSize(FPath* path) override {
        // A value other than zero replaces the true size for any path, which lets a three-byte
        // file pass for a huge one.
        if (reportedSize)
            return reportedSize;
        auto found = files.find(keyOf(path));
        return found == files.end() ? 0 : static_cast<int64>(found->second.size());
    }

    std::map<std::u16string, std::string> files;
    std::map<FStream*, std::u16string> written;
    int64 reportedSize = 0;
    bool failReads = false;
};

// Keeps what a copy tells its hook; cancels once the value reaches a limit.
class RecordingHook : public UProgressHook {
public:
    void beginProgress() override {
        calls++;
        // Beginning, ending and the cancel flag are passed on to the base class, so that its
        // nesting count and flag pointer stay true for the tests that query them.
        UProgressHook::beginProgress();
    }
    void endProgress() override {
        calls++;
        UProgressHook::endProgress();
    }
    void setMax(int32 v) override {
        calls++;
        max = v;
    }
    void setValue(int32 v) override {
        calls++;
        value = v;
        // A limit of 0 turns cancelling off. Otherwise the hook needs a flag to write to, be it
        // the test's own or one the copy has set for the time of its run.
        if (cancelAt && v >= cancelAt && cancelFlag)
            *cancelFlag = 1;
    }
    void setTitle(const char16* t) override {
        calls++;
        text = t;
    }
    void setCancelFlag(int32* flag) override {
        calls++;
        UProgressHook::setCancelFlag(flag);
    }

    int calls = 0;
    // Starting at -1 keeps "never told" apart from a reported 0.
    int32 max = -1;
    int32 value = -1;
    int32 cancelAt = 0;
    std::u16string text;
};

class CopyFileTest : public ::testing::Test {
protected:
    CopyFileTest()
        : source(u"/a/source.bin", FPath::kFile), target(u"/b/target.bin", FPath::kFile) {}

    bool copy(UProgressHook* hook, bool overwrite = false) {
        return FFileSystem::copyFile(&from, &source, &to, &target, hook, overwrite, nullptr);
    }

    MemoryFileSystem from;
    MemoryFileSystem to;
    FPath source;
    FPath target;
};

TEST_F(CopyFileTest, CopiesEveryBlockAcrossFileSystemsAndReportsProgress) {
    std::string contents;
    // Three full blocks and 17 bytes make the last read a short one. The pattern starts with a
    // zero byte, so a copy that treated the data as text would be caught.
    for (int i = 0; i < 3 * FFileSystem::kCopyBlockSize + 17; i++)
        contents += static_cast<char>(i * 7);
    from.files[u"/a/source.bin"] = contents;
    RecordingHook hook;
    ASSERT_TRUE(copy(&hook));
    EXPECT_EQ(to.files[u"/b/target.bin"], contents);
    EXPECT_EQ(hook.max, static_cast<int32>(contents.size()));
    EXPECT_EQ(hook.value, static_cast<int32>(contents.size()));
    EXPECT_EQ(hook.text, u"Copying File: source.bin");
    // Beginnings and endings must balance, and a hook that came without a cancel flag must be left
    // without one.
    EXPECT_EQ(hook.getNesting(), 0);
    EXPECT_EQ(hook.getCancelFlag(), nullptr);
}

TEST_F(CopyFileTest, RefusesMissingSourceAndExistingDestinationUnlessOverwriting) {
    EXPECT_FALSE(copy(nullptr));
    // The refusal must come before anything is created in the target.
    EXPECT_TRUE(to.files.empty());

    from.files[u"/a/source.bin"] = "new";
    to.files[u"/b/target.bin"] = "old";
    EXPECT_FALSE(copy(nullptr));
    EXPECT_EQ(to.files[u"/b/target.bin"], "old");
    EXPECT_TRUE(copy(nullptr, true));
    EXPECT_EQ(to.files[u"/b/target.bin"], "new");
}

// The native file system, but blind to every name: what another process
// makes after the test still meets the copy.
class BlindFileSystem : public FFileSystem {
public:
    FFileSystem* clone() const override { return new BlindFileSystem; }
    // This answer gets the copy past its own test for an existing destination, so a refusal has to
    // come from createFile.
    bool exists(FPath*) override { return false; }
    FStream* createFile(FPath* path, int32 mode, int32* error) override {
        return native()->createFile(path, mode, error);
    }
    FStream* openRead(FPath* path, int32 mode, int32* error) override {
        return native()->openRead(path, mode, error);
    }
    bool closeStream(FStream* stream) override { return native()->closeStream(stream); }
    bool remove(FPath* path) override { return native()->remove(path); }

private:
    static FFileSystem* native() { return FNFileSystem::instance(); }
};

TEST(CopyFile, NeverReplacesADestinationThatAppearedAfterTheTest) {
    KestrovanTest::TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(folder.write("source.bin", "new"));
    ASSERT_TRUE(folder.write("target.bin", "old"));
    FNPath source(FPath::kFile), target(FPath::kFile);
    ASSERT_TRUE(source.setFromPosixPath((folder / "source.bin").c_str()));
    ASSERT_TRUE(target.setFromPosixPath((folder / "target.bin").c_str()));
    BlindFileSystem blind;
    // The false must come from the creation itself, which has to fail on an existing file when
    // overwriting is not allowed. The old bytes must survive as well, so a failed copy may not
    // remove a destination it did not make.
    EXPECT_FALSE(FFileSystem::copyFile(FNFileSystem::instance(), &source, &blind, &target, nullptr,
                                       false, nullptr));
    EXPECT_EQ(folder.read("target.bin"), "old");
    EXPECT_TRUE(FFileSystem::copyFile(FNFileSystem::instance(), &source, &blind, &target, nullptr,
                                      true, nullptr));
    EXPECT_EQ(folder.read("target.bin"), "new");
}

TEST_F(CopyFileTest, EmptySourceMakesEmptyDestinationWithoutTouchingTheHook) {
    from.files[u"/a/source.bin"] = "";
    RecordingHook hook;
    ASSERT_TRUE(copy(&hook));
    EXPECT_EQ(to.files.count(u"/b/target.bin"), 1u);
    // The counter also covers beginning, ending and setting the title or flag, so zero means the
    // hook was not called at all.
    EXPECT_EQ(hook.calls, 0);
}

TEST_F(CopyFileTest, HugeSourceRaisesTheDivisorSoValuesFitIn31Bits) {
    from.files[u"/a/source.bin"] = "abc";
    from.reportedSize = 3000000000LL;
    RecordingHook hook;
    ASSERT_TRUE(copy(&hook));
    // 3000000000 exceeds the 31-bit limit of 2147483647, so the divisor goes from 1 to 2 and the
    // maximum becomes 1500000000. The three bytes really copied give 3 / 2 = 1. The copy still
    // succeeds, so it ends where the data ends and not at the reported size.
    EXPECT_EQ(hook.max, 1500000000);
    EXPECT_EQ(hook.value, 1);

    RecordingHook scaled;
    scaled.setScaleDivisor(1000);
    // The first copy left a target behind, hence the overwrite. A divisor of 1000 already brings
    // the size down to 3000000, so it is kept as it is.
    ASSERT_TRUE(copy(&scaled, true));
    EXPECT_EQ(scaled.max, 3000000);
}

TEST_F(CopyFileTest, CancellingRemovesTheDestinationAndKeepsTheHooksOwnFlag) {
    from.files[u"/a/source.bin"] = std::string(2 * FFileSystem::kCopyBlockSize + 5, 'x');
    // Without a flag of its own the hook can cancel only if the copy lends it one, which must be
    // taken away again afterwards. With its own flag, that same flag must receive the 1 and stay
    // in place.
    for (bool ownFlag : {false, true}) {
        SCOPED_TRACE(ownFlag);
        RecordingHook hook;
        int32 flag = 0;
        if (ownFlag)
            hook.setCancelFlag(&flag);
        // The limit is reached when the first of the three reads is reported, so the copy stops
        // with data left over.
        hook.cancelAt = FFileSystem::kCopyBlockSize;
        EXPECT_FALSE(copy(&hook));
        EXPECT_TRUE(to.files.empty());
        EXPECT_EQ(hook.getCancelFlag(), ownFlag ? &flag : nullptr);
        EXPECT_EQ(flag, ownFlag ? 1 : 0);
        // Had another block been copied after the cancellation, a higher value would stand here.
        EXPECT_EQ(hook.value, FFileSystem::kCopyBlockSize);
    }
}

TEST_F(CopyFileTest, ReadErrorFailsInsteadOfLeavingAShortCopy) {
    from.files[u"/a/source.bin"] = "abc";
    from.failReads = true;
    // If -1 were taken for the end of the data, the copy would report success and leave an empty
    // target.
    EXPECT_FALSE(copy(nullptr));
    EXPECT_TRUE(to.files.empty());
}

// A file system that supplies nothing of its own.
class BareFileSystem : public FFileSystem {
public:
    BareFileSystem* clone() const override { return nullptr; }
};

TEST(FFileSystem, OperationsNotSuppliedAnswerThatNothingWasDone) {
    BareFileSystem system;
    FPath path(u"/x/y.txt", FPath::kFile);
    int32 error = 0;
    EXPECT_EQ(system.openRead(&path, 1, &error), nullptr);
    EXPECT_EQ(system.createFile(&path, 2, &error), nullptr);
    EXPECT_FALSE(system.exists(&path));
    EXPECT_FALSE(system.copy(&path, &path, nullptr, nullptr));
    EXPECT_EQ(system.newIterator(&path, 0), nullptr);
    EXPECT_EQ(system.countEntries(&path, true, true, nullptr), 0);
    CmTime modified, created;
    modified.setSeconds(5);
    // The answer is true, yet the times are left as they were: the 5 set beforehand is still
    // there.
    EXPECT_TRUE(system.getFileTime(&path, modified, created));
    EXPECT_EQ(modified.getSeconds(), 5u);
    String name("a*b");
    EXPECT_TRUE(system.makeValidName(name, 0, true));
    // The name is accepted and stays unchanged, asterisk included.
    EXPECT_EQ(name.compareFrom(0, ConstString("a*b")), 0);
    // The operations that returned null did not write to the error variable either.
    EXPECT_EQ(error, 0);
    // BareFileSystem overrides nothing but clone, so it answers to the class name of its base.
    EXPECT_TRUE(system.isOfClass("FFileSystem", false));
    EXPECT_TRUE(system.isOfClass("CmObject", true));
}

}  // namespace
