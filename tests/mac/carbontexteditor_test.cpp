// The multi-line editor of Carbon windows offscreen: the editing contract
// it shares with the Cocoa editor (both run), then what differs: views and
// text-engine options by style, lengths in bytes, the 16-bit terminator
// always, a search from the caret, the six edit commands through the
// scrap, the service requests, focus, clicks and the cursor.
#include "frame/mac/carbon/carbontexteditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nspasteboard.h"
#include "appkit/nswindow.h"
#include "base/fbuffer.h"
#include "base/updatehandler.h"
#include "carbon/carbondrag.h"
#include "carbon/carbonobjects.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "gui/controls/utexteditorview.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/carbonwindowstyle.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Fixture for both editors. It draws into an offscreen backend and keeps the windows it opens
// until TearDown. Tests reach the platform control behind a view in two ways: through the shared
// interface, or as the concrete Carbon class when they need its HIViews and text object.
class TextEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1024, 768, 0)});
        // The backend has to be in place before a window opens, so windows are made only inside
        // the tests. TearDown takes it away again, but only after the windows are closed.
        NSSetWindowBackend(&backend);
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        // The general pasteboard outlives a single test, and the contract test copies to it.
        // Declaring an empty type list clears it, so that a Paste can find nothing to paste.
        NSPasteboard::generalPasteboard()->declareTypes({}, nullptr);
        UpdateHandler::instance(true);
    }
    void TearDown() override {
        for (UWindow* window : windows) window->closeWindow();
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        NSSetWindowBackend(nullptr);
    }
    // Opens a window and puts one editor into it. The window style decides whether the Cocoa or
    // the Carbon control is made, while the second style goes to the editor view. The rectangles
    // are left, top, right, bottom, so the view is 200 wide and 100 high at (20, 30).
    UTextEditorView* editorView(uint32 windowStyle, int32 style = 0) {
        auto* window = new UWindow(URect(100, 100, 500, 400), "editor", windowStyle);
        windows.push_back(window);
        EXPECT_TRUE(window->open());
        auto* view = new UTextEditorView(URect(20, 30, 220, 130), style);
        window->addView(view);
        return view;
    }
    // Returns a borrowed pointer, or null when the view has no control or the control lacks the
    // interface. The query adds a reference that is dropped at once, so the result is good only as
    // long as the view keeps its control.
    static IPlatformTextEditorControl* editing(UTextEditorView* view) {
        IPlatformControl* made = view->getNativeControl();
        IPlatformTextEditorControl* face = nullptr;
        if (made && made->getInterface(IPlatformTextEditorControl::iid,
                                       reinterpret_cast<void**>(&face)) == kResultOk)
            face->dropReference();  // the view holds the editor
        return face;
    }
    // The lookup's reference is dropped before the cast, which is fine while the view holds the
    // control. For a Cocoa editor the cast gives null, so callers that go on to use Carbon details
    // need a Carbon window style.
    static CarbonTextEditor* carbon(UTextEditorView* view) {
        FObject* object = FObject::unknownToObject(view->getNativeControl());
        if (object)
            object->dropReference();
        return dynamic_cast<CarbonTextEditor*>(object);
    }
    // The 16-bit text of a buffer, its terminator included.
    static std::u16string wide(const Buffer& out) {
        // The used size is in bytes, so it is halved to count 16-bit units: "abc" with its
        // terminator is 8 bytes and gives a string of 4.
        return std::u16string(reinterpret_cast<const char16*>(out.getData()),
                              out.getUsedSize() / 2);
    }
    // Asks for 16-bit text. The string keeps the terminator, which is why expected values add
    // u'\0' explicitly: a string built from a literal stops before it.
    static std::u16string textOf(IPlatformTextEditorControl* editor) {
        Buffer out;
        editor->getText(out, true);
        return wide(out);
    }

    // Declared first and therefore destroyed last, so autoreleased objects stay alive until the
    // backend and the window list are gone.
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    std::vector<UWindow*> windows;
};

// --- The contract of both editors --------------------------------------------------------------

class TextEditorContract : public TextEditorTest, public ::testing::WithParamInterface<uint32> {};

