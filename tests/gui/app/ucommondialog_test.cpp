// Common dialogs: the input, password, login, combo and number runners,
// confirmed and cancelled by scripted keys; the values a "CommonDialog"
// template reads, the template's window style and title widening, and the
// refusal of a template that would show a password in a plain field.
#include "gui/app/ucommondialog.h"

#include <gtest/gtest.h>

#include "gui/app/dialogfixture.h"
#include "gui/controls/ucombobox.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/utextedit.h"
#include "gui/controls/uvaluebox.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/uiclassregistry.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalueproxy.h"
#include "storage/ucommondialog.h"
#include "support/recordingdrawport.h"

using namespace Kestrovan;

namespace {

// A skin's password field: the control class the test templates name.
UView* makePasswordField(FTagNode* element, IController* controller) {
    // The builder hands over a general tag node; the cast relies on this function being registered
    // as a control class, whose elements are control nodes.
    auto* node = static_cast<FControlNode*>(element);
    // The rectangle comes with a reference that belongs to the caller, so it is dropped below,
    // once the field has been created from it.
    URect* rect = node->getRect();
    // The element's name selects the value to edit: "userinput" in the template below gets the
    // dialog's value of that name. Without a controller the field is created with no value.
    UValue* value = controller ? controller->getValue(node->name.chars8()) : nullptr;
    UView* field = UPasswordDisplay::create(*rect, value, nullptr, 100);
    rect->dropReference();
    return field;
}
// Exists for its initialiser, which registers the class during static initialisation, before the
// first test can build a template that names it.
const bool passwordClass = UControlClass::registerClass("TestPasswordField", &makePasswordField);

// Runs the real dialogs with scripted input. Results go into locals that the script captures,
// because the window is at hand only while the runner is executing.
class CommonDialogTest : public KestrovanTest::DialogFixture {
protected:
    void TearDown() override {
        // The default builder goes with its description and templates.
        UIWizard::releaseDefault();
        DialogFixture::TearDown();
    }
    // A wrong class is reported but the cast is made all the same, so the script goes on.
    static UCommonDialog* running(UWindow* window) {
        EXPECT_TRUE(window->isOfClass(UCommonDialog::kClassName, true));
        return static_cast<UCommonDialog*>(window);
    }
    // The first view below the view (depth first) of the class.
    static UView* find(UView* view, const char* className) {
        // Asks for the exact class on purpose: a password field is also a UTextEdit, so a looser
        // test would find it when looking for the plain edit and blur the difference these tests
        // depend on.
        if (view->isExactClass(className))
            return view;
        for (int32 i = 0; i < view->getChildCount(); i++)
            if (UView* found = find(static_cast<UView*>(view->getChildList().at(i)), className))
                return found;
        return nullptr;
    }
    // Types the text into the control's value, then presses the key.
    void typeAndPress(UWindow* window, const char* className, const char16* text, uint8 key) {
        // The class name must be that of a control, since the view found is cast without a check.
        auto* field = static_cast<UControl*>(find(window, className));
        ASSERT_NE(field, nullptr) << className;
        // Sets the value from text instead of sending a key for each character; only the closing
        // key goes through the window.
        field->getValue()->fromString(text);
        press(window, 0, key);
    }
    // Call it before the runner, as the dialog looks for its template when it is created. The text
    // goes into the default builder, which TearDown releases, so a template doesn't reach the next
    // test.
    void useTemplate(const char* text) {
        added = UIWizard::getDefault()->addTemplateText(text);
        ASSERT_NE(added, nullptr);
    }

