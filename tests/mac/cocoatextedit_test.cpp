// The native single-line editor offscreen: its placement over the control,
// the secure field, the selection rules, keys offered to the control first,
// Return reported twice, undo, and the text change reported 0.3 s after the
// last key, and only for a real change.
#include "frame/mac/cocoatextedit.h"

#include <gtest/gtest.h>

#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsfont.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nsrunloop.h"
#include "appkit/nsundomanager.h"
#include "appkit/nswindow.h"
#include "frame/mac/cocoawindow.h"
#include "frame/mac/cocoawindowdelegate.h"
#include "gui/graphics/udrawdevice.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/views/uwindow.h"
#include "mac/runloopwaits.h"
#include "mach/platformclock.h"
#include "support/clockscale.h"
#include "support/fontconfigleaks.h"
#include "support/recordingtexteditowner.h"
#include "support/unknownobject.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The object behind an interface, without keeping a reference.
}  // namespace
using KestrovanTest::RecordingTextEditOwner;

namespace {

// Opens a framework window with one control holding "Pulsar", 200 wide and 22 high. Editors are
// made over such controls with edit(), and keys go through the real native window.
class CocoaTextEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSSetWindowBackend(&backend);
        window = new UWindow(URect(100, 100, 400, 300), "edit", UWindow::kFrame);
        ASSERT_TRUE(window->open());
        owner = add(URect(20, 30, 220, 52), u"Pulsar");
    }
    void TearDown() override {
        // The editors lie over controls of the window, so they are dropped while the window is
        // still open.
        for (IPlatformTextEdit* edit : edits) edit->dropReference();
        window->closeWindow();
        // The application object is shared between tests, so events left over from this window
        // must not reach the next one.
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        NSSetWindowBackend(nullptr);
    }
    RecordingTextEditOwner* add(const URect& frame, const char16_t* text) {
        auto* control = new RecordingTextEditOwner(frame, text);
        window->addView(control);
        return control;
    }
    // The made reference is kept in edits and dropped by TearDown, so the returned pointer is
    // borrowed. A test that drops an editor itself must also take it out of the list.
    CocoaTextEdit* edit(RecordingTextEditOwner* control) {
        IPlatformTextEdit* made = createNativeTextEdit(control, Rect());
        edits.push_back(made);
        control->editor = made;
        return objectOf<CocoaTextEdit>(made);
    }
    NSWindow* nsWindow() { return static_cast<NSWindow*>(window->getNativeWindow()); }
    void type(const std::u16string& characters, unsigned short code = 0, NSUInteger flags = 0) {
        NSEvent* key =
            NSEvent::keyEventWithType(NSKeyDown, {0, 0}, flags, 0, nsWindow()->windowNumber(),
                                      characters, characters, false, code);
        // Sent to the window instead of being put into the text, so the key passes the first
        // responder and the control's key handling as a typed one would.
        nsWindow()->sendEvent(key);
    }
    std::u16string text(CocoaTextEdit* native) {
        String value;
        native->getText(value);
        // The string may have no 16-bit characters to point to, and a null pointer must not reach
        // the std::u16string constructor.
        return value.chars16() ? std::u16string(value.chars16()) : std::u16string();
    }
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    UWindow* window = nullptr;
    RecordingTextEditOwner* owner = nullptr;
    std::vector<IPlatformTextEdit*> edits;
};

TEST_F(CocoaTextEditTest, TheFieldLiesOverTheControlAndGrowsUpForATallFont) {
    CocoaTextEdit* native = edit(owner);
    NSTextField* field = native->getTextField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->superview(), nsWindow()->contentView());
    UTextMetrics metrics;
    measureFontMetrics(owner->font, metrics);
    int32 fontHeight = metrics.ascent + metrics.descent;
    // The field is at least as high as the control, 52 - 30 = 22, and otherwise takes the font's
    // height plus 5.
    int32 height = std::max(22, fontHeight + 5);
    // One unit wider than the control on either side: 20 - 1 = 19 for the left edge and 200 + 2 =
    // 202 for the width.
    EXPECT_EQ(field->frame().origin.x, 19);
    EXPECT_EQ(field->frame().size.width, 202);
    EXPECT_EQ(field->frame().size.height, height);
    // The bottom edge stays at the control's 52 whatever the height, so a field 30 high would
    // begin at 22.
    EXPECT_EQ(field->frame().origin.y + field->frame().size.height, 52) << "bottoms agree";
    EXPECT_EQ(text(native), u"Pulsar");
    EXPECT_TRUE(field->cell()->isScrollable());
    EXPECT_FALSE(field->allowsEditingTextAttributes());
    // Editing started with the whole text selected.
    int32 start = -1, end = -1;
    EXPECT_TRUE(native->getSelection(start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 6);

    // A 12 high control with a font far taller.
    RecordingTextEditOwner* small = add(URect(20, 100, 120, 112), u"x");
    // The font has to be set before the editor is made, as the field's height is worked out from
    // it then.
    small->font.setSize(40);
    measureFontMetrics(small->font, metrics);
    CocoaTextEdit* tall = edit(small);
    NSRect frame = tall->getTextField()->frame();
    EXPECT_EQ(frame.size.height, metrics.ascent + metrics.descent + 5);
    EXPECT_EQ(frame.origin.y + frame.size.height, 112);
}

