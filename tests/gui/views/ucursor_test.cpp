// Named cursors: the built-in ones made once, registered ones first, cursor
// files read (and malformed ones refused), cursors from bitmaps, and the
// cursor view. The cursor files written here are also the seeds of
// fuzz/corpus/curfile.
#include "gui/views/ucursor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "containers/fmemorystream.h"
#include "gui/core/udesktop.h"
#include "gui/graphics/ubitmap.h"
#include "gui/views/udesktop.h"
#include "support/deadline.h"
#include "support/fuzzseedfile.h"
#include "support/recordingplatformcursor.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The caller owns the stream. It is rewound because writing leaves the position at the end. With
// typed false the file type is left unset, which lets a test offer good bytes under the wrong
// type.
FMemoryStream* streamOf(const std::vector<uint8>& bytes, bool typed = true) {
    auto* stream = new FMemoryStream;
    stream->writeRaw(bytes.data(), int64(bytes.size()));
    stream->rewind();
    if (typed)
        stream->setFileType(UCursor::getFileType());
    return stream;
}

// The stream is dropped before the cursor is returned, so the cursor must not depend on it. The
// caller owns the result, which is null when the bytes are refused.
UCursor* read(const std::vector<uint8>& bytes, bool typed = true) {
    FMemoryStream* stream = streamOf(bytes, typed);
    UCursor* cursor = UCursor::loadFromResource(stream);
    stream->dropReference();
    return cursor;
}

// A 32 x 32 entry whose rows differ, so that a flip shows.
CursorFileEntry patterned(uint16 hotX, uint16 hotY) {
    CursorFileEntry entry;
    entry.hotX = hotX;
    entry.hotY = hotY;
    // 32 rows of 32 one-bit pixels take 32 * 4 = 128 bytes. The image holds 0 to 127 and the
    // transparency 255 down to 128, so the two share no value and swapped masks would show as well
    // as swapped rows.
    for (int32 i = 0; i < 128; i++) {
        entry.image[i] = uint8(i);
        entry.transparency[i] = uint8(255 - i);
    }
    return entry;
}

void keepSeed(const char* name, const std::vector<uint8>& bytes) {
    keepFuzzSeed("curfile", name, bytes.data(), bytes.size());
}

}  // namespace

TEST(UCursor, BuiltInCursorsAreMadeOnceUnderExactNames) {
    RecordingCursorPlatform platform;
    UCursor* wait = UCursor::findCursor("wait");
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(UCursor::findCursor("wait"), wait);
    // Two lookups and one entry: the cursor was made on the first request and then kept.
    EXPECT_EQ(platform.record().made, std::vector<int32>{10});
    // Names are compared with their case, and an unknown or null name gives null instead of a
    // default cursor.
    EXPECT_EQ(UCursor::findCursor("Wait"), nullptr);
    EXPECT_EQ(UCursor::findCursor("nothing"), nullptr);
    EXPECT_EQ(UCursor::findCursor(nullptr), nullptr);

    // The aliases are objects of their own over the same platform cursor.
    UCursor* split = UCursor::findCursor("split-horizontal");
    UCursor* size = UCursor::findCursor("size-horizontal");
    ASSERT_TRUE(split && size);
    EXPECT_NE(split, size);
    split->activate();
    EXPECT_EQ(platform.shown()->kind, 5);
    size->activate();
    EXPECT_EQ(platform.shown()->kind, 5);

    // Every name of the table maps to its number.
    for (const UCursor::BuiltIn& builtIn : UCursor::kBuiltIns) {
        // Goes through the class's own table, so an entry added there is covered without a change
        // here.
        ASSERT_TRUE(UCursor::setCursorByName(builtIn.name)) << builtIn.name;
        EXPECT_EQ(platform.shown()->kind, builtIn.kind) << builtIn.name;
    }
    EXPECT_FALSE(UCursor::setCursorByName("Arrow"));
}

TEST(UCursor, WithoutThePlatformThereIsNoCursor) {
    RecordingCursorPlatform platform;
    // An empty platform takes the place of the recording one, so there is nothing to make a cursor
    // with. Lookups then give null, and a cursor without a platform part must still accept
    // activate.
    UCursor::platform() = UCursorPlatform();
    EXPECT_EQ(UCursor::findCursor("arrow"), nullptr);
    EXPECT_FALSE(UCursor::setCursorByName("arrow"));
    UCursor::showCursor(false);  // nothing to call, nothing breaks
    UCursor empty(nullptr);
    empty.activate();
}

