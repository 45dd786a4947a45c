// The walks over a tree and the queries built on them.
#include "edit/trees/gtreeiterator.h"

#include <gtest/gtest.h>

#include "containers/cmlinkedlist.h"
#include "containers/iptr.h"
#include "edit/trees/gtree.h"
#include "support/treedoubles.h"

using namespace Kestrovan;
using KestrovanTest::titlesOf;

namespace {

using Titles = std::vector<std::u16string>;

// R with A, B, C; each with two children (A1, A2, ...).
Held<GTree> makeTree() {
    // Entries are inserted in the order of a walk from top to bottom, so IDs and positions agree:
    // R is 0, A is 1, and B2 is 6.
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    for (const char16_t* name : {u"A", u"B", u"C"}) {
        GTreeEntry* entry = tree->insertEntry(tree->getRoot(), name, -1);
        for (char16_t digit : {u'1', u'2'}) {
            // Holds the letter, the digit and the closing zero, for example A1.
            char16_t child[3] = {name[0], digit, 0};
            tree->insertEntry(entry, child, -1);
        }
    }
    return tree;
}

GTreeEntry* byName(GTree& tree, const char16_t* name) {
    // Finds an entry by its exact name, collapsed or not, and gives null if there is none. Names
    // are unique in makeTree, so the first match is the only one.
    GTreeIterator walk(&tree, GTreeIterator::kAll);
    while (GTreeEntry* entry = walk.next())
        if (std::u16string(entry->getName().chars16()) == name)
            return entry;
    return nullptr;
}

Titles forward(GTree& tree, GTreeIterator& walk) {
    // Uses the walk up. A second pass with the same iterator needs reset first.
    std::vector<GTreeEntry*> entries;
    while (GTreeEntry* entry = walk.next()) entries.push_back(entry);
    return titlesOf(tree, entries);
}

Titles backward(GTree& tree, GTreeIterator& walk) {
    std::vector<GTreeEntry*> entries;
    // previous walks back from the current position, so the walk must first be put at its end.
    walk.last();
    while (GTreeEntry* entry = walk.previous()) entries.push_back(entry);
    return titlesOf(tree, entries);
}

// Visits only what is not named in the filter's list.
class HidingInformer : public GTreeInformer {
public:
    using GTreeInformer::GTreeInformer;
    // compareFrom gives 0 for an equal name, and that entry is refused. With no name set each
    // entry passes.
    bool filter(GTreeEntry* entry) override {
        return !hidden || entry->getName().compareFrom(0, ConstString(hidden)) != 0;
    }
    const char16* hidden = nullptr;
};

}  // namespace

TEST(GTreeIterator, WalksInPreOrderWithTheFlagsGiven) {
    Held<GTree> tree = makeTree();
    // R and B are expanded while A and C stay collapsed, and C loses kMayHaveChildren although it
    // has children. The cases below tell the flags apart by these differences.
    tree->setExpanded(tree->getRoot(), true);
    tree->setExpanded(byName(*tree, u"B"), true);
    byName(*tree, u"C")->changeFlag(GTreeEntry::kMayHaveChildren, false);
    struct Case {
        uint32 flags;
        Titles titles;
    };
    // With 0x8 alone the walk ignores what is collapsed; adding 0x10 keeps it to expanded entries,
    // so B1 appears but A1 does not. 0x2 leaves out C, and with 0x20 its children go too.
    const Case cases[] = {
        {0x8, {u"R", u"A", u"A1", u"A2", u"B", u"B1", u"B2", u"C", u"C1", u"C2"}},
        {0x18, {u"R", u"A", u"B", u"B1", u"B2", u"C"}},
        {0x0, {u"R"}},
        // Without 0x20 an entry that is not visited is still descended into.
        {0x2 | 0x8, {u"R", u"A", u"A1", u"A2", u"B", u"B1", u"B2", u"C1", u"C2"}},
        {0x20 | 0x2 | 0x8, {u"R", u"A", u"A1", u"A2", u"B", u"B1", u"B2"}},
        {0x4 | 0x8, {}},
    };
    for (const Case& c : cases) {
        GTreeIterator walk(tree.get(), c.flags);
        EXPECT_EQ(forward(*tree, walk), c.titles) << c.flags;
        // Walking back must give the exact mirror of the forward walk, also where entries are
        // skipped.
        Titles reversed(c.titles.rbegin(), c.titles.rend());
        GTreeIterator back(tree.get(), c.flags);
        EXPECT_EQ(backward(*tree, back), reversed) << c.flags;
        // reset starts over.
        walk.reset();
        EXPECT_EQ(forward(*tree, walk), c.titles) << c.flags;
    }
    // B is still expanded, but below a collapsed root it cannot be reached.
    tree->setExpanded(tree->getRoot(), false);
    GTreeIterator collapsed(tree.get(), 0x18);
    EXPECT_EQ(forward(*tree, collapsed), Titles{u"R"});
}

