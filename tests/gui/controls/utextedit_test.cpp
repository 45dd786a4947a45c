// The text edit and the password field, typed through a stand-in of the
// platform's single-line editor: opening, commit and cancel rules, keys by
// value kind, and the masking of the password.
#include "gui/controls/utextedit.h"

#include <gtest/gtest.h>

#include "components/fmessage.h"
#include "gui/app/controllerfixture.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/recordingdrawport.h"
#include "support/recordingtextedit.h"

using namespace Kestrovan;
using KestrovanTest::deliverChanges;
using KestrovanTest::Owned;
using KestrovanTest::RecordingTarget;
using KestrovanTest::ValueWatcher;

namespace {

const UKeyCode kReturn(0, 4), kEnter(0, 19), kEscape(0, 6), kUp(0, 12), kDown(0, 14);

// Hears edits with the commit reason current at that moment.
class ReasonTarget : public CmObject {
public:
    void objectUpdated(CmObject* changed, int32) override {
        auto* value = static_cast<UValue*>(changed);
        heard.push_back(KestrovanTest::textOf(*value) + " reason " +
                        std::to_string(UTextEdit::getCommitReason()));
    }
    std::vector<std::string> heard;
};

class TextEditTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        window.attachHeadless();
    }
    void TearDown() override {
        for (UTextEdit* edit : made) {
            window.removeView(edit);
            edit->dropReference();
        }
        UDesktop::instance()->setFocusView(nullptr);
        UDesktop::instance()->setTemporaryFocusView(nullptr);
        ControllerFixture::TearDown();
    }
    template <class Edit = UTextEdit>
    Edit* add(UValue* value, int32 style = 0, URect frame = URect(20, 30, 140, 50)) {
        auto* edit = new Edit(frame, style, value, nullptr, 0);
        window.addView(edit);
        made.push_back(edit);
        return edit;
    }
    // Clicks into the field and answers the editor it opened.
    KestrovanTest::RecordingTextEdit* open(UTextEdit* edit) {
        EXPECT_TRUE(edit->onMouseDown(Point(2, 2)));
        EXPECT_TRUE(edit->isEditing());
        return static_cast<KestrovanTest::RecordingTextEdit*>(edit->getEditor());
    }

    UWindow window{URect(0, 0, 400, 300)};
    KestrovanTest::RecordingTextEditMaker maker;
    std::vector<UTextEdit*> made;
};

TEST_F(TextEditTest, ReturnCommitsTheTypedTextThroughTheValuesParsing) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    ReasonTarget target;
    value->setTarget(&target, 0, false);
    UTextEdit* edit = add(value.get());

    auto* editor = open(edit);
    EXPECT_EQ(editor->text, u"0");
    // The whole text is selected, so typing replaces it.
    editor->type(u"42");
    EXPECT_EQ(value->getValue(), 0);
    EXPECT_TRUE(edit->onKeyDown(kReturn));
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(value->getValue(), 42);
    EXPECT_EQ(target.heard, std::vector<std::string>{"42 reason 1"});
    EXPECT_EQ(UTextEdit::getCommitReason(), 0);
    EXPECT_EQ(UDesktop::instance()->getTemporaryFocusView(), nullptr);

    // Enter commits as well; the same text is applied again with reason 1.
    open(edit);
    EXPECT_TRUE(edit->onKeyDown(kEnter));
    EXPECT_EQ(target.heard.size(), 2u);
    value->setTarget(nullptr, 0, false);
}

TEST_F(TextEditTest, EscapeDiscardsAndPutsTheValuesStateBackAsItWas) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    value->setValue(7);
    UTextEdit* edit = add(value.get());
    ValueWatcher watcher(value.get());

    auto* editor = open(edit);
    editor->type(u"99");
    EXPECT_TRUE(edit->onKeyDown(kEscape));
    deliverChanges();
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(value->getValue(), 7);
    EXPECT_TRUE(watcher.heard.empty());
    EXPECT_TRUE(value->isEnabled());

    // A value whose notification is off stays so after Escape.
    value->enableNotification(false);
    open(edit);
    EXPECT_TRUE(edit->onKeyDown(kEscape));
    EXPECT_TRUE(value->getFlags() & UValue::kNotificationOff);
    value->enableNotification(true);

    // A value disabled meanwhile (during an upload) is not enabled by Escape.
    editor = open(edit);
    value->setEnabled(false);
    EXPECT_TRUE(edit->onKeyDown(kEscape));
    EXPECT_FALSE(value->isEnabled());
}

