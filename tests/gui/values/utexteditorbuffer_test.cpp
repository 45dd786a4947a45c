// The text editor's buffer: telling UTF-8 texts from others, conversions,
// previews, and the archive and attribute forms read back as written (the
// old forms too). Also writes the seeds of the buffer's fuzz targets.
#include "gui/values/utexteditorbuffer.h"

#include <gtest/gtest.h>

#include <string>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "storage/fnewarchive.h"
#include "support/fuzzseedfile.h"

using namespace Kestrovan;

namespace {

// Passing the size keeps zero bytes in the text. The argument 0 makes the buffer 8-bit, 1 makes it
// 16-bit.
Held<UTextEditorBuffer> bytesBuffer(const std::string& bytes) {
    Held<UTextEditorBuffer> buffer(new UTextEditorBuffer(0));
    buffer->appendBytes(bytes.data(), static_cast<uint32>(bytes.size()));
    return buffer;
}

// The used size counts bytes, so it is halved for characters; building from the length needs no
// terminator and keeps zeros. A wrong width is recorded as a failure but does not stop the test.
std::u16string wideText(const UTextEditorBuffer& buffer) {
    EXPECT_TRUE(buffer.isWide());
    return std::u16string(reinterpret_cast<const char16*>(buffer.getData()),
                          buffer.getUsedSize() / 2);
}

std::string narrowText(const UTextEditorBuffer& buffer) {
    EXPECT_FALSE(buffer.isWide());
    return std::string(reinterpret_cast<const char*>(buffer.getData()), buffer.getUsedSize());
}

Held<UTextEditorBuffer> wideBuffer(const std::u16string& text, int32 cursor) {
    Held<UTextEditorBuffer> buffer(new UTextEditorBuffer(1));
    // appendBytes counts bytes, hence two for each character.
    buffer->appendBytes(text.data(), static_cast<uint32>(text.size() * 2));
    buffer->setCursor(cursor);
    return buffer;
}

// Records what the buffer asks of its view.
struct RecordingView : ITextEditorBufferView {
    std::u16string nativeText = u"from view";
    int32 nativeCursor = 4;
    int32 shown = 0;
    std::string lastShown;
    bool lastWide = false;