TEST(GTreeIterator, WalksBelowAnEntry) {
    Held<GTree> tree = makeTree();
    // The entry given as the start is not part of its own walk.
    GTreeIterator below(tree.get(), byName(*tree, u"B"), 0x8);
    EXPECT_EQ(forward(*tree, below), (Titles{u"B1", u"B2"}));
    GTreeIterator back(tree.get(), byName(*tree, u"B"), 0x8);
    EXPECT_EQ(backward(*tree, back), (Titles{u"B2", u"B1"}));
    // B1 has no children, so the walk is done before the first step.
    GTreeIterator empty(tree.get(), byName(*tree, u"B1"), 0x8);
    EXPECT_TRUE(empty.isDone());
    EXPECT_EQ(empty.next(), nullptr);
    GTreeIterator whole(tree.get(), tree->getRoot(), 0x8);
    // Ten entries less the root, where the walk starts.
    EXPECT_EQ(forward(*tree, whole).size(), 9u);
}

TEST(GTreeIterator, TheInformersFilterHidesWholeSubtrees) {
    Held<GTree> tree = makeTree();
    Held<HidingInformer> informer(new HidingInformer(tree.get(), 0));
    // The filter refuses only A itself. A1 and A2 would pass it, but they must disappear with
    // their parent, forwards and backwards.
    informer->hidden = u"A";
    GTreeIterator filtered(tree.get(), 0x28);
    EXPECT_EQ(forward(*tree, filtered), (Titles{u"R", u"B", u"B1", u"B2", u"C", u"C1", u"C2"}));
    GTreeIterator back(tree.get(), 0x28);
    EXPECT_EQ(backward(*tree, back), (Titles{u"C2", u"C1", u"C", u"B2", u"B1", u"B", u"R"}));
}

TEST(GTreeIterator, ChangesToTheEntryJustReturnedAreFollowed) {
    Held<GTree> tree = makeTree();
    GTreeEntry* a = byName(*tree, u"A");
    GTreeIterator walk(tree.get(), 0x8);
    EXPECT_EQ(walk.next(), tree->getRoot());
    EXPECT_EQ(walk.next(), a);
    // Its children dropped now, the walk goes on with its sibling.
    a->dropChildren();
    EXPECT_FALSE(walk.isDone());
    EXPECT_EQ(walk.next(), byName(*tree, u"B"));
}

TEST(GTreeIterator, QueriesOfTheTree) {
    Held<GTree> tree = makeTree();
    GTreeEntry* b2 = byName(*tree, u"B2");
    EXPECT_EQ(tree->indexOfEntry(b2, 0x8), 6);
    EXPECT_EQ(tree->entryAt(6, 0x8), b2);
    // Ten entries have the positions 0 to 9; a position outside them gives null.
    EXPECT_EQ(tree->entryAt(10, 0x8), nullptr);
    EXPECT_EQ(tree->entryAt(-1, 0x8), nullptr);
    // Nothing is expanded in this tree, so a walk that respects this never reaches B2.
    EXPECT_EQ(tree->indexOfEntry(b2, 0x18), -1);
    EXPECT_EQ(tree->countEntries(0x8), 10);
    EXPECT_EQ(tree->findEntryByID(b2->getID()), b2);
    EXPECT_EQ(tree->findEntryByID(99), nullptr);

    struct Collector : GTreeFilter {
        // Accepts R, A, B and C, the four names of one letter.
        bool accept(GTreeEntry* entry) override { return entry->getName().length() == 1; }
    } singleLetters;
    CmLinkedList collected;
    EXPECT_TRUE(tree->collectEntries(singleLetters, collected));
    EXPECT_EQ(collected.getCount(), 4);

    // Without a start entry the path begins with the root's name; with one, as in the next line,
    // it begins with a child of that entry.
    EXPECT_EQ(tree->findEntryByPath(u"R/B/B2", u'/', nullptr, true), b2);
    EXPECT_EQ(tree->findEntryByPath(u"B/B2", u'/', tree->getRoot(), true), b2);
    // Each part must match a whole name, so B does not find B1 or B2, and case counts as well.
    EXPECT_EQ(tree->findEntryByPath(u"R/B/B", u'/', nullptr, true), nullptr);
    EXPECT_EQ(tree->findEntryByPath(u"R/b", u'/', nullptr, true), nullptr);
    EXPECT_EQ(tree->findEntryByPath(u"R", u'/', nullptr, true), tree->getRoot());
}

TEST(GTreeIterator, IDsAreCountedFromTheLargestAndGivenWhereMissing) {
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* a = tree->insertEntry(root, u"A", -1);
    GTreeEntry* b = tree->insertEntry(root, u"B", -1);
    GTreeEntry* c = tree->insertEntry(root, u"C", -1);
    // The largest ID goes to the middle child, so taking the last one seen would give 5 instead of
    // 7.
    a->setID(3);
    b->setID(7);
    c->setID(5);
    tree->recomputeIDCounter();
    EXPECT_EQ(tree->getIDCounter(), 7);
    // The counter holds the last ID given out, so the next entry gets 7 + 1 = 8.
    EXPECT_EQ(tree->insertEntry(root, u"D", -1)->getID(), 8);
    // An ID of 0 counts as missing below the root, and C gets the next free one, 9, after D took
    // 8. The root keeps its 0.
    c->setID(0);
    tree->assignMissingIDs();
    EXPECT_EQ(c->getID(), 9);
    EXPECT_EQ(root->getID(), 0);
}