TEST_F(TextEditTest, LosingTheFocusCommitsOnlyChangedTextsUnlessAlwaysNotify) {
    struct Case {
        int32 style;
        std::u16string typed;
        int edits;
    } cases[] = {
        {0, u"", 0},
        {0, u"b", 1},
        {UTextEdit::kAlwaysNotify, u"", 1},
    };
    for (const Case& c : cases) {
        Owned<UStringValue> value(new UStringValue(u"a"));
        RecordingTarget target;
        value->setTarget(&target, 0, false);
        UTextEdit* edit = add(value.get(), c.style);
        auto* editor = open(edit);
        if (!c.typed.empty())
            editor->type(c.typed);
        edit->onLooseFocus();
        EXPECT_FALSE(edit->isEditing());
        EXPECT_EQ(target.edits(), c.edits) << c.style;
        value->setTarget(nullptr, 0, false);
    }
}

TEST_F(TextEditTest, ImmediateAppliesEveryTypedCharacter) {
    Owned<UStringValue> value(new UStringValue(u""));
    UTextEdit* edit = add(value.get(), UTextEdit::kImmediate);
    auto* editor = open(edit);
    editor->type(u"a");
    EXPECT_EQ(KestrovanTest::textOf(*value.get()), "a");
    editor->type(u"b");
    EXPECT_EQ(KestrovanTest::textOf(*value.get()), "ab");

    // A redraw while editing leaves the typed text when it equals the value's.
    editor->redraws = 0;
    edit->redrawRect(edit->getLocalRect());
    EXPECT_EQ(editor->text, u"ab");
    // A value changed from elsewhere replaces the typed text.
    value->fromString(u"zz");
    edit->redrawRect(edit->getLocalRect());
    EXPECT_EQ(editor->text, u"zz");
    edit->endEditing(true, 0);
}

TEST_F(TextEditTest, ClicksOpenTheEditorByStyleAndFocus) {
    Owned<UStringValue> value(new UStringValue(u"x"));

    // The editor lies over the data field in window coordinates, one line high.
    UTextEdit* edit = add(value.get(), UTextDisplay::kBorder);
    open(edit);
    const Rect rect = maker.lastRect;
    EXPECT_EQ(rect.left, 20 + edit->getBounds().left + edit->getTextMargin());
    EXPECT_EQ(rect.right, 20 + edit->getBounds().left + edit->getWidth() - edit->getTextMargin());
    EXPECT_GT(rect.getHeight(), 0);
    EXPECT_LE(rect.getHeight(), edit->getHeight());
    EXPECT_EQ(UDesktop::instance()->getTemporaryFocusView(), edit);
    // A second click while editing opens nothing new; the value stays bound.
    EXPECT_TRUE(edit->onMouseDown(Point(2, 2)));
    EXPECT_EQ(maker.made, 1);
    Owned<UStringValue> other(new UStringValue(u"y"));
    edit->setValue(other.get());
    EXPECT_EQ(edit->getValue(), value.get());
    // Removing the field discards the typed text.
    maker.last->type(u"gone");
    window.removeView(edit);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(KestrovanTest::textOf(*value.get()), "x");
    window.addView(edit);

    // No focus on a right click with "no-focus-rightclick".
    UTextEdit* right = add(value.get(), UTextEdit::kNoFocusRightClick, URect(20, 60, 140, 80));
    controller->setMouseEvent(Point(25, 65), 4);
    EXPECT_FALSE(right->onMouseDown(Point(2, 2)));
    EXPECT_FALSE(right->isEditing());
    controller->setMouseEvent(Point(25, 65), 1);
    EXPECT_TRUE(right->onMouseDown(Point(2, 2)));
    EXPECT_TRUE(right->isEditing());
    right->endEditing(false, 0);

    // "double-click": a single click is refused and the field wants no focus.
    UTextEdit* twice = add(value.get(), UTextDisplay::kDoubleClick, URect(20, 90, 140, 110));
    EXPECT_FALSE(twice->wantsFocus());
    platform.doubleClickAnswer = false;
    EXPECT_FALSE(twice->onMouseDown(Point(2, 2)));
    EXPECT_FALSE(twice->isEditing());

    // Without a platform editor the click is consumed and nothing opens.
    maker.failing = true;
    UTextEdit* plain = add(value.get(), 0, URect(20, 120, 140, 140));
    EXPECT_TRUE(plain->onMouseDown(Point(2, 2)));
    EXPECT_FALSE(plain->isEditing());
}

