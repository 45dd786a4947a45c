/*
 * Checks the resource archive class from both sides: some tests pack a folder and compare the
 * resulting file with bytes assembled by hand, others hand-assemble a file and read it back
 * through the class. The byte helpers at the top spell out the layout, which is a 25-byte header,
 * member data, directory records and a trailer of 16 or 48 bytes. The fixture owns a temporary
 * folder with an "in" folder as source and "out.krf" as the usual target, and it supplies the
 * steps for building, opening and reading. Alerts and the last key set are recorded in globals,
 * because the code under test reaches them through a plain function pointer and through engines it
 * creates itself. A test has to drop its archives before it ends, since the teardown counts the
 * engines still alive.
 */
#include "storage/fresourcearchive.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/onetimeprocedure.h"
#include "containers/ffiletype.h"
#include "containers/fmemorystream.h"
#include "storage/fcompressionstream.h"
#include "storage/fencryptionkey.h"
#include "storage/fnfilesystem.h"
#include "storage/fvfilesystem.h"
#include "storage/ualert.h"
#include "storage/uprogresshook.h"
#include "support/compressionengines.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Each cast to char keeps the low 8 bits of its shifted value, so le32(25) gives the bytes 19 00
// 00 00 in hex. The braces build the string from a list of characters, so zero bytes count towards
// its length instead of ending it.
std::string le32(uint32 v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// The low half goes first, so le64(25) is le32(25) followed by four zero bytes.
std::string le64(uint64 v) {
    return le32(static_cast<uint32>(v)) + le32(static_cast<uint32>(v >> 32));
}

// These are 25 bytes including CR and LF, which is why the first member in the expected records
// has offset 25.
const std::string kHeader = "Kestrovan Resource File\r\n";

// A directory record as a version-1 or version-2 writer lays it out.
std::string record32(uint32 flags, uint32 offset, uint32 size, const std::string& name) {
    // The literal "\0" would append nothing, so the terminating zero is built as a one-character
    // string. A record takes 13 bytes plus its name, for example 16 for "sub".
    return le32(flags) + le32(offset) + le32(size) + name + std::string(1, '\0');
}

// Four fields of 4 bytes make 16, and the third field states that same length.
std::string trailer1(uint32 directorySize, uint32 count) {
    return le32(directorySize) + le32(count) + le32(16) + "KRFF";
}

// The first 32 bytes are where a version-3 trailer holds the engine's ID as text. With the four
// fields after them the trailer is 48 bytes long, as its third field says.
std::string trailer2(uint32 directorySize, uint32 count, const char* tag = "KRF2") {
    return std::string(32, '\0') + le32(directorySize) + le32(count) + le32(48) + tag;
}

// Data, then the records, then a version-1 trailer.
std::string archive1(const std::string& data, const std::string& records, uint32 count) {
    // The directory size is measured from the records, but the count is taken as given, so a case
    // can claim more records than it supplies.
    return kHeader + data + records + trailer1(static_cast<uint32>(records.size()), count);
}

// Repeats an 18-character phrase, so a compressor finds matches throughout. The index wraps at 18,
// the phrase's length with its trailing space.
std::string sampleText(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; i++) text += "compressible text "[i % 18];
    return text;
}

