// The text stream viewer: line starts for every kind of line end, its size
// and mouse selection, search, tokens drawn with the keyword colour and the
// widening after drawing; the keyword list and the borrowing string.
#include "gui/views/utextstreamviewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/cmtmpstring.h"
#include "gui/graphics/ukeywordlist.h"
#include "support/fuzzseedfile.h"
#include "support/memorystream.h"
#include "support/recordingdrawport.h"

using namespace Kestrovan;
using KestrovanTest::MemoryStream;

namespace {

// The iterator pair copies every byte, so a zero byte inside the text survives. The caller owns
// the new stream's reference and has to drop it.
MemoryStream* streamOf(const std::string& bytes) {
    return new MemoryStream(std::vector<uint8>(bytes.begin(), bytes.end()));
}

// The starts are copied out into a vector of plain offsets, so the stream can be dropped before
// they are compared.
std::vector<int64> startsOf(const std::string& bytes) {
    MemoryStream* stream = streamOf(bytes);
    std::vector<int64> starts;
    UTextStreamViewer::collectLineStarts(stream, starts);
    stream->dropReference();
    return starts;
}

// A carriage return and a line feed side by side, in either order, make one end, while two equal
// characters make two. In "a\r\nb\n\rc\r\rd" the pairs at 1 and 4 put lines at 3 and 6, then the
// returns at 7 and 8 each end a line, giving 8 and 9. An end at the very end of the stream opens
// no further line, so "\n\n\n" has three starts. A zero byte counts as text.
TEST(TextStreamViewer, EveryKindOfLineEndEndsOneLine) {
    struct Case {
        std::string bytes;
        std::vector<int64> starts;
    } cases[] = {
        {"a\r\nb\n\rc\r\rd", {0, 3, 6, 8, 9}},
        {"one\ntwo\n", {0, 4}},
        {"", {0}},
        {"\n\n\n", {0, 1, 2}},
        {"x\r\n\r\ny", {0, 3, 5}},
        {"x\n\r\n\ry", {0, 3, 5}},
        {std::string("a\0b\rc", 5), {0, 4}},
    };
    // The number in the seed's name is the case's place in the table, so a case inserted in the
    // middle renames those after it.
    int seed = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(startsOf(c.bytes), c.starts) << c.bytes;
        const std::string name = "ends" + std::to_string(seed++);
        KestrovanTest::keepFuzzSeed("textstreamlines", name.c_str(), c.bytes.data(),
                                    c.bytes.size());
    }
    // Without a stream the result is the same as for an empty one: a single line starting at 0.
    std::vector<int64> none;
    UTextStreamViewer::collectLineStarts(nullptr, none);
    EXPECT_EQ(none, std::vector<int64>{0});
}

TEST(TextStreamViewer, ALongStreamIsIndexedWholeAcrossEveryGrowthOfTheIndex) {
    // Lines of 1 to 9 bytes with the four kinds of line end in turn, so that
    // line ends also fall across the blocks the index reads.
    const char* const ends[] = {"\n", "\r\n", "\r", "\n\r"};
    std::string bytes;
    std::vector<int64> expected;
    // Since 9 and 4 share no factor, each line length meets each kind of end. Every end is
    // followed by a letter, so it can't pair up with the next one, and the offset noted before
    // appending is the true start.
    for (int line = 0; line < 25017; line++) {
        expected.push_back(int64(bytes.size()));
        bytes.append(size_t(1 + line % 9), char('a' + line % 26));
        bytes += ends[line % 4];
    }
    // The text closes with a line that has no end. Its 4 bytes put its start at the size less 4,
    // and it makes the count 25017 + 1 = 25018.
    bytes += "last";
    expected.push_back(int64(bytes.size()) - 4);
    EXPECT_EQ(startsOf(bytes), expected);

    auto* viewer = new UTextStreamViewer(URect(0, 0, 100, 10), nullptr);
    MemoryStream* stream = streamOf(bytes);
    // Setting the stream on a viewer made without one has to build the same index as the direct
    // call above.
    viewer->setStream(stream);
    EXPECT_EQ(viewer->getLineStarts(), expected);
    EXPECT_EQ(viewer->getLineCount(), 25018);
    viewer->dropReference();
    stream->dropReference();
}

TEST(TextStreamViewer, SizeSelectionAndSearch) {
    MemoryStream* empty = streamOf("");
    auto* viewer = new UTextStreamViewer(URect(0, 0, 100, 10), empty);
    viewer->updateSize();
    EXPECT_EQ(viewer->getHeight(), 2 * 14) << "one line and one more";
    EXPECT_EQ(viewer->getWidth(), UTextStreamViewer::kMinWidth);

    MemoryStream* five = streamOf("1\n2\n3\n4\n5");
    viewer->setStream(five);
    // The click counts as handled even though five lines are too few for a selection.
    EXPECT_TRUE(viewer->onMouseDown(Point(3, 3)));
    EXPECT_EQ(viewer->getSelectionLength(), 0) << "five lines: nothing selected";
    MemoryStream* six = streamOf("one\ntwo\nthree\nfour\nfive\nsix");
    viewer->setStream(six);
    EXPECT_TRUE(viewer->onMouseDown(Point(3, 3)));
    // "one\n" and "two\n" take 4 bytes each, so the third line starts at 8; "three" and its line
    // feed make the length 6.
    EXPECT_EQ(viewer->getSelectionStart(), 8);
    EXPECT_EQ(viewer->getSelectionLength(), 6) << "the third line with its end";
    viewer->setStream(six);
    EXPECT_EQ(viewer->getSelectionLength(), 6) << "the same stream changes nothing";

    EXPECT_TRUE(viewer->findText(u"four", 0));
    // The word begins at byte 14, so a start of 4 can't be a byte offset here; it is one past
    // index 3, the line that holds the word.
    EXPECT_FALSE(viewer->findText(u"four", 4));
    EXPECT_FALSE(viewer->findText(u"Four", 0)) << "case-sensitive";
    // Taking the stream away clears the selection and leaves nothing to search, whereas setting
    // the same stream again kept the selection.
    viewer->setStream(nullptr);
    EXPECT_EQ(viewer->getSelectionLength(), 0);
    EXPECT_FALSE(viewer->findText(u"four", 0));
    for (MemoryStream* s : {empty, five, six}) s->dropReference();
    viewer->dropReference();
}

