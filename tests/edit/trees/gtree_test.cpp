// The tree model: entries and their IDs, insertion and removal, lazy loading
// through the informer, expansion, moves, permissions, paths and the entries
// that watch their data objects.
#include "edit/trees/gtree.h"

#include <gtest/gtest.h>

#include "containers/cmlinkedlist.h"
#include "containers/iptr.h"
#include "edit/trees/gtreeiterator.h"
#include "storage/fresourcearchive.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"
#include "support/treedoubles.h"

using namespace Kestrovan;
using KestrovanTest::ScriptedTreeInformer;

namespace {

// A plain tree: root "Root" with the children "A" and "B", "A" with "A1".
struct PlainTree {
    // Index -1 appends. The root has ID 0 and IDs count up in order of insertion, so A is 1, B is
    // 2 and A1 is 3, which leaves the tree's counter at 3.
    PlainTree() : tree(new GTree(u"Root", nullptr, 0)) {
        a = tree->insertEntry(tree->getRoot(), u"A", -1);
        b = tree->insertEntry(tree->getRoot(), u"B", -1);
        a1 = tree->insertEntry(a, u"A1", -1);
    }
    Held<GTree> tree;
    GTreeEntry* a;
    GTreeEntry* b;
    GTreeEntry* a1;
};

// A tree of data entries served by a scripted informer: the root stands for
// "top", whose children are "x" and "y"; "x" has "x1" and "x2".
struct DataTree {
    // Members are initialised in the order of their declaration, so the tree exists by the time
    // the informer is given its pointer. Swapping the two declarations would pass an unset
    // pointer.
    explicit DataTree(uint32 flags = 0)
        : tree(new GTree(nullptr, nullptr, flags)),
          informer(new ScriptedTreeInformer(tree.get(), 0)) {
        top = informer->object(u"top");
        x = informer->object(u"x");
        y = informer->object(u"y");
        informer->setChildren(u"top", {x, y});
        informer->setChildren(u"x", {informer->object(u"x1"), informer->object(u"x2")});
        // The root is set after the scripts are in place, and setting it loads nothing: the
        // entries for "x" and "y" appear when a test first asks for children or expands.
        tree->setRoot(top);
    }
    Held<GTree> tree;
    Held<ScriptedTreeInformer> informer;
    CmString* top;
    CmString* x;
    CmString* y;
};

}  // namespace

TEST(GTree, NewTreeAndEntriesStartAsTheModelSays) {
    Held<GTree> tree(new GTree(u"Root", nullptr, 0));
    GTreeEntry* root = tree->getRoot();
    EXPECT_EQ(root->getFlags(), 0x260);
    EXPECT_EQ(root->getRowCount(), -1);
    EXPECT_EQ(root->getID(), 0);
    EXPECT_EQ(tree->getIDCounter(), 0);
    // The root's parent is the tree itself and not null, so a walk upwards through getParent ends
    // at an object that is not an entry.
    EXPECT_EQ(root->getParent(), tree.get());
    EXPECT_EQ(root->getTree(), tree.get());
    GTreeEntry* first = tree->insertEntry(root, u"A", -1);
    // Index 0 puts B in front of A, yet B still gets ID 2: an ID tells the order of creation and
    // says nothing about position.
    GTreeEntry* second = tree->insertEntry(root, u"B", 0);
    EXPECT_EQ(first->getID(), 1);
    EXPECT_EQ(second->getID(), 2);
    EXPECT_EQ(root->getFirstChild(), second);
    EXPECT_TRUE(tree->isModified());
    EXPECT_EQ(first->getDepth(), 1);
    EXPECT_EQ(first->getTree(), tree.get());

    // The tree's flags give the new entries theirs.
    Held<GTree> flagged(
        new GTree(u"R", nullptr, GTree::kSorted | GTree::kWatchesData | GTree::kStoresLoaded));
    // The three tree flags add three bits to the 0x260 of a plain root, which makes 0xE62.
    EXPECT_EQ(flagged->getRoot()->getFlags(), 0x260 | 0x2 | 0x400 | 0x800);
}