    FTagNode* added = nullptr;
};

TEST_F(CommonDialogTest, TheInputDialogGivesTheTypedTextOnlyWhenConfirmed) {
    // Code in the storage library calls through this pointer, so it has to hold the real dialog
    // when no test has replaced it.
    EXPECT_EQ(CommonDialogGlobals::inputRunner, &UCommonDialog::runInputDialog);
    struct Case {
        bool password;
        uint8 key;
        int32 answer;
        const char* result;
    } cases[] = {
        {false, UModalDialog::kReturnKey, 1, "typed"},
        {false, UModalDialog::kEscapeKey, 0, "before"},
        {true, UModalDialog::kReturnKey, 1, "typed"},
        {true, UModalDialog::kEscapeKey, 0, "before"},
    };
    for (const Case& c : cases) {
        // Also the initial text of the dialog. Return must turn it into "typed"; after Escape it
        // must still be "before", though the field already held "typed".
        String result(u"before");
        int32 type = -1;
        URect limits;
        bool focused = false;
        runs.script = [&](UWindow* window) {
            UCommonDialog* dialog = running(window);
            type = dialog->getValue("type")->getValue();
            // Reads the limits into one rectangle: left and right are the smallest and largest
            // width, top and bottom the smallest and largest height.
            dialog->getSizeLimits(limits);
            const char* shown = c.password ? UPasswordDisplay::kClassName : UTextEdit::kClassName;
            UView* field = find(window, shown);
            // The field for typing has the focus from the start, so the user need not click it
            // first.
            focused = field && window->getFocusView() == field;
            typeAndPress(window, shown, u"typed", c.key);
        };
        EXPECT_EQ(UCommonDialog::runInputDialog(u"Title", u"Name", u"before", result, c.password),
                  c.answer);
        EXPECT_STREQ(result.chars8(), c.result) << c.password;
        // The value "type" tells a template which input is wanted: 4 for a password and 2 for
        // plain text.
        EXPECT_EQ(type, c.password ? 4 : 2);
        EXPECT_TRUE(focused);
        // Resizable from 300 to 1000 wide, not in height.
        EXPECT_EQ(limits.left, 300);
        EXPECT_EQ(limits.right, 1000);
        EXPECT_EQ(limits.top, limits.bottom);
    }
}

TEST_F(CommonDialogTest, TheLoginReadsThePlainTextsOfItsValues) {
    EXPECT_EQ(CommonDialogGlobals::loginRunner, &UCommonDialog::runLoginDialog);
    // Neither result starts with a text that is expected later, so an answer that was not written
    // would show.
    String name(u"old"), password(u"old");
    std::string label;
    runs.script = [&](UWindow* window) {
        // The text pointer can be null for an empty string, and a std::string must not be built
        // from null, hence the second look before the assignment.
        if (UView* shown = find(window, ULabel::kClassName))
            label = String(shown->getTitle()).chars8() ? String(shown->getTitle()).chars8() : "";
        auto* nameField = static_cast<UControl*>(find(window, UTextEdit::kClassName));
        // The cast to the edit class gives access to drawText, which is called below without a
        // paint of the whole window.
        auto* secret = static_cast<UTextEdit*>(find(window, UPasswordDisplay::kClassName));
        ASSERT_NE(nameField, nullptr);
        ASSERT_NE(secret, nullptr);
        EXPECT_EQ(window->getFocusView(), nameField);
        nameField->getValue()->fromString(u"ada");
        secret->getValue()->fromString(u"s3cret");
        // The field itself draws only stars.
        KestrovanTest::RecordingDrawPort port(secret);
        secret->drawText(port, secret->getLocalRect());
        const std::string drawn = port.takeLast("text ");
        // A search from position 0 that returns 0 means "starts with". The six characters of
        // "s3cret" give six stars, and the rest of the record, the rectangle and alignment, is
        // left open.
        EXPECT_EQ(drawn.rfind("text ****** ", 0), 0u) << drawn;
        press(window, 0, UModalDialog::kReturnKey);
    };
    // Through the runner the libraries below call.
    EXPECT_EQ(CommonDialogGlobals::runLoginDialog(u"Login", u"Server wants a login", nullptr,
                                                  nullptr, name, password),
              1);
    EXPECT_STREQ(name.chars8(), "ada");
    EXPECT_STREQ(password.chars8(), "s3cret");
    EXPECT_EQ(label, "Server wants a login");

    // Cancelled: both results as they were; the initial texts are shown.
    std::string initialName, initialPassword;
    // The results still hold "ada" and "s3cret" from the first run, while the dialog is given
    // "bob" and "pw". Escape must leave the former alone, and the fields must show the latter.
    runs.script = [&](UWindow* window) {
        String text;
        static_cast<UControl*>(find(window, UTextEdit::kClassName))->getValue()->toString(text);
        initialName = text.chars8() ? text.chars8() : "";
        static_cast<UControl*>(find(window, UPasswordDisplay::kClassName))
            ->getValue()
            ->toString(text);
        initialPassword = text.chars8() ? text.chars8() : "";
        press(window, 0, UModalDialog::kEscapeKey);
    };
    // A null message is allowed; the dialog then runs without that text.
    EXPECT_EQ(UCommonDialog::runLoginDialog(u"Login", nullptr, u"bob", u"pw", name, password), 0);
    EXPECT_STREQ(name.chars8(), "ada");
    EXPECT_STREQ(password.chars8(), "s3cret");
    EXPECT_EQ(initialName, "bob");
    EXPECT_EQ(initialPassword, "pw");
}

TEST_F(CommonDialogTest, TheComboAndNumberDialogsAnswerTheirInputOrNothing) {
    // One list serves both combo runs and is dropped by the test after them, so the runner must
    // leave the caller's reference alone.
    auto* names = new UStringListValue();
    names->addString(u"first");
    names->addString(u"second");
    String chosen(u"none");
    runs.script = [&](UWindow* window) {
        auto* combo = static_cast<UComboBox*>(find(window, UComboBox::kClassName));
        ASSERT_NE(combo, nullptr);
        // The same object, not a copy: the combo box offers the caller's own list.
        EXPECT_EQ(combo->getChoices(), names);
        // The focus is on the edit inside the combo box, not on the box itself, so typing works at
        // once.
        EXPECT_EQ(window->getFocusView(), combo->getEdit());
        combo->getValue()->fromString(u"second");
        press(window, 0, UModalDialog::kReturnKey);
    };
    EXPECT_EQ(UCommonDialog::runComboDialog(u"Add", u"Name:", u"", chosen, names), 1);
    EXPECT_STREQ(chosen.chars8(), "second");
    runs.script = [&](UWindow* window) { press(window, 0, UModalDialog::kEscapeKey); };
    // The result keeps "second" from the run before, and the 0 tells the caller that nothing was
    // chosen.
    EXPECT_EQ(CommonDialogGlobals::runComboDialog(u"Add", u"Name:", u"", chosen, names), 0);
    EXPECT_STREQ(chosen.chars8(), "second");
    names->dropReference();

    runs.script = [&](UWindow* window) {
        auto* box = static_cast<UValueBox*>(find(window, UValueBox::kClassName));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getValue()->getValue(), 7);
        box->onKeyDown(UKeyCode(0, 15));  // PgUp: ten up, within 5..20
        press(window, 0, UModalDialog::kReturnKey);
    };
    // The number is the return value itself: 7 plus the ten of the key is 17, still below the
    // upper limit of 20.
    EXPECT_EQ(UCommonDialog::runIntDialog(u"Count", u"Count", 7, 5, 20), 17);
    runs.script = [&](UWindow* window) { press(window, 0, UModalDialog::kEscapeKey); };
    // Cancel gives 0, not the initial 7. Since 0 lies outside 5 to 20, it can't be mistaken for a
    // confirmed number here.
    EXPECT_EQ(UCommonDialog::runIntDialog(u"Count", u"Count", 7, 5, 20), 0);

