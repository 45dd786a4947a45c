// The order of sorted children: comparison, sorted insertion, sorting again
// (one by one up to 40 children, as an array from 41 on) and reversal.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "containers/iptr.h"
#include "edit/trees/gtree.h"
#include "support/treedoubles.h"

using namespace Kestrovan;
using KestrovanTest::ScriptedTreeInformer;

namespace {

using Titles = std::vector<std::u16string>;

// Copies each title into a string of its own, so a list taken before a later change of order keeps
// its old contents. A parent without children gives an empty list.
Titles childTitles(GTree& tree, GTreeEntry* parent) {
    Titles titles;
    for (GTreeEntry* child = parent->getFirstChild(); child; child = child->getNextSibling())
        titles.emplace_back(tree.getEntryTitle(child).chars16());
    return titles;
}

// n plain entries without children, named with three digits, in a shuffled
// order, under a sorted root.
Held<GTree> shuffledTree(int n, unsigned seed) {
    Held<GTree> tree(new GTree(u"R", nullptr, GTree::kSorted));
    std::vector<int> numbers(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) numbers[static_cast<size_t>(i)] = i;
    // The seed is fixed, so a failing run can be repeated with the same order. All numbers from 0
    // to n - 1 are distinct, so just one sorted order is right.
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(seed));
    GTreeEntry* root = tree->getRoot();
    // Sorting is off while the entries go in, so that the children stay in shuffled order and the
    // test's own sort has work to do.
    root->changeFlag(GTreeEntry::kKeepSorted, false);
    for (int number : numbers) {
        char text[8];
        // The leading zeros make the order by name equal the order by number: 7 becomes "007" and
        // stands before "010", while a bare "10" would stand before "7". Three digits limit n to
        // 1000.
        std::snprintf(text, sizeof text, "%03d", number);
        std::u16string name(text, text + 3);
        GTreeEntry* entry = tree->insertEntry(root, name.c_str(), -1);
        entry->changeFlag(GTreeEntry::kMayHaveChildren, false);
    }
    root->changeFlag(GTreeEntry::kKeepSorted, true);
    return tree;
}

}  // namespace

TEST(GTreeOrdering, SortedInsertionPutsEqualsFirstAtTheHeadAndAfterOthersElsewhere) {
    Held<GTree> tree(new GTree(u"R", nullptr, GTree::kSorted));
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* b = tree->insertEntry(root, u"b", -1);
    GTreeEntry* d = tree->insertEntry(root, u"d", -1);
    // A new entry counts as one that may have children, and such entries go behind those that may
    // not. The flag has to be cleared before names alone decide.
    for (GTreeEntry* e : {b, d}) e->changeFlag(GTreeEntry::kMayHaveChildren, false);
    GTreeEntry* b2 = tree->insertEntry(root, u"b", -1);
    b2->changeFlag(GTreeEntry::kMayHaveChildren, false);
    // b2 was inserted while it still may have children: it went last.
    EXPECT_EQ(root->getLastChild(), b2);
    // Moves the child to the place its present flags and name give it: b, d, b2 becomes b2, b, d.
    root->resortChild(tree.get(), b2);
    // Equal to the first child: first.
    EXPECT_EQ(root->getFirstChild(), b2);
    GTreeEntry* d2 = tree->insertEntry(root, u"d", -1);
    d2->changeFlag(GTreeEntry::kMayHaveChildren, false);
    root->resortChild(tree.get(), d2);
    // Equal to the last child: after it.
    EXPECT_EQ(root->getLastChild(), d2);
    GTreeEntry* c = tree->insertEntry(root, u"c", -1);
    c->changeFlag(GTreeEntry::kMayHaveChildren, false);
    root->resortChild(tree.get(), c);
    // Titles cannot tell equal entries apart, so the places of b2 and d2 are checked by pointer
    // above and only the whole order here.
    EXPECT_EQ(childTitles(*tree, root), (Titles{u"b", u"b", u"c", u"d", u"d"}));
}

TEST(GTreeOrdering, PlainEntriesOrderByChildrenThenDragFlagThenName) {
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* folder = tree->insertEntry(root, u"a", -1);
    // By name "z" would follow "a" under key 1. The leaf coming first there shows that the flag
    // for children is looked at before the name.
    GTreeEntry* leaf = tree->insertEntry(root, u"z", -1);
    leaf->changeFlag(GTreeEntry::kMayHaveChildren, false);
    for (int16 key : {int16(1), int16(-1)}) {
        root->setSortKey(key);
        // The one without children first, whatever the direction.
        EXPECT_GT(tree->compareEntries(folder, leaf), 0) << key;
        EXPECT_LT(tree->compareEntries(leaf, folder), 0) << key;
    }
    // Same name as folder, and both may have children, so the drag flag is the one difference left
    // to decide.
    GTreeEntry* fixed = tree->insertEntry(root, u"a", -1);
    fixed->changeFlag(GTreeEntry::kMayDrag, false);
    root->setSortKey(-1);
    EXPECT_LT(tree->compareEntries(fixed, folder), 0);
    // Here flags agree and only the names differ, so the sign of the key turns the result round.
    GTreeEntry* b = tree->insertEntry(root, u"b", -1);
    EXPECT_GT(tree->compareEntries(folder, b), 0);
    root->setSortKey(1);
    EXPECT_LT(tree->compareEntries(folder, b), 0);
    // The key holds the column plus one, with the direction as its sign: key 1 means column 0,
    // rising.
    EXPECT_EQ(root->getSortColumn(), 0);
}