// The fixed seed gives the same bytes on each run, so whether the data can be compressed does not
// vary between runs.
std::string noise(size_t count) {
    std::mt19937 random(7);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Filled by recordAlert() and emptied in the fixture's SetUp(), so a test sees just its own
// alerts.
std::vector<std::u16string> gAlerts;

int32 recordAlert(const char16* text, int32, const char16*, const char16*, const char16*, bool*) {
    gAlerts.emplace_back(text);
    return 1;
}

// Cancels after a number of values.
class CountingHook : public UProgressHook {
public:
    // Calls are counted, not values compared: with cancelAfter at 1 the first call cancels,
    // whatever value it carries. Without a cancel flag installed the hook can only count, so a
    // cancelling test depends on somebody having set one.
    void setValue(int32 v) override {
        value = v;
        if (++calls >= cancelAfter && cancelFlag)
            *cancelFlag = 1;
    }
    int32 getValue() const override { return value; }
    // Goes through setValue(), so a step forward counts as a call and can cancel too.
    void advance(int32 delta) override { setValue(value + delta); }
    void setMax(int32 v) override { max = v; }
    int32 value = 0, max = -1, calls = 0, cancelAfter = 1 << 30;
};

// An engine that "enciphers": it transforms every entry and holds a key,
// which the tests can watch.
class KeyedEngine : public ZlibEngine {
public:
    KeyedEngine() : ZlibEngine(kEnciphers) {}
    // Keeps the key twice: in this engine, for getKey(), and as plain bytes in the static lastSet,
    // which can be read without a pointer to the engine that got it.
    bool setKey(const FEncryptionKey& given) override {
        key.assign(given);
        lastSet = std::string(reinterpret_cast<const char*>(given.getBytes()),
                              static_cast<size_t>(given.getLength()));
        return true;
    }
    bool getKey(FEncryptionKey& out) const override {
        out.assign(key);
        return true;
    }
    FEncryptionKey key;
    // Shared by all KeyedEngine objects and not reset by the fixture. A test that checks it has to
    // clear it first.
    inline static std::string lastSet;
};

class FResourceArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(folder.makeFolder("in"));
        FResourceArchive::initialize();
        gAlerts.clear();
        // The program's alert box, as the dialogs' library installs it.
        previousAlertBox = AlertGlobals::alertBox;
        // The alert box is a global pointer, so the old value is kept in previousAlertBox and put
        // back in TearDown(). Otherwise later tests in the same process would still report into
        // gAlerts.
        AlertGlobals::alertBox = &recordAlert;
    }
    void TearDown() override {
        AlertGlobals::alertBox = previousAlertBox;
        // Catches a leaked engine. An archive that a test forgets to drop would keep its engine
        // alive and fail here, even if the test's own checks pass.
        EXPECT_EQ(ZlibEngine::live, 0);
    }

    AlertPresenter previousAlertBox = nullptr;

    // The folder "in" packed into "out.krf"; the file's bytes.
    std::string build(int32 flags, const FUID* engine = nullptr, bool* result = nullptr) {
        // A failed build does not fail the test by itself: the outcome is handed over only through
        // result, and otherwise shows just in the bytes returned. The file is read after close()
        // and dropReference(), when the archive has finished with it.
        PathPtr out = nativePath(folder / "out.krf");
        PathPtr in = nativePath(folder / "in", FPath::kFolder);
        auto* archive = new FResourceArchive(*out);
        bool done = archive->buildFromFolder(in.get(), flags, engine, nullptr);
        if (result)
            *result = done;
        archive->close();
        archive->dropReference();
        return folder.read("out.krf");
    }

    // An archive over the named file, opened.
    FResourceArchive* opened(const std::string& name) {
        // The caller gets the one reference and must drop it. When open() fails, the reference is
        // dropped here and null is returned, so a refused file needs no clean-up in the test.
        PathPtr path = nativePath(folder / name);
        auto* archive = new FResourceArchive(*path);
        if (!archive->open()) {
            archive->dropReference();
            return nullptr;
        }
        return archive;
    }

    // The member's bytes read through the archive; "<none>" when it does not
    // open.
    static std::string readMember(FResourceArchive* archive, const char16* memberPath) {
        // Reads in blocks of up to 1000 bytes, so larger members take several reads. The loop ends
        // at zero or a negative result, so a read error yields the bytes so far, and the
        // comparison in the test then shows the loss. The stream goes back to the archive that
        // opened it.
        FPath path(ConstString(memberPath), FPath::kFile);
        FStream* stream = archive->openRead(&path, 0, nullptr);
        if (!stream)
            return "<none>";
        std::string bytes;
        char block[1000];
        int64 got;
        while ((got = stream->readRaw(block, sizeof block)) > 0) bytes.append(block, size_t(got));
        archive->closeStream(stream);
        return bytes;
    }

    // Lists the direct children in their linked order without descending, so comparisons check the
    // order as well as the names.
    static std::vector<std::string> names(FFileArchiveNode* folderNode) {
        std::vector<std::string> out;
        for (CmILink* link = folderNode->getChildren().getHead(); link; link = link->getNext()) {
            String name;
            static_cast<FFileArchiveNode*>(link)->getName(name);
            out.push_back(text8(name));
        }
        return out;
    }

    // Members are destroyed in reverse order, so the registry goes before the folder, and both
    // outlive TearDown().
    TemporaryFolder folder;
    CompressionEngines registry;
};

// --- The format, byte for byte -------------------------------------------------

TEST_F(FResourceArchiveTest, EmptyArchiveIsFortyOneBytesEndingInKRFF) {
    std::string bytes = build(FResourceArchive::kSubFolders);
    // 25 bytes of header and 16 of trailer make 41, which puts the tag at 37.
    EXPECT_EQ(bytes, kHeader + trailer1(0, 0));
    EXPECT_EQ(bytes.size(), 41u);
    EXPECT_EQ(bytes.substr(37), "KRFF");
}