    runs.script = [&](UWindow* window) {
        auto* box = static_cast<UValueBox*>(find(window, UValueBox::kClassName));
        ASSERT_NE(box, nullptr);
        box->getValue()->fromString(u"2.5");
        press(window, 0, UModalDialog::kReturnKey);
    };
    // The text "2.5" lies within -10 to 10 and comes back unchanged, so the fraction survives the
    // way through the value.
    EXPECT_FLOAT_EQ(UCommonDialog::runFloatDialog(u"Gain", u"dB", 1.0f, -10.0f, 10.0f), 2.5f);
    runs.script = [&](UWindow* window) { press(window, 0, UModalDialog::kEscapeKey); };
    // As with the whole number, Cancel gives zero and not the initial value of 1.0.
    EXPECT_FLOAT_EQ(UCommonDialog::runFloatDialog(u"Gain", u"dB", 1.0f, -10.0f, 10.0f), 0.0f);
}

TEST_F(CommonDialogTest, WithoutATemplateTheDialogHasItsOwnStyleAndItsFourValues) {
    // The caller's style bits are kept and the dialog's own bits are added to them.
    EXPECT_EQ(UCommonDialog::getWindowStyle(0x1), 0x1u | 0x800420F0u);
    // Built directly and not run, so the state before any input can be checked. No template was
    // added in this test, hence the null content.
    auto* dialog = new UCommonDialog(URect(0, 0, 200, 80), u"Title", 0, 2, u"Prompt");
    EXPECT_EQ(dialog->getTemplateContent(), nullptr);
    // The tags run on from 2000 in this order. A template finds the values by name, while the tag
    // identifies the value itself.
    struct Expected {
        const char* name;
        int32 tag;
    } values[] = {{"title", 2000}, {"type", 2001}, {"prompt", 2002}, {"userinput", 2003}};
    for (const Expected& e : values) {
        UValue* value = dialog->getValue(e.name);
        ASSERT_NE(value, nullptr) << e.name;
        EXPECT_EQ(value->getTag(), e.tag);
    }
    String text;
    dialog->getValue("prompt")->toString(text);
    EXPECT_STREQ(text.chars8(), "Prompt");
    EXPECT_TRUE(dialog->getValue("userinput")->isOfClass(UValueProxy::kClassName, true));
    // 0 is also the answer for Cancel, so a dialog closed without a choice counts as cancelled.
    EXPECT_EQ(dialog->getResult(), 0);
    dialog->dropReference();
}