    void storeTextToBuffer(UTextEditorBuffer& buffer) override {
        // reset empties the buffer and makes it 16-bit; without it the view's text would be added
        // to the old text.
        buffer.reset(1);
        buffer.appendBytes(nativeText.data(), static_cast<uint32>(nativeText.size() * 2));
    }
    int32 getCursor() override { return nativeCursor; }
    void setNativeText(const void* text, uint32 byteCount, bool wide) override {
        shown++;
        // Keeps the raw bytes whatever the width, so a wide text shows up here as two bytes for
        // each character.
        lastShown.assign(static_cast<const char*>(text), byteCount);
        lastWide = wide;
    }
};

Held<FMemoryStream> archived(CmObject* object) {
    Held<FMemoryStream> stream(new FMemoryStream);
    FNewArchive archive(stream.get(), FArchive::kWriting);
    EXPECT_TRUE(archive.writeObject(object));
    // Writing leaves the stream at its end; callers get it back at the start, ready for a reader.
    stream->rewind();
    return stream;
}

std::string streamBytes(FMemoryStream& stream) {
    int64 size = stream.getSize();
    std::string bytes(static_cast<size_t>(size), '\0');
    // Rewinds before and after, so the whole stream is read wherever it stood, and an archive can
    // then read it from the start.
    stream.rewind();
    EXPECT_EQ(stream.readRaw(bytes.data(), size), size);
    stream.rewind();
    return bytes;
}

// Reads as an object whose stored class version is the given one.
template <int32 kVersion>
struct VersionArchive : FNewArchive {
    using FNewArchive::FNewArchive;
    // Loading asks the archive for the version to choose the form it reads, so this override
    // forces a form whatever the stream says: 0 is the old one, 1 the current one.
    int32 getVersion() override { return kVersion; }
};
using OldFormArchive = VersionArchive<0>;

TEST(TextEditorBuffer, DetectsUtf8ByMarkOrDeclarationOnly) {
    const std::string mark = "\xEF\xBB\xBF";
    // The declaration is 16 characters long and starts after 120 spaces, so it ends at 136.
    // Starting inside the first 128 bytes is not enough for it to be found.
    std::string late = std::string(120, ' ') + "encoding=\"utf-8\"";
    // A widened text loses its mark, and its UTF-8 sequences become single characters: C3 A4 turns
    // into U+00E4. Where nothing is detected, the bytes stay exactly as given, including a mark
    // that stands alone.
    struct Case {
        const char* name;
        std::string bytes;
        bool widened;
        std::u16string text;
    } cases[] = {
        {"mark alone", mark, false, u""},
        {"two bytes", "ab", false, u""},
        {"mark and one character", mark + "x", true, u"x"},
        {"mark and umlaut", mark + "\xC3\xA4r", true, u"\u00E4r"},
        {"declaration upper case", "<?xml ENCODING=\"UTF-8\"?>\r\n\xC3\xA4", true,
         u"<?xml ENCODING=\"UTF-8\"?>\r\n\u00E4"},
        {"declaration past 128 bytes", late, false, u""},
        {"plain text", "just some text\n", false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held<UTextEditorBuffer> buffer = bytesBuffer(c.bytes);
        buffer->detectEncoding();
        EXPECT_EQ(buffer->isWide(), c.widened);
        if (c.widened)
            EXPECT_EQ(wideText(*buffer), c.text);
        else
            EXPECT_EQ(narrowText(*buffer), c.bytes);
    }
    // A 16-bit buffer is left alone.
    Held<UTextEditorBuffer> wide = wideBuffer(u"\uFEFFencoding=\"utf-8\"", 0);
    wide->detectEncoding();
    EXPECT_EQ(wideText(*wide), u"\uFEFFencoding=\"utf-8\"");
}

TEST(TextEditorBuffer, ConvertsBetweenWidthsAndKeepsLineEnds) {
    Held<UTextEditorBuffer> buffer = bytesBuffer("a\r\nb\n\rc");
    EXPECT_TRUE(buffer->widen(UTextEditorBuffer::kUtf8CodePage));
    EXPECT_EQ(wideText(*buffer), u"a\r\nb\n\rc");
    // Widening a buffer that is already 16-bit succeeds and changes nothing.
    EXPECT_TRUE(buffer->widen(UTextEditorBuffer::kUtf8CodePage));
    EXPECT_TRUE(buffer->narrow(UTextEditorBuffer::kUtf8CodePage));
    EXPECT_EQ(narrowText(*buffer), "a\r\nb\n\rc");

    // Bytes that are not UTF-8 stay as they were, 8-bit.
    Held<UTextEditorBuffer> bad = bytesBuffer("\xFF\xFE bad");
    // FF cannot occur in UTF-8, so the conversion fails as a whole instead of replacing
    // characters.
    EXPECT_FALSE(bad->widen(UTextEditorBuffer::kUtf8CodePage));
    EXPECT_EQ(narrowText(*bad), "\xFF\xFE bad");

    Held<UTextEditorBuffer> copy(new UTextEditorBuffer(1));
    copy->setCursor(9);
    // assign takes over text and width but not the cursor: it stays at 9 although the new text is
    // only 6 bytes long.
    copy->assign(*bad);
    EXPECT_EQ(narrowText(*copy), "\xFF\xFE bad");
    EXPECT_EQ(copy->getCursor(), 9);
    // Emptying the buffer and changing its width keeps the allocated block, so the capacity must
    // be the same afterwards.
    uint32 capacity = copy->getCapacity();
    copy->reset(1);
    EXPECT_TRUE(copy->isWide());
    EXPECT_EQ(copy->getUsedSize(), 0u);
    EXPECT_EQ(copy->getCapacity(), capacity);
}

TEST(TextEditorBuffer, TellsAlphanumericTextAndPreviews) {
    EXPECT_FALSE(UTextEditorBuffer(1).containsAlphanumeric());
    // In an 8-bit buffer bytes above the ASCII range do not count as letters, not even C3 A4,
    // which is an umlaut in UTF-8. The same letter counts in a 16-bit buffer below.
    EXPECT_FALSE(bytesBuffer(" .,;\xE4\xC3\xA4")->containsAlphanumeric());
    EXPECT_TRUE(bytesBuffer("  7 ")->containsAlphanumeric());
    EXPECT_TRUE(wideBuffer(u" \u00E4 ", 0)->containsAlphanumeric());
    EXPECT_FALSE(wideBuffer(u" \u2014\u00BF ", 0)->containsAlphanumeric());

    String preview;
    EXPECT_FALSE(UTextEditorBuffer(1).getPreviewText(preview, 10));
    // The limit of 12 counts characters of the source, not of the result: three leading blanks,
    // First, CR LF and "se". The leading blanks are dropped and CR and LF become a space each,
    // which leaves nine characters.
    EXPECT_TRUE(wideBuffer(u"\r\n\tFirst\r\nsecond line", 0)->getPreviewText(preview, 12));
    preview.widen(65001);
    EXPECT_EQ(std::u16string(preview.chars16()), u"First  se");
    // The first four characters are all blank and x comes after them, so there is no preview to
    // give.
    EXPECT_FALSE(bytesBuffer(" \t\r\n x")->getPreviewText(preview, 4));
    EXPECT_TRUE(bytesBuffer("a\tb")->getPreviewText(preview, 10));
    EXPECT_STREQ(preview.chars8(), "a b");
}

TEST(TextEditorBuffer, ArchiveFormReadsBackAndStartsWithAnEmptyOldBuffer) {
    struct Case {
        const char* name;
        Held<UTextEditorBuffer> buffer;
    } cases[] = {
        {"wide", wideBuffer(u"line one\r\nline \u00E4\u4E2D\n", 7)},
        {"narrow", bytesBuffer("8-bit \xE4 text\rwith CR")},
        {"empty", wideBuffer(u"", 0)},
    };
    // bytesBuffer sets no cursor, so one other than the default is set here to show that it is
    // stored.
    cases[1].buffer->setCursor(3);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held<FMemoryStream> stream = archived(c.buffer.get());
        std::string bytes = streamBytes(*stream);
        // The fuzz target's first byte picks the reader: 1 the archived object.
        std::string seed = "\x01" + bytes;
        KestrovanTest::keepFuzzSeed("texteditorbufferarchive", c.name, seed.data(), seed.size());
        // The class record, then five zero words.
        size_t at = bytes.find("UTextEditorBuffer");
        ASSERT_NE(at, std::string::npos);
        // streamBytes has rewound the stream, so the object is read from its first byte.
        FNewArchive reader(stream.get(), FArchive::kReading);
        Held<CmObject> read(reader.readObject(UTextEditorBuffer::kClassName));
        ASSERT_TRUE(read);
        auto* again = static_cast<UTextEditorBuffer*>(read.get());
        EXPECT_EQ(again->isWide(), c.buffer->isWide());
        EXPECT_EQ(again->getCursor(), c.buffer->getCursor());
        // Compared as bytes with their length, which serves both widths and also covers the size.
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(again->getData()), again->getUsedSize()),
            std::string(reinterpret_cast<const char*>(c.buffer->getData()),
                        c.buffer->getUsedSize()));
    }

    // What a reader of the old form sees first: an empty buffer.
    Held<FMemoryStream> stream(new FMemoryStream);
    {
        FNewArchive writer(stream.get(), FArchive::kWriting);
        // save is called directly, not through writeObject, so no class record comes first and the
        // stream begins with the buffer's own words.
        ASSERT_TRUE(cases[0].buffer->save(writer));
    }
    stream->rewind();
    // Five words of 4 bytes are 20 bytes. In the old form they are a capacity of 0, a fill of 0,
    // no text bytes, cursor 0 and the two unused words.
    EXPECT_EQ(streamBytes(*stream).substr(0, 20), std::string(20, '\0'));
    OldFormArchive old(stream.get(), FArchive::kReading);
    Held<UTextEditorBuffer> legacy(new UTextEditorBuffer(1));
    ASSERT_TRUE(legacy->load(old));
    EXPECT_EQ(wideText(*legacy), u"");
}

