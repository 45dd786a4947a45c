// Modal dialogs: the choice of the default button, shortcut letters, the
// keys of a dialog, focus tracking of the default state and the standard
// button row laid out from the scheme.
#include "gui/app/umodaldialog.h"

#include <gtest/gtest.h>

#include "gui/app/dialogfixture.h"
#include "gui/core/ulanguage.h"
#include "gui/core/utranslator.h"
#include "gui/views/ualignview.h"
#include "gui/views/urowcolumn.h"

using namespace Kestrovan;
using KestrovanTest::AnsweringController;

namespace {

// Keeps the test's one reference to the dialog in a member, so that TearDown can close and drop it
// however the test ends. A test that builds a second dialog has to drop the first itself.
class ModalDialogTest : public KestrovanTest::DialogFixture {
protected:
    void TearDown() override {
        if (dialog) {
            // The extra reference keeps the dialog valid for the dropReference below, even if
            // closing gives one up. The dialog goes before the base fixture is torn down.
            if (!(dialog->getWindowState() & UWindow::kClosed) && dialog->isOpen())
                dialog->addReference(), dialog->closeWindow();
            dialog->dropReference();
        }
        dialog = nullptr;
        DialogFixture::TearDown();
    }
    UModalDialog* make(uint32 style = 0) {
        dialog = new UModalDialog(URect(0, 0, 300, 200), style, u"Dialog");
        return dialog;
    }
    // The button is handed to its parent and not dropped by the tests, so the returned pointer is
    // good for as long as the parent keeps the view.
    UTextButton* add(UView* parent, const URect& frame, const char16_t* title) {
        UTextButton* made = button(frame, title);
        parent->addView(made);
        return made;
    }
    static UKeyCode shortcutOf(UControl* control) {
        UKeyCode key;
        control->getShortcut(key);
        return key;
    }