TEST(GTree, DataObjectsAreAdoptedSharedOrBorrowedAsTheTreeSays) {
    struct Case {
        uint32 treeFlags;
        bool owns;
        // Counted from the two references described below: a borrowed object stays at 2, a shared
        // one rises to 3 because the entry takes its own, and an adopted one is at 3 because the
        // test adds a reference that the tree then takes over.
        int32 referencesWhileHeld;
    };
    // The object is made with one reference and the test takes another.
    for (const Case& c : {Case{0, false, 2}, Case{GTree::kAdoptsData, true, 3},
                          Case{GTree::kSharesData, true, 3}}) {
        auto* data = new CmString(u"d");
        data->addReference();  // the test's own
        {
            Held<GTree> tree(new GTree(u"R", nullptr, c.treeFlags));
            if (c.treeFlags == GTree::kAdoptsData)
                data->addReference();  // the reference the tree adopts
            GTreeEntry* entry = tree->addEntry(tree->getRoot(), data, nullptr, -1);
            EXPECT_EQ(entry->hasFlag(GTreeEntry::kOwnsData), c.owns) << c.treeFlags;
            EXPECT_EQ(data->getReferenceCount(), c.referencesWhileHeld) << c.treeFlags;
            // An entry with a data object keeps no name of its own, so there is nothing to return
            // here and renaming is refused.
            EXPECT_EQ(entry->getOwnName(), nullptr);
            EXPECT_FALSE(entry->setName(u"renamed"));
        }
        // The entry gave back exactly what it held.
        EXPECT_EQ(data->getReferenceCount(), 2) << c.treeFlags;
        data->dropReference();
        data->dropReference();
    }
}

TEST(GTree, QueriesOfEntries) {
    PlainTree t;
    GTreeEntry* root = t.tree->getRoot();
    // The second argument chooses the depth: true searches the whole subtree, false the direct
    // children. A1 is a grandchild of the root, so it is found with true alone.
    EXPECT_TRUE(root->isDescendant(t.a1, true));
    EXPECT_FALSE(root->isDescendant(t.a1, false));
    EXPECT_TRUE(t.a->isDescendant(t.a1, false));
    EXPECT_FALSE(t.b->isDescendant(t.a1, true));
    EXPECT_EQ(root->countDescendants(false), 2);
    EXPECT_EQ(root->countDescendants(true), 3);
    // B and A1 are empty and still count, so a folder here is not an entry that has children at
    // the moment.
    EXPECT_EQ(root->countChildFolders(true), 3);
    EXPECT_EQ(root->countDataChildren(true), 0);
    EXPECT_EQ(root->getChildAt(1), t.b);
    EXPECT_EQ(root->getChildAt(2), nullptr);
    EXPECT_EQ(t.b->getChildAt(0), nullptr);

    String path;
    EXPECT_TRUE(t.tree->getEntryPath(t.a1, path, u'/', nullptr));
    EXPECT_EQ(std::u16string(path.chars16()), u"Root/A/A1");
    // With an entry as the last argument the path starts below it, so "Root" is left out. The
    // string is replaced and not appended to, which is why it can be reused from the call before.
    EXPECT_TRUE(t.tree->getEntryPath(t.a1, path, u'/', root));
    EXPECT_EQ(std::u16string(path.chars16()), u"A/A1");

    // Two plain entries are never equal; a data entry equals an equal object.
    EXPECT_FALSE(t.a->isEqual(t.b));
    EXPECT_TRUE(t.a->isEqual(t.a));
    Held<CmString> text(new CmString(u"x"));
    GTreeEntry* data = t.tree->addEntry(root, text.get(), nullptr, -1);
    // This is a second object with the same text. isEqual and containsData accept it because they
    // compare contents, while findChildByData goes by identity and finds nothing for it.
    Held<CmString> same(new CmString(u"x"));
    EXPECT_TRUE(data->isEqual(same.get()));
    EXPECT_TRUE(root->containsData(same.get(), false));
    EXPECT_EQ(root->findChildByData(text.get()), data);
    EXPECT_EQ(root->findChildByData(same.get()), nullptr);
}