TEST(TextEditorBuffer, ReadsTheOldArchiveFormInTheProcessCodePage) {
    // Capacity 12, fill 5, twelve bytes (a zero ends the text early), cursor
    // 2 and two unused words.
    Held<FMemoryStream> stream(new FMemoryStream);
    stream->writeUInt32(12);
    stream->writeUInt32(5);
    // Five characters, the zero and six more bytes make the twelve that the capacity announces.
    // Only the first five may come back as text.
    stream->writeRaw("ab\ncd\0junk!!", 12);
    stream->writeInt32(2);
    stream->writeInt32(77);
    stream->writeInt32(78);
    stream->rewind();
    std::string bytes = streamBytes(*stream);
    OldFormArchive archive(stream.get(), FArchive::kReading);
    Held<UTextEditorBuffer> buffer(new UTextEditorBuffer(0));
    RecordingView view;
    // Set before loading, because a successful load shows the new text in the view, once and in
    // 16-bit form.
    buffer->setView(&view);
    ASSERT_TRUE(buffer->load(archive));
    EXPECT_EQ(wideText(*buffer), u"ab\ncd");
    EXPECT_EQ(buffer->getCursor(), 2);
    EXPECT_EQ(view.shown, 1);
    EXPECT_TRUE(view.lastWide);

    // A capacity far beyond the bytes there are fails without taking memory
    // for it, and leaves the text.
    Held<FMemoryStream> lying(new FMemoryStream);
    // Announces almost 4 GB while only four bytes follow.
    lying->writeUInt32(0xFFFFFFF0u);
    lying->writeUInt32(4);
    lying->writeRaw("abcd", 4);
    lying->rewind();
    OldFormArchive lyingArchive(lying.get(), FArchive::kReading);
    EXPECT_FALSE(buffer->load(lyingArchive));
    EXPECT_EQ(wideText(*buffer), u"ab\ncd");
    // The view was declared after the buffer and is destroyed first, so it has to be detached
    // here.
    buffer->setView(nullptr);
}