// Runs once per window style and touches only the shared interface, so each expectation here binds
// both editors. Behaviour that differs between them belongs in the Carbon tests below.
TEST_P(TextEditorContract, TextSelectionCaretFindAndCommands) {
    IPlatformTextEditorControl* editor = editing(editorView(GetParam()));
    ASSERT_NE(editor, nullptr);
    editor->setText(u"Pulsar brick\nzwei", true);
    EXPECT_EQ(textOf(editor), std::u16string(u"Pulsar brick\nzwei") + u'\0');
    editor->setText("8-bit \x8A", false);  // ä in Mac Roman
    // The input was 8-bit, the result is read as 16-bit: the editor converts on the way in, and
    // the single byte 0x8A comes back as one character.
    EXPECT_EQ(textOf(editor), std::u16string(u"8-bit ä") + u'\0');

    editor->setText(u"Pulsar brick", true);
    int32 start = -1, end = -1;
    editor->setSelection(2, 5);
    ASSERT_TRUE(editor->getSelection(start, end));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    Buffer selected;
    EXPECT_TRUE(editor->getSelectedText(selected));
    // Offsets are zero-based and the end is exclusive, so 2 to 5 in "Pulsar" covers l, s and a.
    // Only three units are compared, leaving out whatever follows them in the buffer.
    EXPECT_EQ(wide(selected).substr(0, 3), u"lsa");
    editor->setCaret(4);
    EXPECT_EQ(editor->getCaret(), 4);

    // The Carbon editor searches from the caret and ignores the start argument, so the caret goes
    // to 0 to give both editors the same starting point. Without a case flag "BRICK" matches
    // "brick" at 7 to 12.
    editor->setCaret(0);
    EXPECT_TRUE(editor->find(u"BRICK", 0, -1));
    ASSERT_TRUE(editor->getSelection(start, end));
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 12);

    EXPECT_TRUE(editor->doCommand("Select All"));
    ASSERT_TRUE(editor->getSelection(start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 12);
    EXPECT_TRUE(editor->doCommand("Copy"));
    // The return value says whether the command name is known, so an unknown one must answer
    // false.
    EXPECT_FALSE(editor->doCommand("Transmogrify"));
    // Position 3 lies inside the text, yet the answer is -1: callers can't get a line number from
    // either editor.
    EXPECT_EQ(editor->getLineOfPosition(3), -1);
}

// Style 0 gives the Cocoa editor and kCarbonStyle the Carbon one. The lambda turns the style into
// a readable test suffix, which has to be unique for each value.
INSTANTIATE_TEST_SUITE_P(CocoaAndCarbon, TextEditorContract,
                         ::testing::Values(uint32(0), kCarbonStyle),
                         [](const ::testing::TestParamInfo<uint32>& info) {
                             return std::string(info.param == kCarbonStyle ? "Carbon" : "Cocoa");
                         });

// --- The Carbon editor ---------------------------------------------------------------------------

using CarbonTextEditorTest = TextEditorTest;

