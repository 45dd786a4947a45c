// The native multi-line editor offscreen: its views as the style asks, the
// text in both widths, selection and caret bounds, find with case, whole
// words and wrapping, the edit commands with the text view's own undo, the
// font's traits, line wrapping, and the click that gives the framework
// view the focus.
#include "frame/mac/cocoatexteditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nscolor.h"
#include "appkit/nsfont.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nsscroller.h"
#include "appkit/nsscrollview.h"
#include "appkit/nsundomanager.h"
#include "appkit/nswindow.h"
#include "base/fbuffer.h"
#include "base/updatehandler.h"
#include "gui/controls/utexteditorview.h"
#include "gui/core/udesktop.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

// Each test gets a fresh offscreen backend and opens its editors through editorView(). native()
// then reaches the Cocoa side of such a view, so a test can drive the editor by its own interface
// and check the result in the text view and scroll view. The windows are collected because closing
// them is left to TearDown.
class CocoaTextEditorTest : public ::testing::Test {
protected:
    // The backend has to be in place before any window opens. NSApp is shared by all tests, so
    // events left in its queue by an earlier one are thrown away first.
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1024, 768, 0)});
        NSSetWindowBackend(&backend);
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        UpdateHandler::instance(true);
    }
    // The order matters: the windows close while the backend they were opened on is still
    // installed, then their leftover events go, and the global backend pointer is cleared last,
    // before the backend member it points to is destroyed.
    void TearDown() override {
        for (UWindow* window : windows) window->closeWindow();
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        NSSetWindowBackend(nullptr);
    }
    // An editor view of the style in an open window.
    UTextEditorView* editorView(int32 style, const URect& frame = URect(20, 30, 220, 130)) {
        // The window is noted before open() so that TearDown closes it even when opening fails.
        // The view is added to a window that is already open, and the test keeps no reference of
        // its own to drop.
        auto* window = new UWindow(URect(100, 100, 500, 400), "editor", 0);
        windows.push_back(window);
        EXPECT_TRUE(window->open());
        auto* view = new UTextEditorView(frame, style);
        window->addView(view);
        return view;
    }
    // Gives null when the view has no native control or one of another class, hence the ASSERT_NE
    // after the calls. The reference is given back before returning, so the pointer is borrowed
    // and must not be used once the view has let go of its control.
    static CocoaTextEditor* native(UTextEditorView* view) {
        IPlatformControl* made = view->getNativeControl();
        FObject* object = made ? FObject::unknownToObject(made) : nullptr;
        if (object)
            object->dropReference();
        return dynamic_cast<CocoaTextEditor*>(object);
    }
    // The byte count is halved to get 16-bit units and includes the terminator, so an expected
    // string needs a trailing zero character to compare equal.
    static std::u16string wideText(CocoaTextEditor* editor) {
        Buffer out;
        editor->getText(out, true);
        return std::u16string(reinterpret_cast<const char16*>(out.getData()),
                              out.getUsedSize() / 2);
    }
    // The key goes through the window and not straight to the view, so it reaches whatever is
    // first responder. Callers must give the view the focus beforehand. The same string serves as
    // the characters with and without modifiers.
    static void type(NSView* view, const std::u16string& characters, unsigned short code = 0,
                     NSUInteger flags = 0) {
        NSWindow* window = view->window();
        window->sendEvent(NSEvent::keyEventWithType(NSKeyDown, {0, 0}, flags, 0,
                                                    window->windowNumber(), characters, characters,
                                                    false, code));
    }

    // Declared first and therefore destroyed last: autoreleased objects are let go only after the
    // backend and the window list are gone.
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    std::vector<UWindow*> windows;
};