TEST(TextEditorBuffer, FailedTreeReadIsDeliberatelyAnErrorAndKeepsTheText) {
    Held<UTextEditorBuffer> buffer = wideBuffer(u"kept", 1);
    Held<FMemoryStream> stream(new FMemoryStream);
    // These are the empty old buffer that precedes the attribute tree; the three bytes after it
    // are no tree.
    for (int32 i = 0; i < 5; i++) stream->writeInt32(0);
    stream->writeRaw("\x7F\x7F\x7F", 3);
    stream->rewind();
    // Version 1 makes the load go on past the old buffer to the tree. With version 0 it would stop
    // after the five words and succeed with an empty text.
    VersionArchive<1> archive(stream.get(), FArchive::kReading);
    // A damaged attribute tree is reported so the caller does not take it as read.
    EXPECT_FALSE(buffer->load(archive));
    EXPECT_EQ(wideText(*buffer), u"kept");
    EXPECT_EQ(buffer->getCursor(), 1);
}

TEST(TextEditorBuffer, AttributeFormReadsBackAndPrefersOldData) {
    struct Case {
        const char* name;
        Held<UTextEditorBuffer> buffer;
    } cases[] = {
        {"wide", wideBuffer(u"x\u00E4\r\ny", 3)},
        // 8-bit text without a terminating zero in its block.
        {"narrow", bytesBuffer("no zero")},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shrinks the block to the text itself, leaving no room for a terminator, so saving has to
        // go by the used size and may not look for a zero.
        c.buffer->setCapacity(c.buffer->getUsedSize());
        Held<FAttributes> tree(new FAttributes);
        ASSERT_TRUE(c.buffer->saveAttributes(*tree));
        Held<FMemoryStream> stream = archived(tree.get());
        std::string bytes = streamBytes(*stream);
        KestrovanTest::keepFuzzSeed("texteditorbufferattributes", c.name, bytes.data(),
                                    bytes.size());
        // Starts 16-bit and without text, so the narrow case also shows that loading sets the
        // width.
        Held<UTextEditorBuffer> again(new UTextEditorBuffer(1));
        ASSERT_TRUE(again->loadAttributes(*tree));
        EXPECT_EQ(again->isWide(), c.buffer->isWide());
        EXPECT_EQ(again->getCursor(), c.buffer->getCursor());
        EXPECT_EQ(again->getUsedSize(), c.buffer->getUsedSize());
        EXPECT_EQ(0, std::memcmp(again->getData(), c.buffer->getData(), again->getUsedSize()));
    }

    Held<FAttributes> both(new FAttributes);
    // The 14 bytes are nine of text, a zero and four more; the text ends at the zero. "Data" wins
    // although "Text" is there as well, and its 8-bit bytes come back 16-bit.
    both->setBinary("Data", "old\r\ntext\0rest", 14, true);
    both->setString16("Text", u"newer", true);
    Held<UTextEditorBuffer> buffer(new UTextEditorBuffer(0));
    buffer->setCursor(5);
    ASSERT_TRUE(buffer->loadAttributes(*both));
    EXPECT_EQ(wideText(*buffer), u"old\r\ntext");
    // The tree has no cursor entry, so the cursor set before loading stays.
    EXPECT_EQ(buffer->getCursor(), 5);
    Held<FMemoryStream> stream = archived(both.get());
    std::string bytes = streamBytes(*stream);
    KestrovanTest::keepFuzzSeed("texteditorbufferattributes", "data", bytes.data(), bytes.size());
}