TEST(UCursor, RegisteredCursorsComeFirstAndReplaceEachOther) {
    RecordingCursorPlatform platform;
    // The built-in cursor is made before the registration, so the test also shows that a
    // registered cursor wins over one already kept under that name.
    UCursor* builtIn = UCursor::findCursor("arrow");
    auto* own = new UCursor(new RecordingPlatformCursor(77));
    UCursor::registerCursor("arrow", own);
    EXPECT_EQ(UCursor::findCursor("arrow"), own);
    own->dropReference();  // the registry keeps its own reference
    ASSERT_TRUE(UCursor::setCursorByName("arrow"));
    EXPECT_EQ(platform.shown()->kind, 77);
    (void)builtIn;

    // A name of no built-in cursor is found once registered.
    auto* custom = new UCursor(new RecordingPlatformCursor(78));
    UCursor::registerCursor("knob-drag", custom);
    custom->dropReference();
    ASSERT_NE(UCursor::findCursor("knob-drag"), nullptr);
    // Registering null takes the name out again. No built-in cursor is called this, so the lookup
    // then finds nothing.
    UCursor::registerCursor("knob-drag", nullptr);
    EXPECT_EQ(UCursor::findCursor("knob-drag"), nullptr);
}

TEST(UCursor, ClonesShareThePlatformCursor) {
    RecordingCursorPlatform platform;
    auto* original = new UCursor(new RecordingPlatformCursor(3));
    auto* copy = static_cast<UCursor*>(original->clone());
    EXPECT_EQ(copy->getPlatformCursor(), original->getPlatformCursor());
    // Dropping the original first shows that the platform cursor is shared by reference: it has to
    // survive for as long as the copy uses it.
    original->dropReference();
    copy->activate();  // still alive through the copy's reference
    EXPECT_EQ(platform.shown()->kind, 3);
    EXPECT_TRUE(copy->isOfClass("CmObject", true));
    copy->dropReference();
    EXPECT_FALSE(UCursor(nullptr).isExactClass("CmObject"));
}

TEST(UCursor, BitmapCursorsAndShowingGoToThePlatform) {
    RecordingCursorPlatform platform;
    UBitmap bitmap;
    UCursor* cursor = UCursor::createPlatformCursor(&bitmap, UPoint(3, 4));
    ASSERT_NE(cursor, nullptr);
    // The recording platform makes cursors of this type, which is what makes the cast valid.
    auto* made = static_cast<RecordingPlatformCursor*>(cursor->getPlatformCursor());
    EXPECT_EQ(made->hotSpot, Point(3, 4));
    cursor->dropReference();
    EXPECT_EQ(UCursor::createPlatformCursor(nullptr, UPoint()), nullptr);
    UCursor::showCursor(false);
    UCursor::showCursor(false);
    UCursor::showCursor(true);
    // Each call is passed on, not just changes of state: two hides and one show add up to -1.
    EXPECT_EQ(platform.record().visibility, -1);
}

TEST(UCursor, CursorFilesGiveTheFirst32By32EntryTurnedRightSideUp) {
    RecordingCursorPlatform platform;
    // The small entry comes first and has its own hot spot, so the result (5, 9) shows that it was
    // passed over and not merely scaled or cut.
    CursorFileEntry small = patterned(1, 1);
    small.width = small.height = 16;
    std::vector<uint8> both = writeCursorFile({small, patterned(5, 9)});
    keepSeed("two-entries.cur", both);
    keepSeed("one-entry.cur", writeCursorFile({patterned(0, 31)}));

    UCursor* cursor = read(both);
    ASSERT_NE(cursor, nullptr);
    auto* made = static_cast<RecordingPlatformCursor*>(cursor->getPlatformCursor());
    EXPECT_EQ(made->hotSpot, Point(5, 9));
    CursorFileEntry expected = patterned(5, 9);
    // The result must have the rows in the order of the entry. Had they not been turned, the first
    // byte would be that of the last row, 31 * 4 = 124, instead of 0.
    EXPECT_EQ(0, std::memcmp(made->data, expected.image, 128));
    EXPECT_EQ(0, std::memcmp(made->mask, expected.transparency, 128));
    cursor->dropReference();

    // Only 16 x 16: no cursor. The platform refusing the entry: the next.
    std::vector<uint8> onlySmall = writeCursorFile({small});
    keepSeed("small-only.cur", onlySmall);
    EXPECT_EQ(read(onlySmall), nullptr);
    // With the platform refusing masks, the matching entry fails too; no other is left to try, so
    // the whole load gives null.
    platform.record().refuseMasks = true;
    EXPECT_EQ(read(both), nullptr);
}