    UModalDialog* dialog = nullptr;
};

TEST_F(ModalDialogTest, IsAModalDialogWithTheDialogSchemeAndStyle) {
    make(UWindow::kSizable);
    EXPECT_EQ(dialog->getWindowType(), UWindow::kModalDialog);
    EXPECT_EQ(dialog->getStyle(), 0x404f1u);
    EXPECT_EQ(dialog->getScheme(), &dialogScheme);
    // overrideScheme is static: building a dialog changes state that is shared beyond this one
    // object.
    EXPECT_EQ(UScheme::overrideScheme, &dialogScheme) << "views built for it take its scheme";
    EXPECT_TRUE(dialog->isOfClass("UWindow", true));
}

TEST_F(ModalDialogTest, TheMarkedButtonWinsOverTheBottomRightRuleAndLosesItsMark) {
    make();
    // The two lower buttons sit one level down, so the choice has to search nested views and not
    // just the dialog's own children.
    auto* inner = new UView(URect(0, 100, 300, 200), nullptr);
    dialog->addView(inner);
    UTextButton* left = add(inner, URect(10, 50, 90, 80), u"Left");
    UTextButton* right = add(inner, URect(100, 50, 180, 80), u"Right");
    UTextButton* higher = add(dialog, URect(200, 10, 280, 40), u"Higher");
    // The bottom edge decides before the right edge. Higher reaches furthest right, to 280, but
    // ends at 40; Left and Right both end at 80 inside a view that starts at 100, and Right wins
    // the tie with 180 against 90.
    dialog->chooseDefaultButton();
    EXPECT_EQ(dialog->getDefaultButton(), right) << "equal bottoms: the one further right";
    EXPECT_TRUE(right->isDefault());
    EXPECT_EQ(dialog->getFocusView(), right) << "nothing had the focus";

    dialog->setDefaultButton(nullptr);
    EXPECT_FALSE(right->isDefault());
    dialog->setFocusView(left);
    // The mark beats position, as Higher lost the first round. Choosing uses the mark up, so a
    // later choice would go by position again unless the button is marked anew.
    higher->setDefaultControl(true);
    dialog->chooseDefaultButton();
    EXPECT_EQ(dialog->getDefaultButton(), higher);
    EXPECT_FALSE(higher->isDefaultControl());
    EXPECT_EQ(dialog->getFocusView(), left) << "a focus view stays";
}

TEST_F(ModalDialogTest, ShortcutLettersAreTheFirstFreeLettersOfTheTitles) {
    make();
    UTextButton* open = add(dialog, URect(0, 0, 80, 20), u"Open");
    UTextButton* ok = add(dialog, URect(0, 30, 80, 50), u"OK");
    UTextButton* digits = add(dialog, URect(0, 60, 80, 80), u"123");
    UTextButton* oops = add(dialog, URect(0, 90, 80, 110), u"Oops");
    // Given a shortcut beforehand, so that the empty key below proves it was removed and not
    // merely left unset.
    digits->setShortcut(UKeyCode(u'x', 0, UKeyCode::kCommand));
    // Letters go out in the order the buttons were added. Open takes o; OK finds o taken and gets
    // k; 123 has no letter; Oops skips both its o's and gets p.
    dialog->assignShortcutKeys();
    EXPECT_EQ(shortcutOf(open).toInt(), UKeyCode(u'o', 0, UKeyCode::kCommand).toInt());
    EXPECT_EQ(shortcutOf(ok).toInt(), UKeyCode(u'k', 0, UKeyCode::kCommand).toInt());
    EXPECT_TRUE(shortcutOf(digits).isEmpty()) << "no letter clears the shortcut";
    EXPECT_EQ(shortcutOf(oops).character, u'p');
}

TEST_F(ModalDialogTest, AnAsianLanguageTakesTheLettersOfTheUntranslatedKey) {
    // The title has no Latin letter; the English key behind it has.
    struct Installed {
        // The global translator is saved here and put back by the destructor, so the pointer to
        // the local translator does not stay installed after the test.
        ITranslator2* previous = TranslatorGlobals::translator;
        ~Installed() { TranslatorGlobals::translator = previous; }
    } installed;
    UTranslator translator;
    TranslatorGlobals::translator = &translator;
    translator.addLanguage("de", u"Deutsch");
    // The us text equals the button's title below, which is what lets the title be traced back to
    // its key, Save.
    translator.addTranslation(u"Save", "us", u"\u4fdd\u5b58 1");
    make();
    UTextButton* save = add(dialog, URect(0, 0, 80, 20), u"\u4fdd\u5b58 1");
    UTextButton* other = add(dialog, URect(0, 30, 80, 50), u"Send");
    ULanguage& language = ULanguage::instance();
    int32 before = language.getLanguage();
    language.setLanguage(ULanguage::kJapanese);
    dialog->assignShortcutKeys();
    // The language is put back before the checks, as it is needed just during the assignment. Save
    // takes s from its key, so Send has to move on to e.
    language.setLanguage(before);
    EXPECT_EQ(shortcutOf(save).toInt(), UKeyCode(u's', 0, UKeyCode::kCommand).toInt());
    EXPECT_EQ(shortcutOf(other).character, u'e');

    language.setLanguage(ULanguage::kEnglish);
    // Assigning again starts afresh: the s that save held a moment ago is free, and Send gets it
    // because the title of save offers no letter now.
    dialog->assignShortcutKeys();
    EXPECT_NE(shortcutOf(save).character, u's') << "other languages take the title itself";
    EXPECT_EQ(shortcutOf(other).character, u's');
}

TEST_F(ModalDialogTest, ReturnEnterEscapeAndTheCloseKeys) {
    auto* controller = new AnsweringController;
    make();
    dialog->setController(controller);
    // The dialog holds its own reference from here on, which keeps the controller pointer usable
    // for the rest of the test.
    controller->dropReference();
    UTextButton* ok = add(dialog, URect(200, 150, 280, 180), u"OK");
    int32 presses = 0;
    struct Counter : CmObject {
        int32* presses;
        void objectUpdated(CmObject* changed, int32) override {
            // A value going back to 0 is a release and is not counted, so presses holds the pushes
            // alone.
            if (static_cast<UValue*>(changed)->getValue() > 0)
                (*presses)++;
        }
    } counter;
    counter.presses = &presses;
    ok->setValueTarget(&counter, 1);
    dialog->chooseDefaultButton();

    EXPECT_TRUE(press(dialog, 0, UModalDialog::kReturnKey));
    EXPECT_TRUE(press(dialog, 0, UModalDialog::kEnterKey));
    EXPECT_EQ(presses, 2);

    // Closing is asked of the controller, which refuses here.
    controller->answers["MsgCloseRequest"] = -1;
    struct Case {
        UKeyCode key;
        bool closes;
    } cases[] = {{UKeyCode(0, UModalDialog::kEscapeKey), true},
                 {UKeyCode(u'.', 0, UKeyCode::kCommand), true},
                 {UKeyCode(u'w', 0, UKeyCode::kCommand), true},
                 {UKeyCode(u'W', 0, UKeyCode::kCommand | UKeyCode::kShift), false},
                 {UKeyCode(u'w', 0, 0), false}};
    for (const Case& c : cases) {
        // The count is compared with the one before the key, so a request from an earlier case is
        // not counted again. Command-w asks to close, but w alone and Command-Shift-W must not.
        int before = controller->count("MsgCloseRequest");
        dialog->onKeyDown(c.key);
        EXPECT_EQ(controller->count("MsgCloseRequest") - before, c.closes ? 1 : 0)
            << int(c.key.character) << " " << int(c.key.modifiers);
    }
    EXPECT_EQ(ok->getValue()->getValue(), ok->getValue()->getMax()) << "Return leaves it pressed";
    ok->getValue()->setValue(0);
    // The counter lives on the stack and the button lives on until TearDown, so the target has to
    // be removed before the test returns.
    ok->setValueTarget(nullptr, 0);
}

TEST_F(ModalDialogTest, AShortcutPressesItsButtonMomentarilyAndSkipsButtonsWithoutValues) {
    make();
    UTextButton* apply = add(dialog, URect(0, 0, 80, 20), u"Apply");
    struct Recorder : CmObject {
        std::vector<int32> seen;
        void objectUpdated(CmObject* changed, int32) override {
            seen.push_back(static_cast<UValue*>(changed)->getValue());
        }
    } recorder;
    apply->setValueTarget(&recorder, 3);
    dialog->assignShortcutKeys();
    // Apply was given a, and the key arrives as A.
    EXPECT_TRUE(press(dialog, u'A', 0, UKeyCode::kCommand)) << "letters compare case-folded";
    // One entry is expected although the value moves twice: the target hears of the maximum, and
    // the return to the minimum happens without telling it.
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0], apply->getValue()->getMax());
    EXPECT_EQ(apply->getValue()->getValue(), apply->getValue()->getMin());
    EXPECT_FALSE(press(dialog, u'z', 0, UKeyCode::kCommand)) << "no button: the window's own keys";
    apply->setValueTarget(nullptr, 0);
}

