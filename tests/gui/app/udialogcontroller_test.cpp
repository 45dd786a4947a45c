// Dialog windows pass what they do not handle to their parent; the dialog
// controller runs a template modally with the buttons its node asks for and
// the default button by tag.
#include "gui/app/udialogcontroller.h"

#include <gtest/gtest.h>

#include "gui/app/dialogfixture.h"
#include "gui/app/udialog.h"
#include "gui/app/umodaldialog.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/unumericvalue.h"

using namespace Kestrovan;

namespace {

// Each run goes through run(), which leaves a script for the modal loop and then calls runDialog.
// The script sees the window while it is open, so the checks on the dialog belong inside it. The
// controllers are reference counted and made with new, so each test ends by dropping the reference
// it holds.
class DialogControllerTest : public KestrovanTest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // The templates differ in what they leave out. "CancelOnly" has no title, so its name has
        // to serve. "Tagged" asks for no buttons, so its default button must come from its own
        // controls, one of which lies a level deeper than the other.
        wizard.addDescription(
            "<skin><templates>"
            "<template name=\"Both\" title=\"Both Buttons\" buttons=\"ok cancel\" "
            "size=\"0,0,40,30\"/>"
            "<template name=\"CancelOnly\" buttons=\"cancel\" size=\"0,0,40,30\"/>"
            "<template name=\"Tagged\" size=\"0,0,200,100\">"
            "<rowcol style=\"vertical\"><button name=\"first\" size=\"0,0,80,20\"/>"
            "<rowcol style=\"horizontal\"><button name=\"fifth\" size=\"0,0,80,20\"/>"
            "</rowcol></rowcol></template>"
            "</templates></skin>");
    }
    // Runs the controller's dialog and hands the running dialog to check.
    void run(UDialogController& controller, uint32 style,
             std::function<void(UModalDialog*)> check) {
        // The script captures the parameters by reference, which is sound only because runDialog
        // returns after the dialog has ended. A failed ASSERT leaves just this lambda, in time to
        // stop the cast below it.
        runs.script = [&](UWindow* window) {
            ASSERT_TRUE(window->isOfClass("UModalDialog", true));
            EXPECT_EQ(controller.getDialog(), window);
            check(static_cast<UModalDialog*>(window));
        };
        controller.runDialog(style, nullptr, nullptr);
        // getDialog answers the window only during the run, so a caller must not expect a dialog
        // from it afterwards.
        EXPECT_EQ(controller.getDialog(), nullptr);
    }

    UIWizard wizard;
};

TEST_F(DialogControllerTest, OkAndCancelWithRoomForThemAndOkAsDefault) {
    int32 m = metric("margin"), bw = metric("buttonwidth");
    auto* controller = new UDialogController("Both");
    run(*controller, 0, [&](UModalDialog* dialog) {
        EXPECT_EQ(std::u16string(dialog->getTitle()), u"Both Buttons");
        EXPECT_STREQ(dialog->getIdentifier(), "Both");
        // Two buttons need three margins: one at each side and one between them.
        EXPECT_GE(dialog->getWidth(), 2 * bw + 3 * m);
        ASSERT_NE(dialog->getDefaultButton(), nullptr);
        EXPECT_EQ(dialog->getDefaultButton()->getValueTag(), 1);
        EXPECT_NE(UModalDialog::findControlByTag(dialog, -1), nullptr);
        EXPECT_EQ(UScheme::overrideScheme, &dialogScheme);
    });
    controller->dropReference();
}

TEST_F(DialogControllerTest, CancelAloneGivesRoomButNoButtonAndTheNameTitles) {
    auto* controller = new UDialogController("CancelOnly");
    int32 bh = metric("buttonheight"), m = metric("margin");
    run(*controller, UWindow::kSizable, [&](UModalDialog* dialog) {
        EXPECT_EQ(std::u16string(dialog->getTitle()), u"CancelOnly");
        EXPECT_EQ(UModalDialog::findControlByTag(dialog, -1), nullptr);
        EXPECT_EQ(dialog->getDefaultButton(), nullptr);
        // The button row keeps its height although no button is made. With a margin of 10 and a
        // button height of 20, the sum would be 30 + 10 + 20 + 20 = 80.
        EXPECT_EQ(dialog->getHeight(), 30 + m + 2 * m + bh);
        URect limits;
        // The minimum width comes back in left and the minimum height in top; the button row is
        // not counted in them.
        dialog->getSizeLimits(limits);
        EXPECT_EQ(limits.left, 40) << "style 0x1: at least the view's size";
        EXPECT_EQ(limits.top, 30);
    });
    controller->dropReference();
}