TEST(UCursor, MalformedCursorFilesGiveNull) {
    RecordingCursorPlatform platform;
    std::vector<uint8> good = writeCursorFile({patterned(2, 2)});
    struct Case {
        const char* what;
        std::vector<uint8> bytes;
        bool typed;
    };
    // Both helpers work on copies of the good file, so that a case breaks one thing and leaves the
    // rest valid.
    auto changed = [&](size_t at, uint8 value) {
        std::vector<uint8> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    auto cut = [&](size_t size) { return std::vector<uint8>(good.begin(), good.begin() + size); };
    std::vector<uint8> hugeCount = good;
    // Bytes 4 and 5 hold the number of entries. This claims 65535 of them in a file that has one.
    hugeCount[4] = hugeCount[5] = 0xFF;
    std::vector<uint8> farOffset = good;
    // The header takes 6 bytes and the data offset sits 12 bytes into an entry, so it starts at
    // byte 18. Adding a size to 0xFFFFFFFF in 32 bits would wrap to a small number and seem to lie
    // inside the file.
    farOffset[18] = farOffset[19] = farOffset[20] = 0xFF;
    farOffset[21] = 0xFF;  // offset 0xFFFFFFFF: past the end, no wrap
    // The cuts fall inside different parts: 4 is within the 6-byte header, 12 within the first
    // entry, which ends at 6 + 16 = 22, and the last one takes a single byte off the masks.
    const Case cases[] = {
        {"another file type", good, false},
        {"reserved not 0", changed(0, 1), true},
        {"type 1 (an icon)", changed(2, 1), true},
        {"no entries", changed(4, 0), true},
        {"header cut short", cut(4), true},
        {"directory cut short", cut(12), true},
        {"masks cut short", cut(good.size() - 1), true},
        {"count beyond the file", hugeCount, true},
        {"offset beyond the file", farOffset, true},
        {"empty", {}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.bytes, c.typed), nullptr) << c.what;
    keepSeed("masks-cut.cur", cut(good.size() - 1));

    // The stream's byte order is given back.
    FMemoryStream* stream = streamOf(good);
    // Cursor files are little-endian, so the reader has to switch the order to read this stream
    // and switch it back before returning.
    stream->setByteOrder(FStreamer::kBigEndian);
    UCursor* cursor = UCursor::loadFromResource(stream);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(stream->getByteOrder(), FStreamer::kBigEndian);
    cursor->dropReference();
    stream->dropReference();
    EXPECT_EQ(UCursor::loadFromResource(nullptr), nullptr);
}

TEST(UCursor, OnlyRegularFilesAreOpened) {
    RecordingCursorPlatform platform;
    TemporaryFolder folder;
    std::string file = folder / "hand.cur";
    std::vector<uint8> bytes = writeCursorFile({patterned(1, 2)});
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    UCursor* cursor = UCursor::loadFromFile(file.c_str());
    ASSERT_NE(cursor, nullptr);
    cursor->dropReference();

    // A pipe without a writer would block a plain open; a folder is no file.
    std::string fifo = folder / "pipe.cur";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        // If the load did block on the pipe, the deadline would end the wait. Its block keeps it
        // to this one call.
        KestrovanTest::Deadline deadline(10, "loading a cursor from a named pipe");
        EXPECT_EQ(UCursor::loadFromFile(fifo.c_str()), nullptr);
    }
    // On POSIX systems a folder can be opened for reading, so a successful open is not enough to
    // accept a path.
    EXPECT_EQ(UCursor::loadFromFile(folder.path().c_str()), nullptr);
    EXPECT_EQ(UCursor::loadFromFile((folder / "missing.cur").c_str()), nullptr);
    EXPECT_EQ(UCursor::loadFromFile(nullptr), nullptr);
}

TEST(UCursorView, EnteringMakesItsCursorTheViewsCursor) {
    RecordingCursorPlatform platform;
    UDesktop* desktop = UDesktop::instance();
    auto* cursor = new UCursor(new RecordingPlatformCursor(4));
    auto* view = new UCursorView(URect(0, 0, 20, 20), cursor, 0);
    cursor->dropReference();  // the view keeps it
    auto* bare = new UCursorView(URect(0, 0, 20, 20), nullptr, 0);

    // The desktop is shared by the whole program. Clearing its cursor first makes sure that the
    // one found below was set by entering the view.
    desktop->setCursor(nullptr, nullptr);
    view->onMouseEnter(Point(1, 1));
    EXPECT_EQ(desktop->getCursor(), cursor);
    bare->onMouseEnter(Point(1, 1));
    // A view without a cursor leaves the desktop's alone instead of clearing it.
    EXPECT_EQ(desktop->getCursor(), cursor);

    auto* copy = static_cast<UCursorView*>(view->clone());
    EXPECT_EQ(copy->getCursor(), cursor);
    EXPECT_TRUE(copy->isOfClass("UView", true));
    desktop->setCursor(nullptr, nullptr);
    // With the desktop cleared and the first view gone, the copy's own reference is what keeps the
    // cursor alive.
    view->dropReference();
    copy->onMouseEnter(Point(0, 0));
    EXPECT_EQ(desktop->getCursor(), cursor);
    // The desktop lets go of the cursor before the copy is dropped, so nothing of this test stays
    // behind in the shared desktop.
    desktop->setCursor(nullptr, nullptr);
    copy->dropReference();
    bare->dropReference();
}
