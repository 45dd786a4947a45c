// The Edit History dialog opened from its compiled-in templates in a panel
// of recording platform windows, over a processor with two branches and a
// registered filter: the parts the templates build and bind, the list and
// the branch view following each other, and a second request bringing the
// open dialog to the front instead of opening another.
#include <gtest/gtest.h>

#include <string>

#include "edit/history/gactionbranchview.h"
#include "edit/history/gactionprocessorcontroller.h"
#include "edit/history/gactionprocessordef.h"
#include "gui/controls/ucheckbox.h"
#include "gui/controls/uscrollview.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/lists/umatrixview.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindowfilters.h"
#include "historyfixture.h"
#include "support/recordingplatformwindow.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Opens the Edit History dialog through GActionProcessorController, finds its window again by the
// processor it shows, and walks the view tree to reach the list and the branch view. The tests
// then compare titles, styles and row counts, or send clicks and values and read the effect on
// both views. The dialog scheme, the default wizard and the desktop's windows are shared by the
// whole process, so TearDown has to clear or restore them for the next test.
class EditHistoryDialogTest : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        UCheckBoxBase::registerSchemeControls();
        previousDialog = UScheme::dialogScheme;
        // The scheme pointer is static, so the old one is saved first and TearDown puts it back.
        UScheme::dialogScheme = &scheme;
    }
    void TearDown() override {
        if (UDesktop* desktop = UDesktop::peekInstance()) {
            // A test that stops at a failed ASSERT can leave its dialog open, so windows are
            // closed until the finder matches none. This has to come before the fixture's
            // TearDown, while the processor can still be used for matching.
            ModelFinder mine(processor);
            while (UWindow* open = desktop->findWindow(mine)) open->closeWindow();
        }
        UIWizard::releaseDefault();
        UScheme::dialogScheme = previousDialog;
        UScheme::overrideScheme = nullptr;
        HistoryFixture::TearDown();
    }
    // Windows of the dialog of the processor.
    class ModelFinder : public CmObjectFilter {
    public:
        explicit ModelFinder(GActionProcessor* processor) : filter(processor) {}
        bool accept(CmObject* object) override { return filter.accept(object); }
        UWindowModelFilter filter;
    };
    // Searches depth first and tests the view itself before its children, so the first match in
    // child order wins. Null means that nothing in the whole subtree matched.
    static UView* find(UView* view, const char* className) {
        if (view->isOfClass(className, true))
            return view;
        for (int32 i = 0; i < view->getChildCount(); i++)
            if (UView* found = find(static_cast<UView*>(view->getChildList().at(i)), className))
                return found;
        return nullptr;
    }
    static GActionBranchView* branchViewIn(UView* view) {
        auto* scroll = static_cast<UScrollView*>(find(view, UScrollView::kClassName));
        // The matrix view is a scroll view too: take the one holding the
        // branch view.
        for (UView* at = scroll; at;) {
            if (auto* branches = dynamic_cast<GActionBranchView*>(
                    static_cast<UScrollView*>(at)->getContentView()))
                return branches;
            // Only the first scroll view found gets this quick try. If its content is not the
            // branch view, the loop ends and the full list collected below is searched.
            at = nullptr;
        }
        CmDLinkedList all;
        view->collectChildrenOfClass(UScrollView::kClassName, all, true);
        for (int32 i = 0; i < all.getCount(); i++)
            if (auto* branches = dynamic_cast<GActionBranchView*>(
                    static_cast<UScrollView*>(all.at(i))->getContentView()))
                return branches;
        return nullptr;
    }

    ScopedRecordingWindows platformWindows;
    UScheme* previousDialog = nullptr;
};

TEST_F(EditHistoryDialogTest, OpensFromItsTemplatesAndDrivesListAndBranchesTogether) {
    recordTwoBranches();
    // Registered before the dialog opens, because a controller offers only the filters that exist
    // when it is made. Entry 0 of the menu is "-", so this filter becomes entry 1.
    GActionFilterItem::addFilter(new LetterFilter("BCD"), true, u"Without A");
    ASSERT_TRUE(GActionProcessorController::showEditHistory(processor, nullptr));
    ASSERT_EQ(platformWindows.made, 1);
    ModelFinder mine(processor);
    UWindow* dialog = UDesktop::instance()->findWindow(mine);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getWindowType(), UWindow::kPanel);
    EXPECT_EQ(std::u16string(dialog->getTitle()), u"Edit History");
    EXPECT_NE(UIWizard::getDefault()->getDescription()->findTemplate("UndoRedoBranches"), nullptr);

    auto* list = static_cast<UMatrixView*>(find(dialog, UMatrixView::kClassName));
    ASSERT_NE(list, nullptr);
    auto* def = static_cast<GActionProcessorDef*>(list->getMatrixDef());
    GActionProcessorController* controller = def->getController();
    GActionBranchView* branches = branchViewIn(dialog);
    ASSERT_NE(branches, nullptr) << "the extension is open while branches are enabled";
    EXPECT_NE(find(dialog, "UOptionMenu"), nullptr) << "the filter menu";
    // Branch 1 is active and holds A and D, and no filter is chosen yet, which gives two rows.
    EXPECT_EQ(def->countActionRows(), 2);
    EXPECT_EQ(branches->getRowBranches(), (std::vector<int32>{0, 1}));

    // A click on the first row of the tree shows that branch in the list.
    EXPECT_TRUE(branches->onMouseDown(Point(50, 10)));
    EXPECT_EQ(controller->getSelectedBranch(), 0);
    // Branch 0 is A, B, C. The click only changes what is shown; the history itself stays on
    // branch 1 until "activateSelected" is performed.
    EXPECT_EQ(def->countActionRows(), 3);
    EXPECT_TRUE(controller->getValue("activateSelected")->isEnabled());
    // The filter narrows both.
    controller->getValue("filterList")->setValueAndPerform(1);
    // The filter accepts B, C and D, so A drops out of branch 0 and B and C remain.
    EXPECT_EQ(def->countActionRows(), 2);
    EXPECT_EQ(branches->getRoot()->children.size(), 2u) << "B and D follow the root";
    // Activating the branch moves the history, and the list follows.
    controller->getValue("activateSelected")->setValueAndPerform(1);
    EXPECT_EQ(undoName(), "C");
    // The active branch is stored as -1, so activating branch 0 also resets the selection.
    EXPECT_EQ(controller->getSelectedBranch(), -1);
    // With A hidden, B is row 0 and C, the last executed action, is row 1.
    EXPECT_EQ(def->getCurrentRow(), 1);

    // Asked again, the open dialog comes to the front.
    EXPECT_TRUE(GActionProcessorController::showEditHistory(processor, nullptr));
    // The count of platform windows is still one, which shows that the second request made no new
    // window.
    EXPECT_EQ(platformWindows.made, 1);
    dialog->closeWindow();
}

