/*
 * Checks the binary cache of skins from single records up to files on disk. Bitmap records are
 * written to memory streams and read back, or built by hand with one field wrong, and must then
 * give null. The fixture adds a skin folder, preferences and a language, so that whole
 * descriptions can be saved, loaded and refused by format version, language or file times. Those
 * tests save first and set file times afterwards, because a save gives the cache a new time. The
 * last ones look at limits: memory used for a false size, and trees nested too deeply.
 */
#include "gui/descriptions/fcompiledskin.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <memory>
#include <string>

#include "containers/fmemorystream.h"
#include "gui/descriptions/fbitmapnodes.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/fschemenodes.h"
#include "gui/descriptions/fstructurenodes.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/nodesupport.h"
#include "gui/descriptions/uidescription.h"
#include "gui/graphics/udibitmap.h"
#include "gui/views/uscheme.h"
#include "skinsupport.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "support/compressionregistry.h"
#include "support/fuzzseedfile.h"
#include "support/nativepaths.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Takes the length from the stream, so zero bytes inside the records are kept, and starts at the
// first byte whatever the current position is.
std::string bytesOf(FMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.getData()),
                       static_cast<size_t>(stream.getSize()));
}

// Fills whole rows, padding included, with runs of eight equal bytes: byte 17 of row 2 is
// 17/8+2=4. The runs let the block shrink when compressed, and the row number makes swapped rows
// show. The caller drops the reference.
UDIBitmap* patterned(int32 width, int32 height) {
    auto* bitmap = new UDIBitmap(Point(width, height), 32);
    for (int32 y = 0; y < height; y++)
        for (int32 x = 0; x < bitmap->getRowBytes(); x++) bitmap->getRow(y)[x] = uint8(x / 8 + y);
    return bitmap;
}

// The bitmap read back from the bytes; null when refused.
UDIBitmap* readBack(const std::string& bytes) {
    // A result that is not null belongs to the caller, who must drop it.
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    stream.rewind();
    return CompiledSkin::readBitmap(&stream);
}

// Compares both pixel blocks in one go, padding included, counting on rows that lie one after
// another in memory. The size checks come first, so memcmp is not reached for bitmaps of different
// sizes.
bool samePixels(UDIBitmap* a, UDIBitmap* b) {
    return a->getWidth() == b->getWidth() && a->getHeight() == b->getHeight() &&
           std::memcmp(a->getRow(0), b->getRow(0),
                       size_t(a->getRowBytes()) * size_t(a->getHeight())) == 0;
}

TEST(CompiledSkin, ARawBitmapRecordIsItsFieldsAndPixels) {
    // Three pixels of 32 bits need 12 bytes, yet two rows take 128: each row is padded to 64
    // bytes, and the record stores the padding too.
    UDIBitmap* bitmap = patterned(3, 2);
    FMemoryStream stream;
    // A last argument of 0.0 stores the pixels as they are, with flag 0; the tests that pass 6.0
    // get a compressed block and flag 1.
    ASSERT_TRUE(CompiledSkin::writeBitmap(&stream, bitmap, 0.0));
    std::string block(reinterpret_cast<const char*>(bitmap->getRow(0)), 128);
    EXPECT_EQ(bytesOf(stream),
              be32(3) + be32(2) + be32(32) + be32(128) + std::string(1, '\0') + block);
    UDIBitmap* back = readBack(bytesOf(stream));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(samePixels(bitmap, back));
    back->dropReference();
    bitmap->dropReference();
}

TEST(CompiledSkin, ACompressedRecordCountsTheBytesAfterTheFlag) {
    CompressionRegistry registry;
    UDIBitmap* bitmap = patterned(100, 50);
    FMemoryStream stream;
    ASSERT_TRUE(CompiledSkin::writeBitmap(&stream, bitmap, 6.0));
    stream.writeInt32(0x11223344);  // what follows the record
    std::string bytes = bytesOf(stream);
    EXPECT_EQ(bytes[16], 1);
    // Bytes 12 to 15 hold the size, highest byte first, and byte 16 the flag. The record is
    // therefore 17 bytes plus the size, and the 4 bytes of the trailing number make up the rest.
    uint32 size = uint32(uint8(bytes[12])) << 24 | uint32(uint8(bytes[13])) << 16 |
                  uint32(uint8(bytes[14])) << 8 | uint8(bytes[15]);
    EXPECT_EQ(bytes.size(), 17 + size + 4);
    // The bound is the plain pixel data, 100*4 bytes for each of 50 rows, so the block must really
    // have become smaller.
    EXPECT_LT(size, 400u * 50u);

    FMemoryStream input;
    input.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    input.rewind();
    UDIBitmap* back = CompiledSkin::readBitmap(&input);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(samePixels(bitmap, back));
    // The reader must stop exactly at the record's end. If decompression took bytes beyond the
    // stored size, the number behind it would be lost to whatever is read next.
    int32 next = 0;
    EXPECT_TRUE(input.readInt32(next));
    EXPECT_EQ(next, 0x11223344);
    back->dropReference();
    bitmap->dropReference();
}

