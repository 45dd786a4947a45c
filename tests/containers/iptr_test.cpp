/*
 * Checks when a smart pointer takes and drops references on the object it points at, alone and as
 * an array element. A node starts with one reference, which belongs to the code that created it,
 * and each test hands that over or drops it itself. Destroyed nodes write their names to a journal
 * owned by the fixture, so the tests can check both that a node died and in which order.
 */
#include "containers/iptr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fobject.h"
#include "base/tarray.h"

using namespace Kestrovan;

namespace {

// Records its destruction in a shared journal; may hold the only reference
// on a child.
class HeldNode : public FObject {
public:
    HeldNode(std::vector<std::string>* journal, std::string name)
        : journal(journal), name(std::move(name)) {}
    // The body runs before the members are destroyed, so a node's name enters the journal ahead of
    // that of a child it was the last to hold.
    ~HeldNode() override { journal->push_back(name); }

    // Borrowed from the fixture; it must outlive the node, whose destructor writes to it.
    std::vector<std::string>* journal;
    std::string name;
    IPtr<HeldNode> child;
};

class IPtrTest : public ::testing::Test {
protected:
    // The caller owns the first reference and has to drop it, or the node is never destroyed.
    HeldNode* make(const char* name) { return new HeldNode(&journal, name); }
    // Nodes a, b and c held by the array alone.
    void giveToArray(TArray<IPtr<HeldNode>>& array) {
        for (const char* name : {"a", "b", "c"}) {
            HeldNode* node = make(name);
            array.add(node);
            // The array's element holds its own reference by now, so the count falls from 2 to 1.
            // Dropping before the add would destroy the node first.
            node->dropReference();
        }
    }
    std::vector<std::string> journal;
};

}  // namespace

TEST_F(IPtrTest, HoldsOneReferenceWhileItPointsAtAnObject) {
    HeldNode* node = make("n");
    {
        IPtr<HeldNode> held(node);
        EXPECT_EQ(2, node->getReferenceCount());
        IPtr<HeldNode> copy(held);
        EXPECT_EQ(3, node->getReferenceCount());
        // A move hands the reference over: the count stays 3 and the source is left null.
        IPtr<HeldNode> moved(std::move(copy));
        EXPECT_EQ(3, node->getReferenceCount());
        EXPECT_EQ(nullptr, copy.get());
        EXPECT_TRUE(moved == held);
    }
    EXPECT_EQ(1, node->getReferenceCount());
    node->dropReference();
    EXPECT_EQ((std::vector<std::string>{"n"}), journal);
}

TEST_F(IPtrTest, AssigningTheHeldPointerChangesNoCount) {
    HeldNode* node = make("n");
    IPtr<HeldNode> held(node);
    held = node;
    EXPECT_EQ(2, node->getReferenceCount());
    // The alias lets the pointer be copied and moved onto itself; neither may change the count or
    // clear it.
    IPtr<HeldNode>& same = held;
    held = same;
    EXPECT_EQ(2, node->getReferenceCount());
    held = std::move(same);
    EXPECT_EQ(2, node->getReferenceCount());
    held = nullptr;
    EXPECT_EQ(1, node->getReferenceCount());
    node->dropReference();
}

TEST_F(IPtrTest, AssigningAnotherPointerMovesTheReference) {
    HeldNode* a = make("a");
    HeldNode* b = make("b");
    IPtr<HeldNode> held(a);
    a->dropReference();
    // The pointer is the last holder of a, so a dies during this assignment, while b goes from 1
    // to 2.
    held = b;
    EXPECT_EQ((std::vector<std::string>{"a"}), journal);
    EXPECT_EQ(2, b->getReferenceCount());
    b->dropReference();
}

// The old object may be the last holder of the new one.
TEST_F(IPtrTest, ReassigningToAChildOfTheHeldObjectKeepsTheChild) {
    HeldNode* parent = make("parent");
    parent->child = make("child");
    // Leaves the parent as the child's sole holder.
    parent->child->dropReference();
    IPtr<HeldNode> held(parent);
    parent->dropReference();
    // The right side is a member of the object this assignment destroys. The child has to gain its
    // new reference before the parent is released: its count goes from 1 to 2, then back to 1 as
    // the parent's member goes away. In the other order it would die with the parent.
    held = held->child;
    EXPECT_EQ((std::vector<std::string>{"parent"}), journal);
    ASSERT_NE(nullptr, held.get());
    EXPECT_EQ("child", held->name);
    EXPECT_EQ(1, held->getReferenceCount());
}

TEST_F(IPtrTest, ArrayElementsHoldOneReferenceEach) {
    HeldNode* a = make("a");
    HeldNode* b = make("b");
    HeldNode* c = make("c");
    {
        // With a delta of 1 the block grows by one slot at a time, so the adds below keep moving
        // the elements to a new block.
        TArray<IPtr<HeldNode>> array(0, 1);
        array.add(a);
        array.add(a);
        EXPECT_EQ(3, a->getReferenceCount());
        array.add(b);
        array.add(c);
        // Growth and moves keep one reference per element.
        EXPECT_EQ(3, a->getReferenceCount());
        EXPECT_EQ(2, b->getReferenceCount());
        // No element is null, so the search fails and answers the empty element.
        EXPECT_EQ(&array.getEmptyElement(), array.find(nullptr));
        EXPECT_EQ(2, array.countEqual(a));
        EXPECT_TRUE(array.removeAt(0));
        EXPECT_EQ(2, a->getReferenceCount());
        // Three elements are left, but removal does not shrink the block.
        EXPECT_EQ(4, array.getSize());
    }
    for (HeldNode* node : {a, b, c}) {
        // The array is gone with its scope, which leaves the creation reference alone.
        EXPECT_EQ(1, node->getReferenceCount());
        node->dropReference();
    }
}

TEST_F(IPtrTest, RemoveAllDropsEveryElementsReferenceAndKeepsTheCapacity) {
    TArray<IPtr<HeldNode>> array;
    giveToArray(array);
    EXPECT_TRUE(journal.empty());
    array.removeAll();
    // Clearing releases from first to last, the reverse of what destroying the array does.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), journal);
    EXPECT_EQ(10, array.getSize());
}

TEST_F(IPtrTest, DestroyedArrayReleasesItsElementsLastFirst) {
    {
        TArray<IPtr<HeldNode>> array;
        giveToArray(array);
    }
    // This is the order in which C++ destroys the elements of an array, so children of a list go
    // last to first here.
    EXPECT_EQ((std::vector<std::string>{"c", "b", "a"}), journal);
}
