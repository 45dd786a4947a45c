// The text editor's windows over a native editor that keeps its text in
// memory: the window and the panel (and their copies) answer "ModelCompare"
// with their buffer, the panel's focus workaround stores the text; the modal
// dialog's size limits, text before and after opening, OK and Cancel, and the dialog as
// the editor of interactive text views.
#include "gui/app/utexteditorwindows.h"

#include <gtest/gtest.h>

#include <string>

#include "components/fmessage.h"
#include "gui/app/controllerfixture.h"
#include "gui/app/utexteditordialog.h"
#include "gui/controls/utexteditorview.h"
#include "gui/controls/utextview.h"
#include "gui/values/utexteditorbuffer.h"
#include "gui/values/uvalue.h"
#include "gui/views/uscheme.h"
#include "support/recordingplatformwindow.h"
#include "support/recordingtexteditorcontrol.h"
#include "support/scriptedmodalruns.h"

using namespace Kestrovan;

namespace {

// The used size counts bytes, so half of it is the number of UTF-16 units: 36 bytes for the 18
// characters of "typed in the panel". Passing the length means the data needs no terminating zero.
std::u16string bufferText(UTextEditorBuffer* buffer) {
    return std::u16string(reinterpret_cast<const char16*>(buffer->getData()),
                          buffer->getUsedSize() / 2);
}

// Asks through handleMessage, as a sender of the message would. The model is lent to the message,
// so the caller keeps its own reference and has to keep the model alive during the call.
int32 compare(UWindow* window, CmObject* model) {
    FMessage message("ModelCompare");
    message.setObject("Model", model, FMessage::kBorrow);
    return window->handleMessage(message);
}

// Puts a scheme of its own in place before a window is made. The tests play the user by writing to
// maker.made->text, and read it to see what an editor handed to its native side.
class TextEditorWindowsTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        // The scheme is a member and dies with the fixture, so the static pointers must let go of
        // it here; otherwise the next test would find them dangling.
        UScheme::mainScheme = saved;
        UScheme::overrideScheme = nullptr;
        ControllerFixture::TearDown();
    }
    // The windows open on recording platform windows.
    KestrovanTest::ScopedRecordingWindows windows;
    KestrovanTest::RecordingTextEditorMaker maker;
    UScheme scheme;
    UScheme* saved = nullptr;
};

TEST_F(TextEditorWindowsTest, WindowAndPanelAnswerWhetherTheyShowTheBuffer) {
    auto* buffer = new UTextEditorBuffer(1);
    auto* other = new UTextEditorBuffer(1);
    UFont font(0, u"Monaco", 15);
    auto* window = new UTextEditorWindow(URect(50, 50, 350, 250), u"Notes", buffer,
                                         UTextEditorView::kSyncOnFocus, &font);
    // Without a buffer passed in, the panel's editor still has one, different from the window's;
    // the comparisons below rely on that.
    auto* panel = new UTextEditorPanel(URect(60, 60, 260, 160), u"Panel", nullptr,
                                       UTextEditorView::kSyncOnFocus, nullptr);
    for (UWindow* each : {static_cast<UWindow*>(window), static_cast<UWindow*>(panel)}) {
        UTextEditorView* editor = TextEditorWindows::editorOf(*each);
        ASSERT_NE(editor, nullptr);
        // The editor's frame is relative to its window, so it starts at 0, 0: the window from 50,
        // 50 to 350, 250 gives an editor of 300 by 200.
        EXPECT_EQ(editor->getFrame(), URect(0, 0, each->getWidth(), each->getHeight()));
        EXPECT_EQ(editor->getAttachFlags(), uint32(UView::kAttachAll));
        EXPECT_EQ(each->getFocusView(), editor);
        // The mask leaves other style bits free, but all of these must be set.
        EXPECT_EQ(each->getStyle() & 0x30F9u, 0x30F9u);
    }
    EXPECT_EQ(window->getEditor()->getFont().getSize(), 15);
    EXPECT_EQ(compare(window, buffer), 1);
    // Both buffers are made alike and neither was given text, so the 0 here shows that identity
    // counts, not content.
    EXPECT_EQ(compare(window, other), 0);
    EXPECT_EQ(compare(panel, buffer), 0);
    EXPECT_EQ(compare(panel, panel->getEditor()->getBuffer()), 1);
    EXPECT_EQ(panel->getBackgroundColor()->getColor().getRGB(), UColor(int32(1)).getRGB());

    // A copy is of its class and answers for the buffer its editor shows.
    for (UWindow* each : {static_cast<UWindow*>(window), static_cast<UWindow*>(panel)}) {
        auto* copy = static_cast<UWindow*>(each->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->isExactClass(each->getClassName()));
        EXPECT_EQ(copy->getStyle(), each->getStyle());
        EXPECT_EQ(compare(copy, buffer), 0) << "no editor yet";
        // The answer turns from 0 to 1 with the editor added. The panel's copy then matches this
        // buffer although the panel itself shows another one: what counts is the editor in the
        // copy, not the window it was cloned from.
        TextEditorWindows::addEditor(*copy, buffer, 0, nullptr);
        EXPECT_EQ(compare(copy, buffer), 1);
        EXPECT_EQ(compare(copy, other), 0);
        copy->dropReference();
    }

    // The panel's workaround stores the typed text (sync-on-focus).
    ASSERT_TRUE(panel->open());
    ASSERT_NE(maker.made, nullptr);
    maker.made->text = u"typed in the panel";
    FMessage workaround("MLTEFocusBugWorkaround");
    EXPECT_EQ(panel->handleMessage(workaround), 1);
    EXPECT_EQ(bufferText(panel->getEditor()->getBuffer()), u"typed in the panel");
    // Closing an opened window drops its reference, so the panel is not released again below,
    // unlike the two windows that were never opened.
    panel->closeWindow();

    // A window whose first child is something else: only a null model matches.
    auto* plain = new UDocWindow(URect(0, 0, 100, 100), 0, "plain");
    EXPECT_EQ(compare(plain, nullptr), 0) << "no child";
    plain->addView(new UView(URect(0, 0, 10, 10), nullptr));
    // The workaround message carries no "Model", so passing it here compares with a null model.
    EXPECT_EQ(TextEditorWindows::compareModel(*plain, workaround), 1);
    window->dropReference();
    plain->dropReference();
    other->dropReference();
    buffer->dropReference();
}