TEST(CompiledSkin, DamagedOrOversizedRecordsAreRefused) {
    CompressionRegistry registry;
    // A compressed block that inflates beyond the bitmap's pixels.
    UDIBitmap* large = patterned(64, 64);
    FMemoryStream packed;
    ASSERT_TRUE(CompiledSkin::writeBitmap(&packed, large, 6.0));
    large->dropReference();
    std::string tooMuch = bytesOf(packed);
    // Only width and height are overwritten, with 1 and 1. The compressed data still unpacks to 64
    // rows of at least 256 bytes, far more than the 64 bytes of a 1 by 1 bitmap.
    tooMuch.replace(0, 8, be32(1) + be32(1));

    // Each record is width, height, depth, size and flag, then any data. At 32768 by 32768 a row
    // takes 131072 bytes and the block 2^32, which a 32-bit product would turn into 0. One pixel
    // owns 64 bytes, so 65 is one too many. 0x80000000 is negative when read as a signed number.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no width", be32(0) + be32(1) + be32(32) + be32(0) + std::string(1, '\0')},
        {"negative height", be32(1) + be32(0xFFFFFFFF) + be32(32) + be32(0) + std::string(1, '\0')},
        {"a block of 4 GB", be32(32768) + be32(32768) + be32(32) + be32(0) + std::string(1, '\0')},
        {"a side beyond the limit",
         be32(40000) + be32(1) + be32(32) + be32(0) + std::string(1, '\0')},
        {"more raw bytes than pixels",
         be32(1) + be32(1) + be32(32) + be32(65) + std::string(1, '\0') + std::string(65, 'x')},
        {"fewer bytes than the size says",
         be32(1) + be32(1) + be32(32) + be32(64) + std::string(1, '\0') + std::string(10, 'x')},
        {"negative size", be32(1) + be32(1) + be32(32) + be32(0x80000000) + std::string(1, '\0')},
        {"compressed beyond the pixels", tooMuch},
        {"a few compressed bytes claiming 64 MB",
         be32(4096) + be32(4096) + be32(32) + be32(8) + std::string(1, '\1') + std::string(8, 'x')},
        {"cut short", be32(1) + be32(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readBack(c.bytes), nullptr);
    }
    // A row of 32768 pixels takes 131072 bytes, and 2048 of them make exactly 256 MB, the largest
    // block allowed. One more row gives -1 instead of a size.
    EXPECT_EQ(CompiledSkin::pixelBlockSize(32768, 2048), int64(256) << 20);
    EXPECT_EQ(CompiledSkin::pixelBlockSize(32768, 2049), -1);
}

}  // namespace

