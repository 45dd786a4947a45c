// The outline's keys (arrows, pages, Home and End, '+' and '-', Shift and
// Command extending or moving the focus, Return), type-ahead, clicks on rows
// and expand boxes, and the in-place rename with its editor's width and
// tags.
#include <gtest/gtest.h>

#include "components/fmessenger.h"
#include "gui/controls/ucontrol.h"
#include "gui/core/ucontroller.h"
#include "gui/values/uvalue.h"
#include "mach/platformclock.h"
#include "support/clockscale.h"
#include "treeviewerfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

using Titles = std::vector<std::u16string>;
using V = GTreeViewerBase;

// Records what reaches the window from the viewer.
class RecordingWindow : public UWindow {
public:
    using UWindow::UWindow;
    // Notes the tag of each changed value before the base class handles the change. The class
    // check comes first because other objects may report here too, and the cast is valid only for
    // a UValue.
    void objectUpdated(CmObject* changed, int32 message) override {
        if (changed && changed->isOfClass(UValue::kClassName, true))
            tags.push_back(static_cast<UValue*>(changed)->getTag());
        UWindow::objectUpdated(changed, message);
    }
    std::vector<int32> tags;
};

class TreeViewerKeys : public TreeViewerFixture {
protected:
    GTreeEntry* focus() { return viewer->getFocusEntry(); }
};

TEST_F(TreeViewerKeys, ArrowsMoveAndStepIntoAndOutOfFolders) {
    open(0);
    EXPECT_TRUE(key(V::kDownArrowKey)) << "without focus: the first row";
    EXPECT_EQ(focus(), tree->getRoot());
    EXPECT_TRUE(key(V::kDownArrowKey));
    EXPECT_EQ(focus(), alpha);
    // Right has two steps: on a collapsed folder it only expands and the focus stays, and on an
    // expanded one it moves to the first child. Left mirrors this below, from leaf to parent and
    // then collapsing.
    EXPECT_TRUE(key(V::kRightArrowKey));
    EXPECT_TRUE(alpha->hasFlag(GTreeEntry::kExpanded));
    EXPECT_TRUE(key(V::kRightArrowKey)) << "an expanded entry moves to its first child";
    EXPECT_EQ(focus(), a1);
    EXPECT_TRUE(key(V::kLeftArrowKey)) << "a leaf moves to its parent";
    EXPECT_EQ(focus(), alpha);
    EXPECT_TRUE(key(V::kLeftArrowKey));
    EXPECT_FALSE(alpha->hasFlag(GTreeEntry::kExpanded));
    EXPECT_TRUE(key(0, 0, u'+'));
    EXPECT_TRUE(alpha->hasFlag(GTreeEntry::kExpanded));
    EXPECT_TRUE(key(0, 0, u'-'));
    EXPECT_FALSE(alpha->hasFlag(GTreeEntry::kExpanded));
    // Alpha is collapsed again and Beta was not opened, so the rows are Root, Alpha, Beta and
    // Gamma, and End lands on Gamma.
    EXPECT_TRUE(key(V::kEndKey));
    EXPECT_EQ(focus(), gamma);
    EXPECT_TRUE(key(V::kHomeKey));
    EXPECT_EQ(focus(), tree->getRoot());
    EXPECT_TRUE(key(V::kUpArrowKey));
    EXPECT_EQ(focus(), tree->getRoot()) << "nothing above the first row";
    EXPECT_FALSE(key(V::kDownArrowKey, UKeyCode::kOption)) << "Option alone is not used";
    EXPECT_FALSE(key(V::kDownArrowKey, UKeyCode::kShift)) << "no extending in a single selection";
}

TEST_F(TreeViewerKeys, PageDownMovesByTheVisibleRows) {
    tree->setAllExpanded(true);
    for (int i = 0; i < 10; i++) leaf(gamma, u"g");
    open(0, 100);
    viewer->setFrame(URect(0, 0, kWidth, 100), false);
    // Home puts the focus on row 0, so the row reached by Page Down equals the number of rows
    // moved.
    key(V::kHomeKey);
    URect visible;
    viewer->getVisibleRect(visible);
    // The division drops a partly visible row: a visible height of 100 gives 100 / 16 = 6, and the
    // focus goes from row 0 to row 6.
    const int32 page = visible.getHeight() / 16;
    key(V::kPageDownKey);
    EXPECT_EQ(viewer->rowOfEntry(focus()), page);
}