TEST_F(FResourceArchiveTest, FolderWithOneFileIsThreeRecordsAfterTheData) {
    ASSERT_TRUE(folder.makeFolder("in/sub"));
    ASSERT_TRUE(folder.write("in/sub/a.txt", "hello"));
    std::string records =
        record32(9, 0, 0, "sub") + record32(10, 25, 5, "a.txt") + record32(9, 0, 0, "..");
    // The directory is a walk: the first record enters "sub", the file lands there, and ".." steps
    // back out. The three records take 16 + 18 + 15 = 49 bytes, so the file has 25 + 5 + 49 + 16 =
    // 95.
    EXPECT_EQ(build(FResourceArchive::kSubFolders), archive1("hello", records, 3));

    FResourceArchive* archive = opened("out.krf");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(readMember(archive, u"/sub/a.txt"), "hello");
    EXPECT_EQ(archive->getCompressionEngine(), nullptr);
    archive->dropReference();
}

TEST_F(FResourceArchiveTest, WithAnEngineTheArchiveIsVersionThree) {
    std::string text = sampleText(20000);
    ASSERT_TRUE(folder.write("in/big.txt", text));
    std::string bytes = build(FResourceArchive::kUseEngine, &ZlibEngine::kClassID);
    ASSERT_GT(bytes.size(), 25u + 48u);
    // The slices follow the trailer's layout: the ID at 0, the directory size at 32, the count at
    // 36, the trailer size at 40 and the tag at 44.
    std::string trailer = bytes.substr(bytes.size() - 48);
    EXPECT_EQ(trailer.substr(0, 32), "6F1D2A4E9B0C4E7DA1F35C28D4E7B690");
    EXPECT_EQ(trailer.substr(40, 4), le32(48));
    EXPECT_EQ(trailer.substr(44), "KRF3");
    // One record: flags 14, offset, stored and unpacked size as int64.
    uint32 directorySize = static_cast<uint8>(trailer[32]) | static_cast<uint8>(trailer[33]) << 8;
    // Two bytes of the size field are enough, because the single record takes 4 + 3 * 8 + 8 = 36
    // bytes. The casts to uint8 keep a byte of 0x80 or more from turning negative.
    std::string record = bytes.substr(bytes.size() - 48 - directorySize, directorySize);
    // With a single member, whatever is left after taking off trailer, directory and header is its
    // packed data. The packed size is thus derived from the file and not fixed to one zlib result.
    int64 stored = static_cast<int64>(bytes.size()) - 48 - directorySize - 25;
    EXPECT_EQ(record, le32(14) + le64(25) + le64(static_cast<uint64>(stored)) + le64(20000) +
                          "big.txt" + std::string(1, '\0'));
    EXPECT_LT(stored, 20000);

    FResourceArchive* archive = opened("out.krf");
    ASSERT_NE(archive, nullptr);
    ASSERT_NE(archive->getCompressionEngine(), nullptr);
    EXPECT_EQ(readMember(archive, u"/big.txt"), text);
    // The size of the open member is its unpacked size.
    FPath path(ConstString(u"/big.txt"), FPath::kFile);
    FStream* stream = archive->openRead(&path, 0, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(archive->getStreamFileSize(stream), 20000);
    archive->closeStream(stream);
    archive->dropReference();
}

TEST_F(FResourceArchiveTest, AnEngineThatCannotShrinkTheSampleStoresThePlainBytes) {
    std::string bytes = noise(10000);
    ASSERT_TRUE(folder.write("in/noise.bin", bytes));
    std::string file = build(FResourceArchive::kUseEngine, &ZlibEngine::kClassID);
    // The version follows from the engine being in use, not from a member being packed: the tag is
    // KRF3 although this member is stored plain.
    EXPECT_EQ(file.substr(file.size() - 4), "KRF3");
    EXPECT_EQ(file.substr(25, 10000), bytes);
    FResourceArchive* archive = opened("out.krf");
    ASSERT_NE(archive, nullptr);
    FPath path(ConstString(u"/noise.bin"), FPath::kFile);
    auto* entry = static_cast<FResourceEntry*>(archive->findNode(path));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getEntryFlags() & FResourceEntry::kCompressed, 0);
    EXPECT_EQ(readMember(archive, u"/noise.bin"), bytes);
    archive->dropReference();
}