namespace {

// A description with a header entry, a resource, a scheme entry and a
// template with a child.
UIDescription* fullDescription() {
    // The caller owns the description. Each node goes over to the tree with addChild and is not
    // released here. The tests below rely on the names "knob" and "main" and on "inner" being the
    // template's first child.
    auto* description = new UIDescription;
    auto* info = new FInfoNode;
    info->name.assignText8("Skin-Name");
    info->value.assignText8("Blue");
    description->getHeaderNode()->addChild(info);
    auto* knob = new FBitmapNode;
    knob->name.assignText8("knob");
    // The path is set as 16-bit text and the names as 8-bit, so a saved cache has to carry both
    // kinds.
    knob->path.assignText16(u"knobs/knob.png");
    description->getResourcesNode()->addChild(knob);
    auto* back = new FColorNode;
    back->name.assignText8("back");
    description->getSchemeNode()->addChild(back);
    auto* main = new FTemplateNode;
    main->name.assignText8("main");
    main->addChild(new FTagNode("inner"));
    description->getTemplatesNode()->addChild(main);
    return description;
}

// An include node keeps its file in the name; loading looks that file up beside the skin to
// compare times.
FTagNode* includeOf(const char* file) {
    auto* include = new FIncludeNode;
    include->name.assignText8(file);
    return include;
}

// Sets access and modification time alike, in whole seconds. Files made during one test are too
// close in time to be told apart, so tests about age must set their times themselves.
void setTime(const std::string& path, time_t when) {
    struct utimbuf times {
        when, when
    };
    utime(path.c_str(), &times);
}

// Every test gets a new world, so no cache or changed file time passes from one to the next.
class CompiledSkinFiles : public ::testing::Test {
protected:
    // The cache folder is made beforehand. The last check asks that the cache path begins with
    // that folder: rfind with position 0 can only match at the start.
    void SetUp() override {
        ASSERT_TRUE(world.folder.makeFolder("prefs/Compiled Skins"));
        ASSERT_TRUE(world.folder.write("skin.xml", SkinWorld::skinXml("Blue", "")));
        skin = nativePath(world.folder / "skin.xml");
        // The caches live with the user's settings, not in the program's
        // folder.
        ASSERT_EQ(cacheFile().rfind(world.folder / "prefs/Compiled Skins/", 0), 0u) << cacheFile();
    }
    // Gives the full path, worked out anew at each call. Where a test needs it relative to the
    // world's folder, it cuts off the folder's path and one more character for the slash.
    std::string cacheFile() {
        Held<FNPath> cache(CompiledSkin::getCompiledSkinPath(*skin));
        return posixOf(cache.get());
    }

    SkinWorld world;
    PathPtr skin;
};

TEST_F(CompiledSkinFiles, TheCacheNameStartsWithTheFolderHash) {
    // The hash covers the folder with its closing slash. 106187 is 0x19ECB, which the name below
    // shows padded to eight digits, 00019ECB, before the skin's own file name and ".compiled".
    EXPECT_EQ(CompiledSkin::hashFolderText("/a/"), 106187u);
    FNPath other(FString(u"/a/skin.xml"), FPath::kFile);
    Held<FNPath> cache(CompiledSkin::getCompiledSkinPath(other));
    ASSERT_NE(cache.get(), nullptr);
    EXPECT_EQ(text8(cache->getName()), "00019ECB_skin.xml.compiled");
    // Bytes above 127 count as negative.
    EXPECT_EQ(CompiledSkin::hashFolderText("\xff"), uint32(-1 + 5000));
}

// Before there is an application there is no preferences folder, and no
// cache: none is written (into the working folder, say).
TEST_F(CompiledSkinFiles, WithoutAnApplicationThereIsNoCache) {
    std::unique_ptr<UIDescription> written(fullDescription());
    Kestrovan::setApplication(nullptr);
    EXPECT_EQ(CompiledSkin::getCompiledSkinPath(*skin), nullptr);
    EXPECT_FALSE(CompiledSkin::saveCompiledSkin(written.get(), *skin));
}

TEST_F(CompiledSkinFiles, AnEmptyDescriptionIsMagicVersionLanguageAndFourZeros) {
    world.translator.code = "";
    UIDescription description;
    FMemoryStream stream;
    CompiledSkin::Context context;
    context.stream = &stream;
    ASSERT_TRUE(CompiledSkin::writeCompiledSkin(context, &description));
    EXPECT_EQ(bytesOf(stream),
              be32(0x43444955) + be32(0x100C) + be32(0) + be32(0) + be32(0) + be32(0) + be32(0));
    world.translator.code = "de";
    FMemoryStream german;
    // The same context serves again, with only its stream exchanged.
    context.stream = &german;
    CompiledSkin::writeCompiledSkin(context, &description);
    // Magic and version fill the first 8 bytes. Then come the length, 3 because it counts the
    // closing zero, and the text itself. The expected string is given its length, as it would
    // otherwise end before that zero.
    EXPECT_EQ(bytesOf(german).substr(8, 7), be32(3) + std::string("de\0", 3));
    std::string empty = bytesOf(stream), withLanguage = bytesOf(german);
    KestrovanTest::keepFuzzSeed("compiledskin", "empty", empty.data(), empty.size());
    KestrovanTest::keepFuzzSeed("compiledskin", "german", withLanguage.data(), withLanguage.size());
}

TEST_F(CompiledSkinFiles, ADescriptionReadsBackFromItsCacheFile) {
    std::unique_ptr<UIDescription> written(fullDescription());
    ASSERT_TRUE(CompiledSkin::saveCompiledSkin(written.get(), *skin));
    UScheme main;
    UScheme* previous = UScheme::mainScheme;
    // Loading passes scheme entries on to the main scheme, so a local one takes its place while
    // the cache is read.
    UScheme::mainScheme = &main;
    std::unique_ptr<UIDescription> read(CompiledSkin::loadCompiledSkin(*skin, false));
    // Put back before any ASSERT can leave the test, since the global pointer would otherwise
    // point to a local object that is gone.
    UScheme::mainScheme = previous;
    std::string cache = world.folder.read(cacheFile().substr(world.folder.path().size() + 1));
    KestrovanTest::keepFuzzSeed("compiledskin", "full", cache.data(), cache.size());
    ASSERT_NE(read, nullptr);
    String name;
    EXPECT_TRUE(read->getHeaderInfo("Skin-Name", name));
    EXPECT_EQ(text8(name), "Blue");
    EXPECT_EQ(read->getResourcesNode()->getChildCount(), 1);
    EXPECT_TRUE(read->hasSchemeEntries());
    EXPECT_TRUE(main.isSkinDefined()) << "the cached scheme section reached the main scheme";
    ASSERT_EQ(read->getTemplatesNode()->getChildCount(), 1);
    EXPECT_EQ(text8(read->getTemplatesNode()->getChild(0)->getChild(0)->name), "inner");
    auto* bitmap = static_cast<FBitmapNode*>(read->findBitmapNode("knob"));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(text8(bitmap->path), "knobs/knob.png");
    EXPECT_NE(read->findTemplate("main"), nullptr);
    // With true only the header is loaded: the root then has one child, without the resources,
    // scheme and templates sections.
    std::unique_ptr<UIDescription> header(CompiledSkin::loadCompiledSkin(*skin, true));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getRoot()->getChildCount(), 1);
}