TEST_F(EditHistoryDialogTest, AnApplicationsOwnTemplateWinsAndAMissingOneOpensNothing) {
    // The template has to be in the default description before the dialog opens. Its name is the
    // one openDialog looks for when it is given none.
    UIWizard::getDefault()->addDescription(
        "<skin><templates><template name=\"UndoRedoDialog\" title=\"Mine\">"
        "<view name=\"matrix\" size=\"0,0,200,100\"/></template></templates></skin>");
    auto* controller = new GActionProcessorController(processor, nullptr);
    // A failed open makes no window and leaves the controller usable, as the same one opens the
    // dialog two lines on.
    EXPECT_FALSE(controller->openDialog(nullptr, "NoSuchTemplate"));
    EXPECT_EQ(platformWindows.made, 0);
    ASSERT_TRUE(controller->openDialog(nullptr, nullptr));
    // The test gives up its reference while the dialog is open and from here on works through the
    // window alone.
    controller->dropReference();
    ModelFinder mine(processor);
    UWindow* dialog = UDesktop::instance()->findWindow(mine);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(std::u16string(dialog->getTitle()), u"Mine");
    // The compiled-in branches template is absent, so finding the application's dialog template
    // kept the built-in ones from being added.
    EXPECT_EQ(UIWizard::getDefault()->getDescription()->findTemplate("UndoRedoBranches"), nullptr);
    dialog->closeWindow();
}

TEST_F(EditHistoryDialogTest, TheListAndTheBranchesTakeTheStylesTheirElementsGive) {
    struct Case {
        const char* elements;
        uint64 matrixStyle, branchesStyle;
    } cases[] = {
        // The compiled-in views give none: the views' own.
        {"<view name=\"matrix\" size=\"0,0,300,100\"/>"
         "<view name=\"branches\" size=\"0,100,300,200\"/>",
         0x400018017ull, 0x18013ull},
        {"<listbox name=\"matrix\" size=\"0,0,300,100\" style=\"vscroll|border|hlines\"/>"
         "<listbox name=\"branches\" size=\"0,100,300,200\" "
         "style=\"hscroll|outline|slavetargethorizontal\"/>",
         0x2ull | 0x10 | 0x100000, 0x1ull | 0x20 | 0x400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        // Each case defines a template of the same name, so the wizard is released to start from
        // an empty description instead of keeping the previous case's.
        UIWizard::releaseDefault();
        UIWizard::getDefault()->addDescription(
            (std::string("<skin><templates><template name=\"UndoRedoDialog\" title=\"Mine\">") +
             c.elements + "</template></templates></skin>")
                .c_str());
        ASSERT_TRUE(GActionProcessorController::showEditHistory(processor, nullptr));
        ModelFinder mine(processor);
        UWindow* dialog = UDesktop::instance()->findWindow(mine);
        ASSERT_NE(dialog, nullptr);
        auto* list = static_cast<UMatrixView*>(find(dialog, UMatrixView::kClassName));
        GActionBranchView* branches = branchViewIn(dialog);
        ASSERT_TRUE(list && branches);
        // The bars' bits change as the views show or hide their bars.
        const uint64 bars = UScrollView::kHScroll | UScrollView::kVScroll | UScrollView::kMoveTitle;
        // The bar bits are masked out of both sides, so only the remaining style bits are
        // compared.
        EXPECT_EQ(list->getStyle() & ~bars, c.matrixStyle & ~bars);
        // The branch view is the scroll view's content and sits inside its client, so the scroll
        // view is two parents up.
        auto* scroll = static_cast<UScrollView*>(branches->getParent()->getParent());
        EXPECT_EQ(scroll->getStyle() & ~bars, c.branchesStyle & ~bars);
        // Closed within the loop, since the next showEditHistory would otherwise bring this dialog
        // to the front and the new template would go unused.
        dialog->closeWindow();
    }
}

}  // namespace