TEST_F(TreeViewerKeys, ShiftExtendsAndCommandMovesOnlyTheFocus) {
    open(V::kMultiSelect);
    tree->setExpanded(alpha, true);
    // The click fixes a1 as the end that stays. Shift and Down move the other end to a2 and a3,
    // and Shift and Up takes it back to a2, which drops a3.
    click(a1, true);
    key(V::kDownArrowKey, UKeyCode::kShift);
    key(V::kDownArrowKey, UKeyCode::kShift);
    EXPECT_EQ(selected(), (Titles{u"a1", u"a2", u"a3"}));
    key(V::kUpArrowKey, UKeyCode::kShift);
    EXPECT_EQ(selected(), (Titles{u"a1", u"a2"})) << "the moving end comes back";
    key(V::kDownArrowKey, UKeyCode::kCommand);
    EXPECT_EQ(selected(), (Titles{u"a1", u"a2"}));
    EXPECT_NE(focus(), a1);
}

TEST_F(TreeViewerKeys, ReturnReportsToTheWindowWithItsStyle) {
    // Declared before the window that uses it, so it is destroyed after that window.
    StandInNativeWindow ownNative(CGRectMake(0, 0, kWidth, kHeight));
    RecordingWindow recording(URect(0, 0, kWidth, kHeight));
    recording.setNativeObject(&ownNative);
    recording.attachHeadless();
    // This viewer is not stored in the fixture's member, so TearDown does not see it and the test
    // removes and releases it itself.
    auto* reporting = new GTreeViewer(URect(0, 0, kWidth, kHeight), informer, V::kReturnToWindow);
    recording.addView(reporting);
    // The key counts as not handled although the window is told; the report arrives as one changed
    // value with tag 1.
    EXPECT_FALSE(reporting->onKeyDown(UKeyCode(0, V::kReturnKey, 0)));
    EXPECT_EQ(recording.tags, (std::vector<int32>{1}));
    recording.removeView(reporting);
    reporting->dropReference();
}

TEST_F(TreeViewerKeys, TypingFindsTitlesAndTheSameLetterStepsOn) {
    SKIP_UNLESS_CLOCK_SCALES();
    tree->setAllExpanded(true);
    open(V::kTypeAhead);
    ASSERT_NE(viewer->getKeySelector(), nullptr);
    // Without a focus the search begins at the top; Root does not match, so Alpha is the first
    // hit.
    key(0, 0, u'a');
    EXPECT_EQ(focus(), alpha);
    key(0, 0, u'1');
    EXPECT_EQ(focus(), a1) << "typed within the second: \"a1\"";
    // The typed text is cleared when an idle message finds that the second has passed. The test
    // sends that message by hand, once too early and once after the wait.
    FMessage idle("Idle");
    viewer->getKeySelector()->handleMessage(idle);
    EXPECT_FALSE(viewer->getKeySelector()->getTypedText().isEmpty()) << "within the second";
    {
        // The wait is 1.1 seconds on the platform clock, just over the limit; at fifty times the
        // speed it takes about 22 milliseconds. The block confines the scaling to this wait.
        ClockScale fast(50.0);
        PlatformClock::sleep(1100ull * 1000000ull);
    }
    viewer->getKeySelector()->handleMessage(idle);
    EXPECT_TRUE(viewer->getKeySelector()->getTypedText().isEmpty());
    key(0, 0, u'a');
    EXPECT_EQ(focus(), a2) << "a new search starts after the focus row";
}

