/*
 * Checks console writing, line reading and progress display with the output kept in memory.
 * RecordingConsole overrides the calls that touch a device, so the inherited write and readLine
 * and the drawing of FConsoleHook run against recorded pieces and prepared input. With a messenger
 * present, write only posts its text, which reaches writeNow when the messenger dispatches; the
 * hooks' drawing arrives at once. FStdConsole is tested on FILE handles over memory buffers.
 */
#include "storage/fconsole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/cmstring.h"
#include "storage/fconsolehook.h"
#include "support/nativepaths.h"

using namespace Kestrovan;
using KestrovanTest::text8;

namespace {

// Keeps what is written, with the cursor and colours at the time.
class RecordingConsole : public FConsole {
    FCLASS(RecordingConsole, FConsole)

public:
    struct Piece {
        std::string text;
        int32 column;
        int32 foreground;
        bool operator==(const Piece&) const = default;
    };

    // Records the column before the text and does not move the cursor, so a piece shows where the
    // caller placed it. The answer counts 16-bit units, not the UTF-8 bytes kept for comparison.
    int32 writeNow(const char16* text) override {
        std::string utf8 = text8(ConstString(text));
        pieces.push_back({utf8, cursor.h, foreground});
        return ConstString(text).length();
    }
    // 0 stands for the end of the input, which also ends a line in readLine.
    char16 readChar() override {
        if (next >= typed.size())
            return 0;
        return typed[next++];
    }
    Point& getSize(Point& size) override {
        // The fixed width of 80 is the basis of the bar lengths and columns expected below.
        size.h = 80;
        size.v = 25;
        return size;
    }
    void beginLine(int32 line) override {
        lines.push_back(line);
        cursor = Point(0, line);
    }
    Point& getCursor(Point& at) override { return at = cursor; }
    void setCursor(const Point& at) override { cursor = at; }