TEST(GTreeOrdering, FortyAndFortyOneChildrenSortAlike) {
    for (int n : {40, 41, 97}) {
        Held<GTree> tree = shuffledTree(n, 7);
        tree->getRoot()->sortChildren(tree.get());
        Titles titles = childTitles(*tree, tree->getRoot());
        ASSERT_EQ(titles.size(), static_cast<size_t>(n));
        EXPECT_TRUE(std::is_sorted(titles.begin(), titles.end())) << n;
        EXPECT_EQ(tree->getRoot()->getRowCount(), -1);
        // The child list holds the one reference to each entry. A sort that takes entries out and
        // puts them back must neither leave an extra reference nor lose this one.
        for (GTreeEntry* c = tree->getRoot()->getFirstChild(); c; c = c->getNextSibling())
            EXPECT_EQ(c->getReferenceCount(), 1);
    }
}

TEST(GTreeOrdering, AMixedListOfFortyOneOrMoreDeliberatelySortsDataEntriesFirst) {
    // Data entries are ordered by the informer, plain ones by name and flags:
    // no single order, so the array sort keeps the two groups apart.
    // Grouping them is our choice: an unstable sort on that mixed order is undefined.
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    Held<ScriptedTreeInformer> informer(new ScriptedTreeInformer(tree.get(), 0));
    GTreeEntry* root = tree->getRoot();
    std::mt19937 random(3);
    for (int i = 0; i < 60; i++) {
        char text[8];
        // Sixty names drawn from fifty values must repeat, so equal entries are part of the sort.
        std::snprintf(text, sizeof text, "%02d", static_cast<int>(random() % 50));
        std::u16string name(text, text + 2);
        if (i % 2) {
            tree->addEntry(root, informer->object(name.c_str()), nullptr, -1);
        } else {
            // The even half is split once more: 15 plain entries (0, 4, 8 and so on) may have
            // children and 15 may not.
            tree->insertEntry(root, name.c_str(), -1)
                ->changeFlag(GTreeEntry::kMayHaveChildren, i % 4 == 0);
        }
    }
    // Set only after the filling, so the entries went in unsorted and mixed.
    root->changeFlag(GTreeEntry::kKeepSorted, true);
    root->sortChildren(tree.get());
    ASSERT_EQ(root->countDescendants(false), 60);
    // Goes from true to false once and never back, so a data entry behind a plain one fails the
    // check below.
    bool inData = true;
    GTreeEntry* previous = nullptr;
    for (GTreeEntry* c = root->getFirstChild(); c; c = c->getNextSibling()) {
        if (!c->getData())
            inData = false;
        EXPECT_EQ(c->getData() != nullptr, inData);
        // Neighbours are compared only within one group. Across the border between the groups the
        // comparison says nothing about their order.
        if (previous && (previous->getData() != nullptr) == (c->getData() != nullptr)) {
            EXPECT_LE(tree->compareEntries(previous, c), 0);
        }
        previous = c;
    }
}

TEST(GTreeOrdering, ReversingTwiceRestoresOrderAndKey) {
    Held<GTree> tree = shuffledTree(5, 1);
    GTreeEntry* root = tree->getRoot();
    root->setSortKey(2);
    root->sortChildren(tree.get());
    Titles sorted = childTitles(*tree, root);
    // Order and key have to turn together: 000 to 004 becomes 004 to 000 while key 2 becomes -2.
    // Otherwise the key would no longer describe the list.
    root->reverseChildren();
    EXPECT_EQ(root->getSortKey(), -2);
    Titles reversed(sorted.rbegin(), sorted.rend());
    EXPECT_EQ(childTitles(*tree, root), reversed);
    root->reverseChildren();
    EXPECT_EQ(root->getSortKey(), 2);
    EXPECT_EQ(childTitles(*tree, root), sorted);
}

TEST(GTreeOrdering, DataEntriesWithoutNamesAreAppendedWithoutAnInformer) {
    Held<GTree> tree(new GTree(u"R", nullptr, GTree::kSorted));
    GTreeEntry* root = tree->getRoot();
    tree->insertEntry(root, u"m", -1);
    Held<CmString> data(new CmString(u"a"));
    // The text "a" would come before "m", but without an informer the data object gives no name to
    // compare, so the entry goes last.
    GTreeEntry* entry = tree->addEntry(root, data.get(), nullptr, -1);
    EXPECT_EQ(root->getLastChild(), entry);
}

TEST(GTreeOrdering, TheRootsSortKeyReachesEveryEntry) {
    Held<GTree> tree(new GTree(u"R", nullptr, GTree::kSorted));
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* a = tree->insertEntry(root, u"a", -1);
    for (const char16_t* name : {u"x", u"y", u"z"})
        tree->insertEntry(a, name, -1)->changeFlag(GTreeEntry::kMayHaveChildren, false);
    root->setSortKey(-1);
    // Carries the root's key down to a and sorts a's children by it, so x, y, z turns into z, y,
    // x.
    tree->applyRootSortKey();
    EXPECT_EQ(a->getSortKey(), -1);
    EXPECT_EQ(childTitles(*tree, a), (Titles{u"z", u"y", u"x"}));
}