TEST_F(CarbonTextEditorTest, ViewsAndTextOptionsFollowTheStyle) {
    // Each row pairs a view style with what it must produce. Style 0x2 turns wrapping on, which
    // takes the scroll options from 7 to 5 and changes the frame options. Adding 0x20 changes
    // nothing but the control size, from small to normal.
    struct Case {
        int32 style;
        OptionBits scrollOptions;
        TXNFrameOptions frameOptions;
        UInt32 wrapState;
        uint16_t size;
    } cases[] = {
        {0, 7, 0x2000C, kTXNNoAutoWrap, kControlSizeSmall},
        {0x2, 5, 0x20808, kTXNAutoWrap, kControlSizeSmall},
        {0x2 | 0x20, 5, 0x20808, kTXNAutoWrap, kControlSizeNormal},
    };
    for (const Case& c : cases) {
        UTextEditorView* view = editorView(kCarbonStyle, c.style);
        CarbonTextEditor* editor = carbon(view);
        ASSERT_NE(editor, nullptr) << c.style;
        // The nesting is root view, scroll view, text view. The frame is therefore in root view
        // coordinates and equals the rectangle given to the framework view.
        HIViewRef scroll = editor->getScrollView();
        EXPECT_EQ(HIViewGetSuperview(scroll),
                  CarbonWindow::ofWindow(view->getWindow())->getRootView());
        EXPECT_EQ(HIViewGetSuperview(editor->getTextView()), scroll);
        HIRect frame;
        HIViewGetFrame(scroll, &frame);
        EXPECT_EQ(frame.origin.x, 20);
        EXPECT_EQ(frame.origin.y, 30);
        EXPECT_EQ(frame.size.width, 200);
        EXPECT_EQ(frame.size.height, 100);
        EXPECT_EQ(CarbonScrollViewOptions(scroll), c.scrollOptions) << c.style;
        EXPECT_FALSE(HIScrollViewGetScrollBarAutoHide(scroll));
        // 99 is no valid answer in the table, so a query that fails and writes nothing can't pass
        // by accident.
        uint16_t size = 99;
        GetControlData(scroll, 0, kControlSizeTag, sizeof size, &size, nullptr);
        EXPECT_EQ(size, c.size) << c.style;
        TXNObject text = editor->getTextObject();
        EXPECT_EQ(CarbonTXNFrameOptions(text), c.frameOptions);
        // The call takes parallel arrays of tags and values; here each has one element, the word
        // wrap state.
        TXNControlTag tag = kTXNWordWrapStateTag;
        TXNControlData data{};
        TXNGetTXNObjectControls(text, 1, &tag, &data);
        EXPECT_EQ(data.uValue, c.wrapState) << c.style;
        // The editor needs this tracking area to learn when the mouse enters the text, which is
        // when it sets the I-beam.
        EXPECT_EQ(HIViewCountTrackingAreas(editor->getTextView()), 1u);
    }
    // Style 0x10 is checked apart from the table because it shows up in the command support of the
    // text object. Starting from 0 makes a failed query visible.
    TXNCommandEventSupportOptions commands = 0;
    TXNGetCommandEventSupport(carbon(editorView(kCarbonStyle, 0x10))->getTextObject(), &commands);
    EXPECT_EQ(commands, 0xCu);
}

TEST_F(CarbonTextEditorTest, LengthsAreBytesAndTextAlwaysCarriesItsTerminator) {
    UTextEditorView* view = editorView(kCarbonStyle);
    IPlatformTextEditorControl* editor = editing(view);
    editor->setText(u"abc", true);
    // Three characters at two bytes each. The terminator is not counted here although getText
    // delivers it, so a buffer sized from this value alone would be two bytes short of that text.
    EXPECT_EQ(editor->getTextLength(), 6) << "bytes of 16-bit text";
    Buffer narrow;
    // Passing false asks for 8-bit text, but this editor still delivers 16-bit units. Callers must
    // not read the buffer as narrow characters.
    editor->getText(narrow, false);
    EXPECT_EQ(wide(narrow), std::u16string(u"abc") + u'\0');
    editor->setSelection(1, 1);
    Buffer none;
    // An empty selection still counts as success and yields a lone terminator, so the buffer is
    // not empty even though no text is selected.
    EXPECT_TRUE(editor->getSelectedText(none));
    EXPECT_EQ(wide(none), std::u16string(1, u'\0'));
    editor->setText(u"", true);
    EXPECT_EQ(editor->getTextLength(), 0);
}

TEST_F(CarbonTextEditorTest, AFindRunsFromTheCaretAndShowsTheMatch) {
    CarbonTextEditor* editor = carbon(editorView(kCarbonStyle));
    editor->setText(u"Pulsar pulsar", true);
    // 13 is the end of the text. If the start argument of 0 were used, the search would match the
    // word at 0; from the caret there is nothing left to find.
    editor->setCaret(13);
    EXPECT_TRUE(editor->find(u"pulsar", 0, 0)) << "the start is not read";
    int32 start = -1, end = -1;
    editor->getSelection(start, end);
    // find answers true for a miss as well, so only the selection tells whether something matched.
    EXPECT_EQ(start, 13) << "nothing after the caret: the selection stays";
    // A miss scrolls nowhere, so the shown offset is not a text position. The hit below turns it
    // into 7.
    EXPECT_EQ(CarbonTXNShownOffset(editor->getTextObject()), kTXNUseCurrentSelection);

    // With the caret at 1 the first word, which begins at 0, is already behind it. The match is
    // the second word, 7 to 13.
    editor->setCaret(1);
    EXPECT_TRUE(editor->find(u"PULSAR", 0, 0));
    editor->getSelection(start, end);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 13);
    EXPECT_EQ(CarbonTXNShownOffset(editor->getTextObject()), 7u);
    // The last hit moved the selection, so the caret is set back before the next search. The
    // upper-case word is nowhere in the text, and the selection start stays at 1.
    editor->setCaret(1);
    EXPECT_TRUE(editor->find(u"PULSAR", IPlatformTextEditorControl::kMatchCase, 0));
    editor->getSelection(start, end);
    EXPECT_EQ(start, 1) << "no match with the case";
    EXPECT_TRUE(editor->find(u"", 0, 0));
}

