// The Edit History dialog's controller: its values and conditions, the
// registered filters of the "Filter" menu, the processor's changes turned
// into messages for the list and the branch view, the buttons with their
// questions, and undo and redo by one step or to the nearest filtered
// action.
#include "edit/history/gactionprocessorcontroller.h"

#include "components/fmessage.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uwindowfilters.h"
#include "historyfixture.h"
#include "support/fontconfigleaks.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

class ControllerTest : public HistoryFixture {
protected:
    void TearDown() override {
        if (controller)
            controller->dropReference();
        HistoryFixture::TearDown();
    }
    void make(CmObjectFilter* own = nullptr) {
        controller = new GActionProcessorController(processor, own);
    }
    UValue* value(const char* name) { return controller->getValue(name); }
    void press(const char* name, int32 to = 1) { value(name)->setValueAndPerform(to); }

    GActionProcessorController* controller = nullptr;
};

TEST_F(ControllerTest, TheFilterMenuListsTheRegisteredFiltersUnlessTheControllerHasItsOwn) {
    make();
    EXPECT_FALSE(controller->testCondition("hasFilters"));
    EXPECT_EQ(value("filterList"), nullptr);
    EXPECT_EQ(controller->getFilter(), nullptr);
    EXPECT_TRUE(controller->testCondition("showBranches"));
    EXPECT_FALSE(controller->testCondition("other"));
    controller->dropReference();

    auto* even = new LetterFilter("BD");
    GActionFilterItem::addFilter(even, true, u"Even");
    GActionFilterItem::addFilter(new LetterFilter("AC"), true, u"Odd");
    make();
    EXPECT_TRUE(controller->testCondition("hasFilters"));
    auto* list = static_cast<UStringListValue*>(value("filterList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getCount(), 3);
    EXPECT_EQ(std::u16string(list->getString(0)), u"-");
    EXPECT_EQ(std::u16string(list->getString(2)), u"Odd");
    EXPECT_EQ(controller->getFilter(), nullptr) << "\"-\" is no filter";
    {
        MessageRecorder heard(controller);
        list->setValueAndPerform(1);
        EXPECT_EQ(controller->getFilter(), even);
        EXPECT_EQ(heard.take(), std::vector<int32>{1002});
    }
    // A filter registered later is not offered by this controller.
    GActionFilterItem::addFilter(new LetterFilter("X"), true, u"Later");
    EXPECT_EQ(list->getCount(), 3);
    controller->dropReference();

    // A controller with a filter of its own offers none.
    auto* own = new LetterFilter("A");
    make(own);
    EXPECT_FALSE(controller->testCondition("hasFilters"));
    EXPECT_EQ(value("filterList"), nullptr);
    EXPECT_EQ(controller->getFilter(), own);
}

TEST_F(ControllerTest, ProcessorChangesBecomeMessagesAndANewActionClearsTheSelection) {
    recordTwoBranches();
    make();
    MessageRecorder heard(controller);
    processor->undo();
    EXPECT_EQ(heard.take(), std::vector<int32>{1});

    EXPECT_TRUE(controller->setSelectedBranch(0));
    EXPECT_FALSE(controller->setSelectedBranch(0));
    EXPECT_FALSE(controller->isActiveBranchShown());
    EXPECT_TRUE(value("activateSelected")->isEnabled());
    EXPECT_EQ(heard.take(), std::vector<int32>{1000});
    // Selecting the active branch stores -1.
    EXPECT_TRUE(controller->setSelectedBranch(1));
    EXPECT_EQ(controller->getSelectedBranch(), -1);
    EXPECT_FALSE(value("activateSelected")->isEnabled());
    heard.take();

    // A new action while another branch is selected: back to the active
    // branch, and the tree's structure changed.
    controller->setSelectedBranch(0);
    heard.take();
    record("E");
    EXPECT_EQ(controller->getSelectedBranch(), -1);
    EXPECT_EQ(heard.take(), (std::vector<int32>{1000, 1001}));

    // A batch is heard once, at its end.
    processor->setBatchMode(true);
    processor->undo();
    processor->undo();
    EXPECT_TRUE(heard.take().empty());
    processor->setBatchMode(false);
    EXPECT_EQ(heard.take().size(), 1u);

    // Another processor: 1001; the same one changes nothing.
    auto* other = new GActionProcessor;
    EXPECT_TRUE(controller->setProcessor(other, true));
    EXPECT_FALSE(controller->setProcessor(other, true));
    EXPECT_EQ(heard.take(), std::vector<int32>{1001});
    processor->undo();
    EXPECT_TRUE(heard.take().empty()) << "the old processor is no longer heard";
    other->dropReference();

    // The window of the processor's dialog is found by its model.
    FMessage compare(UWindowModelFilter::kMessageID);
    compare.setObject(UWindowModelFilter::kModel, other, FMessage::kBorrow);
    EXPECT_EQ(controller->handleMessage(compare), 1);
    FMessage elsewhere(UWindowModelFilter::kMessageID);
    elsewhere.setObject(UWindowModelFilter::kModel, processor, FMessage::kBorrow);
    EXPECT_NE(controller->handleMessage(elsewhere), 1);
}

TEST_F(ControllerTest, TheButtonsActivateAndRemoveBranchesAndAskBeforeRemoving) {
    recordTwoBranches();
    make();
    EXPECT_TRUE(value("removeInactive")->isEnabled());
    // Activate Selected: branch 0 becomes the active one, the selection -1.
    controller->setSelectedBranch(0);
    press("activateSelected");
    EXPECT_EQ(processor->getActiveBranch(), 0);
    EXPECT_EQ(undoName(), "C");
    EXPECT_EQ(controller->getSelectedBranch(), -1);
    EXPECT_FALSE(value("activateSelected")->isEnabled());

    // Remove Inactive asks while there are two branches; Cancel keeps them.
    answer() = 2;
    press("removeInactive");
    ASSERT_EQ(questions().size(), 1u);
    EXPECT_EQ(
        questions()[0],
        u"This will remove all inactive redo branches.\n\nDo you want to go on?|Go on|Cancel");
    EXPECT_EQ(processor->getBranchCount(), 2);
    answer() = 1;
    press("removeInactive");
    EXPECT_EQ(processor->getBranchCount(), 1);
    EXPECT_FALSE(value("removeInactive")->isEnabled());
    // With one branch it removes without asking (the value can still be
    // set).
    questions().clear();
    press("removeInactive");
    EXPECT_TRUE(questions().empty());
}

TEST_F(ControllerTest, SwitchingBranchesOffAsksOnlyWhenSomeProcessorHasBranches) {
    make();
    EXPECT_EQ(value("branchesEnabled")->getValue(), 1);
    press("branchesEnabled", 0);
    EXPECT_TRUE(questions().empty());
    EXPECT_FALSE(GActionProcessor::isUndoBranchesEnabled());
    press("branchesEnabled", 1);
    EXPECT_TRUE(GActionProcessor::isUndoBranchesEnabled());

    recordTwoBranches();
    answer() = 2;
    press("branchesEnabled", 0);
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_TRUE(GActionProcessor::isUndoBranchesEnabled());
    EXPECT_EQ(value("branchesEnabled")->getValue(), 1) << "Cancel turns it back on";
    EXPECT_EQ(processor->getBranchCount(), 2);
    answer() = 1;
    press("branchesEnabled", 0);
    EXPECT_FALSE(GActionProcessor::isUndoBranchesEnabled());
    EXPECT_EQ(processor->getBranchCount(), 1);
    EXPECT_EQ(value("branchesEnabled")->getValue(), 0);
}

TEST_F(ControllerTest, UndoAndRedoStepOnceOrRunToTheNearestFilteredAction) {
    for (const char* letter : {"A", "B", "C", "D"}) record(letter);
    make();
    press("performUndo");
    EXPECT_EQ(undoName(), "C");
    press("performRedo");
    EXPECT_EQ(undoName(), "D");
    press("performUndo", 0);
    EXPECT_EQ(undoName(), "D") << "0 does nothing";
    controller->dropReference();

    make(new LetterFilter("B"));
    press("performUndo");
    EXPECT_EQ(undoName(), "A") << "back to before B";
    press("performRedo");
    EXPECT_EQ(undoName(), "D") << "forward past B up to the next accepted action";
    // Without a processor nothing happens.
    controller->setProcessor(nullptr, true);
    press("performUndo");
    EXPECT_EQ(undoName(), "D");
}

}  // namespace
