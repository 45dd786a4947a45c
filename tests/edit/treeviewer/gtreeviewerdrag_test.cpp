// The outline's drags: the row that takes a drop (the nearest accepting one
// above the pointer, the root below the last row, only the pointer's row
// with style 0x10000), its highlight in the informer, moves of the viewer's
// own entries (one undoable action, or at once below loaded parents), copies
// the informer does not take carried out as moves where a move may go,
// refused moves answering 0, foreign objects inserted, and the drag the
// viewer starts with its image.
#include <gtest/gtest.h>

#include "containers/cmstring.h"
#include "edit/commands/gactionprocessor.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubitmap.h"
#include "gui/values/ustddatapackage.h"
#include "gui/views/iplatformpasteboard.h"
#include "gui/views/udragpack.h"
#include "treeviewerfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

using Titles = std::vector<std::u16string>;
using V = GTreeViewerBase;

std::vector<std::u16string> childTitles(GTree* tree, GTreeEntry* parent) {
    std::vector<std::u16string> titles;
    for (GTreeEntry* child = parent->getFirstChild(); child; child = child->getNextSibling())
        titles.emplace_back(tree->getEntryTitle(child).chars16());
    return titles;
}

// The platform's entry of the drag into the window, with the same data.
void enter(UDragPack* pack, UWindow* into) {
    if (IDataSource* data = pack->getData())
        data->addReference();
    UDragPack::startDrag(pack->getData(), into);
}

class TreeViewerDrags : public TreeViewerFixture {
protected:
    void SetUp() override {
        TreeViewerFixture::SetUp();
        processor = new GActionProcessor;
        GActionProcessorBase::setGlobalProcessor(processor);
    }
    void TearDown() override {
        UController::setKeyModifiers(0);
        GActionProcessorBase::setGlobalProcessor(nullptr);
        processor->dropReference();
        TreeViewerFixture::TearDown();
    }
    // The screen point of a row's middle, or of a y below the rows.
    Point atRow(int32 row) { return atY(viewer->getRowTop(row) + 8); }
    Point atY(int32 y) {
        Point p(40, y);
        viewer->localToScreenPoint(p);
        return p;
    }
    // A drag of the viewer's selection, entered into its window.
    UDragPack* dragSelection(uint16 options) {
        auto* pack = new UDragPack(static_cast<FObject*>(selection()), viewer, options);
        pack->setModifierCallback(new GTreeViewerModifierCallback(viewer->getDragModifier(), 0));
        enter(pack, &window);
        return pack;
    }

    // Ends the drag with a drop at the point; the drop's answer.
    int32 drop(UDragPack* pack, const Point& at, int32 modifiers = 0) {
        int32 answer = pack->trackDrop(at, modifiers);
        pack->dropReference();
        deliver();
        return answer;
    }
    GTreeEntry* target() { return informer->getDropTarget(); }

    GActionProcessor* processor = nullptr;
};

TEST_F(TreeViewerDrags, TheNearestAcceptingRowAboveThePointerTakesTheDrop) {
    open(0);
    tree->setExpanded(alpha, true);
    viewer->setFocusEntry(b1, false, false, true);  // expands Beta
    deliver();
    UDragPack* pack = dragSelection(0);
    pack->dragMove(atRow(viewer->rowOfEntry(a2)), 0, false);
    EXPECT_EQ(target(), alpha) << "a leaf's parent";
    EXPECT_TRUE(pack->isDropAllowed());
    pack->dragMove(atRow(viewer->rowOfEntry(gamma)), 0, false);
    EXPECT_EQ(target(), gamma);
    pack->dragMove(atY(180), 0, false);
    EXPECT_EQ(target(), tree->getRoot()) << "below the last row";
    EXPECT_FALSE(viewer->canAcceptDrag(UPoint(40, 180), pack)) << "answered no, yet targeted";
    EXPECT_EQ(drop(pack, atY(180)), 1);
    EXPECT_EQ(childTitles(tree, tree->getRoot()), (Titles{u"Alpha", u"Beta", u"Gamma", u"b1"}));
    EXPECT_EQ(target(), nullptr);
}

TEST_F(TreeViewerDrags, WithThePointerRowOnlyALeafTakesNothing) {
    open(V::kDropOnPointerRow);
    tree->setExpanded(alpha, true);
    click(gamma, true);
    UDragPack* pack = dragSelection(0);
    pack->dragMove(atRow(viewer->rowOfEntry(a2)), 0, false);
    EXPECT_EQ(target(), nullptr);
    EXPECT_FALSE(pack->isDropAllowed());
    pack->dragMove(atRow(viewer->rowOfEntry(alpha)), 0, false);
    EXPECT_EQ(target(), alpha);
    pack->leaveWindow(atY(500));
    EXPECT_EQ(target(), nullptr) << "leaving clears the target";
    pack->dropReference();
}