TEST_F(CarbonTextEditorTest, EditCommandsGoThroughTheScrap) {
    CarbonTextEditor* editor = carbon(editorView(kCarbonStyle));
    editor->setText(u"Pulsar", true);
    // Paste is a known command and answers true even when it has nothing to do; the text check
    // below shows that it changed nothing.
    EXPECT_TRUE(editor->doCommand("Paste")) << "nothing to paste";
    EXPECT_EQ(textOf(editor), std::u16string(u"Pulsar") + u'\0');
    // Command names are compared with their case, so this is not "Select All".
    EXPECT_FALSE(editor->doCommand("select all"));

    // Cutting 0 to 3 moves "Pul" to the scrap and leaves "sar". With the caret at its end, pasting
    // then gives "sarPul".
    editor->setSelection(0, 3);
    EXPECT_TRUE(editor->doCommand("Cut"));
    EXPECT_EQ(textOf(editor), std::u16string(u"sar") + u'\0');
    EXPECT_TRUE(TXNIsScrapPastable());
    editor->setCaret(3);
    EXPECT_TRUE(editor->doCommand("Paste"));
    EXPECT_EQ(textOf(editor), std::u16string(u"sarPul") + u'\0');
    // Undo takes back one step, the paste, and leaves the cut in place: the result is "sar", not
    // "Pulsar".
    EXPECT_TRUE(editor->doCommand("Undo"));
    EXPECT_EQ(textOf(editor), std::u16string(u"sar") + u'\0');
    EXPECT_TRUE(editor->doCommand("Redo"));
    EXPECT_EQ(textOf(editor), std::u16string(u"sarPul") + u'\0');
}

TEST_F(CarbonTextEditorTest, ServiceRequestsOfferAndExchangeTheSelection) {
    UTextEditorView* view = editorView(kCarbonStyle);
    CarbonTextEditor* editor = carbon(view);
    editor->setText(u"Pulsar", true);
    // The service handler on the window exists only while the editor has the focus, so this has to
    // come before any service event is sent.
    editor->takeFocus();
    WindowRef window = static_cast<WindowRef>(view->getWindow()->getNativeWindow());
    ASSERT_NE(editor->getWindowHandler(), nullptr);
    // Asks which types the editor offers. The event carries two empty arrays which the handler
    // fills in place, so the counts are read after sending and before the arrays are released.
    auto types = [&](CFIndex& copies, CFIndex& pastes) {
        CFMutableArrayRef copy = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        CFMutableArrayRef paste = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassService, kEventServiceGetTypes, 0, 0, &event);
        SetEventParameter(event, kEventParamServiceCopyTypes, typeCFMutableArrayRef, sizeof copy,
                          &copy);
        SetEventParameter(event, kEventParamServicePasteTypes, typeCFMutableArrayRef, sizeof paste,
                          &paste);
        EXPECT_EQ(SendEventToEventTarget(event, GetWindowEventTarget(window)), noErr);
        ReleaseEvent(event);
        copies = CFArrayGetCount(copy);
        pastes = CFArrayGetCount(paste);
        CFRelease(copy);
        CFRelease(paste);
    };
    CFIndex copies = -1, pastes = -1;
    editor->setCaret(2);
    types(copies, pastes);
    EXPECT_EQ(copies, 0) << "nothing selected: only the paste type";
    EXPECT_EQ(pastes, 1);
    // With text selected a copy type is offered too; the -1 start values would show a count that
    // was not written.
    editor->setSelection(0, 3);
    types(copies, pastes);
    EXPECT_EQ(copies, 1);

    // Copy into the service's scrap, paste from it.
    ScrapRef scrap = nullptr;
    ASSERT_EQ(CarbonCreateScrap(&scrap), noErr);
    // Sends one service event that carries the scrap and returns the handler's status. The same
    // scrap serves both directions, so what Copy puts there is what Paste reads.
    auto serve = [&](UInt32 kind) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassService, kind, 0, 0, &event);
        SetEventParameter(event, kEventParamScrapRef, typeScrapRef, sizeof scrap, &scrap);
        OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(window));
        ReleaseEvent(event);
        return status;
    };
    EXPECT_EQ(serve(kEventServiceCopy), noErr);
    Size size = 0;
    ASSERT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeUnicode, &size), noErr);
    // "Pul" is three 16-bit units, so 6 bytes: the scrap gets the text without its terminator.
    EXPECT_EQ(size, 6);
    editor->setCaret(6);
    EXPECT_EQ(serve(kEventServicePaste), noErr);
    EXPECT_EQ(textOf(editor), std::u16string(u"PulsarPul") + u'\0');
    editor->setCaret(0);
    // With only a caret, Copy is declined instead of leaving an empty flavor, so the event can go
    // on to another handler.
    EXPECT_EQ(serve(kEventServiceCopy), eventNotHandledErr) << "nothing selected";
    CarbonReleaseScrap(scrap);

    editor->releaseFocus();
    EXPECT_EQ(editor->getWindowHandler(), nullptr);
}

