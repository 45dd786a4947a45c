// The text editor view over a native editor that keeps its text in memory:
// the buffer's text shown without its mark, the stores on focus loss and on
// removal, value changes replacing unsaved typing, the keys of commands,
// searching with its alert, other value kinds, buffer swaps, the value
// created by class ID and the view builder's maker.
#include "gui/controls/utexteditorview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/classfactory.h"
#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/app/controllerfixture.h"
#include "gui/core/uelementmakers.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/utexteditorvalue.h"
#include "gui/views/uwindow.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/recordingtexteditorcontrol.h"

using namespace Kestrovan;
using KestrovanTest::RecordingTextEditorControl;

namespace {

// Hears of user edits and of typing.
class EditTarget : public CmObject {
public:
    // Counts only message 1, which the tests take as a performed edit. Other notifications pass
    // uncounted, so the count stays exact.
    void objectUpdated(CmObject*, int32 message) override {
        if (message == 1)
            performed++;
    }
    // A typing message counts only when it also carries its sender under "View". A message without
    // that object leaves the count alone, and the answer is 1 either way.
    int32 handleMessage(FMessage& message) override {
        if (message.isMessage("TextEditTyping") && message.getObject("View"))
            typed++;
        return 1;
    }
    CmObject* clone() const override { return nullptr; }
    int performed = 0;
    int typed = 0;
};

// The used size is in bytes, so it is halved to get char16 units: u"old" is 6 bytes and gives 3
// units. The explicit length means no terminator is needed, and a stored one would show up as an
// extra character. Use it only on wide buffers.
std::u16string bufferText(UTextEditorBuffer* buffer) {
    return std::u16string(reinterpret_cast<const char16*>(buffer->getData()),
                          buffer->getUsedSize() / 2);
}

std::vector<std::u16string> alerts;

class TextEditorViewTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        window.attachHeadless();
        alerts.clear();
        KestrovanTest::standInForAlertBox([](const char16* text, int32, const char16*,
                                             const char16*, const char16*, bool*) -> int32 {
            alerts.push_back(text);
            return 1;
        });
    }
    void TearDown() override {
        // The window is a member and outlives TearDown, so its views are taken out here, before
        // the base fixture is torn down.
        window.removeAllViews();
        ControllerFixture::TearDown();
    }
    // An attached view over the buffer.
    UTextEditorView* show(UTextEditorBuffer* buffer, int32 style) {
        // Tests that take the view out with removeView also drop its reference themselves. The
        // others leave it in the window for TearDown.
        auto* view = new UTextEditorView(URect(0, 0, 200, 100), buffer, style);
        window.addView(view);
        return view;
    }
    RecordingTextEditorControl* native() { return maker.made; }

    // Declared before the window, so it is destroyed after it.
    KestrovanTest::RecordingTextEditorMaker maker;
    UWindow window{URect(0, 0, 300, 200)};
};

TEST_F(TextEditorViewTest, ABufferWithTheUtf8MarkIsShownWithoutIt) {
    auto* buffer = new UTextEditorBuffer(0);
    // The literal is split because a hex escape takes every hex digit that follows: "\x9Fe" would
    // be read as one escape.
    const char bytes[] =
        "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
        "e\nzwei";
    // The size leaves out the literal's terminator: 15 bytes, of which the first three are the
    // mark.
    buffer->appendBytes(bytes, sizeof bytes - 1);
    UTextEditorView* view = show(buffer, 0);
    ASSERT_NE(native(), nullptr);
    EXPECT_EQ(native()->text, u"Grüße\nzwei");
    // The buffer was filled with bytes, and showing it turned the buffer itself wide, not just the
    // text handed to the native editor.
    EXPECT_TRUE(buffer->isWide());
    EXPECT_EQ(buffer->getView(), view);
    EXPECT_EQ(native()->fontSize, 12) << "the default font at size 12";
    buffer->dropReference();
}

TEST_F(TextEditorViewTest, FocusLossStoresTheTextOnlyWithItsStyle) {
    // The same steps run without and with the style, so the style alone accounts for the different
    // outcome.
    for (int32 style : {0, int32(UTextEditorView::kSyncOnFocus)}) {
        auto* buffer = new UTextEditorBuffer(1);
        buffer->appendBytes(u"old", 6);
        EditTarget target;
        UTextEditorView* view = show(buffer, style);
        view->getValue()->setTarget(&target, 0, false);
        // Written straight into the native editor, so neither the value nor the buffer has heard
        // of it before the focus is lost.
        native()->text = u"typed text";
        native()->setCaret(5);
        view->onLooseFocus();
        if (style) {
            EXPECT_EQ(bufferText(buffer), u"typed text") << "no terminator in the buffer";
            EXPECT_EQ(buffer->getCursor(), 5);
            EXPECT_EQ(target.performed, 1);
        } else {
            EXPECT_EQ(bufferText(buffer), u"old");
            EXPECT_EQ(target.performed, 0);
        }
        // The target is a local of this round, so the value must let go of it before the round
        // ends.
        view->getValue()->setTarget(nullptr, 0, false);
        window.removeView(view);
        view->dropReference();
        buffer->dropReference();
    }
}