TEST(TextEditorBuffer, ATextHoldingZeroCharactersIsStoredWhole) {
    // The strings are built with explicit lengths, since a plain literal would end at its first
    // zero. The three cases put a zero inside an 8-bit text, inside a 16-bit text and at the very
    // start.
    struct Case {
        const char* name;
        Held<UTextEditorBuffer> buffer;
    } cases[] = {
        {"narrowzero", bytesBuffer(std::string("ab\0cd", 5))},
        {"widezero", wideBuffer(std::u16string(u"ab\0c\u4E2D", 5), 4)},
        {"leadingzero", bytesBuffer(std::string("\0\0x", 3))},
    };
    // Does not check the width, unlike narrowText and wideText, so one comparison serves all
    // cases.
    auto bytesOf = [](const UTextEditorBuffer& buffer) {
        return std::string(reinterpret_cast<const char*>(buffer.getData()), buffer.getUsedSize());
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The attribute tree, as it is and through its binary form.
        Held<FAttributes> tree(new FAttributes);
        ASSERT_TRUE(c.buffer->saveAttributes(*tree));
        Held<FMemoryStream> treeStream = archived(tree.get());
        std::string treeBytes = streamBytes(*treeStream);
        KestrovanTest::keepFuzzSeed("texteditorbufferattributes", c.name, treeBytes.data(),
                                    treeBytes.size());
        // The temporary archive lives until the end of this statement; the object it read is held
        // on its own.
        Held<CmObject> treeRead(
            FNewArchive(treeStream.get(), FArchive::kReading).readObject(FAttributes::kClassName));
        ASSERT_TRUE(treeRead);
        for (FAttributes* form : {tree.get(), static_cast<FAttributes*>(treeRead.get())}) {
            // Starts with the opposite width, so a load that left the width alone would be
            // noticed.
            Held<UTextEditorBuffer> again(new UTextEditorBuffer(1 - c.buffer->isWide()));
            ASSERT_TRUE(again->loadAttributes(*form));
            EXPECT_EQ(again->isWide(), c.buffer->isWide());
            EXPECT_EQ(again->getCursor(), c.buffer->getCursor());
            EXPECT_EQ(bytesOf(*again), bytesOf(*c.buffer));
        }
        // Readers of text values still find the text up to its first zero.
        String text;
        ASSERT_TRUE(tree->getStringObject("Text", text));
        // Only the name "leadingzero" starts with l, and its text ends at once; the other two give
        // "ab", hence 2.
        EXPECT_EQ(text.length(), c.name[0] == 'l' ? 0 : 2);

        // The archive form.
        Held<FMemoryStream> stream = archived(c.buffer.get());
        std::string seed = "\x01" + streamBytes(*stream);
        KestrovanTest::keepFuzzSeed("texteditorbufferarchive", c.name, seed.data(), seed.size());
        Held<CmObject> read(FNewArchive(stream.get(), FArchive::kReading)
                                .readObject(UTextEditorBuffer::kClassName));
        ASSERT_TRUE(read);
        auto* again = static_cast<UTextEditorBuffer*>(read.get());
        EXPECT_EQ(again->isWide(), c.buffer->isWide());
        EXPECT_EQ(bytesOf(*again), bytesOf(*c.buffer));
    }

    // Saving a text without zeros over a tree that held one drops the whole
    // form, which would otherwise win.
    Held<FAttributes> reused(new FAttributes);
    ASSERT_TRUE(cases[0].buffer->saveAttributes(*reused));
    // Saved into the same tree as the text with a zero. Were the earlier whole form left behind,
    // the load below would bring back "ab", a zero and "cd".
    ASSERT_TRUE(wideBuffer(u"plain", 0)->saveAttributes(*reused));
    Held<UTextEditorBuffer> plain(new UTextEditorBuffer(0));
    ASSERT_TRUE(plain->loadAttributes(*reused));
    EXPECT_EQ(wideText(*plain), u"plain");

    // A whole form that does not fit its width is passed over for "Text".
    Held<FAttributes> odd(new FAttributes);
    odd->setString16("Text", u"ab", true);
    // Three bytes cannot be split into 16-bit units, while "TextWide" says that the text is wide.
    odd->setBinary("TextUnits", "abc", 3, true);
    odd->setInt64("TextWide", 1);
    ASSERT_TRUE(plain->loadAttributes(*odd));
    EXPECT_EQ(wideText(*plain), u"ab");
}