TEST_F(CocoaTextEditorTest, ViewsFollowTheStyleAtTheControlsPlace) {
    // One style bit changes at a time against the plain style 0: 0x1 adds the line border, 0x2
    // takes the horizontal scroller away, and 0x20, tried together with the border, changes the
    // scroller's control size from 1 to 0.
    struct Case {
        int32 style;
        NSBorderType border;
        bool horizontal;
        NSUInteger scrollerSize;
    } cases[] = {
        {0, NSNoBorder, true, 1},
        {0x1, NSLineBorder, true, 1},
        {0x2, NSNoBorder, false, 1},
        {0x20 | 0x1, NSLineBorder, true, 0},
    };
    for (const Case& c : cases) {
        UTextEditorView* view = editorView(c.style);
        CocoaTextEditor* editor = native(view);
        ASSERT_NE(editor, nullptr) << c.style;
        NSScrollView* scroll = editor->getScrollView();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->superview(),
                  view->getWindow()->getNativeWindow()
                      ? static_cast<NSWindow*>(view->getWindow()->getNativeWindow())->contentView()
                      : nullptr);
        // The view's rectangle is given by its edges, the native frame by origin and size:
        // 20,30,220,130 becomes 200 wide and 100 high at the same origin.
        EXPECT_TRUE(NSEqualRects(scroll->frame(), CGRectMake(20, 30, 200, 100)));
        EXPECT_EQ(scroll->borderType(), c.border) << c.style;
        ASSERT_TRUE(scroll->hasVerticalScroller());
        EXPECT_EQ(scroll->verticalScroller()->controlSize(), c.scrollerSize);
        EXPECT_EQ(scroll->hasHorizontalScroller(), c.horizontal) << c.style;
        DWQLCocoa1250611512_NSTextView* text = editor->getTextView();
        EXPECT_EQ(scroll->documentView(), text);
        // Wrapping comes from the container following the view's width, so it must be on exactly
        // when there is no horizontal scroller, and the text view may then not grow sideways.
        EXPECT_EQ(text->textContainer()->widthTracksTextView(), !c.horizontal);
        EXPECT_TRUE(text->isVerticallyResizable());
        EXPECT_EQ(text->isHorizontallyResizable(), c.horizontal);
        EXPECT_FALSE(text->isRichText());
        EXPECT_TRUE(text->allowsUndoing());
        EXPECT_NE(text->undoManager(), nullptr);
    }
}

TEST_F(CocoaTextEditorTest, TextInBothWidthsWithTheTerminatorRules) {
    CocoaTextEditor* editor = native(editorView(0));
    ASSERT_NE(editor, nullptr);
    // Five letters, the line break and four letters make 10 characters. Read back wide, that is
    // (10 + 1) * 2 = 22 bytes, with the terminator at index 10. The flag tells setText how to read
    // the untyped pointer, so it must match the literal.
    editor->setText(u"Grüße\nzwei", true);
    EXPECT_EQ(editor->getTextLength(), 10);
    Buffer wide;
    editor->getText(wide, true);
    ASSERT_EQ(wide.getUsedSize(), 22u) << "ten characters and one 16-bit terminator";
    EXPECT_EQ(reinterpret_cast<const char16*>(wide.getData())[10], 0);
    Buffer narrow;
    editor->getText(narrow, false);
    // The process code page (Mac Roman) without terminator: ü is 0x9F.
    ASSERT_EQ(narrow.getUsedSize(), 10u);
    EXPECT_EQ(narrow.getData()[2], 0x9F);
    EXPECT_EQ(narrow.getData()[9], 'i');

    editor->setText("8-bit \x8A", false);  // ä in Mac Roman
    EXPECT_EQ(wideText(editor), std::u16string(u"8-bit ä") + u'\0');
    // A null text is ignored and leaves the seven characters of "8-bit ä" in place, whereas the
    // empty string below really clears the editor.
    editor->setText(nullptr, true);
    EXPECT_EQ(editor->getTextLength(), 7);
    editor->setText("", false);
    Buffer empty;
    editor->getText(empty, false);
    EXPECT_EQ(empty.getUsedSize(), 0u);
}