TEST_F(ModalDialogTest, AFocusedButtonShowsTheDefaultWhileItHasTheFocus) {
    make();
    UTextButton* ok = add(dialog, URect(200, 150, 280, 180), u"OK");
    UTextButton* other = add(dialog, URect(10, 150, 90, 180), u"Other");
    auto* plain = new UView(URect(0, 0, 10, 10), nullptr);
    dialog->addView(plain);
    dialog->setDefaultButton(ok);

    // Sends the dialog a focus message by hand, so no real focus change is needed. The view is
    // lent to the message, and the result is 1 when the dialog has handled it.
    auto tell = [&](const char* id, UView* view) {
        FMessage message(id);
        message.setObject("View", view, FMessage::kBorrow);
        return dialog->handleMessage(message);
    };
    // The focused button borrows the default look from ok, while ok remains the dialog's default
    // button. That is why focus on plain, which is no button, can give the look back to ok.
    EXPECT_EQ(tell("OnViewTakeFocus", other), 1);
    EXPECT_TRUE(other->isDefault());
    EXPECT_FALSE(ok->isDefault());
    EXPECT_EQ(tell("OnViewLooseFocus", other), 1);
    EXPECT_FALSE(other->isDefault());
    EXPECT_EQ(tell("OnViewTakeFocus", plain), 1);
    EXPECT_TRUE(ok->isDefault()) << "the dialog's default button takes the role back";
    EXPECT_EQ(tell("OnViewLooseFocus", ok), 1);
    EXPECT_TRUE(ok->isDefault()) << "the default button keeps its state";
}

TEST_F(ModalDialogTest, ChangesGoOnToTheObjectBehindTheController) {
    auto* controller = new AnsweringController;
    make();
    dialog->objectUpdated(controller, 1);  // no controller yet: nothing
    dialog->setController(controller);
    UIntValue changed(0, 1);
    dialog->objectUpdated(&changed, 1);
    // A size of 1 also shows that the call made before the controller was set has not been
    // delivered late.
    ASSERT_EQ(controller->updates.size(), 1u);
    EXPECT_EQ(controller->updates[0], &changed);
    controller->dropReference();
}