TEST_F(CommonDialogTest, ATemplatePasswordInputMustBeAPasswordField) {
    // A plain edit for the password is refused: the runner builds its own
    // password field, and the typed text still arrives.
    useTemplate(
        "<template name=\"CommonDialog\" size=\"0,0,300,60\">"
        "<text name=\"title\" size=\"0,0,60,20\"/>"
        "<edit name=\"userinput\" size=\"0,30,200,20\"/>"
        "</template>");
    String result;
    // Both start as the opposite of what is expected, so the test fails if the script does not
    // run.
    bool plainShown = true, ownShown = false;
    runs.script = [&](UWindow* window) {
        UCommonDialog* dialog = running(window);
        // No content and no input view: the whole template is dropped, not just its edit, and the
        // dialog is built as if there were none.
        EXPECT_EQ(dialog->getTemplateContent(), nullptr);
        EXPECT_EQ(dialog->getUserInputView(), nullptr);
        ownShown = find(window, UPasswordDisplay::kClassName) != nullptr;
        // Relies on the exact class search, since the dialog's own password field would otherwise
        // count as a plain edit.
        plainShown = find(window, UTextEdit::kClassName) != nullptr;
        typeAndPress(window, UPasswordDisplay::kClassName, u"hidden", UModalDialog::kReturnKey);
    };
    EXPECT_EQ(UCommonDialog::runInputDialog(u"Secret", u"Password", u"", result, true), 1);
    EXPECT_TRUE(ownShown);
    EXPECT_FALSE(plainShown);
    EXPECT_STREQ(result.chars8(), "hidden");

    // The same template serves a text input: its edit edits the value the
    // proxy stands for and has the focus.
    bool templated = false;
    // The template is still registered from the first half. Only the last argument of the runner
    // differs, so the refusal depends on the kind of input and not on the template.
    runs.script = [&](UWindow* window) {
        UCommonDialog* dialog = running(window);
        templated = dialog->getTemplateContent() != nullptr;
        UView* input = dialog->getUserInputView();
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(window->getFocusView(), input);
        // The top bit is one of those in 0x800420F0, which getWindowStyle adds above.
        EXPECT_TRUE(dialog->getStyle() & 0x80000000u);
        // The text goes into the value of the template's edit and comes back in the runner's
        // result, so the proxy passes it on to the value that is read at the end.
        static_cast<UControl*>(input)->getValue()->fromString(u"from skin");
        press(window, 0, UModalDialog::kReturnKey);
    };
    EXPECT_EQ(UCommonDialog::runInputDialog(u"Name", u"Name", u"", result, false), 1);
    EXPECT_TRUE(templated);
    EXPECT_STREQ(result.chars8(), "from skin");
}

TEST_F(CommonDialogTest, ATemplatePasswordFieldIsUsedAndALongTitleWidensTheDialog) {
    // The title is only 20 wide, far too narrow for the text used below, which forces the
    // widening. The input names the class registered at the top, so the template is accepted for a
    // password.
    useTemplate(
        "<template name=\"CommonDialog\" size=\"0,0,300,60\">"
        "<text name=\"title\" size=\"0,0,20,20\"/>"
        "<control class=\"TestPasswordField\" name=\"userinput\" size=\"0,30,200,20\"/>"
        "</template>");
    String result;
    URect before, after;
    runs.script = [&](UWindow* window) {
        UCommonDialog* dialog = running(window);
        ASSERT_NE(dialog->getTemplateContent(), nullptr);
        ASSERT_NE(dialog->getUserInputView(), nullptr);
        EXPECT_TRUE(dialog->getUserInputView()->isOfClass(UPasswordDisplay::kClassName, true));
        // Copied here because the dialog's frame can be asked for only while it is running.
        after = dialog->getFrame();
        typeAndPress(window, UPasswordDisplay::kClassName, u"pw", UModalDialog::kReturnKey);
    };
    // A dialog with the same title and type, built but not run: its frame is the baseline for the
    // comparison. It is dropped before the real run.
    auto* probe =
        new UCommonDialog(URect(0, 0, 350, 90), u"A rather long dialog title", 0, 4, u"Password");
    before = probe->getFrame();
    probe->dropReference();
    EXPECT_EQ(UCommonDialog::runInputDialog(u"A rather long dialog title", u"Password", u"", result,
                                            true),
              1);
    EXPECT_STREQ(result.chars8(), "pw");
    // Wider by the title's missing width, half on each side.
    EXPECT_GT(after.getWidth(), before.getWidth());
    // Both sides move by the same amount, so the centre stays put: widening by 40 would put the
    // left edge 20 further left and the right edge 20 further right.
    EXPECT_EQ(before.left - after.left, after.right - before.right);
}

}  // namespace
