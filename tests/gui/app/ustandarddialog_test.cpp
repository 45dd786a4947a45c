// Standard dialogs: OK and Cancel around a content view or a template's
// view, the controller's "modal apply", the answers of the runners, the
// sizes and the scheme override of a template run.
#include "gui/app/ustandarddialog.h"

#include <gtest/gtest.h>

#include "gui/app/dialogfixture.h"
#include "gui/descriptions/uiwizard.h"

using namespace Kestrovan;
using KestrovanTest::AnsweringController;

namespace {

// Supplies a titled content view and a checked cast to the dialog. The runs in these tests don't
// wait for a user: the function in runs.script gets the window and acts on it, and the runner's
// answer is checked afterwards.
class StandardDialogTest : public KestrovanTest::DialogFixture {
protected:
    // The title matters: a dialog that is given none of its own takes it from this view.
    static UView* content(int32 width = 200, int32 height = 100) {
        auto* view = new UView(URect(0, 0, width, height), nullptr);
        view->setTitle(u"Content");
        return view;
    }
    static UStandardDialog* running(UWindow* window) {
        EXPECT_TRUE(window->isOfClass("UStandardDialog", true));
        return static_cast<UStandardDialog*>(window);
    }
};

// Escape without a Cancel button is the special case: the answer is yes, yet the controller is
// never sent "modal apply", because nothing was confirmed with OK.
TEST_F(StandardDialogTest, ReturnConfirmsEscapeCancelsAndWithoutCancelEverythingConfirms) {
    struct Case {
        bool withCancel;
        uint8 key;
        bool answer;
    } cases[] = {{true, UModalDialog::kReturnKey, true},
                 {true, UModalDialog::kEscapeKey, false},
                 {false, UModalDialog::kEscapeKey, true},
                 {false, UModalDialog::kEnterKey, true}};
    for (const Case& c : cases) {
        auto* controller = new AnsweringController;
        runs.script = [&](UWindow* window) {
            UStandardDialog* dialog = running(window);
            // The result starts as Cancel, so a dialog closed in some other way than by OK doesn't
            // count as confirmed.
            EXPECT_EQ(dialog->getResult(), UStandardDialog::kCancel);
            ASSERT_NE(dialog->getDefaultButton(), nullptr);
            EXPECT_EQ(dialog->getDefaultButton()->getValueTag(), UStandardDialog::kOkTag);
            press(window, 0, c.key);
        };
        EXPECT_EQ(UStandardDialog::runWithView(content(), 0, c.withCancel, nullptr, controller),
                  c.answer)
            << int(c.key) << " " << c.withCancel;
        // Return and Enter go through OK and ask the controller once; Escape goes past it.
        EXPECT_EQ(controller->count("modal apply"), c.key == UModalDialog::kEscapeKey ? 0 : 1);
        controller->dropReference();
    }
    // One run per case, which proves the scripts with their checks were really called.
    EXPECT_EQ(runs.runs, 4);
}

TEST_F(StandardDialogTest, AControllerRefusingTheApplyKeepsTheDialogOpen) {
    auto* controller = new AnsweringController;
    // A negative answer to "modal apply" is the controller's veto, for instance over input that
    // isn't valid yet.
    controller->answers["modal apply"] = -1;
    bool stayedOpen = false;
    runs.script = [&](UWindow* window) {
        press(window, 0, UModalDialog::kReturnKey);
        // Both signs are needed: the window could still be open but already marked as closed.
        stayedOpen = window->isOpen() && !(window->getWindowState() & UWindow::kClosed);
        // Sets the result to OK directly, without asking the controller again; the count of one
        // apply at the end confirms it.
        FMessage ok("modal ok");
        EXPECT_EQ(window->handleMessage(ok), 1);
        controller->answers["modal apply"] = 0;
        // The Cancel button closes without touching the result "modal ok" set.
        UControl* cancel = UModalDialog::findControlByTag(window, UStandardDialog::kCancelTag);
        ASSERT_NE(cancel, nullptr);
        // Setting the button's value to its maximum and performing it is a press without a mouse.
        cancel->getValue()->setValueAndPerform(cancel->getValue()->getMax());
    };
    // The answer is yes although Cancel closed the window, since the result set by "modal ok"
    // stands.
    EXPECT_TRUE(UStandardDialog::runWithView(content(), 0, true, u"Title", controller));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(controller->count("modal apply"), 1);
    // The refused Return never got as far as a close request, so the one counted comes from the
    // Cancel button.
    EXPECT_EQ(controller->count("MsgCloseRequest"), 1);
    controller->dropReference();
}

TEST_F(StandardDialogTest, SizesTheButtonRowAndTheLimits) {
    int32 m = metric("margin"), bh = metric("buttonheight"), bw = metric("buttonwidth");
    auto* controller = new AnsweringController;
    // A content view 20 wide is narrower than two buttons, so the button row decides the width.
    auto* dialog = new UStandardDialog(content(20, 30), 0, true, nullptr, nullptr, controller);
    EXPECT_EQ(std::u16string(dialog->getTitle()), u"Content");
    UView* inside = dialog->getFirstChild();
    EXPECT_EQ(inside->getFrame().left, m);
    EXPECT_EQ(inside->getFrame().top, m);
    EXPECT_EQ(inside->getAttachFlags(), 0xf00u);
    // Three margins: left of the buttons, between them and right of them.
    EXPECT_GE(dialog->getWidth(), 3 * m + 2 * bw) << "room for two buttons";
    // A margin, the content's 30, another margin, the button row and a last margin. With m = 10
    // and bh = 20 that makes 80.
    EXPECT_EQ(dialog->getHeight(), m + 30 + 2 * m + bh);
    URect limits;
    dialog->getSizeLimits(limits);
    // The size it is built with is also the smallest allowed, so the buttons can't be squeezed
    // out; the largest int32 leaves growth unlimited.
    EXPECT_EQ(limits.left, dialog->getWidth());
    EXPECT_EQ(limits.top, dialog->getHeight());
    EXPECT_EQ(limits.right, 0x7fffffff);
    // With no identifier given, the content view's class name serves.
    EXPECT_STREQ(dialog->getIdentifier(), "UView");
    // Never run or opened, so dropping the creator's reference is enough to end it.
    dialog->dropReference();

    // A controller with its own buttons: no row, margins of m all round.
    controller->conditions["hasOwnButtons"] = 1;
    dialog = new UStandardDialog(content(100, 30), 0, true, u"Own", nullptr, controller);
    // The content is the single child; a button row would have been a second one.
    EXPECT_EQ(dialog->getChildCount(), 1);
    EXPECT_EQ(dialog->getWidth(), 100 + 2 * m);
    EXPECT_EQ(dialog->getHeight(), 30 + 2 * m);
    dialog->dropReference();

    // Skin styles put the content at the corner without margins.
    dialog = new UStandardDialog(content(20, 30), UWindow::kSkinStyle, false, u"Skin", nullptr,
                                 controller);
    EXPECT_EQ(dialog->getFirstChild()->getFrame().left, 0);
    // Exactly the content's height: no margins and no row are added.
    EXPECT_EQ(dialog->getHeight(), 30);
    dialog->dropReference();
    controller->dropReference();
}

// With no controller there is nobody to ask, so OK must set the result and close within the press
// itself.
TEST_F(StandardDialogTest, OkWithoutAControllerClosesAtOnceAndTheDefaultLeadsItsRow) {
    runs.script = [&](UWindow* window) {
        UControl* ok = running(window)->getDefaultButton();
        ASSERT_NE(ok, nullptr);
        // The buttons sit in a view of their own, where the default one has to come first.
        EXPECT_EQ(ok->getParent()->getFirstChild(), ok) << "attached: the default first";
        ok->getValue()->setValueAndPerform(ok->getValue()->getMax());
        EXPECT_EQ(running(window)->getResult(), UStandardDialog::kOk);
        // The runner still holds the window at this point, so its state can be read after the
        // close.
        EXPECT_NE(window->getWindowState() & UWindow::kClosed, 0u);
    };
    EXPECT_TRUE(UStandardDialog::runWithView(content(), 0, true, nullptr, nullptr));
}

// Adds a private wizard with two templates: "Ask" sets title, buttons, style, limits and
// background, while "Plain" has nothing but a size and so shows the defaults.
class StandardTemplateTest : public StandardDialogTest {
protected:
    void SetUp() override {
        StandardDialogTest::SetUp();
        wizard.addDescription(
            "<skin><templates>"
            "<template name=\"Ask\" title=\"Question\" buttons=\"ok cancel\" style=\"sizable\" "
            "sizelimit=\"0,0,900,700\" background=\"#102030\" size=\"0,0,120,40\"/>"
            "<template name=\"Plain\" size=\"0,0,120,40\"/>"
            "</templates></skin>");
    }
    // A member, not the shared default wizard, so the templates go away with the test.
    UIWizard wizard;
};

TEST_F(StandardTemplateTest, RunsTheTemplateWithItsSettingsUnderTheDialogScheme) {
    // Remembered because a template run replaces this static for its duration and has to put it
    // back, whatever the answer.
    UScheme* before = UScheme::overrideScheme;
    auto* controller = new AnsweringController;
    runs.script = [&](UWindow* window) {
        UStandardDialog* dialog = running(window);
        EXPECT_EQ(std::u16string(dialog->getTitle()), u"Question");
        // No identifier was passed, so the template's name takes its place.
        EXPECT_STREQ(dialog->getIdentifier(), "Ask");
        // Checked inside the run, the one time the override is in force; the scheme argument is
        // null here, and the dialog scheme is used.
        EXPECT_EQ(UScheme::overrideScheme, &dialogScheme);
        EXPECT_TRUE(dialog->hasStyle(UWindow::kSizable));
        URect limits;
        dialog->getSizeLimits(limits);
        // The last two numbers of "sizelimit" are the largest width and height.
        EXPECT_EQ(limits.right, 900);
        EXPECT_EQ(limits.bottom, 700);
        const UBrush* background = dialog->getBackgroundColor();
        ASSERT_NE(background, nullptr);
        EXPECT_NE(UModalDialog::findControlByTag(dialog, UStandardDialog::kCancelTag), nullptr);
        press(window, 0, UModalDialog::kEscapeKey);
    };
    // "Ask" names a cancel button, so Escape answers no, in contrast to the "Plain" run.
    EXPECT_FALSE(
        UStandardDialog::runTemplate("Ask", controller, 0, nullptr, &wizard, nullptr, nullptr));
    EXPECT_EQ(UScheme::overrideScheme, before);

    // No Cancel in the template: the answer is always yes; the window
    // identifier given wins over the template's name.
    runs.script = [&](UWindow* window) {
        EXPECT_STREQ(window->getIdentifier(), "Given");
        EXPECT_EQ(UModalDialog::findControlByTag(window, UStandardDialog::kCancelTag), nullptr);
        press(window, 0, UModalDialog::kEscapeKey);
    };
    EXPECT_TRUE(
        UStandardDialog::runTemplate("Plain", controller, 0, u"Title", &wizard, "Given", nullptr));
    EXPECT_EQ(UScheme::overrideScheme, before);
    controller->dropReference();
}

// The scheme passed in must not stay behind as the override when the run ends before any window
// exists.
TEST_F(StandardTemplateTest, AnUnknownTemplateShowsNothingAndRestoresTheScheme) {
    UScheme* before = UScheme::overrideScheme;
    EXPECT_FALSE(UStandardDialog::runTemplate("Missing", nullptr, 0, nullptr, &wizard, nullptr,
                                              &mainScheme));
    EXPECT_EQ(UScheme::overrideScheme, before);
    // The script would have been called for a window; zero runs shows the refusal came earlier.
    EXPECT_EQ(runs.runs, 0);
}

}  // namespace

namespace {

TEST_F(StandardDialogTest, KeysFromThePlatformReachTheRunningDialog) {
    // Return confirms; a key no view takes goes on to the dialog, Escape
    // cancels.
    for (uint8 key : {UModalDialog::kReturnKey, UModalDialog::kEscapeKey}) {
        bool consumed = false;
        runs.script = [&](UWindow*) {
            // Sends the key in its integer form through the fixture's window controller, as the
            // platform would, instead of pressing it on the window directly.
            consumed = controller->dispatchKeyDown(UKeyCode(0, key).toInt());
        };
        EXPECT_EQ(UStandardDialog::runWithView(content(), 0, true, nullptr, nullptr),
                  key == UModalDialog::kReturnKey);
        // Tells the platform not to handle the key further; this must hold for Escape as well as
        // Return.
        EXPECT_TRUE(consumed);
    }
}

}  // namespace
