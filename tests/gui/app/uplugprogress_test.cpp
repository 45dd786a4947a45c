// The host's progress object for components: created by class ID and asked
// for IProgress, the dialog kinds, the results before start and after
// finish, the operations of multi-step dialogs only, the refusals, and a
// component's usual run with its cancel word.
#include "gui/app/uplugprogress.h"

#include <gtest/gtest.h>

#include "base/classfactory.h"
#include "gui/app/dialogfixture.h"
#include "gui/app/uprogressdialog.h"
#include "gui/controls/uprogressbar.h"
#include "gui/values/uvalue.h"

using namespace Kestrovan;

namespace {

// Drives the progress object the way a component would, through IProgress alone, and looks behind
// it at the dialog to see what arrived. A run goes from start() through the setters and show() to
// finish(); outside that span there is no dialog and the other calls are turned down. object() and
// value() reach into the implementation for the checks.
class PlugProgressTest : public KestrovanTest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        ASSERT_TRUE(UPlatformProgressBar::registerSchemeControl());
        // Created by class ID, as a component would get it, with no use of the constructor.
        FObject* made = ClassFactory::instance()->createByCID(UPlugProgress::kClassID);
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->getInterface(IProgress::iid, reinterpret_cast<void**>(&progress)),
                  kResultOk);
        // The interface query added a reference of its own, so dropping the first leaves progress
        // as the one owner.
        made->dropReference();
    }
    // The pointer is still null if SetUp stopped early. The object goes before the base fixture is
    // taken down, since it may still hold an open dialog.
    void TearDown() override {
        if (progress)
            progress->dropReference();
        DialogFixture::TearDown();
    }
    UPlugProgress* object() { return static_cast<UPlugProgress*>(progress); }
    // Needs a dialog, so it may be called just between a successful start() and finish().
    UValue* value(const char* name) {
        return object()->getDialog()->getController()->getValue(name);
    }

    IProgress* progress = nullptr;
};

}  // namespace

TEST_F(PlugProgressTest, WithoutADialogEveryOperationButStartAnswers5) {
    // The calls in the braces run from left to right, so the answers line up with the nine
    // operations. The lambda is used again after finish() to show that the object is back in its
    // first state.
    auto all = [&] {
        return std::vector<int32>{
            progress->setMin(0),         progress->setMax(1),      progress->setValue(0),
            progress->setText(u"x"),     progress->setTotalMax(1), progress->advance(1),
            progress->setInfoText(u"x"), progress->show(),         progress->finish()};
    };
    const std::vector<int32> none(9, IProgress::kNoDialog);
    EXPECT_EQ(all(), none);
    ASSERT_EQ(progress->start(IProgress::kSingle, u"Job", nullptr), IProgress::kDone);
    EXPECT_EQ(progress->finish(), IProgress::kDone);
    EXPECT_EQ(all(), none);
}

TEST_F(PlugProgressTest, KindsMakeTheirDialogsAndUnknownKindsNothing) {
    struct Case {
        int32 kind;
        int32 result;
        const char* dialogClass;
        int32 style;
    } cases[] = {
        {0, IProgress::kNotSupported, nullptr, 0},
        {1, IProgress::kDone, "UProgressDialog", 0x10},
        {2, IProgress::kDone, "UMultiStepProgressDialog", 0},
        {3, IProgress::kDone, "UProgressDialog", 0x4},
        {4, IProgress::kNotSupported, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(progress->start(c.kind, u"Job", nullptr), c.result);
        UProgressDialog* dialog = object()->getDialog();
        // Nothing was started for an unknown kind, so there is nothing to finish before the next
        // case.
        if (!c.dialogClass) {
            EXPECT_EQ(dialog, nullptr);
            continue;
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_STREQ(dialog->getClassName(), c.dialogClass);
        EXPECT_EQ(dialog->getDialogStyle(), c.style);
        // Held, not shown.
        EXPECT_FALSE(dialog->isOpen());
        // Multi-step only operations answer 1 for the single kinds.
        EXPECT_EQ(progress->setTotalMax(10),
                  c.kind == 2 ? IProgress::kDone : IProgress::kNotSupported);
        EXPECT_EQ(progress->setInfoText(u"info"),
                  c.kind == 2 ? IProgress::kDone : IProgress::kNotSupported);
        // One dialog at a time.
        EXPECT_EQ(progress->start(1, u"Again", nullptr), IProgress::kRefused);
        // Ends this case's dialog; without it the next start() would be refused.
        EXPECT_EQ(progress->finish(), IProgress::kDone);
    }
}

TEST_F(PlugProgressTest, AComponentsRunFeedsTheBarsAndSeesItsCancel) {
    // Any value but 0 would do: it shows that start() itself resets the word.
    int32 cancel = 5;
    ASSERT_EQ(progress->start(IProgress::kSingle, u"Import", &cancel), IProgress::kDone);
    EXPECT_EQ(cancel, 0);
    progress->setMin(0);
    progress->setMax(40);
    EXPECT_EQ(progress->show(), IProgress::kDone);
    EXPECT_TRUE(object()->getDialog()->isOpen());
    // Setting 10 and then advancing by 5 gives the 15 checked below, so advance() adds to the
    // value.
    progress->setValue(10);
    progress->advance(5);
    progress->setText(u"file 2");
    EXPECT_EQ(value("progress")->getValue(), 15);
    EXPECT_EQ(value("progress")->getMax(), 40);
    String info;
    value("info")->toString(info);
    // Turned into 8-bit text, so that chars8() can be compared.
    info.narrow(0);
    EXPECT_STREQ(info.chars8(), "file 2");
    // The press writes to the word given to start(), so that variable has to live as long as the
    // dialog.
    value("abort")->setValueAndPerform(1);
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(progress->finish(), IProgress::kDone);
    EXPECT_EQ(object()->getDialog(), nullptr);

    // Multi-step: minimum, maximum and value go to the steps' bar, the
    // total maximum and advance to the total bar, the text to the step line.
    ASSERT_EQ(progress->start(IProgress::kMultiStep, u"Steps", nullptr), IProgress::kDone);
    progress->setMax(3);
    progress->setValue(2);
    progress->setTotalMax(50);
    // Moves the total bar from 0 to 7, while the steps' bar stays at 2.
    progress->advance(7);
    progress->setText(u"step 3");
    EXPECT_EQ(value("stepprogress")->getMax(), 3);
    EXPECT_EQ(value("stepprogress")->getValue(), 2);
    EXPECT_EQ(value("progress")->getMax(), 50);
    EXPECT_EQ(value("progress")->getValue(), 7);
    String step;
    value("step")->toString(step);
    step.narrow(0);
    EXPECT_STREQ(step.chars8(), "step 3");
    // Shown, then dropped with the object: the window closes first.
    progress->show();
}

TEST_F(PlugProgressTest, StartIsRefusedWhileTheApplicationQuits) {
    FMessage quit("Quit");
    controller->handleMessage(quit);
    // Makes sure the message took effect, so that the refusal below comes from quitting; no dialog
    // is open that could cause it.
    ASSERT_TRUE(controller->isQuitting());
    EXPECT_EQ(progress->start(IProgress::kSingle, u"Late", nullptr), IProgress::kRefused);
    EXPECT_EQ(object()->getDialog(), nullptr);
}