TEST_F(TextEditorViewTest, RemovalStoresWithSyncOnDetachAndTheViewUnlinksItsBuffer) {
    auto* buffer = new UTextEditorBuffer(1);
    UTextEditorView* view = show(buffer, UTextEditorView::kSyncOnDetach);
    native()->text = u"kept";
    window.removeView(view);
    EXPECT_EQ(bufferText(buffer), u"kept");
    // Removal from the window stores the text but keeps the link. The buffer forgets the view only
    // when the last reference to the view is dropped below.
    EXPECT_EQ(buffer->getView(), view);
    view->dropReference();
    EXPECT_EQ(buffer->getView(), nullptr);
    buffer->dropReference();
}

TEST_F(TextEditorViewTest, AValueChangeReplacesUnsavedTyping) {
    auto* buffer = new UTextEditorBuffer(1);
    buffer->appendBytes(u"stored", 12);
    buffer->setCursor(3);
    UTextEditorView* view = show(buffer, 0);
    native()->text = u"unsaved typing";
    // Nothing in the value has changed. The signal alone makes the view reload, once the deferred
    // changes are delivered on the next line, and the typing that was never stored is lost.
    view->getValue()->signalChange(UValue::kChanged);
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    EXPECT_EQ(native()->text, u"stored");
    // The caret comes back from the cursor kept in the buffer.
    EXPECT_EQ(native()->getCaret(), 3);
    buffer->dropReference();
}

TEST_F(TextEditorViewTest, CommandKeysAreTakenOrGoToTheNativeEditor) {
    GCommandManager* commands = GCommandManager::instance();
    ASSERT_NE(commands, nullptr);
    commands->setClosed(false);
    const UKeyCode save(u's', 0, UKeyCode::kCommand), copy(u'c', 0, UKeyCode::kCommand),
        other(u'k', 0, UKeyCode::kCommand), plain(u'a');
    commands->registerCommand("File", "Save");
    commands->registerCommand("Edit", "Copy");
    commands->registerCommand("Test", "Pass Through");
    ASSERT_TRUE(commands->addKeyCommand("File", "Save", save));
    ASSERT_TRUE(commands->addKeyCommand("Edit", "Copy", copy));
    ASSERT_TRUE(commands->addKeyCommand("Test", "Pass Through", other));
    // Marks the command as one that the view takes without handing it to the native editor, as the
    // empty command list below shows.
    UTextEditorView::addPassThroughCommand("Test", "Pass Through");
    EditTarget target;
    UTextEditorView* view = show(nullptr, UTextEditorView::kTypingMessages);
    view->getValue()->setTarget(&target, 0, false);

    EXPECT_TRUE(view->onKeyDown(save)) << "Save is not typed";
    EXPECT_TRUE(view->onKeyDown(other)) << "a pass-through command";
    EXPECT_TRUE(native()->commands.empty());
    EXPECT_EQ(target.typed, 0);
    EXPECT_TRUE(view->onKeyDown(copy));
    // From here on the native editor refuses commands. The view must hand on that refusal instead
    // of claiming the key.
    native()->commandAnswer = false;
    EXPECT_FALSE(view->onKeyDown(copy)) << "the native editor's answer";
    EXPECT_EQ(native()->commands, (std::vector<std::string>{"Copy", "Copy"}));
    EXPECT_FALSE(view->onKeyDown(plain)) << "typing goes on to the native editor";
    // Both Copy presses and the plain key count, even though the second Copy was refused. Save and
    // the pass-through command sent no typing message.
    EXPECT_EQ(target.typed, 3);

    view->getValue()->setTarget(nullptr, 0, false);
    // The command manager is a shared instance, so the keys are taken out again or they would
    // still be bound in later tests.
    commands->removeKeys("File", "Save");
    commands->removeKeys("Edit", "Copy");
    commands->removeKeys("Test", "Pass Through");
}