TEST_F(CompiledSkinFiles, TextsThatBeginWithTheMarksBytesReadBackFromTheCache) {
    // Text of a description as its parser keeps it: 8-bit, here beginning
    // with the bytes EF BB BF, once followed by bytes that are no UTF-8.
    std::unique_ptr<UIDescription> written(fullDescription());
    FTagNode* marked = FTagNode::createByTagId(FTagNode::kRow);
    // The byte FF never occurs in UTF-8, so a reader that took the first three bytes as a mark and
    // decoded the rest would fail or change the name. When editing, keep a hex escape from being
    // followed by a digit or a letter from a to f, which would become part of it.
    marked->name.assignText8("\xEF\xBB\xBF\xFF label");
    marked->data.assignText8("\xEF\xBB\xBFplain");
    written->getTemplatesNode()->getChild(0)->addChild(marked);
    ASSERT_TRUE(CompiledSkin::saveCompiledSkin(written.get(), *skin));
    std::unique_ptr<UIDescription> read(CompiledSkin::loadCompiledSkin(*skin, false));
    ASSERT_NE(read, nullptr) << "the cache is taken";
    FTagNode* parent = read->getTemplatesNode()->getChild(0);
    FTagNode* back = nullptr;
    // The template already has the child "inner", so the row is looked up by its tag id and not by
    // position.
    for (int32 i = 0; i < parent->getChildCount() && !back; i++)
        if (parent->getChild(i)->getTagId() == FTagNode::kRow)
            back = parent->getChild(i);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back->name.chars8()), "\xEF\xBB\xBF\xFF label");
    EXPECT_EQ(std::string(back->data.chars8()), "\xEF\xBB\xBFplain");
}