TEST_F(FResourceArchiveTest, NamesBeyondAsciiAreStoredAsUtf8WithTheMark) {
    ASSERT_TRUE(folder.write("in/\xC3\xA9t\xC3\xA9", "x"));
    std::string bytes = build(0);
    // The bytes EF BB BF before the name are the UTF-8 byte order mark. They belong to the stored
    // form only, since the name read back below comes without them.
    std::string records = record32(10, 25, 1, "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(bytes, archive1("x", records, 1));
    FResourceArchive* archive = opened("out.krf");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(names(archive->getRoot()), std::vector<std::string>{"\xC3\xA9t\xC3\xA9"});
    archive->dropReference();
}

TEST_F(FResourceArchiveTest, ReadsTheRecordsOfEachVersion) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> names;
        std::string firstMember;
    };
    std::string longName(300, 'n');
    // The member data is "abc" at offset 25 in each case, so just the directory differs. A
    // top-level ".." ends the reading, so "b" is lost although the count covers it, whereas a name
    // with a path in it is skipped and the reading goes on to "ok". The count of 0x7FFFFFFF shows
    // that the directory's size is a limit of its own.
    const Case cases[] = {
        {"version 2",
         kHeader + "abc" + record32(10, 25, 3, "v2") +
             trailer2(static_cast<uint32>(record32(10, 25, 3, "v2").size()), 1),
         {"v2"},
         "abc"},
        {"300 characters keep 255",
         archive1("abc", record32(10, 25, 3, longName), 1),
         {std::string(255, 'n')},
         "abc"},
        {"a top-level '..' ends the directory",
         archive1("abc",
                  record32(10, 25, 3, "a") + record32(9, 0, 0, "..") + record32(10, 25, 3, "b"), 3),
         {"a"},
         "abc"},
        {"names that leave a folder are not linked",
         archive1(
             "abc",
             record32(10, 25, 3, "../up") + record32(10, 25, 3, "a/b") + record32(10, 25, 3, "ok"),
             3),
         {"ok"},
         "abc"},
        {"a count beyond the directory stops at its end",
         archive1("abc", record32(10, 25, 3, "a"), 0x7FFFFFFF),
         {"a"},
         "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(folder.write("case.krf", c.file));
        FResourceArchive* archive = opened("case.krf");
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(names(archive->getRoot()), c.names);
        String first;
        static_cast<FFileArchiveNode*>(archive->getRoot()->getChildren().getHead())->getName(first);
        // The path is made from the name as read, so the shortened one is looked up with its 255
        // characters and not with the 300 in the file.
        std::u16string memberPath = u"/" + std::u16string(first.chars16());
        EXPECT_EQ(readMember(archive, memberPath.c_str()), c.firstMember);
        archive->dropReference();
    }
}

TEST_F(FResourceArchiveTest, RefusesFilesThatAreNoResourceArchives) {
    // A valid archive from which the first two cases are cut, so each differs from a readable file
    // in one point. The third claims a directory of 65536 bytes in a file of 44, and the fourth
    // gives the trailer's length as 4 instead of 16.
    std::string good = archive1("abc", record32(10, 25, 3, "a"), 1);
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"LF without CR", "Kestrovan Resource File\n" + good.substr(25)},
        {"unknown tag", good.substr(0, good.size() - 4) + "KRFX"},
        {"directory beyond the file",
         kHeader + "abc" + le32(0x10000) + le32(1) + le32(16) + "KRFF"},
        {"trailer size too small", kHeader + le32(0) + le32(0) + le32(4) + "KRFF"},
        {"too short", "KRFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(folder.write("bad.krf", c.file));
        EXPECT_EQ(opened("bad.krf"), nullptr);
    }
    // A file of another kind is turned down silently. An alert is expected when the format is
    // right but its engine is missing, as a later test checks.
    EXPECT_TRUE(gAlerts.empty());
}

TEST_F(FResourceArchiveTest, AVersionOneOffsetOf2To31ReadsNegativeAndDoesNotOpen) {
    ASSERT_TRUE(folder.write("big.krf", archive1("abc", record32(10, 0x80000000u, 3, "a"), 1)));
    FResourceArchive* archive = opened("big.krf");
    ASSERT_NE(archive, nullptr);
    FPath path(ConstString(u"/a"), FPath::kFile);
    // The 32-bit field is taken as signed, so 0x80000000 becomes -2147483648. The archive itself
    // still opens, and the refusal comes when the member is opened.
    EXPECT_LT(archive->findNode(path)->getOffset(), 0);
    EXPECT_EQ(readMember(archive, u"/a"), "<none>");
    archive->dropReference();
}