TEST_F(CocoaTextEditorTest, SelectionAndCaretStayWithinTheText) {
    CocoaTextEditor* editor = native(editorView(0));
    ASSERT_NE(editor, nullptr);
    editor->setText(u"abcdef", true);
    // The starting point for the rejected cases. A range that is reversed, ends past the sixth
    // character or starts below zero leaves 1 to 4 selected, so these cases must come before the
    // valid ones, which move the selection.
    editor->setSelection(1, 4);
    struct Case {
        int32 start, end;
        int32 wantStart, wantEnd;
    } cases[] = {{3, 2, 1, 4}, {0, 7, 1, 4}, {-1, 2, 1, 4}, {6, 6, 6, 6}, {0, 6, 0, 6}};
    for (const Case& c : cases) {
        editor->setSelection(c.start, c.end);
        // Starting from -1 makes a call that leaves the outputs untouched fail the comparison.
        int32 start = -1, end = -1;
        EXPECT_TRUE(editor->getSelection(start, end));
        EXPECT_EQ(start, c.wantStart) << c.start << "," << c.end;
        EXPECT_EQ(end, c.wantEnd) << c.start << "," << c.end;
    }
    editor->setSelection(2, 5);
    Buffer selected;
    EXPECT_TRUE(editor->getSelectedText(selected));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16*>(selected.getData()),
                             selected.getUsedSize() / 2),
              u"cde")
        << "no terminator";
    // Position 7 lies behind the six characters and is ignored, so the caret is still reported as
    // 2, the start of the selection. Position 4 is valid and collapses the selection to 4,4.
    editor->setCaret(7);
    EXPECT_EQ(editor->getCaret(), 2);
    editor->setCaret(4);
    int32 start = 0, end = 0;
    editor->getSelection(start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 4);
    // The answer is -1 even for a position inside the text, so callers cannot rely on line numbers
    // from this control.
    EXPECT_EQ(editor->getLineOfPosition(3), -1);
}

TEST_F(CocoaTextEditorTest, FindSearchesOnWrapsAndTellsWhetherItFoundAMatch) {
    CocoaTextEditor* editor = native(editorView(0));
    ASSERT_NE(editor, nullptr);
    // The matches by index: "abc" at 2 to 5 and 7 to 10, the separate "word" at 11 to 15,
    // "swordfish" at 16 to 25. The whole-word search from 20 finds nothing further on and has to
    // wrap to reach 11.
    editor->setText(u"xxabcxxabc word swordfish", true);
    struct Case {
        const char16* what;
        int32 options, from;
        bool found;
        int32 start, end;
    } cases[] = {
        {u"abc", 0, 5, true, 7, 10},
        {u"abc", 0, 8, true, 2, 5},  // nothing after 8: wraps
        {u"ABC", 0, 0, true, 2, 5},
        {u"ABC", IPlatformTextEditorControl::kMatchCase, 0, false, -1, -1},
        {u"word", IPlatformTextEditorControl::kWholeWord, 20, true, 11, 15},
        {u"Swordfish", IPlatformTextEditorControl::kWholeWord, 0, true, 16, 25},
        {u"xyz", 0, 30, false, -1, -1},  // beyond the text: no failure
    };
    for (const Case& c : cases) {
        // Clears the match of the previous case, so that a selection left over from it cannot pass
        // for a new find.
        editor->setSelection(0, 0);
        EXPECT_EQ(editor->find(c.what, c.options, c.from), c.found) << c.from;
        if (!c.found)
            continue;
        int32 start = 0, end = 0;
        editor->getSelection(start, end);
        EXPECT_EQ(start, c.start) << c.from;
        EXPECT_EQ(end, c.end) << c.from;
    }
    // From the selection on: the next match, then around again.
    editor->setSelection(2, 5);
    // A start of -1 means to go on from the current selection. Because a find selects its match,
    // repeating the call steps through the text: from 2 to 5 on to 7, and then, with nothing
    // behind 10, back to 2.
    EXPECT_TRUE(editor->find(u"abc", 0, -1));
    int32 start = 0, end = 0;
    editor->getSelection(start, end);
    EXPECT_EQ(start, 7);
    EXPECT_TRUE(editor->find(u"abc", 0, -1));
    editor->getSelection(start, end);
    EXPECT_EQ(start, 2);
}