// A cache of the format before the tag table was complete stored other tag
// ids ("template" as 38): it is refused, never read, and a save replaces it.
TEST_F(CompiledSkinFiles, ACacheOfTheOldFormatIsRefusedAndRebuilt) {
    std::unique_ptr<UIDescription> written(fullDescription());
    ASSERT_TRUE(CompiledSkin::saveCompiledSkin(written.get(), *skin));
    std::string bytes = world.folder.read(cacheFile().substr(world.folder.path().size() + 1));
    // Guards the substr(8) below, which throws when the text is shorter than that.
    ASSERT_GE(bytes.size(), 8u);
    // Replaces bytes 4 to 7, the version, with 0x100B, one below the current 0x100C. All else
    // stays as saved, so the version alone must cause the refusal.
    std::string old = bytes.substr(0, 4) + be32(0x100B) + bytes.substr(8);
    ASSERT_TRUE(world.folder.write(cacheFile().substr(world.folder.path().size() + 1), old));
    EXPECT_EQ(CompiledSkin::loadCompiledSkin(*skin, false), nullptr);
    ASSERT_TRUE(CompiledSkin::saveCompiledSkin(written.get(), *skin));
    std::unique_ptr<UIDescription> rebuilt(CompiledSkin::loadCompiledSkin(*skin, false));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt->findTemplate("main"), nullptr);
}

TEST_F(CompiledSkinFiles, CachesAreRefusedWhenTheyNoLongerFit) {
    std::unique_ptr<UIDescription> written(fullDescription());
    written->getHeaderNode()->addChild(includeOf("more.xml"));
    ASSERT_TRUE(world.folder.write("more.xml", "<skin/>"));
    // The cache is later dated 1000 seconds after both the skin and its include, and is accepted.
    // Each following step spoils one condition and, except for the last, undoes it, so that every
    // refusal has a single cause.
    setTime(world.folder / "more.xml", 1700000000);
    ASSERT_TRUE(CompiledSkin::saveCompiledSkin(written.get(), *skin));
    setTime(world.folder / "skin.xml", 1700000000);
    setTime(cacheFile(), 1700001000);
    std::unique_ptr<UIDescription> fits(CompiledSkin::loadCompiledSkin(*skin, false));
    EXPECT_NE(fits, nullptr);

    world.translator.code = "fr";
    EXPECT_EQ(CompiledSkin::loadCompiledSkin(*skin, false), nullptr);
    world.translator.code = "de";

    // The include is now 1000 seconds newer than the cache, though the skin file itself is
    // unchanged.
    setTime(world.folder / "more.xml", 1700002000);
    EXPECT_EQ(CompiledSkin::loadCompiledSkin(*skin, false), nullptr);
    setTime(world.folder / "more.xml", 1700000000);

    setTime(world.folder / "skin.xml", 1700002000);
    EXPECT_EQ(CompiledSkin::loadCompiledSkin(*skin, false), nullptr);
}

TEST_F(CompiledSkinFiles, ANewerIncludeDoesNotMatterForAPackage) {
    ASSERT_TRUE(world.folder.write("skin.krf", "package"));
    PathPtr package = nativePath(world.folder / "skin.krf");
    std::unique_ptr<UIDescription> written(fullDescription());
    written->getHeaderNode()->addChild(includeOf("more.xml"));
    ASSERT_TRUE(world.folder.write("more.xml", "<skin/>"));
    ASSERT_TRUE(CompiledSkin::saveCompiledSkin(written.get(), *package));
    Held<FNPath> cache(CompiledSkin::getCompiledSkinPath(*package));
    // The package is older than the cache and the include newer. For a plain skin file the same
    // include would make the cache unfit, as in the test above.
    setTime(world.folder / "skin.krf", 1700000000);
    setTime(posixOf(cache.get()), 1700001000);
    setTime(world.folder / "more.xml", 1700002000);
    std::unique_ptr<UIDescription> read(CompiledSkin::loadCompiledSkin(*package, false));
    EXPECT_NE(read, nullptr);
}

TEST_F(CompiledSkinFiles, ANodeWithABrokenChildFailsTheWholeRead) {
    // Builds a node record by hand: its mark, the tag id, two zeros and the number of children,
    // which then have to follow directly.
    auto node = [](int32 tag, int32 children) {
        return be32(0x45444F4E) + be32(uint32(tag)) + be32(0) + be32(0) + be32(uint32(children));
    };
    // The parent announces three children and the second begins with a wrong mark. The good first
    // child must not come back in a partial tree; the result is null.
    std::string bytes = node(FTagNode::kTemplate, 3) + node(FTagNode::kUnknown, 0) +
                        be32(0x12345678) + node(FTagNode::kUnknown, 0);
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    stream.rewind();
    CompiledSkin::Context context;
    context.stream = &stream;
    EXPECT_EQ(CompiledSkin::readCompiledSkinNode(context), nullptr);
    // An id without a create function, and nesting beyond the limit.
    std::string unknownTag = node(16, 0);
    std::string deep;
    // The loop includes the limit itself, so it nests one node more than kMaxNodeDepth, each
    // announcing one child.
    for (int32 i = 0; i <= CompiledSkin::kMaxNodeDepth; i++) deep += node(0, 1);
    for (const std::string& refused : {unknownTag, deep}) {
        FMemoryStream input;
        input.writeRaw(refused.data(), static_cast<int64>(refused.size()));
        input.rewind();
        // Set anew in each pass, because the stream from the pass before no longer exists.
        context.stream = &input;
        EXPECT_EQ(CompiledSkin::readCompiledSkinNode(context), nullptr);
    }
}