TEST_F(ModalDialogTest, StandardButtonsStandCancelThenOkAtTheBottomRight) {
    make();
    UPoint first;
    // The third argument receives the position of the leftmost button, here Cancel, in the
    // dialog's coordinates.
    dialog->addStandardButtons(1, -1, &first);
    UControl* ok = dialog->getDefaultButton();
    ASSERT_NE(ok, nullptr);
    EXPECT_STREQ(String(ok->getTitle()).chars8(), "OK");
    // The buttons are nested as dialog, UAlignView, URowColumn, button. Cancel is the row's first
    // child and OK the second.
    auto* row = static_cast<URowColumn*>(ok->getParent());
    ASSERT_TRUE(row->isOfClass("URowColumn", true));
    ASSERT_EQ(row->getChildCount(), 2);
    auto* cancel = static_cast<UControl*>(row->getFirstChild());
    EXPECT_STREQ(String(cancel->getTitle()).chars8(), "Cancel");
    EXPECT_LT(cancel->getFrame().right, ok->getFrame().left);
    UView* align = row->getParent();
    ASSERT_TRUE(align->isOfClass("UAlignView", true));
    EXPECT_EQ(align->getAttachFlags(), 0xd00u);
    // A frame is relative to its parent, so the three offsets from button to row to align view are
    // added to reach dialog coordinates.
    EXPECT_EQ(first.h, cancel->getFrame().left + row->getFrame().left + align->getFrame().left);
    EXPECT_EQ(first.v, cancel->getFrame().top + row->getFrame().top + align->getFrame().top);

    // Without "ok" and "cancel" values the buttons target the dialog with
    // their tags.
    EXPECT_EQ(ok->getValue()->getTarget(), dialog);
    EXPECT_EQ(ok->getValueTag(), 1);
    EXPECT_EQ(cancel->getValueTag(), -1);
    // The search goes down through the align view and the row to find Cancel by its tag; a tag
    // nobody carries gives null.
    EXPECT_EQ(UModalDialog::findControlByTag(dialog, -1), cancel);
    EXPECT_EQ(UModalDialog::findControlByTag(dialog, 7), nullptr);
}

TEST_F(ModalDialogTest, ControllerValuesOwnButtonsAndWidening) {
    auto* controller = new AnsweringController;
    auto* okValue = new UIntValue(0, 1);
    controller->addValue("ok", okValue);

    // A narrow dialog widens so that 4 margins stay beside the row.
    dialog = new UModalDialog(URect(0, 0, 60, 100), 0, u"Narrow");
    // The controller is set before the buttons are added, since adding them looks up its "ok"
    // value and its hasOwnButtons condition.
    dialog->setController(controller);
    dialog->addStandardButtons(1, -2);
    UControl* ok = dialog->getDefaultButton();
    ASSERT_NE(ok, nullptr);
    // The button takes over the controller's value object itself, so both sides see one value and
    // nothing needs copying back.
    EXPECT_EQ(ok->getValue(), okValue);
    EXPECT_EQ(ok->getParent()->getChildCount(), 1) << "tag -2: no Cancel";
    UView* align = ok->getParent()->getParent();
    EXPECT_GE(align->getWidth() - ok->getParent()->getWidth(), 4 * metric("margin"));
    EXPECT_GT(dialog->getWidth(), 60);
    // TearDown drops just the dialog in the member, so this one is dropped before the member is
    // overwritten. The test's reference keeps the controller alive in between, and goes once the
    // second dialog has it.
    dialog->dropReference();

    controller->conditions["hasOwnButtons"] = 1;
    dialog = new UModalDialog(URect(0, 0, 300, 100), 0, u"Own");
    dialog->setController(controller);
    controller->dropReference();
    dialog->addStandardButtons(1, -1);
    EXPECT_EQ(dialog->getChildCount(), 0);
    EXPECT_EQ(dialog->getDefaultButton(), nullptr);
}

TEST_F(ModalDialogTest, OpeningChoosesTheDefaultAndTheLettersAndACopyHoldsItsOwnReference) {
    make();
    UTextButton* ok = add(dialog, URect(200, 150, 280, 180), u"OK");
    ASSERT_TRUE(dialog->open());
    EXPECT_EQ(dialog->getDefaultButton(), ok);
    EXPECT_EQ(shortcutOf(ok).character, u'o');
    // Counted after opening, so references taken by opening are part of the base. The clone shares
    // the button and adds one reference, which its own end gives back.
    int32 references = ok->getReferenceCount();
    auto* copy = static_cast<UModalDialog*>(dialog->clone());
    EXPECT_EQ(copy->getDefaultButton(), ok);
    EXPECT_EQ(ok->getReferenceCount(), references + 1);
    copy->dropReference();
    EXPECT_EQ(ok->getReferenceCount(), references);
}

}  // namespace