TEST_F(TextEditorViewTest, FindNextSearchesOnAndAlertsWhenNothingMatches) {
    UTextEditorView* view = show(nullptr, 0);
    native()->text = u"one two one";
    // Without a search text the native editor is not even asked, and no alert appears.
    EXPECT_FALSE(view->findNext()) << "no search text: nothing";
    EXPECT_TRUE(native()->finds.empty());
    view->find(u"one", UTextEditorView::kMatchCase);
    int32 start = 0, end = 0;
    view->getSelection(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_TRUE(view->findNext());
    view->getSelection(start, end);
    // The first search selected the word at 0. Searching on from that selection reaches the second
    // "one", which starts at 8 in "one two one".
    EXPECT_EQ(start, 8);
    EXPECT_EQ(native()->finds.back(), "1 -1") << "flags, from the selection";
    EXPECT_TRUE(alerts.empty());
    view->setSearchText(u"three");
    EXPECT_FALSE(view->findNext());
    EXPECT_EQ(alerts, std::vector<std::u16string>{u"Text not found."});
}

TEST_F(TextEditorViewTest, OtherValueKindsGiveAndTakeTheirText) {
    auto* value = new UStringValue(u"a string value");
    auto* view = new UTextEditorView(URect(0, 0, 100, 100), value, 0);
    window.addView(view);
    // A string value has no editor buffer, so the view exchanges plain text with it instead.
    EXPECT_EQ(view->getBuffer(), nullptr);
    EXPECT_EQ(native()->text, u"a string value");
    native()->text = u"edited";
    view->updateValue();
    String text;
    value->toString(text);
    EXPECT_STREQ(text.chars8(), "edited");
    auto* buffer = new UTextEditorBuffer(1);
    // With a string value bound, the view refuses the buffer and must not leave itself linked to
    // it.
    EXPECT_FALSE(view->setBuffer(buffer, false));
    EXPECT_EQ(buffer->getView(), nullptr);
    buffer->dropReference();
    value->dropReference();
}

TEST_F(TextEditorViewTest, SetBufferStoresFirstAndShowsTheNewOne) {
    auto* first = new UTextEditorBuffer(1);
    auto* second = new UTextEditorBuffer(0);
    second->appendBytes("second", 6);
    UTextEditorView* view = show(first, 0);
    native()->text = u"typed into the first";
    // The view has style 0, so neither focus loss nor removal would store the typing. It reaches
    // the first buffer through this call, before the second one is shown.
    EXPECT_TRUE(view->setBuffer(second, true));
    EXPECT_EQ(bufferText(first), u"typed into the first");
    EXPECT_EQ(first->getView(), nullptr);
    EXPECT_EQ(second->getView(), view);
    EXPECT_EQ(native()->text, u"second");
    first->dropReference();
    second->dropReference();
}

TEST_F(TextEditorViewTest, TheValueIsMadeByClassIdAndPassesTextToTheView) {
    FObject* made = ClassFactory::instance()->createByCID(UTextEditorValue::kClassID);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isOfClass("UTextEditorValue", true));
    auto* value = static_cast<UTextEditorValue*>(made);
    EXPECT_TRUE(value->getBuffer()->isWide());
    auto* view = new UTextEditorView(URect(0, 0, 100, 100), value, 0);
    window.addView(view);
    value->fromString(u"from the value");
    EXPECT_EQ(native()->text, u"from the value");
    // The text went straight to the native editor. The buffer stays empty until updateValue stores
    // it below.
    EXPECT_EQ(value->getBuffer()->getUsedSize(), 0u) << "the buffer waits for the next store";
    view->updateValue();
    String text;
    value->toString(text);
    EXPECT_STREQ(text.chars8(), "from the value");
    value->dropReference();
}

TEST_F(TextEditorViewTest, TheBuilderMakesTheViewWithItsColourAndFont) {
    // The maker is a function pointer, so it is checked before it is called.
    ASSERT_NE(UElementMakers::textEditorView, nullptr);
    UColor yellow(uint32(0xFFEE00));
    UFont font(0, u"Monaco", 15);
    UView* made = UElementMakers::textEditorView(URect(0, 0, 80, 40), nullptr, 0x3, &yellow, &font);
    ASSERT_NE(made, nullptr);
    // The native editor is looked at only after the view is in the window.
    window.addView(made);
    auto* view = static_cast<UTextEditorView*>(made);
    EXPECT_EQ(view->getStyle(), 0x3);
    EXPECT_EQ(native()->background, 0xFFEE00u);
    EXPECT_EQ(native()->fontSize, 15);
    EXPECT_FALSE(made->isOfClass("UPlatformControl", true));
    EXPECT_TRUE(made->isOfClass("UControl", true));
}

}  // namespace