TEST(GTree, RemovalsRefuseTheRootAndEntriesOfOtherParents) {
    PlainTree t;
    EXPECT_FALSE(t.tree->removeEntry(t.tree->getRoot()));
    // An entry of another parent is not unlinked from this one's list.
    EXPECT_FALSE(t.b->removeChild(t.a1));
    EXPECT_EQ(t.a->countDescendants(false), 1);
    EXPECT_TRUE(t.tree->removeEntry(t.a1));
    EXPECT_TRUE(t.a->hasNoChildren());
    // Removing the last child also drops the list, so callers must expect null here and not an
    // empty list.
    EXPECT_EQ(t.a->getChildren(), nullptr);

    // These two entries have different parents, A under the root and B1 under B. The call refuses
    // the list as a whole, so B1 stays where it is.
    CmLinkedList mixed;
    mixed.add(t.a);
    mixed.add(t.tree->insertEntry(t.b, u"B1", -1));
    EXPECT_FALSE(t.tree->removeEntries(mixed));
    EXPECT_EQ(t.b->countDescendants(false), 1);
    CmLinkedList siblings;
    siblings.add(t.a);
    siblings.add(t.b);
    EXPECT_TRUE(t.tree->removeEntries(siblings));
    EXPECT_TRUE(t.tree->getRoot()->hasNoChildren());
}

TEST(GTree, AWatchingTreeCountsTheRemovalOfAnUnlistedChildAsDone) {
    Held<GTree> tree(new GTree(u"R", nullptr, GTree::kWatchesData));
    GTreeEntry* a = tree->insertEntry(tree->getRoot(), u"A", -1);
    GTreeEntry* b = tree->insertEntry(tree->getRoot(), u"B", -1);
    GTreeEntry* b1 = tree->insertEntry(b, u"B1", -1);
    EXPECT_TRUE(a->removeChild(b1) == false);  // a has no list at all
    // Having a list of its own is what changes A's answer from false to true, although B1 is not
    // in that list. In a watching tree, true from removeChild is therefore no proof that something
    // was unlinked.
    tree->insertEntry(a, u"A1", -1);
    EXPECT_TRUE(a->removeChild(b1));
    // Nothing was unlinked: b still holds its child.
    EXPECT_EQ(b->getFirstChild(), b1);
}

TEST(GTree, ChildrenLoadLazilyThroughTheInformer) {
    DataTree t;
    GTreeEntry* root = t.tree->getRoot();
    // hasNoChildren looks at what is already there and starts no load. The tree's hasChildren does
    // start one, as the kLoaded flag shows afterwards.
    EXPECT_TRUE(root->hasNoChildren());
    EXPECT_TRUE(t.tree->hasChildren(root, false));
    EXPECT_TRUE(root->hasFlag(GTreeEntry::kLoaded));
    ASSERT_EQ(root->countDescendants(false), 2);
    GTreeEntry* x = root->getFirstChild();
    GTreeEntry* y = x->getNextSibling();
    EXPECT_EQ(std::u16string(t.tree->getEntryTitle(x).chars16()), u"x");
    // "y" has no script: the informer says it may have no children.
    EXPECT_FALSE(y->hasFlag(GTreeEntry::kMayHaveChildren));
    EXPECT_FALSE(t.tree->loadChildren(y));
    // Loaded before with children: false; the load is not repeated.
    EXPECT_FALSE(t.tree->loadChildren(root));
    EXPECT_EQ(t.informer->loads, 1);

    // A data entry whose load gave nothing answers true at once the next time.
    CmString* empty = t.informer->object(u"empty");
    t.informer->setChildren(u"empty", {});
    GTreeEntry* e = t.tree->addEntry(root, empty, nullptr, -1);
    EXPECT_TRUE(t.tree->loadChildren(e));
    EXPECT_TRUE(t.tree->loadChildren(e));
    // One load was for "top" and one for "empty"; the second call on "empty" did not reach the
    // informer again.
    EXPECT_EQ(t.informer->loads, 2);
    // The load left nothing to show, so the expansion is refused and the flag stays off.
    EXPECT_FALSE(t.tree->setExpanded(e, true));
    EXPECT_FALSE(e->hasFlag(GTreeEntry::kExpanded));
}