// The most the process's resident memory grew while reading the bytes as a
// bitmap record, in MB; measured in a child process, whose peak starts at
// what it holds when it is made.
long peakGrowthReadingMB(const std::string& bytes) {
    // The child measures itself and sends one number through the pipe. The result is the growth in
    // MB, -1 when measuring failed, or -2 when the bytes were accepted as a bitmap.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        rusage before = {};
        rusage after = {};
        getrusage(RUSAGE_SELF, &before);
        UDIBitmap* bitmap = readBack(bytes);
        getrusage(RUSAGE_SELF, &after);
        // The peak never falls, so the difference is what the read added. Linux counts it in
        // kilobytes, hence the division.
        long grown = (after.ru_maxrss - before.ru_maxrss) / 1024;
        if (bitmap)
            grown = -2;
        ssize_t written = write(pipeEnds[1], &grown, sizeof grown);
        // Leaves with _exit so that the copied test program runs no exit handlers and does not
        // print its buffered output a second time.
        _exit(written == sizeof grown ? 0 : 1);
    }
    // The parent must close its writing end before it reads; otherwise a child that died without
    // an answer would leave the read waiting forever.
    close(pipeEnds[1]);
    long grown = -1;
    if (read(pipeEnds[0], &grown, sizeof grown) != sizeof grown)
        grown = -1;
    close(pipeEnds[0]);
    int status = 0;
    // Collects the ended child so that it does not remain as a zombie; the answer itself has
    // already come through the pipe.
    waitpid(child, &status, 0);
    return grown;
}

TEST(CompiledSkin, ARecordLongerThanTheStreamIsRefusedBeforeItsPixelsAreMade) {
    CompressionRegistry registry;
    // 18 bytes that claim a block of 256 MB, raw and compressed.
    std::string claim = be32(32768) + be32(2048) + be32(32) + be32(256u << 20);
    for (char flag : {'\0', '\1'}) {
        SCOPED_TRACE(int(flag));
        std::string bytes = claim + std::string(1, flag) + "xy";
        EXPECT_EQ(readBack(bytes), nullptr);
        long grown = peakGrowthReadingMB(bytes);
        // A negative result means that the measurement failed or the record was accepted, so it
        // must not pass as low growth.
        EXPECT_GE(grown, 0);
        EXPECT_LT(grown, 32);
    }
}

}  // namespace

namespace {

// A tree nested deeper than the reader takes is not written at all, so no
// cache is left that could never be read back.
TEST_F(CompiledSkinFiles, ATreeTooDeepToReadBackIsNotWritten) {
    std::unique_ptr<UIDescription> written(fullDescription());
    FTagNode* at = written->findTemplate("main");
    // Each new row becomes the parent of the next, giving one chain. The template lies below the
    // root already, so kMaxNodeDepth rows under it exceed the limit.
    for (int32 i = 0; i < CompiledSkin::kMaxNodeDepth; i++) {
        auto* row = FTagNode::createByTagId(FTagNode::kRow);
        at->addChild(row);
        at = row;
    }
    FMemoryStream stream;
    CompiledSkin::Context context;
    context.stream = &stream;
    EXPECT_FALSE(CompiledSkin::writeCompiledSkin(context, written.get()));
    // The depth is found out before the first byte goes out: not even magic and version are in the
    // stream.
    EXPECT_EQ(stream.getSize(), 0);
    EXPECT_FALSE(CompiledSkin::saveCompiledSkin(written.get(), *skin));
    Held<FNPath> cache(CompiledSkin::getCompiledSkinPath(*skin));
    // The refused save must leave no file behind either, not even an empty one.
    EXPECT_FALSE(FNFileSystem::instance()->exists(cache.get()));
}

}  // namespace