TEST_F(CocoaTextEditorTest, EditCommandsRunInTheTextViewWithItsOwnUndo) {
    UTextEditorView* view = editorView(0);
    CocoaTextEditor* editor = native(view);
    ASSERT_NE(editor, nullptr);
    DWQLCocoa1250611512_NSTextView* text = editor->getTextView();
    editor->setText(u"one", true);
    // type() depends on this focus. The expected "one!?" also needs the caret to stand behind
    // "one" when the typing starts.
    editor->takeFocus();
    ASSERT_EQ(text->window()->firstResponder(), text);
    type(text, u"!");
    type(text, u"?");
    EXPECT_EQ(text->string(), u"one!?");
    EXPECT_TRUE(text->undoManager()->canUndo());

    // Both keystrokes vanish in one step while the text put in by setText stays.
    EXPECT_TRUE(editor->doCommand("Undo"));
    EXPECT_EQ(text->string(), u"one") << "a run of typing is one step";
    EXPECT_TRUE(editor->doCommand("Redo"));
    EXPECT_EQ(text->string(), u"one!?");

    // Command names are compared with their case, and an unknown name is refused with false.
    EXPECT_FALSE(editor->doCommand("select all"));
    EXPECT_FALSE(editor->doCommand("Select None"));
    EXPECT_TRUE(editor->doCommand("Select All"));
    EXPECT_EQ(text->selectedRange().length, 5u);
    editor->setSelection(0, 3);
    EXPECT_TRUE(editor->doCommand("Copy"));
    EXPECT_EQ(text->selectedRange().length, 3u) << "copy leaves the selection";
    editor->setCaret(5);
    EXPECT_TRUE(editor->doCommand("Paste"));
    EXPECT_EQ(text->string(), u"one!?one");
    editor->setSelection(0, 4);
    // Cutting 0 to 4 removes "one!" and leaves "?one". It also replaces the pasteboard's "one", so
    // the paste tried on the disabled editor below would visibly insert "one!" if it got through.
    EXPECT_TRUE(editor->doCommand("Cut"));
    EXPECT_EQ(text->string(), u"?one");
    EXPECT_TRUE(editor->doCommand("Undo"));
    EXPECT_EQ(text->string(), u"one!?one");

    // Without editing the text stays.
    editor->setEnabled(false);
    type(text, u"x");
    editor->setCaret(0);
    editor->doCommand("Paste");
    EXPECT_EQ(text->string(), u"one!?one");
}

TEST_F(CocoaTextEditorTest, FontTraitsAndColours) {
    CocoaTextEditor* editor = native(editorView(0));
    ASSERT_NE(editor, nullptr);
    DWQLCocoa1250611512_NSTextView* text = editor->getTextView();
    struct Case {
        int16 style;
        NSUInteger traits;
    } cases[] = {
        {0, 0},
        {UFont::kUnderline, NSItalicFontMask},
        {UFont::kBold | UFont::kItalic, NSBoldFontMask | NSItalicFontMask},
        {UFont::kShadow, 0},
    };
    // All cases go to the same text view, so each font must replace the traits of the one before:
    // the shadow case comes after bold italic and still has to end with none. Underline is shown
    // as italic. setFont also carries the font's colour over to the text.
    for (const Case& c : cases) {
        UFont font(0, u"Monaco", 15, c.style);
        font.setColor(UColor(uint32(0x3366CC)));
        editor->setFont(font);
        ASSERT_NE(text->font(), nullptr);
        EXPECT_EQ(text->font()->traits(), c.traits) << c.style;
        EXPECT_EQ(text->font()->pointSize(), 15);
        ASSERT_NE(text->textColor(), nullptr);
        EXPECT_NEAR(text->textColor()->blueComponent(), 0xCC / 255.0, 0.01);
    }
    editor->setBackgroundColor(UColor(uint32(0xFFEE00)));
    ASSERT_NE(text->backgroundColor(), nullptr);
    // The tolerance of 0.01 is about two and a half steps of an 8-bit component, enough to absorb
    // rounding in the colour conversion.
    EXPECT_NEAR(text->backgroundColor()->greenComponent(), 0xEE / 255.0, 0.01);
}

