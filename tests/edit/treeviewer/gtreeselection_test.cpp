// The tree selection: entries kept in the order added, duplicates refused
// only while notifying, data objects found through their entries and seen
// through the informer when iterated, change reports, and the sibling rule
// of the outline's row selection.
#include "edit/treeviewer/gtreeselection.h"

#include <gtest/gtest.h>

#include "containers/cmstring.h"
#include "containers/iptr.h"
#include "treeviewerfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

using Titles = std::vector<std::u16string>;

// Maps one data object to another for the selection's iterator.
class MappingInformer : public GTreeInformer {
public:
    using GTreeInformer::GTreeInformer;
    // A null answer means no mapping; the iterator then yields the data object itself, which is
    // why plain appears unchanged in the list expected below.
    CmObject* getSelectionObject(CmObject* object) override {
        return object == from ? to : nullptr;
    }
    void selectionChanged(ITreeViewer*) override { changes++; }
    CmObject* from = nullptr;
    CmObject* to = nullptr;
    int changes = 0;
};

class TreeSelection : public TreeViewerFixture {};

TEST_F(TreeSelection, DuplicatesAreRefusedOnlyWhileNotifying) {
    GTreeSelection selection(nullptr);
    EXPECT_TRUE(selection.add(a1));
    EXPECT_FALSE(selection.add(a1));
    EXPECT_EQ(selection.getCount(), 1);
    // With notifying off the duplicate check is skipped, so a1 is held twice and the count goes
    // from 1 to 2. Each remove takes out one occurrence: two succeed and the third finds nothing.
    selection.setNotify(false);
    EXPECT_TRUE(selection.add(a1));
    EXPECT_EQ(selection.getCount(), 2);
    EXPECT_FALSE(selection.add(nullptr));
    EXPECT_TRUE(selection.remove(a1));
    EXPECT_TRUE(selection.remove(a1));
    EXPECT_FALSE(selection.remove(a1));
    EXPECT_EQ(selection.getCount(), 0);
    deliver();
}

TEST_F(TreeSelection, DataObjectsAreFoundAndIteratedAsTheInformerMapsThem) {
    Held<CmString> data(new CmString(u"data"));
    Held<CmString> shown(new CmString(u"shown"));
    Held<CmString> plain(new CmString(u"plain"));
    GTreeEntry* mapped = tree->addEntry(gamma, data.get(), u"d", -1);
    GTreeEntry* unmapped = tree->addEntry(gamma, plain.get(), u"p", -1);
    auto* mapping = new MappingInformer(tree, 0);
    mapping->from = data.get();
    mapping->to = shown.get();
    // A separate viewer with its own informer, so the change count belongs to this selection
    // alone.
    auto* own = new GTreeViewer(URect(0, 0, 100, 100), mapping, 0);
    GTreeSelection* selection = own->getTreeSelection();
    selection->add(mapped);
    selection->add(unmapped);
    selection->add(beta);
    EXPECT_TRUE(selection->containsEqual(data.get()));
    EXPECT_TRUE(selection->containsEqual(beta));
    EXPECT_FALSE(selection->containsEqual(alpha));
    // The argument is a data object, not an entry. It is matched to the entry that holds it, so it
    // counts as a duplicate while notifying is on.
    EXPECT_FALSE(selection->add(data.get())) << "its entry is already there";

    std::vector<CmObject*> seen;
    // The caller owns the iterator and has to delete it.
    CmIterator* walk = selection->newIterator();
    while (!walk->done()) seen.push_back(walk->next());
    delete walk;
    EXPECT_EQ(seen, (std::vector<CmObject*>{shown.get(), plain.get(), beta}));

    deliver();
    // The number of reports for three adds is left open, at least one, so the later checks compare
    // against this baseline.
    const int reported = mapping->changes;
    EXPECT_GE(reported, 1);
    selection->removeAll();
    deliver();
    // Removing three entries at once gives one report, not three.
    EXPECT_EQ(mapping->changes, reported + 1);
    selection->removeAll();
    deliver();
    EXPECT_EQ(mapping->changes, reported + 1) << "emptying an empty selection reports nothing";
    own->dropReference();
    mapping->dropReference();
}

TEST_F(TreeSelection, AddingTakesOnlySiblingsUnlessTheInformerAllowsAny) {
    open(GTreeViewerBase::kMultiSelect);
    tree->setExpanded(alpha, true);
    tree->setExpanded(beta, true);
    // A click with true starts a new selection, one with false extends it. a1 and a3 share the
    // parent Alpha, so both stay.
    click(a1, true);
    click(a3, false);
    EXPECT_EQ(selected(), (Titles{u"a1", u"a3"}));
    click(b1, false);
    EXPECT_EQ(selected(), (Titles{u"b1"})) << "another parent replaces the selection";
    EXPECT_EQ(viewer->getFocusEntry(), b1);

    informer->setFlags(GTreeInformer::kFreeSelections);
    click(a2, false);
    // b1 comes first because it was added first, although a2 stands in a higher row.
    EXPECT_EQ(selected(), (Titles{u"b1", u"a2"}));
}

TEST_F(TreeSelection, SelectingAFolderOpensIt) {
    open(0);
    click(alpha, true);
    EXPECT_EQ(viewer->getOpenedEntry(), alpha);
    EXPECT_TRUE(alpha->hasFlag(GTreeEntry::kOpened));
    click(beta, true);
    EXPECT_FALSE(alpha->hasFlag(GTreeEntry::kOpened));
    EXPECT_EQ(viewer->getOpenedEntry(), beta);
    // Row 0 is the root, so row 1 is Alpha. The viewer was opened without multiple selection, so
    // Alpha replaces Beta.
    EXPECT_TRUE(viewer->setRowSelected(1, true));
    EXPECT_EQ(selected(), (Titles{u"Alpha"}));
    // Row 40 lies past the last row: the call answers false, and deselecting row 1 afterwards
    // still empties the selection.
    EXPECT_FALSE(viewer->setRowSelected(40, true));
    EXPECT_TRUE(viewer->setRowSelected(1, false));
    EXPECT_TRUE(selected().empty());
}

}  // namespace