TEST(GTree, LoadOptionsChooseTheSortedStateOfTheEntry) {
    struct Case {
        uint32 treeFlags;
        // With 0 the entry follows the tree's own setting. With 0x1 it takes the opposite: a
        // sorted tree gets an unsorted entry, and an unsorted tree a sorted one.
        int32 options;
        bool sortedAfter;
        std::vector<std::u16string> order;
    };
    const Case cases[] = {
        {0, 0, false, {u"b", u"a"}},
        {GTree::kSorted, 0, true, {u"a", u"b"}},
        {GTree::kSorted, 0x1, false, {u"b", u"a"}},
        {0, 0x1, true, {u"a", u"b"}},
        // Already in display order: kept as given, sorted from then on.
        {GTree::kSorted, 0x2, true, {u"b", u"a"}},
    };
    for (const Case& c : cases) {
        Held<GTree> tree(new GTree(nullptr, nullptr, c.treeFlags));
        Held<ScriptedTreeInformer> informer(new ScriptedTreeInformer(tree.get(), 0));
        tree->setRoot(informer->object(u"top"));
        // The children arrive as b, a, so any sorting shows in the order read back. The options
        // take effect in the load that the expansion below sets off.
        informer->setChildren(u"top", {informer->object(u"b"), informer->object(u"a")}, c.options);
        ASSERT_TRUE(tree->setExpanded(tree->getRoot(), true));
        GTreeEntry* root = tree->getRoot();
        EXPECT_EQ(root->hasFlag(GTreeEntry::kKeepSorted), c.sortedAfter) << c.options;
        std::vector<std::u16string> order;
        for (GTreeEntry* child = root->getFirstChild(); child; child = child->getNextSibling())
            order.emplace_back(tree->getEntryTitle(child).chars16());
        EXPECT_EQ(order, c.order) << c.treeFlags << " " << c.options;
    }
}

TEST(GTree, ExpansionOfPlainEntriesAndRowCounts) {
    PlainTree t;
    // An empty entry cannot be expanded, but collapsing it counts as done even though it was never
    // open.
    EXPECT_FALSE(t.tree->setExpanded(t.b, true));
    EXPECT_FALSE(t.b->hasFlag(GTreeEntry::kExpanded));
    EXPECT_TRUE(t.tree->setExpanded(t.b, false));
    // The counts are set by hand so that the effect of expanding A can be seen: A and the root
    // above it fall back to -1, while A1 below keeps its 1.
    t.a1->setRowCount(1);
    t.a->setRowCount(2);
    t.tree->getRoot()->setRowCount(4);
    EXPECT_TRUE(t.tree->setExpanded(t.a, true));
    EXPECT_EQ(t.a->getRowCount(), -1);
    EXPECT_EQ(t.tree->getRoot()->getRowCount(), -1);
    EXPECT_EQ(t.a1->getRowCount(), 1);
    EXPECT_TRUE(t.tree->setAllExpanded(true));
    EXPECT_TRUE(t.tree->getRoot()->hasFlag(GTreeEntry::kExpanded));
    EXPECT_TRUE(t.tree->setAllExpanded(false));
    // Collapsing everything closes A but leaves the root open, so the first level stays in view.
    EXPECT_TRUE(t.tree->getRoot()->hasFlag(GTreeEntry::kExpanded));
    EXPECT_FALSE(t.a->hasFlag(GTreeEntry::kExpanded));
}

TEST(GTree, ExpandingEverythingLoadsTheWholeTree) {
    DataTree t;
    EXPECT_TRUE(t.tree->setAllExpanded(true));
    // top, x, x1, x2, y.
    EXPECT_EQ(t.tree->countEntries(GTreeIterator::kAll), 5);
    // The walk limited to expanded entries also finds 5, so both "top" and "x" are open. With "x"
    // closed, x1 and x2 would be passed over and 3 would remain.
    EXPECT_EQ(t.tree->countEntries(GTreeIterator::kDescend | GTreeIterator::kExpandedOnly), 5);
}