TEST(TextEditorBuffer, AnEmptyTextReadsAsTheWideDefaultAndMarkBytesKeepTheirCharacters) {
    // The binary form drops empty texts, so an empty 8-bit one (a stored text
    // that starts with its terminator) reads as no text: 16-bit and empty.
    Held<FAttributes> empty(new FAttributes);
    empty->setString8("Text", "", true);
    // Holds a text and is 8-bit, so the load has to replace both the content and the width.
    Held<UTextEditorBuffer> buffer = bytesBuffer("old");
    ASSERT_TRUE(buffer->loadAttributes(*empty));
    EXPECT_EQ(wideText(*buffer), u"");
    // The stream returned by archived is a temporary, but it lives until the whole statement ends
    // and so outlasts the read.
    Held<CmObject> again(FNewArchive(archived(buffer.get()).get(), FArchive::kReading)
                             .readObject(UTextEditorBuffer::kClassName));
    ASSERT_TRUE(again);
    EXPECT_TRUE(static_cast<UTextEditorBuffer*>(again.get())->isWide());

    // 8-bit text that starts with the bytes of the UTF-8 mark is stored in
    // the 16-bit form: the same characters come back.
    const std::string marked = "\xEF\xBB\xBFz";
    Held<UTextEditorBuffer> odd = bytesBuffer(marked);
    Held<FMemoryStream> stream = archived(odd.get());
    FNewArchive reader(stream.get(), FArchive::kReading);
    Held<CmObject> read(reader.readObject(UTextEditorBuffer::kClassName));
    ASSERT_TRUE(read);
    auto* copy = static_cast<UTextEditorBuffer*>(read.get());
    ASSERT_TRUE(copy->isWide());
    // Read back as four 16-bit characters, the text narrows to the same four bytes. Had the first
    // three been taken as a mark, only z would be left.
    ASSERT_TRUE(copy->narrow(0));
    EXPECT_EQ(narrowText(*copy), marked);
}