TEST_F(FResourceArchiveTest, TheTrailersEngineIsMadeOnlyAmongRegisteredEngines) {
    std::string id = "6F1D2A4E9B0C4E7DA1F35C28D4E7B690";
    std::string records = record32(10, 25, 3, "a");
    // The member's flags are 10, as for plain data, so opening depends on the engine named in the
    // trailer and not on whether a member needs it.
    std::string file =
        kHeader + "abc" + records + id + le32(uint32(records.size())) + le32(1) + le32(48) + "KRF3";
    ASSERT_TRUE(folder.write("engine.krf", file));
    // The class exists by ID, but no engine of the category has it.
    registry.engines.clear();
    EXPECT_EQ(opened("engine.krf"), nullptr);
    // Shows that no engine was created through the class ID on the way to the refusal.
    EXPECT_EQ(registry.lastContext, nullptr);
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0], u"Resource File Error: Compression not supported!");

    // The same file now opens, so the empty list of engines was the sole reason for the failure
    // above.
    registry.engines = {[] { return new ZlibEngine; }};
    FResourceArchive* archive = opened("engine.krf");
    ASSERT_NE(archive, nullptr);
    EXPECT_NE(archive->getCompressionEngine(), nullptr);
    archive->dropReference();
}

TEST_F(FResourceArchiveTest, TheDetectorAndTheVirtualFileSystemKnowTheType) {
    ASSERT_TRUE(folder.write("in/a.txt", "abc"));
    build(0);
    PathPtr out = nativePath(folder / "out.krf");
    FStream* stream = FNFileSystem::instance()->openRead(out.get(), 5, nullptr);
    ASSERT_NE(stream, nullptr);
    // Detection gets just the stream, so the type has to be found from the content.
    EXPECT_EQ(FFileType::detectFromStream(stream), &FResourceArchive::getFileType());
    FNFileSystem::instance()->closeStream(stream);
    EXPECT_EQ(FResourceArchive::getFileType().getExtension(), FString(u"krf"));
}