TEST(GTree, ReloadingAndDiscarding) {
    DataTree t;
    GTreeEntry* root = t.tree->getRoot();
    ASSERT_TRUE(t.tree->setExpanded(root, true));
    CmString* z = t.informer->object(u"z");
    // The new script has no effect on the tree until the reload. The reload replaces the old
    // children: adding to them would give 5 entries and not 3.
    t.informer->setChildren(u"top", {t.x, t.y, z});
    EXPECT_TRUE(t.tree->reloadChildren(root));
    EXPECT_EQ(root->countDescendants(false), 3);
    EXPECT_TRUE(root->hasFlag(GTreeEntry::kExpanded));
    // The root entry itself stays, but its children, its kLoaded flag and its expansion all go,
    // which puts it back to the state before the first load.
    t.tree->discardAllLoaded();
    EXPECT_TRUE(root->hasNoChildren());
    EXPECT_FALSE(root->hasFlag(GTreeEntry::kLoaded));
    EXPECT_FALSE(root->hasFlag(GTreeEntry::kExpanded));
    // A plain entry that cannot have children reloads as done.
    Held<GTree> plain(new GTree(u"R", nullptr, 0));
    plain->getRoot()->changeFlag(GTreeEntry::kMayHaveChildren, false);
    EXPECT_TRUE(plain->reloadChildren(plain->getRoot()));
    EXPECT_FALSE(plain->reloadChildren(nullptr));
}

TEST(GTree, MovesAskTheInformerAndKeepTheTreeWhole) {
    DataTree t;
    ASSERT_TRUE(t.tree->setAllExpanded(true));
    GTreeEntry* root = t.tree->getRoot();
    GTreeEntry* x = root->getFirstChild();
    GTreeEntry* y = x->getNextSibling();
    GTreeEntry* x1 = x->getFirstChild();
    // The informer left this flag off because "y" has no script. It is set by hand so that "y" can
    // take a child and the refusal below comes from refuseMoves alone.
    y->changeFlag(GTreeEntry::kMayHaveChildren, true);
    t.informer->refuseMoves = true;
    EXPECT_FALSE(t.tree->moveEntry(x1, y));
    EXPECT_EQ(x1->getParentEntry(), x);
    t.informer->refuseMoves = false;
    EXPECT_TRUE(t.tree->moveEntry(x1, y));
    EXPECT_EQ(x1->getParentEntry(), y);
    // Just x2 is left under "x", so the moved entry was unlinked from its old parent and is not
    // listed twice.
    EXPECT_EQ(x->countDescendants(false), 1);
    EXPECT_EQ(y->getFirstChild(), x1);
    // An entry cannot go into its own subtree through moveEntries.
    CmLinkedList list;
    list.add(x);
    EXPECT_FALSE(t.tree->moveEntries(list, x->getFirstChild()));
    EXPECT_FALSE(t.tree->moveEntry(root, x));
}

TEST(GTree, MovingEntriesOfPlainParents) {
    PlainTree t;
    GTreeEntry* b1 = t.tree->insertEntry(t.b, u"B1", -1);
    GTreeEntry* b2 = t.tree->insertEntry(t.b, u"B2", -1);
    CmLinkedList list;
    list.add(b1);
    list.add(b2);
    EXPECT_TRUE(t.tree->moveEntries(list, t.a));
    EXPECT_TRUE(t.b->hasNoChildren());
    EXPECT_EQ(t.a->countDescendants(false), 3);
    EXPECT_EQ(b2->getParentEntry(), t.a);
    // The list still holds both pointers at this point, so a count of 1 means that the list took
    // no reference and the old parent kept none; the one left is the new parent's.
    EXPECT_EQ(b1->getReferenceCount(), 1);
}