TEST_F(DialogControllerTest, TheDefaultButtonByTagFoundInNestedViews) {
    struct Tagged : UDialogController {
        Tagged() : UDialogController("Tagged") {
            first = new UIntValue(0, 1);
            fifth = new UIntValue(0, 1);
            first->setTag(1);
            fifth->setTag(5);
        }
        // The controller owns one reference to each value and gives it up here, when the test
        // drops the controller after both runs.
        ~Tagged() override {
            first->dropReference();
            fifth->dropReference();
        }
        // Comparing through std::string compares the text; comparing the pointers would not. The
        // name must not be null. The values returned stay owned by the controller.
        UValue* lookupValue(const char* name, int32) override {
            return std::string(name) == "first"   ? first
                   : std::string(name) == "fifth" ? fifth
                                                  : nullptr;
        }
        int32 getDefaultButtonTag() override { return tag; }
        UValue* first;
        UValue* fifth;
        int32 tag = 5;
    };
    auto* controller = new Tagged;
    run(*controller, 0, [&](UModalDialog* dialog) {
        ASSERT_NE(dialog->getDefaultButton(), nullptr);
        // The button is recognised by the value it was bound to through lookupValue. Tag 5 sits in
        // the inner rowcol, so a search of the direct children alone would miss it.
        EXPECT_EQ(dialog->getDefaultButton()->getValue(), controller->fifth);
    });
    // A tag that names no control: the bottom-right rule of the opening.
    controller->tag = 9;
    // The same button is expected as before, but by position: "fifth" lies below "first" in the
    // vertical rowcol.
    run(*controller, 0, [&](UModalDialog* dialog) {
        ASSERT_NE(dialog->getDefaultButton(), nullptr);
        EXPECT_EQ(dialog->getDefaultButton()->getValue(), controller->fifth);
    });
    controller->dropReference();
}

TEST_F(DialogControllerTest, WithoutATemplateNothingRunsAndAnUnknownOneRunsEmpty) {
    auto* none = new UDialogController(nullptr);
    // Called directly, since run() would set a script that no dialog reaches.
    none->runDialog(0, nullptr, nullptr);
    EXPECT_EQ(runs.runs, 0);
    none->dropReference();

    auto* unknown = new UDialogController("Nowhere");
    run(*unknown, 0, [&](UModalDialog* dialog) {
        EXPECT_EQ(std::u16string(dialog->getTitle()), u"Nowhere");
        EXPECT_EQ(dialog->getChildCount(), 0);
        // Closing from inside the run marks the window closed, but the object can still be read
        // until the script returns.
        unknown->closeDialog();
        EXPECT_NE(dialog->getWindowState() & UWindow::kClosed, 0u);
    });
    EXPECT_EQ(runs.runs, 1);
    unknown->dropReference();
}

TEST_F(DialogControllerTest, ADialogWindowPassesMessagesToItsParentButContextMenus) {
    struct Parent : UWindow {
        Parent() : UWindow(URect(0, 0, 100, 100), "Parent") {}
        // The answer 7 cannot be mistaken for the 0 of an unhandled message, so it proves that the
        // dialog hands back its parent's result.
        int32 handleMessage(FMessage& message) override {
            heard.emplace_back(message.getID());
            return 7;
        }
        std::vector<std::string> heard;
    };
    auto* parent = new Parent;
    auto* dialog = new UDialog(URect(0, 0, 50, 50), 0, u"Dialog");
    EXPECT_EQ(dialog->getWindowType(), 0);
    // The style passed in is 0, so these bits are added by the dialog itself.
    EXPECT_TRUE(dialog->hasStyle(0x40400));
    EXPECT_EQ(dialog->getScheme(), &dialogScheme);
    FMessage other("Something");
    EXPECT_EQ(dialog->handleMessage(other), 0) << "no parent";
    parent->addChildWindow(dialog);
    EXPECT_EQ(dialog->handleMessage(other), 7);
    FMessage context("ContextMenu");
    EXPECT_EQ(dialog->handleMessage(context), 0);
    EXPECT_EQ(parent->heard, std::vector<std::string>{"Something"});
    // Detached first, so that neither window is destroyed while still linked to the other.
    parent->removeChildWindow(dialog);
    dialog->dropReference();
    parent->dropReference();
}

}  // namespace