// A plain TEST, because the fixture's SetUp() calls FResourceArchive::initialize() itself and
// would blur what start-up does. It needs a suite name of its own, since GoogleTest does not allow
// TEST and TEST_F in one suite. The child reports through its exit code, 0 for success.
TEST(FResourceArchiveStartUp, RegistersTheArchiveTypeButNotTheKeyTypeAtStartUp) {
    // In a child process: the registration stays for the run.
    EXPECT_EXIT(
        {
            OneTimeProcedure::initializeAll(0);
            bool ok = FFileType::findByExtension(u"krf") == &FResourceArchive::getFileType() &&
                      FFileType::findByExtension(u"key") == nullptr;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// --- Building -------------------------------------------------------------------

TEST_F(FResourceArchiveTest, EmptyFilesNeverEnterAnArchive) {
    ASSERT_TRUE(folder.write("in/empty", ""));
    ASSERT_TRUE(folder.write("in/one", "1"));
    // The empty file leaves no record and is not counted, so "one" is the single entry and starts
    // right after the header.
    EXPECT_EQ(build(0), archive1("1", record32(10, 25, 1, "one"), 1));
}

TEST_F(FResourceArchiveTest, SubFolderFlagsDecideWhichFoldersAreKept) {
    ASSERT_TRUE(folder.makeFolder("in/hollow"));
    // An empty file is not stored, so "hollow" counts as empty although it holds a file on disk.
    // Without kSubFolders it is left out whatever it contains.
    ASSERT_TRUE(folder.write("in/hollow/empty", ""));
    const struct {
        int32 flags;
        std::vector<std::string> names;
    } cases[] = {
        {FResourceArchive::kSubFolders | FResourceArchive::kDropEmptyFolders, {}},
        {FResourceArchive::kSubFolders, {"hollow"}},
        {0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        build(c.flags);
        FResourceArchive* archive = opened("out.krf");
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(names(archive->getRoot()), c.names);
        archive->dropReference();
    }
}

TEST_F(FResourceArchiveTest, AMemberStreamIsAWindowOfItsOwnBytes) {
    ASSERT_TRUE(folder.write("in/a", "first"));
    ASSERT_TRUE(folder.write("in/b", "second"));
    build(0);
    FResourceArchive* archive = opened("out.krf");
    ASSERT_NE(archive, nullptr);
    FPath path(ConstString(u"/a"), FPath::kFile);
    if (!archive->findNode(path))
        path = FPath(ConstString(u"/b"), FPath::kFile);
    FStream* stream = archive->openRead(&path, 0, nullptr);
    ASSERT_NE(stream, nullptr);
    int64 size = archive->findNode(path)->getSize();
    // The stream's end must be the member's end. From two bytes before it, a request for 10 bytes
    // yields 2; a stream over the whole file would run on into the next member or the directory.
    EXPECT_EQ(stream->seek(0, FStreamer::kSeekEnd), size);
    EXPECT_EQ(stream->seek(-2, FStreamer::kSeekEnd), size - 2);
    char bytes[10] = {};
    EXPECT_EQ(stream->readRaw(bytes, 10), 2);
    archive->closeStream(stream);
    archive->dropReference();
}

// Sees, as each member is added, what the folder holds.
class WatchingFilter : public ResourceArchiveFilter {
public:
    explicit WatchingFilter(const TemporaryFolder& folder) : folder(folder) {}
    bool accept(FPath*) override { return true; }
    // Called while the build is under way, so it reads from disk what another program would find
    // at that moment: the target's bytes, and whether the temporary file exists.
    void entryAdded(FResourceArchive*, FResourceEntry*) override {
        archiveSeen.push_back(folder.read("out.krf"));
        temporarySeen.push_back(folder.exists("~out.krf"));
    }
    void openFailed(FResourceArchive*, FResourceEntry*, int32&) override {}
    // A reference, so the folder must outlive the filter. The fixture's folder does.
    const TemporaryFolder& folder;
    std::vector<std::string> archiveSeen;
    std::vector<bool> temporarySeen;
};

TEST_F(FResourceArchiveTest, BuildingOverAnArchiveReplacesItOnlyWhenDone) {
    ASSERT_TRUE(folder.write("in/a", "alpha"));
    std::string before = build(0);
    ASSERT_TRUE(folder.write("in/b", "beta"));
    PathPtr out = nativePath(folder / "out.krf");
    PathPtr in = nativePath(folder / "in", FPath::kFolder);
    auto* archive = new FResourceArchive(*out);
    WatchingFilter watching(folder);
    // The filter lives on the stack, so the archive has to be dropped before this test returns.
    archive->setFilter(&watching);
    EXPECT_TRUE(archive->buildFromFolder(in.get(), 0, nullptr, nullptr));
    // The new data went into a file of its own next to the old archive.
    EXPECT_EQ(watching.archiveSeen, (std::vector<std::string>{before, before}));
    EXPECT_EQ(watching.temporarySeen, (std::vector<bool>{true, true}));
    // Done: the archive stays open on its file, which now holds the build.
    EXPECT_EQ(readMember(archive, u"/b"), "beta");
    archive->close();
    archive->dropReference();
    EXPECT_FALSE(folder.exists("~out.krf"));
    // Opened afresh, so the members come from the directory written to disk and not from the nodes
    // the building archive still holds.
    FResourceArchive* reread = opened("out.krf");
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(readMember(reread, u"/a"), "alpha");
    EXPECT_EQ(readMember(reread, u"/b"), "beta");
    reread->dropReference();
}

TEST_F(FResourceArchiveTest, AFailedBuildLeavesTheOldArchive) {
    ASSERT_TRUE(folder.write("in/a", "alpha"));
    ASSERT_TRUE(folder.write("in/b", "beta"));
    std::string before = build(0);
    PathPtr out = nativePath(folder / "out.krf");
    PathPtr in = nativePath(folder / "in", FPath::kFolder);
    const struct {
        const char* what;
        FNPath* source;
        // The hook's value that cancels; 0: no hook.
        int cancelAt;
    } cases[] = {
        {"a hook that cancels before the first member", in.get(), 1},
        {"a hook that cancels in the middle", in.get(), 2},
        {"no folder", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* archive = new FResourceArchive(*out);
        // The hook gets no cancel flag here, so a cancelled case also shows that buildFromFolder()
        // installs one for the hook to set.
        CountingHook hook;
        hook.cancelAfter = c.cancelAt;
        EXPECT_FALSE(archive->buildFromFolder(c.source, 0, nullptr, c.cancelAt ? &hook : nullptr));
        // The partial archive stays open, with its directory, on a file of
        // its own until it is closed.
        EXPECT_TRUE(archive->isOpen());
        EXPECT_NE(archive->getRoot(), nullptr);
        EXPECT_TRUE(folder.exists("~out.krf"));
        EXPECT_EQ(folder.read("out.krf"), before);
        // Closing is what removes the temporary file after a failure, and the old archive must
        // come through that step unchanged too.
        archive->close();
        archive->dropReference();
        EXPECT_EQ(folder.read("out.krf"), before);
        EXPECT_FALSE(folder.exists("~out.krf"));
    }
}

// --- Rewriting and replacing -------------------------------------------------------

TEST_F(FResourceArchiveTest, RewritingInPlaceReplacesTheFileAndStaysOpen) {
    ASSERT_TRUE(folder.write("in/a", "alpha"));
    ASSERT_TRUE(folder.write("in/b", "beta"));
    build(0);
    FResourceArchive* archive = opened("out.krf");
    ASSERT_NE(archive, nullptr);
    FPath gone(ConstString(u"/a"), FPath::kFile);
    ASSERT_TRUE(archive->remove(&gone));
    CountingHook hook;
    // A null path means rewriting the archive's own file.
    EXPECT_TRUE(archive->rewrite(nullptr, 0, &hook));
    EXPECT_EQ(hook.max, 2);
    // The hook must not be left holding a cancel flag from the rewrite, since it can live on after
    // the call.
    EXPECT_EQ(hook.getCancelFlag(), nullptr);
    EXPECT_EQ(names(archive->getRoot()), std::vector<std::string>{"b"});
    EXPECT_EQ(readMember(archive, u"/b"), "beta");
    // The removed member's data is gone from the file, not just its record, so "beta" now starts
    // at 25.
    EXPECT_EQ(folder.read("out.krf"), archive1("beta", record32(10, 25, 4, "b"), 1));
    EXPECT_FALSE(folder.exists("~out.krf"));
    archive->dropReference();
}

TEST_F(FResourceArchiveTest, ACancelledRewriteKeepsTheOldFile) {
    ASSERT_TRUE(folder.write("in/a", "alpha"));
    ASSERT_TRUE(folder.write("in/b", "beta"));
    std::string before = build(0);
    FResourceArchive* archive = opened("out.krf");
    ASSERT_NE(archive, nullptr);
    // A hook whose cancel flag is already set.
    CountingHook hook;
    int32 cancel = 1;
    hook.setCancelFlag(&cancel);
    EXPECT_FALSE(archive->rewrite(nullptr, 0, &hook));
    EXPECT_EQ(folder.read("out.krf"), before);
    EXPECT_FALSE(folder.exists("~out.krf"));
    // The archive must still read from its old file after the cancelled attempt, without being
    // opened again.
    EXPECT_EQ(readMember(archive, u"/b"), "beta");
    archive->dropReference();
}

TEST_F(FResourceArchiveTest, RewritingWithTheEngineFlagCompressesTheMembers) {
    std::string text = sampleText(30000);
    ASSERT_TRUE(folder.write("in/t", text));
    build(0);
    FResourceArchive* archive = opened("out.krf");
    ASSERT_NE(archive, nullptr);
    PathPtr copy = nativePath(folder / "copy.krf");
    // The archive was built without an engine and none is named here, so the rewrite has to choose
    // one from those registered.
    EXPECT_TRUE(archive->rewrite(copy.get(), FResourceArchive::kUseEngine, nullptr));
    archive->dropReference();
    std::string packed = folder.read("copy.krf");
    EXPECT_EQ(packed.substr(packed.size() - 4), "KRF3");
    EXPECT_LT(packed.size(), text.size());
    FResourceArchive* reread = opened("copy.krf");
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(readMember(reread, u"/t"), text);
    reread->dropReference();
}

TEST_F(FResourceArchiveTest, AnEncipheringEnginesKeyGoesToTheRewrittenArchive) {
    registry.engines = {[] { return new KeyedEngine; }};
    registry.byID = nullptr;
    // Tiny data: an enciphering engine takes every entry without a sample.
    ASSERT_TRUE(folder.write("in/a", "ab"));
    build(FResourceArchive::kUseEngine, &ZlibEngine::kClassID);
    FResourceArchive* archive = opened("out.krf");
    ASSERT_NE(archive, nullptr);
    FPath path(ConstString(u"/a"), FPath::kFile);
    // The flag is set although two bytes cannot shrink: for an engine that enciphers, the gain in
    // size does not decide.
    EXPECT_NE(static_cast<FResourceEntry*>(archive->findNode(path))->getEntryFlags() &
                  FResourceEntry::kCompressed,
              0);
    // The length of -1 has the key measured from the text, as the three bytes checked below show.
    FEncryptionKey secret("k3y", -1);
    archive->getCompressionEngine()->setKey(secret);
    // The line before has just set lastSet through the old archive's engine. Without clearing it,
    // the check below would pass even if the rewrite handed on no key.
    KeyedEngine::lastSet.clear();
    PathPtr copy = nativePath(folder / "copy.krf");
    EXPECT_TRUE(archive->rewrite(copy.get(), 0, nullptr));
    EXPECT_EQ(KeyedEngine::lastSet, "k3y");
    EXPECT_EQ(readMember(archive, u"/a"), "ab");
    archive->dropReference();
}

TEST_F(FResourceArchiveTest, ReplacingAMemberMovesWhatFollowsIt) {
    ASSERT_TRUE(folder.makeFolder("in/d"));
    ASSERT_TRUE(folder.write("in/d/x", "xx"));
    ASSERT_TRUE(folder.write("in/y", "yyyy"));
    build(FResourceArchive::kSubFolders);
    FResourceArchive* archive = opened("out.krf");
    ASSERT_NE(archive, nullptr);
    // The order comes from how the folder was listed while building, so it is recorded instead of
    // assumed.
    std::vector<std::string> order = names(archive->getRoot());
    archive->dropReference();

    // The second round works on the result of the first: the member grows from 2 bytes to 100000
    // and then shrinks to 1. Data stored after it has to move by 99998 bytes towards the end and
    // then 99999 back, with its offsets adjusted to match.
    for (const std::string& replacement : {std::string(100000, 'R'), std::string("r")}) {
        SCOPED_TRACE(replacement.size());
        ASSERT_TRUE(folder.write("new", replacement));
        PathPtr file = nativePath(folder / "out.krf");
        PathPtr source = nativePath(folder / "new");
        FPath memberPath(ConstString(u"/d/x"), FPath::kFile);
        // Works from paths alone, so no archive is held open on the file during the replacement.
        EXPECT_TRUE(FResourceArchive::replaceEntry(file.get(), &memberPath, source.get()));
        EXPECT_FALSE(folder.exists("~out.krf"));
        archive = opened("out.krf");
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(names(archive->getRoot()), order);
        EXPECT_EQ(readMember(archive, u"/d/x"), replacement);
        EXPECT_EQ(readMember(archive, u"/y"), "yyyy");
        archive->dropReference();
    }
}

TEST_F(FResourceArchiveTest, ReplacingAPackedMemberByNoiseLeavesItPlain) {
    ASSERT_TRUE(folder.write("in/t", sampleText(20000)));
    ASSERT_TRUE(folder.write("in/u", sampleText(5000)));
    build(FResourceArchive::kUseEngine, &ZlibEngine::kClassID);
    std::string bytes = noise(9000);
    ASSERT_TRUE(folder.write("new", bytes));
    PathPtr file = nativePath(folder / "out.krf");
    PathPtr source = nativePath(folder / "new");
    FPath memberPath(ConstString(u"/t"), FPath::kFile);
    ASSERT_TRUE(FResourceArchive::replaceEntry(file.get(), &memberPath, source.get()));
    FResourceArchive* archive = opened("out.krf");
    ASSERT_NE(archive, nullptr);
    auto* entry = static_cast<FResourceEntry*>(archive->findNode(memberPath));
    ASSERT_NE(entry, nullptr);
    // The flag has to change along with the data. If it stayed set, the plain bytes would be taken
    // for packed ones when read.
    EXPECT_EQ(entry->getEntryFlags() & FResourceEntry::kCompressed, 0);
    EXPECT_EQ(readMember(archive, u"/t"), bytes);
    // The neighbour was packed by the same engine and must still unpack, so the archive has to
    // keep its engine after the replacement.
    EXPECT_EQ(readMember(archive, u"/u"), sampleText(5000));
    archive->dropReference();
}

TEST_F(FResourceArchiveTest, AFailedReplaceChangesNothing) {
    ASSERT_TRUE(folder.write("in/a", "alpha"));
    std::string before = build(0);
    PathPtr file = nativePath(folder / "out.krf");
    PathPtr missing = nativePath(folder / "missing");
    FPath memberPath(ConstString(u"/a"), FPath::kFile);
    FPath absent(ConstString(u"/zzz"), FPath::kFile);
    ASSERT_TRUE(folder.write("new", "n"));
    PathPtr source = nativePath(folder / "new");
    // Two separate ways to fail: a source file that does not exist, and a member that is not in
    // the archive. Both must leave the target byte for byte the same and no temporary file behind.
    EXPECT_FALSE(FResourceArchive::replaceEntry(file.get(), &memberPath, missing.get()));
    EXPECT_FALSE(FResourceArchive::replaceEntry(file.get(), &absent, source.get()));
    EXPECT_EQ(folder.read("out.krf"), before);
    EXPECT_FALSE(folder.exists("~out.krf"));
}

}  // namespace