TEST_F(TreeViewerDrags, OwnEntriesMoveThroughOneUndoableAction) {
    open(V::kMultiSelect);
    tree->setExpanded(alpha, true);
    tree->setExpanded(beta, true);
    click(a1, true);
    click(a3, false);
    UDragPack* pack = dragSelection(0);
    pack->dragMove(atRow(viewer->rowOfEntry(beta)), 0, false);
    EXPECT_EQ(drop(pack, atRow(viewer->rowOfEntry(beta))), 1);
    EXPECT_EQ(childTitles(tree, beta), (Titles{u"b1", u"a1", u"a3"}));
    EXPECT_EQ(selected(), (Titles{u"a1", u"a3"})) << "dragged entries stay selected";
    ASSERT_TRUE(processor->undo());
    deliver();
    EXPECT_EQ(childTitles(tree, alpha).size(), 3u);
    EXPECT_EQ(childTitles(tree, beta), (Titles{u"b1"}));
}

TEST_F(TreeViewerDrags, EntriesBelowALoadedParentMoveAtOnce) {
    open(0);
    tree->setExpanded(alpha, true);
    alpha->changeFlag(GTreeEntry::kLoaded, true);
    click(a2, true);
    UDragPack* pack = dragSelection(0);
    pack->dragMove(atRow(viewer->rowOfEntry(beta)), 0, false);
    EXPECT_EQ(drop(pack, atRow(viewer->rowOfEntry(beta))), 1);
    EXPECT_EQ(childTitles(tree, beta), (Titles{u"b1", u"a2"}));
    EXPECT_EQ(processor->getUndoAction(), nullptr);
}

TEST_F(TreeViewerDrags, ACopyTheInformerDoesNotTakeIsCarriedOutAsAnUndoableMove) {
    open(V::kForcedDrag);
    tree->setExpanded(alpha, true);
    click(a1, true);
    UDragPack* pack = dragSelection(UDragPack::kAllowCopy);
    pack->dragMove(atRow(viewer->rowOfEntry(gamma)), UKeyCode::kOption, false);
    EXPECT_TRUE(pack->isCopyDrop());
    EXPECT_EQ(drop(pack, atRow(viewer->rowOfEntry(gamma)), UKeyCode::kOption), 1);
    EXPECT_EQ(childTitles(tree, alpha), (Titles{u"a2", u"a3"}));
    EXPECT_EQ(childTitles(tree, gamma), (Titles{u"a1"}));
    ASSERT_TRUE(processor->undo());
    deliver();
    EXPECT_EQ(a1->getParentEntry(), alpha);
    EXPECT_TRUE(childTitles(tree, gamma).empty());
}