TEST(GTree, Permissions) {
    PlainTree t;
    GTreeEntry* root = t.tree->getRoot();
    // Onto its own parent, into itself, into a descendant: refused.
    EXPECT_FALSE(t.tree->canMoveEntry(t.a1, t.a));
    EXPECT_FALSE(t.tree->canMoveEntry(t.a, t.a));
    EXPECT_FALSE(t.tree->canMoveEntry(t.a, t.a1));
    EXPECT_TRUE(t.tree->canMoveEntry(t.a1, t.b));
    EXPECT_FALSE(t.tree->canDropEntry(root, t.a));
    t.b->changeFlag(GTreeEntry::kAcceptsDrop, false);
    EXPECT_FALSE(t.tree->canMoveEntry(t.a1, t.b));
    // The target comes first here and the dropped object second, the reverse of canDropEntry and
    // canMoveEntry. B is the target, and it no longer accepts drops.
    EXPECT_FALSE(t.tree->canDropObject(t.b, t.a));
    // Clearing the drag flag also forbids removal. B, which merely lost kAcceptsDrop, can still be
    // removed.
    t.a1->changeFlag(GTreeEntry::kMayDrag, false);
    EXPECT_FALSE(t.tree->canRemoveEntry(t.a1, false));
    EXPECT_FALSE(t.tree->canRemoveEntry(root, false));
    EXPECT_TRUE(t.tree->canRemoveEntry(t.b, false));

    DataTree d;
    ASSERT_TRUE(d.tree->setAllExpanded(true));
    GTreeEntry* x = d.tree->getRoot()->getFirstChild();
    GTreeEntry* y = x->getNextSibling();
    d.informer->undeletable = x->getFirstChild()->getData();
    // A child the informer keeps makes its parent unremovable too.
    EXPECT_FALSE(d.tree->canRemoveEntry(x, false));
    EXPECT_TRUE(d.tree->canRemoveEntry(y, false));
    d.informer->refusedDrop = y->getData();
    EXPECT_FALSE(d.tree->canDropEntry(y, x));
    EXPECT_FALSE(d.tree->canDropObject(x, y->getData()));
    // The refusal is lifted and the move shown to be allowed first, so the last refusal can come
    // from kNoMoving alone.
    d.informer->refusedDrop = nullptr;
    EXPECT_TRUE(d.tree->canMoveEntry(y, x));
    d.informer->setFlags(GTreeInformer::kNoMoving);
    EXPECT_FALSE(d.tree->canMoveEntry(y, x));
}

TEST(GTree, InsertedObjectsNeedTheInformersConsent) {
    DataTree t;
    GTreeEntry* root = t.tree->getRoot();
    CmLinkedList objects;
    objects.add(t.informer->object(u"new"));
    t.informer->acceptsObjects = false;
    EXPECT_FALSE(t.tree->insertObjects(root, objects));
    t.informer->acceptsObjects = true;
    EXPECT_TRUE(t.tree->insertObjects(root, objects));
    EXPECT_NE(t.tree->findEntryMatching(objects.at(0)), nullptr);
    Held<GTree> plain(new GTree(u"R", nullptr, 0));
    // A tree without an informer has nobody to give consent, so the insertion is refused outright.
    EXPECT_FALSE(plain->insertObjects(plain->getRoot(), objects));
}

TEST(GTree, RemovalsTheInformerRefusesChangeNothing) {
    DataTree t;
    // Expanding loads "x" and "y" first, since removal by data needs an entry that already stands
    // for the object.
    ASSERT_TRUE(t.tree->setExpanded(t.tree->getRoot(), true));
    t.informer->refuseRemoval = true;
    EXPECT_FALSE(t.tree->removeEntryByData(t.x));
    EXPECT_EQ(t.tree->getRoot()->countDescendants(false), 2);
    t.informer->refuseRemoval = false;
    EXPECT_TRUE(t.tree->removeEntryByData(t.x));
    EXPECT_EQ(t.tree->getRoot()->countDescendants(false), 1);
    EXPECT_FALSE(t.tree->removeEntryByData(t.x));
}

TEST(GTree, WatchedDataObjectsRefreshOrRemoveTheirEntries) {
    Held<GTree> tree(new GTree(u"R", nullptr, GTree::kWatchesData | GTree::kSharesData));
    Held<ScriptedTreeInformer> informer(new ScriptedTreeInformer(tree.get(), 0));
    Held<CmString> data(new CmString(u"watched"));
    GTreeEntry* entry = tree->addEntry(tree->getRoot(), data.get(), nullptr, -1);
    KestrovanTest::RecordingTreeViewer viewer;
    informer->addViewer(&viewer);
    // The entry is called directly, in place of a real change notice from the data object. Message
    // 1 keeps the entry and tells the viewer about it.
    entry->objectUpdated(data.get(), 1);
    ASSERT_EQ(viewer.told.size(), 1u);
    EXPECT_EQ(viewer.told[0].entry, entry);
    EXPECT_EQ(viewer.told[0].message, 0x300);
    // Another object's change is not the entry's business.
    Held<CmString> other(new CmString(u"other"));
    entry->objectUpdated(other.get(), 2);
    EXPECT_EQ(viewer.told.size(), 1u);
    // Message 2: the entry goes, and its parent is refreshed.
    entry->objectUpdated(data.get(), 2);
    EXPECT_TRUE(tree->getRoot()->hasNoChildren());
    EXPECT_EQ(viewer.told.back().entry, tree->getRoot());
    // The entry has given back the reference it shared, and the one left belongs to this test's
    // Held. From message 2 onwards the entry pointer must not be used.
    EXPECT_EQ(data->getReferenceCount(), 1);
    // The viewer is a local declared after the informer and so is destroyed before it. Without
    // this call the informer would still hold a pointer to it.
    informer->removeViewer(&viewer);
}