TEST(TextEditorBuffer, ExchangesTextWithItsView) {
    RecordingView view;
    Held<UTextEditorBuffer> buffer = bytesBuffer("\xEF\xBB\xBFhi\n");
    buffer->setView(&view);
    // The buffer is 8-bit with a UTF-8 mark, yet the view gets 16-bit text without it: the
    // encoding is detected before the text is shown.
    buffer->pushToView();
    EXPECT_EQ(view.shown, 1);
    EXPECT_TRUE(view.lastWide);
    // Three characters of two bytes each, low byte first; the explicit length keeps the zeros in
    // the expected string.
    EXPECT_EQ(view.lastShown, std::string("h\0i\0\n\0", 6));

    // Syncing takes both the text and the cursor from the view, whereas the save further down
    // takes the text alone.
    buffer->syncFromView();
    EXPECT_EQ(wideText(*buffer), u"from view");
    EXPECT_EQ(buffer->getCursor(), 4);

    // Saving takes the view's text but not its cursor; a clone is shown by
    // no view.
    view.nativeText = u"saved";
    view.nativeCursor = 1;
    Held<FAttributes> tree(new FAttributes);
    buffer->saveAttributes(*tree);
    EXPECT_EQ(std::u16string(tree->getString16("Text")), u"saved");
    // Still the 4 from the sync, although the view now reports 1.
    EXPECT_EQ(tree->getIntValue("Cursor"), 4);
    // clone hands over a new reference, which Held releases.
    Held<UTextEditorBuffer> copy(buffer->clone());
    EXPECT_EQ(copy->getView(), nullptr);
    EXPECT_EQ(wideText(*copy), u"saved");
    EXPECT_EQ(copy->getCursor(), 4);
    buffer->setView(nullptr);
}

TEST(TextEditorBuffer, KeepsTheTextFileTypeToItselfAndIsOfVersionOne) {
    const FFileType& type = UTextEditorBuffer::getTextFileType();
    // Both calls must return the same object, so callers may keep the reference.
    EXPECT_EQ(&type, &UTextEditorBuffer::getTextFileType());
    EXPECT_EQ(type.getMacType(), FFileType::macTypeFromText("TXT"));
    EXPECT_EQ(FFileType::findByExtension(u"txt"), nullptr) << "not in the global list";
    EXPECT_EQ(UTextEditorBuffer::metaClass.version, 1);
    // The metaclass makes the object without arguments, and such a buffer is 16-bit and empty like
    // the default for no text. No holder takes it, so its reference is dropped by hand.
    FObject* made = UTextEditorBuffer::metaClass.createFunction();
    ASSERT_TRUE(made);
    EXPECT_TRUE(static_cast<UTextEditorBuffer*>(made)->isWide());
    static_cast<UTextEditorBuffer*>(made)->dropReference();
}

}  // namespace