TEST_F(TreeViewerKeys, ExpandBoxClicksToggleAndTakeTheFocusOut) {
    open(0);
    // Alpha starts collapsed, so focusing a2 also has to expand it; the first click on the box
    // below then collapses it.
    viewer->setFocusEntry(a2, false, false, true);
    deliver();
    GTreeRowInfo info;
    info.entry = alpha;
    ASSERT_TRUE(viewer->locateRow(info));
    URect box;
    viewer->getExpandBoxRect(UPoint(6 + 20, viewer->getRowTop(info.row)), box);
    // One pixel inside the box's corner. The point stays good for the second click, because
    // collapsing Alpha only removes rows below it.
    const UPoint inside(box.left + 1, box.top + 1);
    EXPECT_TRUE(viewer->clickExpandBoxAtPoint(inside));
    EXPECT_FALSE(alpha->hasFlag(GTreeEntry::kExpanded));
    EXPECT_EQ(focus(), alpha) << "the collapsed entry takes the focus";
    EXPECT_EQ(selected(), (Titles{u"Alpha"}));
    EXPECT_TRUE(viewer->clickExpandBoxAtPoint(inside));
    EXPECT_TRUE(alpha->hasFlag(GTreeEntry::kExpanded));
    EXPECT_FALSE(viewer->clickExpandBoxAtPoint(UPoint(box.right + 20, box.top)));
}

// --- The in-place editor -----------------------------------------------------------------

TEST_F(TreeViewerKeys, ARenameEditorIsAtLeastSixtyWideAndCommitsTheTitle) {
    open(0);
    GTreeRowInfo info;
    info.entry = a1;
    // a1 has a row only once Alpha is expanded, so this must come before its rectangle is asked
    // for.
    tree->setExpanded(alpha, true);
    URect row;
    ASSERT_TRUE(viewer->getEntryRowRect(info, row));
    ASSERT_TRUE(viewer->startRename(a1, row));
    UControl* editor = viewer->getEditControl();
    ASSERT_NE(editor, nullptr);
    // The title "a1" is narrower than the minimum, so the editor gets exactly 60.
    EXPECT_EQ(editor->getFrame().getWidth(), 60);
    EXPECT_EQ(editor->getFrame().left, row.left - 2);
    EXPECT_EQ(viewer->getEditMode(), V::kRenameMode);
    const int32 tag = editor->getValue()->getTag();
    EXPECT_LE(tag, -1000);
    EXPECT_GE(tag, -9999);

    editor->getValue()->fromString(u"renamed");
    // Setting the text alone is not the commit; performed() reports the value as a finished edit,
    // and the viewer then writes the title.
    editor->getValue()->performed();
    EXPECT_EQ(std::u16string(tree->getEntryTitle(a1).chars16()), u"renamed");
    viewer->setEditControl(nullptr);
    EXPECT_EQ(viewer->getEditControl(), nullptr);

    ASSERT_TRUE(viewer->renameEntry(a2));
    EXPECT_EQ(viewer->getEditControl()->getValue()->getTag(), tag - 1) << "tags count down";
    viewer->setEditControl(nullptr);
}

TEST_F(TreeViewerKeys, ACancelledEditIsClosedWithoutRenaming) {
    open(0);
    ASSERT_TRUE(viewer->renameEntry(beta));
    UControl* editor = viewer->getEditControl();
    const int32 tag = editor->getValue()->getTag();
    // The message names the editor it means by tag, so a late one for an earlier editor cannot
    // close the current one. It is answered with 1 in both cases.
    auto* reset = new FMessage("ResetEditControl");
    reset->setInt("Tag", tag - 5);
    EXPECT_EQ(viewer->handleMessage(*reset), 1);
    EXPECT_EQ(viewer->getEditControl(), editor) << "another tag is ignored";
    reset->setInt("Tag", tag);
    reset->setInt("Canceled", 1);
    EXPECT_EQ(viewer->handleMessage(*reset), 1);
    reset->dropReference();
    EXPECT_EQ(viewer->getEditControl(), nullptr);
    EXPECT_EQ(std::u16string(tree->getEntryTitle(beta).chars16()), u"Beta");
}

TEST_F(TreeViewerKeys, EntriesThatMayNotBeEditedAreNotRenamed) {
    open(0);
    // Renaming depends on the same flag as dragging, so clearing it on Beta blocks the rename.
    beta->changeFlag(GTreeEntry::kMayDrag, false);
    EXPECT_FALSE(viewer->renameEntry(beta));
    informer->setFlags(GTreeInformer::kNoRenaming);
    // Gamma still has its own flag, and it takes the focus so that the command has an entry to
    // work on. The answer 0 therefore comes from the informer's flag.
    viewer->setFocusEntry(gamma, false, false, true);
    EXPECT_EQ(command("Edit", "Rename", true), 0);
    EXPECT_EQ(viewer->getEditControl(), nullptr);
}

}  // namespace
