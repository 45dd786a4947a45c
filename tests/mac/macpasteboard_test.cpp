// The clipboard and drag data offscreen: declared types and lazy data, round
// trips of text, rich text, file lists, pictures and framework objects,
// emptying, forged object tokens, and the drag's image and result.
#include "frame/mac/macpasteboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "appkit/nsimage.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nspasteboard.h"
#include "base/onetimeprocedure.h"
#include "containers/cmstring.h"
#include "gui/controls/uplatformcheckbox.h"
#include "gui/controls/utextview.h"
#include "gui/core/uapplication.h"
#include "gui/graphics/udibitmap.h"
#include "gui/values/ustddatapackage.h"
#include "gui/views/uwindow.h"
#include "storage/fnpath.h"
#include "support/freshprocess.h"
#include "support/fuzzseedfile.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;

namespace {

// A data package with the given kinds; one reference for the caller.
IDataPackage* package(const char16* text, CmObject* object = nullptr) {
    // The caller owns the one reference that create gives. The tests hand it straight to setData
    // and don't drop it afterwards, but after startPasteboardDrag they drop it themselves.
    IDataPackage* data = UStdDataPackage::create();
    // A null text leaves the kind out altogether, so a package of objects alone declares no string
    // type.
    if (text)
        data->setText(ConstString(text));
    // The caller's own reference to the object stays with the caller, which drops it separately.
    if (object)
        data->addObject(static_cast<FObject*>(object));
    return data;
}

std::string textOf(IDataSource* source) {
    String text;
    if (!source || !source->getText(text))
        return "<none>";
    // The conversion works in place, so a copy is narrowed. 65001 is the code page of UTF-8, which
    // lets the result be compared with plain literals and with the pasteboard's bytes.
    String narrow(text);
    narrow.narrow(65001);
    return std::string(narrow.chars8(), size_t(narrow.length()));
}

// The pasteboard's data in the form the pasteboard fuzz target reads.
void keepSeed(const char* name, NSPasteboard* board) {
    // The place in this array is the kind byte in the seed: 0 text, 1 rich text, 2 TIFF, 3 file
    // names. Reordering it would change what the stored seeds mean.
    const std::string types[] = {NSStringPboardType, NSRTFPboardType, NSTIFFPboardType,
                                 NSFilenamesPboardType};
    std::string seed;
    for (int kind = 0; kind < 4; kind++) {
        // A kind that isn't declared leaves no record at all, not even an empty one.
        if (!board->hasType(types[kind]))
            continue;
        std::string bytes;
        if (kind == 3) {
            // File names are joined with a zero byte between them. The separator is built as a
            // one-character string because the literal "\0" would convert to an empty one. The
            // loop's name hides the parameter, which is used again below for the seed itself.
            for (const std::string& name : board->propertyListForType(types[kind]).value_or(
                     std::vector<std::string>()))
                bytes += (bytes.empty() ? "" : std::string(1, '\0')) + name;
        } else {
            // Asking for the data makes the owner deliver what it has only promised so far, so a
            // seed holds real bytes even for types nobody has read yet.
            bytes = board->dataForType(types[kind]).value_or("");
        }
        seed += char(kind);
        // The length follows the kind as four bytes, highest first. "Grüße" is 7 bytes in UTF-8,
        // so its record starts 00 00 00 00 07: kind 0, then length 7.
        for (int shift = 24; shift >= 0; shift -= 8) seed += char(bytes.size() >> shift);
        seed += bytes;
    }
    KestrovanTest::keepFuzzSeed("pasteboard", name, seed.data(), seed.size());
}

// Gives each test a pasteboard with a name of its own, so what one test declares can't show up in
// another. The pool is the first member: it exists before anything is autoreleased, and it is
// destroyed last, after the backend.
class MacPasteboardTest : public ::testing::Test {
protected:
    // The backend goes in before the pasteboard and its wrapper are made, and TearDown undoes this
    // in the opposite order.
    void SetUp() override {
        NSSetWindowBackend(&backend);
        board = NSPasteboard::pasteboardWithUniqueName();
        clipboard = new MacPasteboard(board);
    }
    void TearDown() override {
        clipboard->dropReference();
        NSSetWindowBackend(nullptr);
    }
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    NSPasteboard* board = nullptr;
    MacPasteboard* clipboard = nullptr;
};

// Follows one package with two kinds from setData to the pasteboard and back through getData. The
// expected list fixes the order too: text comes before the objects.
TEST_F(MacPasteboardTest, TypesAreDeclaredInOrderAndOnlyTheAskedTypeIsWritten) {
    auto* object = new CmString("shared");
    clipboard->setData(package(u"Grüße", object));
    EXPECT_EQ(board->types(),
              (std::vector<std::string>{NSStringPboardType, getPasteboardTypeName()}));
    EXPECT_EQ(board->stringForType(NSStringPboardType), std::optional<std::string>("Grüße"));
    // Nothing was written for the objects yet: the owner makes their token only on demand.
    IDataSource* read = clipboard->getData();
    EXPECT_EQ(textOf(read), "Grüße");
    keepSeed("text", board);
    ASSERT_EQ(read->countObjects(), 1);
    // Both sides are converted by way of FObject, the same path package() takes, so the addresses
    // compared belong to the same base.
    EXPECT_EQ(read->getObject(0), static_cast<FUnknown*>(static_cast<FObject*>(object)))
        << "objects come back as the same objects within the process";
    // This gives up the test's own reference from new. It comes last, so the pointer compared
    // above is certain to be alive.
    object->dropReference();
}

// Covers two lifetimes: that of a source handed out by getData, and that of the owner which
// supplies the promised data.
TEST_F(MacPasteboardTest, EachReadHandsOutANewSourceAndEmptyingForgetsTheOwner) {
    clipboard->setData(package(u"one"));
    IDataSource* first = clipboard->getData();
    // The tests never drop what getData returns, so keeping a source past the next read takes a
    // reference of one's own. It also keeps the address in use, so the comparison with the second
    // source means something.
    first->addReference();
    IDataSource* second = clipboard->getData();
    EXPECT_NE(first, second);
    EXPECT_EQ(textOf(first), "one") << "a source the caller keeps stays readable";
    first->dropReference();

    auto* owner = clipboard->getOwner();
    ASSERT_NE(owner, nullptr);
    // Retained so that the owner can still be asked for its count after the pasteboard has let it
    // go. The count of 1 expected below is this very retain.
    owner->retain();
    clipboard->setData(nullptr);
    EXPECT_EQ(clipboard->getOwner(), nullptr);
    EXPECT_TRUE(board->types().empty());
    EXPECT_FALSE(board->dataForType(NSStringPboardType));
    EXPECT_EQ(owner->retainCount(), 1u) << "the pasteboard let the old owner go";
    owner->release();
    // Reading after emptying is allowed and simply finds no text.
    EXPECT_EQ(textOf(clipboard->getData()), "<none>");
}

// An object token is only bytes on the pasteboard, which any program could write. These cases
// check that such bytes are looked up and not taken as they are.
TEST_F(MacPasteboardTest, ForgedOrStaleObjectTokensYieldNoObjects) {
    // Two different lengths with made-up contents, and an empty token.
    const std::string forged[] = {std::string(8, '\x11'), std::string(16, '\x22'), std::string()};
    for (const std::string& bytes : forged) {
        // Declaring without an owner and writing the bytes directly goes around MacPasteboard, as
        // another program would. Each new declaration also replaces the token of the round before.
        board->declareTypes({getPasteboardTypeName()}, nullptr);
        board->setData(bytes, getPasteboardTypeName());
        IDataSource* read = clipboard->getData();
        // hasObjects is true because the type is declared. Only counting or fetching the objects
        // depends on the token, and that finds none.
        EXPECT_TRUE(read->hasObjects());
        EXPECT_EQ(read->countObjects(), 0) << bytes.size();
        EXPECT_EQ(read->getObject(0), nullptr);
    }
    // A token of a list that is gone names nothing either.
    auto* object = new CmString("gone");
    clipboard->setData(package(nullptr, object));
    // From here the test no longer keeps the object alive, so its life hangs on the package that
    // went to the clipboard.
    object->dropReference();
    // The token has to be read while the list still exists, since the owner makes it on demand.
    // The copy outlives the emptying on the next line and is then put back as a stale token.
    std::string token = *board->dataForType(getPasteboardTypeName());
    clipboard->setData(nullptr);
    board->declareTypes({getPasteboardTypeName()}, nullptr);
    board->setData(token, getPasteboardTypeName());
    EXPECT_EQ(clipboard->getData()->countObjects(), 0);
}

TEST_F(MacPasteboardTest, RichTextTravelsAsUtf8AndComesBackWide) {
    IDataPackage* data = UStdDataPackage::create();
    data->setRTF(ConstString(u"{\\rtf1 Čaj}"));
    clipboard->setData(data);
    // Č is U+010C, which is C4 8C in UTF-8. The literal is split after \x8C because a hex escape
    // takes every hex digit that follows, and the "a" of "aj" is one.
    EXPECT_EQ(board->dataForType(NSRTFPboardType), std::optional<std::string>("{\\rtf1 \xC4\x8C"
                                                                              "aj}"));
    keepSeed("rtf", board);
    String back;
    ASSERT_TRUE(clipboard->getData()->getRTF(back));
    // Zero means the two strings are equal.
    EXPECT_EQ(back.compareWithMode(ConstString(u"{\\rtf1 Čaj}"), 0), 0);
}

TEST_F(MacPasteboardTest, FileListsHoldOnlyPathsThatExist) {
    // mkdtemp writes the real name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/pasteboardXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string existing = std::string(folder) + "/f\xC3\xA9.bin";
    // The temporary stream is closed at the end of the statement, so the file exists before its
    // path goes into the package.
    std::ofstream(existing) << "x";
    IDataPackage* data = UStdDataPackage::create();
    String text;
    FNPath::decodeNativeText(existing.c_str(), text);
    data->addPath(new FNPath(text, FPath::kFile));
    // The variable text is reused here and keeps the path of the missing file, which the second
    // half of the test adds once more.
    FNPath::decodeNativeText((std::string(folder) + "/missing").c_str(), text);
    data->addPath(new FNPath(text, FPath::kFile));
    clipboard->setData(data);
    EXPECT_EQ(board->types(), std::vector<std::string>{NSFilenamesPboardType});
    IDataSource* read = clipboard->getData();
    // Two paths went in and one comes out: the missing file is left out, and index 1 is then past
    // the end and gives null.
    ASSERT_EQ(read->countPaths(), 1);
    keepSeed("files", board);
    String full;
    ASSERT_TRUE(read->getPath(0)->getFullPath(full));
    std::string bytes;
    // Encoding the path back to native bytes shows that the é in the file name survived the way
    // there and back unchanged.
    ASSERT_TRUE(FNPath::encodeNativeText(full, bytes));
    EXPECT_EQ(bytes, existing);
    EXPECT_EQ(read->getPath(1), nullptr);

    // A list of paths that yield nothing writes no list; no paths, no type.
    IDataPackage* gone = UStdDataPackage::create();
    gone->addPath(new FNPath(text, FPath::kFile));
    clipboard->setData(gone);
    EXPECT_FALSE(board->propertyListForType(NSFilenamesPboardType));
    clipboard->setData(package(u"no files"));
    EXPECT_FALSE(board->hasType(NSFilenamesPboardType));
    // The file goes first, because rmdir removes only an empty folder.
    std::remove(existing.c_str());
    rmdir(folder);
}

TEST_F(MacPasteboardTest, PicturesTravelAsTiffAndKeepTheirPixels) {
    auto* bitmap = new UDIBitmap(Point(3, 2), 32);
    // Each number is one pixel with alpha in the top byte, then red, green and blue. Two of them
    // aren't opaque: one is about half transparent and one fully.
    const uint32 pixels[2][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
                                 {0x80FFFFFF, 0x00000000, 0xFF102030}};
    for (int32 y = 0; y < 2; y++) {
        // A row holds four bytes to a pixel in the order alpha, red, green, blue. The last pixel,
        // 0xFF102030, becomes FF 10 20 30 at bytes 8 to 11 of row 1.
        uint8* row = bitmap->getRow(y);
        for (int32 x = 0; x < 3; x++)
            for (int32 c = 0; c < 4; c++) row[x * 4 + c] = uint8(pixels[y][x] >> (24 - 8 * c));
    }
    bitmap->refresh();
    IDataPackage* data = UStdDataPackage::create();
    data->setBitmap(bitmap);
    clipboard->setData(data);
    std::optional<std::string> tiff = board->dataForType(NSTIFFPboardType);
    ASSERT_TRUE(tiff);
    // "II" is the TIFF mark for little-endian byte order.
    EXPECT_EQ(tiff->substr(0, 2), "II");
    keepSeed("tiff", board);
    UBitmap* back = clipboard->getData()->getBitmap();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getWidth(), 3);
    ASSERT_EQ(back->getHeight(), 2);
    for (int32 y = 0; y < 2; y++) {
        const uint8* row = back->getRow(y);
        for (int32 x = 0; x < 3; x++) {
            uint8 alpha = row[x * 4];
            EXPECT_EQ(alpha, uint8(pixels[y][x] >> 24)) << x << "," << y;
            // Alpha must match for every pixel, but the colours are compared only where the pixel
            // is opaque. The test demands no exact colours of a translucent pixel.
            if (alpha == 0xFF) {
                for (int32 c = 1; c < 4; c++) {
                    EXPECT_EQ(row[x * 4 + c], uint8(pixels[y][x] >> (24 - 8 * c))) << x << "," << y;
                }
            }
        }
    }
    // Bytes that are no picture give none.
    board->declareTypes({NSTIFFPboardType}, nullptr);
    board->setData("II*\0garbage", NSTIFFPboardType);
    EXPECT_EQ(clipboard->getData()->getBitmap(), nullptr);
}