TEST_F(CocoaTextEditTest, PasswordsGetASecureFieldAndFontsTheirTraits) {
    // Style, font and alignment are set before edit(), because the class of the native field is
    // chosen when it is created.
    owner->style = 0x40000;
    owner->font.setStyle(UFont::kUnderline | UFont::kBold);
    owner->alignment = 2;
    CocoaTextEdit* native = edit(owner);
    NSTextField* field = native->getTextField();
    EXPECT_STREQ(field->className(), "NSSecureTextField");
    // The secure field hides the characters on screen only; reading the text back still gives
    // them.
    EXPECT_EQ(text(native), u"Pulsar");
    ASSERT_NE(field->font(), nullptr);
    EXPECT_EQ(field->font()->traits(), NSUInteger(NSBoldFontMask | NSItalicFontMask))
        << "underlined shows italic";
    EXPECT_EQ(field->alignment(), NSRightTextAlignment);
}

// The cases run in order on one editor and build on each other. After 2 to 4 is accepted, a start
// past the end, an end of 7 in a text of 6 and a negative start must all leave 2 to 4 in place.
TEST_F(CocoaTextEditTest, SelectionsOutsideTheTextChangeNothing) {
    CocoaTextEdit* native = edit(owner);
    struct Case {
        int32 start, end;
        int32 expectStart, expectEnd;
    } cases[] = {{0, 0, 0, 0}, {2, 4, 2, 4}, {3, 2, 2, 4}, {1, 7, 2, 4}, {-1, 2, 2, 4}};
    for (const Case& c : cases) {
        native->setSelection(c.start, c.end);
        // Values that no case expects, so a getSelection that reported success without writing
        // them would be noticed.
        int32 start = -9, end = -9;
        ASSERT_TRUE(native->getSelection(start, end));
        EXPECT_EQ(start, c.expectStart) << c.start << "," << c.end;
        EXPECT_EQ(end, c.expectEnd) << c.start << "," << c.end;
    }
    // An edit without a field: nothing, and no selection.
    RecordingTextEditOwner loose(URect(0, 0, 10, 10), u"");
    // Constructed directly, this edit has no native field. Its calls must do nothing, and
    // getSelection must leave the caller's 5 untouched as well as return false.
    CocoaTextEdit fieldless(&loose);
    int32 start = 5, end = 5;
    EXPECT_FALSE(fieldless.getSelection(start, end));
    EXPECT_EQ(start, 5);
    fieldless.setText(u"ignored");
    String nothing;
    fieldless.getText(nothing);
    EXPECT_TRUE(nothing.isEmpty());
}

TEST_F(CocoaTextEditTest, KeysReachTheControlFirstAndTypingIsUndoneAsOneStep) {
    CocoaTextEdit* native = edit(owner);
    owner->taken = {6};  // the control takes Esc
    type(u"\x1b", kVK_Escape);
    EXPECT_EQ(owner->keys, std::vector<int>{6});
    EXPECT_EQ(text(native), u"Pulsar") << "a taken key does not reach the text";
    // The whole text is selected when editing starts, so the first key replaces "Pulsar" and the
    // result is "ab", not "Pulsarab".
    type(u"a");
    type(u"b");
    EXPECT_EQ(text(native), u"ab");
    // Return: once from the field editor, once more as the field's command.
    owner->keys.clear();
    type(u"\r", kVK_Return);
    EXPECT_EQ(owner->keys, (std::vector<int>{4, 4}));

    auto* delegate = static_cast<DWQLCocoa1250611512_WindowDelegate*>(
        objectOf<CocoaWindow>(window->getPlatformWindow())->getDelegate());
    // The undo manager is reached through the window's field editor, where the typing really takes
    // place, and not through the text field.
    NSUndoManager* undo = delegate->fieldEditor()->undoManager();
    ASSERT_TRUE(undo->canUndo());
    EXPECT_EQ(undo->undoMenuItemTitle(), "Undo Typing");
    // Both keys and the replacement of the old text form a single step, so one undo brings back
    // "Pulsar" and one redo "ab".
    undo->undo();
    EXPECT_EQ(text(native), u"Pulsar");
    undo->redo();
    EXPECT_EQ(text(native), u"ab");
}