TEST(GTree, TakingOverAnotherTree) {
    PlainTree source;
    Held<GTree> target(new GTree(u"Old", nullptr, 0));
    target->takeOver(*source.tree);
    EXPECT_EQ(source.tree->getRoot(), nullptr);
    ASSERT_NE(target->getRoot(), nullptr);
    EXPECT_EQ(target->getRoot()->getParent(), target.get());
    EXPECT_TRUE(target->getRoot()->hasFlag(GTreeEntry::kExpanded));
    EXPECT_EQ(target->getIDCounter(), 3);
    // The entries are handed over and not copied, so pointers taken from the source stay valid and
    // now lead to the target.
    EXPECT_EQ(source.a1->getTree(), target.get());
    // A tree without root walks nothing and finds nothing.
    EXPECT_EQ(source.tree->countEntries(GTreeIterator::kAll), 0);
    EXPECT_EQ(source.tree->findEntryByID(1), nullptr);
}

TEST(GTree, ClonesHoldTheirOwnReferences) {
    PlainTree t;
    {
        Held<GTree> copy(t.tree->clone());
        // The copy has the very same root object as the original and not a duplicate of it.
        EXPECT_EQ(copy->getRoot(), t.tree->getRoot());
    }
    // The original's root survived the copy.
    EXPECT_EQ(t.tree->getRoot()->getParent(), t.tree.get());
    Held<CmString> data(new CmString(u"d"));
    // This second reference is the one the tree adopts. The cloned entry adds a third, and
    // dropping the clone brings the count back to 2.
    data->addReference();
    Held<GTree> owning(new GTree(u"R", nullptr, GTree::kAdoptsData));
    GTreeEntry* entry = owning->addEntry(owning->getRoot(), data.get(), nullptr, -1);
    {
        Held<GTreeEntry> copy(entry->clone());
        EXPECT_EQ(copy->getData(), data.get());
        EXPECT_EQ(data->getReferenceCount(), 3);
    }
    EXPECT_EQ(data->getReferenceCount(), 2);
}

TEST(GTreeOfAFileArchive, IsMadeOnceOverTheMembersAndDroppedOnClose) {
    KestrovanTest::TemporaryFolder folder;
    ASSERT_TRUE(folder.makeFolder("pack") && folder.write("pack/a.txt", "abc"));
    KestrovanTest::PathPtr file = KestrovanTest::nativePath(folder / "pack.krf");
    KestrovanTest::PathPtr source = KestrovanTest::nativePath(folder / "pack", FPath::kFolder);
    Held<FResourceArchive> archive(new FResourceArchive(*file));
    ASSERT_TRUE(archive->buildFromFolder(source.get(), 0, nullptr, nullptr));
    // The archive is closed and opened again before its tree is asked for, so the tree stands over
    // members read back from the packed file.
    archive->close();
    ASSERT_TRUE(archive->open());

    CmObject* made = archive->getTree();
    ASSERT_TRUE(made && made->isOfClass(GTree::kClassName, true));
    auto* tree = static_cast<GTree*>(made);
    EXPECT_EQ(tree->getFlags(), 4u);
    EXPECT_TRUE(tree->getRoot()->getName().isEmpty());
    EXPECT_EQ(tree->getRoot()->getData(), archive->getRoot());
    EXPECT_EQ(archive->getTree(), made);

    // The extra reference keeps the tree alive past close, so its count can still be read. The
    // count falls by exactly 1, the single reference that the archive held.
    made->addReference();
    const int32 held = made->getReferenceCount();
    archive->close();
    EXPECT_EQ(made->getReferenceCount(), held - 1);
    made->dropReference();
    ASSERT_TRUE(archive->open());
    // Just the presence of a tree is checked. The old one was released above and its address may
    // be used again, so comparing pointers would prove nothing.
    EXPECT_NE(archive->getTree(), nullptr);
}