// A picture file that another program put on the clipboard is offered as
// its picture: the start-up registers the path-to-bitmap converter, so a
// fresh process runs it.
TEST(PastedPictureFiles, APictureFileOnTheClipboardIsOfferedAsItsBitmap) {
    // In this style the child runs the test program anew instead of going on from a fork, so the
    // start-up procedures begin from a clean state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failed expectations in the child aren't seen by the parent, which checks only how the child
    // ends. The block therefore has to finish through exitWithTheFailures, and code 0 is what
    // passes.
    EXPECT_EXIT(
        {
            NSAutoreleasePool pool;
            NSOffscreenBackend backend;
            NSSetWindowBackend(&backend);
            OneTimeProcedure::initializeAll(50);
            KestrovanTest::TemporaryFolder folder;
            UDIBitmap picture(Point(3, 2), 24);
            picture.fill(UColor(0xFF0000u));
            String text;
            FNPath::decodeNativeText((folder / "red.bmp").c_str(), text);
            auto* path = new FNPath(text, FPath::kFile);
            EXPECT_TRUE(UDIBitmap::saveToFile(&picture, path, false, nullptr));
            path->dropReference();
            NSPasteboard* board = NSPasteboard::pasteboardWithUniqueName();
            board->declareTypes({NSFilenamesPboardType}, nullptr);
            board->setPropertyList({folder / "red.bmp"}, NSFilenamesPboardType);
            auto* clipboard = new MacPasteboard(board);
            IDataSource* read = clipboard->getData();
            EXPECT_EQ(read->countPaths(), 1);
            EXPECT_TRUE(read->hasBitmap());
            UBitmap* bitmap = read->getBitmap();
            EXPECT_NE(bitmap, nullptr);
            if (bitmap) {
                // Only a path was put on the pasteboard, so the size and the colour can come only
                // from the file having been read.
                EXPECT_EQ(bitmap->getWidth(), 3);
                EXPECT_EQ(bitmap->getRow(1)[1], 255);  // red
            }
            clipboard->dropReference();
            NSSetWindowBackend(nullptr);
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// The drag's runner of the test: what it was handed, and its answer.
NSDragOperation gPasteboardAnswer = NSDragOperationNone;
// Filled by fakeDrag on each drag: the declared types in order, then the image size as one more
// string such as "10x10".
std::vector<std::string> gSeen;

// Stands in for the real drag session and answers at once. The types have to be copied here,
// during the drag, because startPasteboardDrag leaves the drag pasteboard empty when it returns.
NSDragOperation fakeDrag(const NSDragSessionRequest& request) {
    gSeen = request.pasteboard->types();
    gSeen.push_back(std::to_string(int(request.image->size().width)) + "x" +
                    std::to_string(int(request.image->size().height)));
    return gPasteboardAnswer;
}

// Adds an open window and the fake runner. The base fixture is set up first because the window
// needs the backend, and it is torn down last for the same reason.
class PasteboardDragTest : public MacPasteboardTest {
protected:
    void SetUp() override {
        MacPasteboardTest::SetUp();
        window = new UWindow(URect(50, 50, 250, 150), "drag", UWindow::kFrame);
        ASSERT_TRUE(window->open());
        // The runner is shared by the whole process, so the one found here is kept and put back in
        // TearDown.
        previous = NSSetDragSessionRunner(fakeDrag);
    }
    void TearDown() override {
        NSSetDragSessionRunner(previous);
        window->closeWindow();
        MacPasteboardTest::TearDown();
    }
    UWindow* window = nullptr;
    NSDragSessionRunner previous = nullptr;
};

TEST_F(PasteboardDragTest, TheResultFollowsTheOperationAndTheDeclarationsAreUndone) {
    // Results are 2 for generic, copy and link, 1 for move and delete, and 0 for everything else.
    // Copy and move together also give 0, so the operation is matched as a whole and not bit by
    // bit.
    const struct {
        NSDragOperation operation;
        int32 result;
    } cases[] = {{NSDragOperationGeneric, 2}, {NSDragOperationCopy, 2},
                 {NSDragOperationLink, 2},    {NSDragOperationMove, 1},
                 {NSDragOperationDelete, 1},  {NSDragOperationNone, 0},
                 {NSDragOperationPrivate, 0}, {NSDragOperationCopy | NSDragOperationMove, 0}};
    for (const auto& c : cases) {
        gPasteboardAnswer = c.operation;
        IDataPackage* data = package(u"dragged");
        EXPECT_EQ(startPasteboardDrag(window, data, nullptr, nullptr), c.result) << c.operation;
        // The drag leaves the caller's reference alone, unlike setData in the tests above.
        data->dropReference();
        EXPECT_EQ(gSeen, (std::vector<std::string>{NSStringPboardType, "10x10"}))
            << "without an image a 10 x 10 transparent one is dragged";
        EXPECT_TRUE(NSPasteboard::pasteboardWithName(NSDragPboard)->types().empty());
    }
    // A view of no window drags nothing.
    UView loose(URect(0, 0, 10, 10), "loose");
    IDataPackage* data = package(u"x");
    // With this answer a drag that did start would return 2, so the 0 below shows that the
    // runner's answer was never used.
    gPasteboardAnswer = NSDragOperationCopy;
    EXPECT_EQ(startPasteboardDrag(&loose, data, nullptr, nullptr), 0);
    data->dropReference();
}

TEST_F(MacPasteboardTest, TheControlsClipboardFunctionsGoThroughThePlatformClipboard) {
    ASSERT_NE(PlatformPasteboard::getPasteboard, nullptr) << "the platform layer installs it";
    auto* color = new CmString("object");
    ASSERT_TRUE(setClipboardObject(static_cast<FObject*>(color)));
    // The lookup goes by class name and accepts base classes: a CmString is found as "CmString"
    // and as "CmObject", but not as the unrelated "UColor".
    EXPECT_EQ(getClipboardObject("CmString"), static_cast<FUnknown*>(static_cast<FObject*>(color)));
    EXPECT_EQ(getClipboardObject("CmObject"), static_cast<FUnknown*>(static_cast<FObject*>(color)));
    EXPECT_EQ(getClipboardObject("UColor"), nullptr);
    color->dropReference();
    ASSERT_TRUE(UTextViewServices::copyText(u"copied"));
    EXPECT_EQ(textOf(getClipboardData()), "copied");
    // Null empties the clipboard. Afterwards getClipboardData still gives a source, one without
    // text.
    EXPECT_TRUE(setClipboardData(nullptr));
    EXPECT_EQ(getClipboardObject(nullptr), nullptr);
    EXPECT_FALSE(getClipboardData()->hasText());
}

// In a fresh process: an application that started the framework ends with
// this program's data, or another program's, on the general clipboard.
class ClipboardAtTheEnd : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    // Runs in the child process only. A failed ASSERT leaves just this function, and the caller's
    // exitWithTheFailures then still reports it.
    static void endTheApplication(bool ownData) {
        KestrovanTest::TemporaryFolder folder;
        // These have to be set before the application is made, so that its folders lie in the
        // temporary one and not in the user's home.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"})
            setenv(name, folder.path().c_str(), 1);
        // This test has no fixture that installs a backend, so the choice is made through the
        // environment.
        setenv("KESTROVAN_WINDOW_BACKEND", "offscreen", 1);
        auto* application = new StartedApplication;
        NSPasteboard* general = NSPasteboard::generalPasteboard();
        ASSERT_NE(PlatformPasteboard::getPasteboard, nullptr);
        // The program has read the clipboard in any case.
        EXPECT_EQ(textOf(PlatformPasteboard::getPasteboard()->getData()), "<none>");
        if (ownData) {
            ASSERT_TRUE(setClipboardData(package(u"ours")));
        } else {
            // Declaring with no owner makes the content foreign to this program, although its
            // clipboard object has already read the same pasteboard.
            general->declareTypes({NSStringPboardType}, nullptr);
            general->setString("theirs", NSStringPboardType);
        }
        // Dropping the reference from new ends the application, so everything checked below is
        // what it left behind.
        application->dropReference();
        if (ownData)
            EXPECT_TRUE(general->types().empty()) << "the program's data went with it";
        else
            EXPECT_EQ(general->stringForType(NSStringPboardType),
                      std::optional<std::string>("theirs"));
    }

private:
    class StartedApplication : public UApplication {
    public:
        StartedApplication() : UApplication(kStandAlone, "KestrovanClipboardTest") {}
    };
};

TEST_F(ClipboardAtTheEnd, TheApplicationsEndTakesItsOwnDataOffTheClipboard) {
    EXPECT_EXIT(
        {
            endTheApplication(true);
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ClipboardAtTheEnd, AnotherProgramsDataStaysOnTheClipboard) {
    EXPECT_EXIT(
        {
            endTheApplication(false);
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