// A copy the informer does not take goes as a move only where a move may
// go: onto the entry's own parent or into its own subtree nothing changes
// and the drop answers 0, below loaded parents (moved at once) or not.
TEST_F(TreeViewerDrags, ACopyCarriedOutAsAMoveIsRefusedOntoTheParentOrIntoTheSubtree) {
    open(V::kForcedDrag);
    GTreeEntry* sub = tree->insertEntry(alpha, u"Sub", -1);
    tree->setExpanded(alpha, true);
    deliver();
    struct Case {
        const char* what;
        GTreeEntry* entry;
        GTreeEntry* target;
        bool loadedParent;
    };
    // Onto the parent first: a move into the subtree that went through
    // would make a parent cycle, and the walks up from it never end.
    const Case cases[] = {{"onto its parent", a1, alpha, false},
                          {"onto its parent, loaded", a1, alpha, true},
                          {"into its subtree, loaded", alpha, sub, true},
                          {"into its subtree", alpha, sub, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GTreeEntry* parent = c.entry->getParentEntry();
        parent->changeFlag(GTreeEntry::kLoaded, c.loadedParent);
        click(c.entry, true);
        UDragPack* pack = dragSelection(UDragPack::kAllowCopy);
        const Point over = atRow(viewer->rowOfEntry(c.target));
        pack->dragMove(over, UKeyCode::kOption, false);
        ASSERT_EQ(target(), c.target);
        ASSERT_TRUE(pack->isCopyDrop());
        EXPECT_EQ(drop(pack, over, UKeyCode::kOption), 0);
        parent->changeFlag(GTreeEntry::kLoaded, false);
        ASSERT_EQ(alpha->getParentEntry(), tree->getRoot());
        ASSERT_EQ(sub->getParentEntry(), alpha);
        ASSERT_EQ(childTitles(tree, alpha), (Titles{u"a1", u"a2", u"a3", u"Sub"}));
        EXPECT_EQ(processor->getUndoAction(), nullptr);
    }
}

// Entries whose parent has its children from the informer are moved at
// once; when the informer refuses the move nothing moved and the drop
// answers 0.
TEST_F(TreeViewerDrags, AMoveBelowLoadedParentsThatTheInformerRefusesAnswers0) {
    open(0);
    informer->setChildren(u"Source", {informer->object(u"s1")});
    informer->setChildren(u"Destination", {});
    GTreeEntry* source = tree->addEntry(tree->getRoot(), informer->object(u"Source"), nullptr, -1);
    GTreeEntry* destination =
        tree->addEntry(tree->getRoot(), informer->object(u"Destination"), nullptr, -1);
    tree->setExpanded(source, true);
    deliver();
    ASSERT_TRUE(source->hasFlag(GTreeEntry::kLoaded));
    GTreeEntry* s1 = source->getFirstChild();
    ASSERT_NE(s1, nullptr);
    informer->refuseMoves = true;
    click(s1, true);
    UDragPack* pack = dragSelection(0);
    pack->dragMove(atRow(viewer->rowOfEntry(destination)), 0, false);
    ASSERT_EQ(target(), destination);
    EXPECT_EQ(drop(pack, atRow(viewer->rowOfEntry(destination))), 0);
    EXPECT_EQ(s1->getParentEntry(), source);
    EXPECT_EQ(informer->log, (std::vector<std::string>{"move 1"}));
}

TEST_F(TreeViewerDrags, WithoutForcedDragsADragNeverCopies) {
    open(0);
    click(gamma, true);
    UDragPack* pack = dragSelection(0);
    pack->dragMove(atRow(viewer->rowOfEntry(beta)), UKeyCode::kOption, false);
    EXPECT_FALSE(pack->isCopyDrop());
    EXPECT_EQ(drop(pack, atRow(viewer->rowOfEntry(beta)), UKeyCode::kOption), 1);
    EXPECT_EQ(childTitles(tree, beta), (Titles{u"b1", u"Gamma"}));
}

TEST_F(TreeViewerDrags, ForeignObjectsAreInsertedUndoably) {
    open(0);
    Held<CmString> text(new CmString(u"dropped"));
    auto* pack = new UDragPack(static_cast<FObject*>(text.get()), nullptr, 0);
    enter(pack, &window);
    pack->dragMove(atRow(viewer->rowOfEntry(beta)), 0, false);
    EXPECT_EQ(target(), beta);
    EXPECT_EQ(drop(pack, atRow(viewer->rowOfEntry(beta))), 2);
    ASSERT_EQ(childTitles(tree, beta).size(), 2u);
    EXPECT_EQ(beta->getLastChild()->getData(), text.get());
    EXPECT_TRUE(processor->undo());
    EXPECT_EQ(childTitles(tree, beta).size(), 1u);
}

// The platform's drag as a script: moves over a row and drops there.
struct ScriptedPlatformDrag {
    static inline Point over;
    static inline int32 answer = -1;
    static inline URect image;
    static int32 run(UView*, IDataSource*, UBitmap* bitmap, const Point*) {
        UDragPack* pack = UDragPack::getCurrent();
        image = bitmap ? URect(0, 0, bitmap->getWidth(), bitmap->getHeight()) : URect();
        enter(pack, pack->getSourceView()->getWindow());
        pack->dragMove(over, 0, false);
        answer = pack->trackDrop(over, 0);
        return answer;
    }
};

TEST_F(TreeViewerDrags, AStartedDragCarriesAnImageOfTheSelectedTitles) {
    open(0);
    tree->setExpanded(alpha, true);
    click(a1, true);
    GTreeRowInfo info;
    info.entry = a1;
    URect row;
    ASSERT_TRUE(viewer->getEntryRowRect(info, row));
    ScriptedPlatformDrag::over = atRow(viewer->rowOfEntry(gamma));
    PlatformPasteboard::startPasteboardDrag = &ScriptedPlatformDrag::run;
    viewer->startDrag();
    PlatformPasteboard::startPasteboardDrag = nullptr;
    deliver();
    EXPECT_EQ(ScriptedPlatformDrag::image.getWidth(), row.getWidth());
    EXPECT_EQ(ScriptedPlatformDrag::image.getHeight(), 16);
    EXPECT_EQ(ScriptedPlatformDrag::answer, 1);
    EXPECT_EQ(childTitles(tree, gamma), (Titles{u"a1"}));
    EXPECT_EQ(UDragPack::getCurrent(), nullptr);
    EXPECT_EQ(target(), nullptr);
}

}  // namespace