TEST_F(CarbonTextEditorTest, FocusTakesTheKeysAndAClickGivesTheFrameworkFocus) {
    UTextEditorView* view = editorView(kCarbonStyle);
    CarbonTextEditor* editor = carbon(view);
    editor->setText(u"ab", true);
    editor->takeFocus();
    WindowRef window = static_cast<WindowRef>(view->getWindow()->getNativeWindow());
    ControlRef focus = nullptr;
    GetKeyboardFocus(window, &focus);
    EXPECT_EQ(focus, editor->getTextView());
    EXPECT_EQ(GetUserFocusWindow(), window);

    // Events sent to this NSWindow reach the Carbon handlers of the same window, so the test can
    // type and click without real input.
    NSWindow* ns = GetStandInWindow(window);
    editor->setCaret(2);
    ns->sendEvent(NSEvent::keyEventWithType(NSKeyDown, {0, 0}, 0, 0, ns->windowNumber(), u"c", u"c",
                                            false, 8));
    EXPECT_EQ(textOf(editor), std::u16string(u"abc") + u'\0');
    editor->releaseFocus();
    GetKeyboardFocus(window, &focus);
    EXPECT_EQ(focus, nullptr);

    // A press on the text: the view gets the framework focus, the caret
    // goes there, the cursor is the I-beam over the text.
    UDesktop* desktop = UDesktop::instance();
    // Clearing the focus first makes sure that the check after the click sees the click's effect
    // and not an earlier focus.
    desktop->setFocusView(nullptr);
    NSView* content = ns->contentView();
    // The point is 40 below the top of the content. A view that is not flipped counts from the
    // bottom, hence the subtraction. In the editor at (20, 30) this is 10 right and 10 down.
    NSPoint at{30, content->isFlipped() ? 40 : content->bounds().size.height - 40};
    // The release is queued before the press is sent, because handling a press in text can track
    // the mouse until the button goes up. Without it waiting in the queue, that tracking would
    // have no end.
    NSApp->postEvent(NSEvent::mouseEventWithType(NSLeftMouseUp, content->convertPointToBase(at), 0,
                                                 0, ns->windowNumber(), 1),
                     false);
    ns->sendEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, content->convertPointToBase(at), 0,
                                              0, ns->windowNumber(), 1));
    EXPECT_EQ(desktop->getFocusView(), view);
    EventRef entered = nullptr;
    // The event goes straight to the text view, as no real pointer crosses the tracking area here.
    CreateEvent(nullptr, kEventClassControl, kEventControlTrackingAreaEntered, 0, 0, &entered);
    EXPECT_EQ(SendEventToEventTarget(entered, HIViewGetEventTarget(editor->getTextView())), noErr);
    ReleaseEvent(entered);
    EXPECT_EQ(CarbonGetThemeCursor(), ThemeCursor(kThemeIBeamCursor));
}

}  // namespace