// A control that notes the clock time of each change reported to it.
class TimedTextEditOwner : public RecordingTextEditOwner {
public:
    using RecordingTextEditOwner::RecordingTextEditOwner;
    void onTextChanged() override {
        // The base class records the text first, so changes and reportedAt gain one entry each per
        // report and their indexes match.
        RecordingTextEditOwner::onTextChanged();
        reportedAt.push_back(NSDate::now());
    }
    std::vector<double> reportedAt;
};

TEST_F(CocoaTextEditTest, AChangeIsReportedOnce0Point3SecondsAfterTheLastKey) {
    ClockScale fast(10);
    auto* timed = new TimedTextEditOwner(URect(20, 80, 220, 102), u"Pulsar");
    window->addView(timed);
    CocoaTextEdit* native = edit(timed);
    // Puts the caret behind "Pulsar". With the initial selection of the whole text, the first
    // digit would replace it.
    native->setSelection(6, 6);
    type(u"1");
    type(u"2");
    // Taken just before the last key is sent, so the measured gap includes the handling of that
    // key and cannot come out shorter than the real delay.
    const double lastKey = NSDate::now();
    type(u"3");
    ASSERT_TRUE(KestrovanTest::runLoopUntil([&] { return !timed->changes.empty(); }));
    // One report with all three digits: the first two keys did not lead to reports of their own.
    EXPECT_EQ(timed->changes, std::vector<std::u16string>{u"Pulsar123"});
    EXPECT_GE(timed->reportedAt.front() - lastKey, 0.3) << "not before 0.3 s";

    // A character typed and deleted again: no change to report, not even
    // well past the time of a report.
    type(u"4");
    // Deleting the 4 restores "Pulsar123", the text last reported, so there is no difference left
    // to report.
    type(u"\x7f", kVK_Delete);
    EXPECT_TRUE(KestrovanTest::runLoopPast(0.5));
    EXPECT_EQ(timed->changes.size(), 1u);
}

TEST_F(CocoaTextEditTest, TwoFieldsShareTheWindowsFieldEditor) {
    RecordingTextEditOwner* other = add(URect(20, 80, 220, 102), u"Brick");
    CocoaTextEdit* first = edit(owner);
    auto* delegate = objectOf<CocoaWindow>(window->getPlatformWindow())->getDelegate();
    DWQLCocoa1250611512_TextField_FieldEditor* shared = delegate->fieldEditor();
    ASSERT_NE(shared, nullptr);
    // The shared editor knows the control it is working for at the moment. Starting the second
    // edit changes that to the other control while the editor object stays the same.
    EXPECT_EQ(shared->textEdit(), owner);
    CocoaTextEdit* second = edit(other);
    EXPECT_EQ(delegate->fieldEditor(), shared);
    EXPECT_EQ(shared->textEdit(), other);
    EXPECT_EQ(second->getTextField()->currentEditor(), shared);
    // The first field has lost the editor, so its text must now come from the field itself.
    EXPECT_EQ(first->getTextField()->currentEditor(), nullptr);
    EXPECT_EQ(text(first), u"Pulsar") << "the first field kept its text";
    // The edit's end hands the keyboard back to the content view.
    second->dropReference();
    // The reference was dropped just above, so it has to leave the list or TearDown would drop it
    // a second time. The control's editor pointer is cleared for the same reason, as it would
    // dangle.
    edits.pop_back();
    other->editor = nullptr;
    EXPECT_EQ(nsWindow()->firstResponder(), nsWindow()->contentView())
        << nsWindow()->firstResponder()->className();
}

}  // namespace