TEST(TextStreamViewer, TokensAreDrawnWithTheKeywordColourAndWidenTheView) {
    MemoryStream* stream = streamOf("foo(bar)\tfoo\r\n" + std::string(500, 'x'));
    auto* viewer = new UTextStreamViewer(URect(0, 0, 300, 100), stream);
    const char16* words[] = {u"foo", nullptr};
    auto* keywords = new UKeywordList(words);
    viewer->setKeywordList(keywords);
    // The list is still used while drawing below, so the viewer must hold a reference of its own.
    keywords->dropReference();
    KestrovanTest::RecordingDrawPort port(viewer);
    viewer->drawText(port, URect(0, 0, 300, 100));
    std::vector<std::string> strings, fonts;
    for (const std::string& line : port.lines) {
        // Finding the prefix at position 0 is a "starts with" test. Of a font line only the part
        // after the last space is kept, which is what the colour checks compare.
        if (line.rfind("string ", 0) == 0)
            strings.push_back(line);
        if (line.rfind("font ", 0) == 0)
            fonts.push_back(line.substr(line.rfind(' ') + 1));
    }
    // Space 6 wide, indent 1; tokens at the baseline of line 1 (y 14).
    ASSERT_GE(strings.size(), 6u);
    // Each token moves on by 6 per character: "foo" covers 6 to 24, "(" to 30, "bar" to 48 and ")"
    // to 54. The tab adds 4 * 6 = 24, so the second "foo" stands at 78.
    EXPECT_EQ(strings[0], "string foo 6,14");
    EXPECT_EQ(strings[1], "string ( 24,14");
    EXPECT_EQ(strings[2], "string bar 30,14");
    EXPECT_EQ(strings[3], "string ) 48,14");
    EXPECT_EQ(strings[4], "string foo 78,14") << "after a tab of four spaces";
    // Only the position of the 500 characters is compared; the second baseline lies one line
    // height lower, at 14 + 14 = 28.
    EXPECT_EQ(strings[5].substr(strings[5].rfind(' ')), " 6,28");
    // The font before each token: the keyword colour (named colour 18) for
    // foo only.
    const std::string keywordColour = fonts.size() > 1 ? fonts[1] : "";
    // Entry 0 comes before the first token's font, so tokens 0 to 4 use entries 1 to 5. The colour
    // above is read ahead of this check and therefore needs its own size test.
    ASSERT_GE(fonts.size(), 6u);
    EXPECT_NE(fonts[1], fonts[2]);
    EXPECT_EQ(fonts[5], keywordColour);
    EXPECT_EQ(fonts[2], fonts[3]);
    // The long line widened the view, which never narrows.
    EXPECT_EQ(viewer->getWidth(), 6 + 500 * 6);
    // Recomputing the size has to keep the 3006 reached by drawing.
    viewer->updateSize();
    EXPECT_EQ(viewer->getWidth(), 6 + 500 * 6);
    stream->dropReference();
    viewer->dropReference();
}

TEST(KeywordList, ContainsByTextCopiesAndBorrowsWithoutCopying) {
    const char16* words[] = {u"if", u"else", u"if", nullptr};
    // The null pointer ends the array and isn't counted, so the count is 3 with "if" in it twice.
    UKeywordList list(words);
    EXPECT_EQ(list.getCount(), 3) << "duplicates are kept";
    EXPECT_TRUE(list.contains(u"else"));
    EXPECT_FALSE(list.contains(u"Else"));
    EXPECT_FALSE(list.contains(nullptr));
    list.addKeyword(u"while");
    // The clone is taken after "while" was added, so it must carry later additions as well as the
    // words of the constructor. It comes with a reference the caller drops.
    UKeywordList* copy = list.clone();
    EXPECT_TRUE(copy->contains(u"while"));
    EXPECT_EQ(copy->getColor().getRGB(), UColor(int32(18)).getRGB());
    copy->dropReference();

    char16 text[] = u"borrowed";
    // The string points into the array, which therefore has to outlive it. The comparisons of
    // chars16() with the array below compare addresses, not text.
    CmTmpString borrowed(text);
    EXPECT_EQ(borrowed.chars16(), text) << "no copy";
    CmString* owned = borrowed.clone();
    EXPECT_NE(owned->chars16(), text);
    // Changing the array after cloning shows that the clone has its own characters: it still reads
    // "borrowed" with a small b.
    text[0] = u'B';
    EXPECT_STREQ(owned->chars8(), "borrowed");
    EXPECT_TRUE(owned->isOfClass("CmString", true));
    EXPECT_TRUE(borrowed.isOfClass("CmString", true));
    owned->dropReference();
}

}  // namespace