TEST_F(TextEditTest, ArrowsStepNumericValuesAndGoToTheParentOtherwise) {
    Owned<UIntValue> number(new UIntValue(0, 10));
    number->setValue(5);
    Owned<UStringValue> text(new UStringValue(u"t"));
    UTextEdit* numeric = add(number.get());
    EXPECT_TRUE(numeric->onKeyDown(kUp));
    EXPECT_EQ(number->getValue(), 6);
    EXPECT_TRUE(numeric->onKeyDown(kDown));
    EXPECT_TRUE(numeric->onKeyDown(kDown));
    EXPECT_EQ(number->getValue(), 4);

    // A string value: the parent (here the window) gets the key.
    UTextEdit* named = add(text.get());
    EXPECT_EQ(named->onKeyDown(kUp), window.onKeyDown(kUp));
    Owned<UTextEdit> loose(new UTextEdit(URect(0, 0, 50, 20), 0, text.get(), nullptr, 0));
    EXPECT_FALSE(loose->onKeyDown(kUp));
    EXPECT_FALSE(loose->onKeyDown(UKeyCode(u'a', 0)));
    EXPECT_EQ(KestrovanTest::textOf(*text.get()), "t");
}

TEST_F(TextEditTest, EditMessagesStayWithTheOpenEditor) {
    Owned<UStringValue> value(new UStringValue(u"v"));
    UTextEdit* edit = add(value.get());
    FMessage canSelect("MenuCanSelect");
    canSelect.setInt("Tag", 9);
    EXPECT_EQ(edit->handleMessage(canSelect), 0);

    auto* editor = open(edit);
    EXPECT_EQ(edit->handleMessage(canSelect), 1);
    canSelect.setInt("Tag", 16);
    EXPECT_EQ(edit->handleMessage(canSelect), 0);
    FMessage select("MenuSelect");
    select.setInt("Tag", 8);
    EXPECT_EQ(edit->handleMessage(select), 1);

    editor->type(u"synced");
    FMessage sync("SyncValue");
    EXPECT_EQ(edit->handleMessage(sync), 1);
    EXPECT_EQ(KestrovanTest::textOf(*value.get()), "synced");
    EXPECT_TRUE(edit->isEditing());
    edit->endEditing(false, 0);
    EXPECT_EQ(edit->handleMessage(sync), 1);
}

TEST_F(TextEditTest, APasswordIsMaskedWhereItIsDrawnAndNowhereShown) {
    Owned<UStringValue> value(new UStringValue(u"abc"));
    auto* password = add<UPasswordDisplay>(
        value.get(), int32(UTextDisplay::kAutoTooltip) | UTextEdit::kImmediate);
    EXPECT_EQ(password->getStyle() & UTextEdit::kSecure, UTextEdit::kSecure);
    // Drawn as one "*" a character.
    KestrovanTest::RecordingDrawPort port(password);
    password->drawText(port, password->getLocalRect());
    const std::string shown = port.takeLast("text ");
    EXPECT_EQ(shown.rfind("text *** ", 0), 0u) << shown;
    // The callers and the platform's field editor get the plain text,
    // "immediate" or not, so an untouched password is kept as it is.
    String text;
    password->getText(text);
    EXPECT_EQ(KestrovanTest::asciiOf(text), "abc");
    password->getTextEditText(text);
    EXPECT_EQ(KestrovanTest::asciiOf(text), "abc");
    // A text edit shows no tooltip of its text, and its value text is not
    // the text either.
    password->onMouseEnter(Point(1, 1));
    String tooltip;
    password->getTooltip(Point(), tooltip);
    EXPECT_EQ(KestrovanTest::asciiOf(tooltip), "");
    // The display's own "autotooltip" path, reached past the text edit,
    // shows only the mask.
    password->UTextDisplay::onMouseEnter(Point(1, 1));
    password->getTooltip(Point(), tooltip);
    EXPECT_EQ(KestrovanTest::asciiOf(tooltip), "***");
    UValue* named = nullptr;
    String valueText;
    EXPECT_TRUE(password->getValueText(Point(1, 1), false, named, valueText));
    EXPECT_EQ(KestrovanTest::asciiOf(valueText).find("abc"), std::string::npos);

    // Typing with "immediate" stores what is typed, not the mask.
    auto* editor = open(password);
    EXPECT_EQ(editor->text, u"abc");
    editor->type(u"xy");
    EXPECT_EQ(KestrovanTest::textOf(*value.get()), "xy");
    EXPECT_EQ(password->getStyle() & UTextEdit::kImmediate, UTextEdit::kImmediate);
    EXPECT_TRUE(password->onKeyDown(kReturn));
    EXPECT_EQ(KestrovanTest::textOf(*value.get()), "xy");

    // The element's create function takes no style words.
    Owned<UPasswordDisplay> made(
        UPasswordDisplay::create(URect(0, 0, 80, 20), value.get(), nullptr, 0));
    EXPECT_EQ(made->getStyle(), UTextEdit::kSecure);
    Owned<UPasswordDisplay> copy(static_cast<UPasswordDisplay*>(made->clone()));
    EXPECT_STREQ(copy->getClassName(), "UPasswordDisplay");
    copy->getText(text);
    EXPECT_EQ(KestrovanTest::asciiOf(text), "xy");
}

}  // namespace