TEST_F(CocoaTextEditorTest, LinesWrapOnlyWithTheWrapStyle) {
    const std::u16string line =
        u"a long line of words that is far wider than the two hundred points of the editor";
    for (int32 style : {0, 0x2}) {
        CocoaTextEditor* editor = native(editorView(style));
        ASSERT_NE(editor, nullptr);
        DWQLCocoa1250611512_NSTextView* text = editor->getTextView();
        NSSize shown = editor->getScrollView()->contentSize();
        editor->setText(line.c_str(), true);
        const NSSize one = text->frame().size;
        // Three copies separated by line breaks add height but no width, which is why the
        // unwrapped text must stay as wide as a single copy.
        editor->setText((line + u"\n" + line + u"\n" + line).c_str(), true);
        const NSSize three = text->frame().size;
        if (style & 0x2) {
            EXPECT_EQ(one.width, shown.width) << "the width follows the view";
            EXPECT_GT(three.height, shown.height) << "wrapped lines grow downwards";
        } else {
            EXPECT_GT(one.width, shown.width) << "no wrapping: wider than the view";
            EXPECT_EQ(three.width, one.width);
            EXPECT_TRUE(editor->getScrollView()->horizontalScroller()->isEnabled());
        }
        // The end of the text is scrolled into view.
        editor->setCaret(editor->getTextLength());
        // The text view's y grows downwards, so the lower edge of the visible part must reach at
        // least the top of the line holding the end of the text.
        NSRect visible = editor->getScrollView()->documentVisibleRect();
        EXPECT_GE(visible.origin.y + visible.size.height,
                  text->lineRectForCharacterIndex(text->string().size()).origin.y);
    }
}

TEST_F(CocoaTextEditorTest, AClickGivesTheFrameworkViewTheFocusFirst) {
    UTextEditorView* view = editorView(0);
    auto* other = new UTextEditorView(URect(20, 150, 220, 250), 0);
    view->getWindow()->addView(other);
    CocoaTextEditor* editor = native(view);
    ASSERT_NE(editor, nullptr);
    editor->setText(u"first line\nsecond line", true);
    // The focus is parked on a second editor in the same window, so that only the click can bring
    // it to the first.
    other->takeFocus();
    ASSERT_FALSE(view->hasFocus());
    DWQLCocoa1250611512_NSTextView* text = editor->getTextView();
    NSWindow* window = text->window();
    // The point is chosen in the text view's coordinates and converted, since mouse events carry
    // window coordinates. "first line" and its line break take 11 characters, so index 11 begins
    // the second line, and a click 40 points in must land behind it.
    NSPoint inside = text->convertPointToBase({40, 24});  // on the second line
    window->sendEvent(
        NSEvent::mouseEventWithType(NSLeftMouseDown, inside, 0, 0, window->windowNumber(), 1));
    window->sendEvent(
        NSEvent::mouseEventWithType(NSLeftMouseUp, inside, 0, 0, window->windowNumber(), 1));
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(window->firstResponder(), text);
    EXPECT_GT(editor->getCaret(), 11) << "the caret went to the second line";
}

// The view is never added to a window, and the editor is built directly on the stack. Reading wide
// text yields no bytes at all here, not even the terminator. getSelection still succeeds and must
// overwrite both fives with zero, and Copy returns true although there is nothing to copy. As no
// window took the view over, the test drops its reference itself.
TEST_F(CocoaTextEditorTest, WithoutACocoaWindowThereAreNoViewsAndNothingToRead) {
    auto* view = new UTextEditorView(URect(0, 0, 100, 100), 0);
    CocoaTextEditor editor(view);
    EXPECT_EQ(editor.getTextView(), nullptr);
    editor.setText(u"ignored", true);
    EXPECT_EQ(editor.getTextLength(), 0);
    Buffer out;
    editor.getText(out, true);
    EXPECT_EQ(out.getUsedSize(), 0u);
    int32 start = 5, end = 5;
    EXPECT_TRUE(editor.getSelection(start, end));
    EXPECT_EQ(start + end, 0);
    EXPECT_FALSE(editor.find(u"x", 0, 0));
    EXPECT_TRUE(editor.doCommand("Copy"));
    view->dropReference();
}

}  // namespace