TEST_F(TextEditorWindowsTest, TheDialogKeepsItsLimitsAndTakesTheTextAtTheRightMoments) {
    auto* dialog = new UTextEditorDialog(URect(0, 0, 100, 80), u"Edit", 0);
    URect limits;
    dialog->getSizeLimits(limits);
    // The limits do not follow the size asked for: a dialog made 100 by 80 still reports 200 and
    // 150.
    EXPECT_EQ(limits.left, 200);
    EXPECT_EQ(limits.top, 150);
    EXPECT_EQ(dialog->getEditor()->getStyle() & UTextEditorView::kBorder,
              int32(UTextEditorView::kBorder));
    // The dialog counts as cancelled from the start, so closing it without OK needs no extra step
    // to report that.
    EXPECT_EQ(dialog->canceled, 1);
    // No native control has been opened yet, so the dialog has to keep this text and hand it over
    // on opening. The later call, made while it is open, reaches the control directly.
    dialog->setText(u"before opening");
    ASSERT_TRUE(dialog->open());
    ASSERT_NE(maker.made, nullptr);
    EXPECT_EQ(maker.made->text, u"before opening");
    EXPECT_TRUE(dialog->getEditor()->hasFocus());
    dialog->setText(u"while open");
    EXPECT_EQ(maker.made->text, u"while open");
    maker.made->text = u"edited";
    // Reading while the dialog is open fetches the text from the control; this is the value that
    // getText still returns after closing.
    EXPECT_EQ(std::u16string(dialog->getText()), u"edited");

    // OK: canceled cleared before the dialog closes; later edits are not taken.
    maker.made->text = u"edited twice";
    dialog->addReference();  // closing drops one
    UValue ok;
    ok.setTag(1);
    // Calls the handler directly with a value tagged 1, the tag of OK, so no button has to be
    // found or pressed.
    dialog->objectUpdated(&ok, 1);
    EXPECT_EQ(dialog->canceled, 0);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(std::u16string(dialog->getText()), u"edited");
    dialog->dropReference();
}

TEST_F(TextEditorWindowsTest, CancelLeavesCanceledAndOtherTagsAreIgnored) {
    auto* dialog = new UTextEditorDialog(URect(0, 0, 300, 200), u"Edit", 0);
    ASSERT_TRUE(dialog->open());
    // Taken before the first update, so that canceled can still be read once the closing has
    // dropped a reference.
    dialog->addReference();
    UValue other, cancel;
    other.setTag(7);
    dialog->objectUpdated(&other, 1);
    EXPECT_TRUE(dialog->isOpen());
    cancel.setTag(-1);
    dialog->objectUpdated(&cancel, 1);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(dialog->canceled, 1);
    dialog->dropReference();
}

TEST_F(TextEditorWindowsTest, AnInteractiveTextViewIsEditedInTheDialog) {
    // The hook is called below, and a null one would crash the test instead of failing it.
    ASSERT_NE(UTextViewServices::editText, nullptr);
    KestrovanTest::ScriptedModalRuns modal;
    for (bool pressOk : {true, false}) {
        // The script runs in place of the modal loop. It is set anew in each pass because it
        // captures pressOk by reference, and that variable ends with its pass. A failed ASSERT
        // inside leaves just the script, not the test.
        modal.script = [&](UWindow* window) {
            ASSERT_TRUE(window->isOfClass("UTextEditorDialog", true));
            ASSERT_NE(maker.made, nullptr);
            EXPECT_EQ(maker.made->text, u"the text");
            maker.made->text = u"the new text";
            UControl* button = UModalDialog::findControlByTag(window, pressOk ? 1 : -1);
            ASSERT_NE(button, nullptr);
            // Performing the button's own value takes the route of a real press, from the control
            // to the dialog.
            button->getValue()->setValueAndPerform(1);
        };
        String text(u"the text");
        UFont font;
        auto* view = new UTextView(URect(0, 0, 100, 20), u"", 0, nullptr, -1);
        const bool edited =
            UTextViewServices::editText(view, URect(0, 0, 300, 200), u"Edit", font, text);
        EXPECT_EQ(edited, pressOk);
        // The text is both input and output, and is replaced on OK alone; after Cancel the caller
        // still has "the text".
        EXPECT_EQ(std::u16string(text.chars16()), pressOk ? u"the new text" : u"the text");
        view->dropReference();
    }
    // One run for each press; a smaller count would mean that a script with its checks was
    // skipped.
    EXPECT_EQ(modal.runs, 2);
}

}  // namespace