    std::vector<Piece> pieces;
    std::vector<int32> lines;
    std::u16string typed;
    size_t next = 0;
    Point cursor{0, 3};
};

TEST(FConsole, WritesWithAMessengerOnTheMessengersPassInOrder) {
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    RecordingConsole console;
    console.write(u"");
    console.write(static_cast<const char16*>(nullptr));
    // Empty and null texts post nothing at all.
    EXPECT_EQ(messenger->hasPosted(static_cast<FObject*>(&console)), kResultFalse);
    console.write(u"one ");
    console.write8("tw\xC3\xB6");
    EXPECT_TRUE(console.pieces.empty());
    messenger->dispatchPosted();
    ASSERT_EQ(console.pieces.size(), 2u);
    EXPECT_EQ(console.pieces[0].text, "one ");
    EXPECT_EQ(console.pieces[1].text, "tw\xC3\xB6");

    // A console that goes takes back what is still posted to it.
    {
        RecordingConsole leaving;
        leaving.write(u"never");
        // The text is still waiting when the console goes; left in the queue, it would be
        // dispatched to an object that no longer exists.
        EXPECT_EQ(messenger->hasPosted(static_cast<FObject*>(&leaving)), kResultOk);
    }
    EXPECT_EQ(messenger->hasPosted(nullptr), kResultFalse);
}

TEST(FConsole, HandlesOnlyDeferWriteWithAText) {
    RecordingConsole console;
    Held<FMessage> other(new FMessage("Other"));
    // Answers 0 for a message of another name, -1 for the right name without a text, and 1 once
    // the text was written. The direct call bypasses the queue, so the piece is there at once.
    EXPECT_EQ(console.receiveMessage(other.get()), 0);
    Held<FMessage> empty(new FMessage(FConsole::kDeferWriteMessage));
    EXPECT_EQ(console.receiveMessage(empty.get()), -1);
    Held<FMessage> text(new FMessage(FConsole::kDeferWriteMessage));
    Held<CmString> words(new CmString(u"words"));
    text->setObject(FConsole::kTextKey, words.get(), FMessage::kShare);
    EXPECT_EQ(console.receiveMessage(text.get()), 1);
    ASSERT_EQ(console.pieces.size(), 1u);
    EXPECT_EQ(console.pieces[0].text, "words");
}

TEST(FConsole, ReadsALineUpToCarriageReturnKeepingLineFeeds) {
    RecordingConsole console;
    console.typed = u"ab\ncd\rrest";
    String line;
    // Five characters including the line feed; the carriage return is consumed but not counted.
    // The next line is "rest", ended by the end of input, and then 0 is left.
    EXPECT_EQ(console.readLine(line), 5);
    EXPECT_EQ(text8(line), "ab\ncd");
    EXPECT_EQ(console.readLine(line), 4);
    EXPECT_EQ(console.readLine(line), 0);
}

TEST(FStdConsole, WritesUtf8AndReadsBytesOfItsHandles) {
    char written[64] = {};
    FILE* output = fmemopen(written, sizeof written, "w");
    char typed[] = "hi\rthere";
    // Leaves out the array's closing 0, which is not part of the input.
    FILE* input = fmemopen(typed, sizeof typed - 1, "r");
    {
        FStdConsole console(output, input);
        EXPECT_TRUE(console.isAvailable());
        Point size;
        console.getSize(size);
        EXPECT_EQ(size.h, 80);
        EXPECT_EQ(size.v, 25);
        // 4 counts characters, though the accented letter takes two bytes in the output.
        EXPECT_EQ(console.writeNow(u"caf\u00e9"), 4);
        EXPECT_EQ(console.print(u"[%d %s]", 7, u"x"), 5);
        String line;
        EXPECT_EQ(console.readLine(line), 2);
        EXPECT_EQ(text8(line), "hi");
    }
    std::fclose(output);
    std::fclose(input);
    // Compared after fclose, since buffered output need not be in the array before that.
    EXPECT_EQ(std::string(written), "caf\xC3\xA9[7 x]");
}

TEST(FStdConsole, WithoutHandlesIsUnavailableAndWritesNothing) {
    FStdConsole console(nullptr, nullptr);
    // Values other than 0 show that getSize writes even without handles.
    Point size(5, 5);
    console.getSize(size);
    EXPECT_EQ(size.h, 0);
    EXPECT_EQ(size.v, 0);
    EXPECT_FALSE(console.isAvailable());
    EXPECT_EQ(console.print(u"%d", 1), 0);
    EXPECT_EQ(console.writeNow(u"x"), 0);
    EXPECT_EQ(console.readChar(), 0);
}

TEST(FConsoleHook, ABarAtHalfDrawsHalfTheWidthAndThePercentageInSwappedColours) {
    RecordingConsole console;
    FConsoleHook hook(&console, FConsoleHook::kBar, u"Copying");
    hook.setValue(50);
    std::string block = text8(ConstString(u"\u2588"));
    std::string bar;
    // 50 % of 80 columns makes 40 blocks.
    for (int i = 0; i < 40; i++) bar += block;
    EXPECT_EQ(console.pieces,
              (std::vector<RecordingConsole::Piece>{{bar, 0, 7}, {"50.00 %", 36, 0}}));
    EXPECT_EQ(console.lines, (std::vector<int32>{3}));
    EXPECT_EQ(console.getForeground(), 7);

    console.pieces.clear();
    hook.setValue(25);
    ASSERT_EQ(console.pieces.size(), 2u);
    // At 25 % the bar ends after 20 columns, before column 36, so the text keeps the normal
    // foreground.
    EXPECT_EQ(console.pieces[1], (RecordingConsole::Piece{"25.00 %", 36, 7}));
}

TEST(FConsoleHook, DrawsAStatusLineAndASpinner) {
    RecordingConsole console;
    FConsoleHook status(&console, FConsoleHook::kStatusLine, u"Copying");
    status.setTitle(u"file.txt");
    status.advance(30);
    EXPECT_EQ(console.pieces.back().text, "(30.00 %) Copying file.txt...");

    console.pieces.clear();
    FConsoleHook spinner(&console, FConsoleHook::kSpinner, u"");
    // Nine steps go twice through the four figures and begin a third round.
    for (int i = 0; i < 9; i++) spinner.advance(1);
    std::string shown;
    for (auto& piece : console.pieces) shown += piece.text;
    EXPECT_EQ(shown, "|/-\\|/-\\|");
}

TEST(FConsoleHook, DrawsOnTheOutermostBeginAndEnd) {
    RecordingConsole console;
    FConsoleHook hook(&console, FConsoleHook::kStatusLine, u"T");
    // This early end shifts the count: the first begin reaches 0 and draws nothing, the second
    // reaches 1 and draws, the third reaches 2 and adds nothing.
    hook.endProgress();  // without a begin: nesting -1, nothing drawn
    EXPECT_EQ(hook.getNesting(), -1);
    EXPECT_TRUE(console.pieces.empty());
    hook.beginProgress();
    EXPECT_TRUE(console.pieces.empty());
    hook.beginProgress();
    EXPECT_EQ(console.pieces.size(), 1u);
    hook.beginProgress();
    EXPECT_EQ(console.pieces.size(), 1u);
    hook.setTitle(u"working");
    hook.endProgress();
    EXPECT_EQ(console.pieces.size(), 2u);
    hook.endProgress();
    EXPECT_EQ(hook.getValue(), 100);
    // The outermost end sets the value to 100 and clears the title set in between, so the line
    // shows T without "working".
    EXPECT_EQ(console.pieces.back().text, "(100.00 %) T ...");
}

}  // namespace
