/*
 * Exercises the node tree: naming among siblings, paths, insertion and removal, reference counts,
 * and the way through an attribute tree and back, followed by the byte form of a node ID. A parent
 * takes over the reference of a child it accepts, so the tests mostly hold the root and reach the
 * rest through getChild. Names normally pass a uniqueness rule that asks the parent's findChild.
 * ForcedNode gets round that rule by writing the name itself, and AliasParent widens the lookup
 * behind it.
 */
#include "components/fnode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fnodeid.h"
#include "containers/cmarray.h"
#include "containers/cmstring.h"
#include "containers/fattributes.h"
#include "containers/fattrlist.h"
#include "containers/fxmlobject.h"
#include "containers/iptr.h"
#include "support/countedobject.h"

using namespace Kestrovan;

namespace {

std::string text(const String& string) {
    // Narrowing changes the string, so it is done on a copy and the name under test keeps its
    // width.
    String copy(string);
    copy.narrow(0);
    return copy.chars8();
}

// A node whose name can be set past the uniqueness rule, as loading does.
class ForcedNode : public FNode {
public:
    void force(const char* newName) { name.assignText8(newName); }
};

// A root with children named as given.
Held<FNode> rootWith(std::initializer_list<const char*> names) {
    Held<FNode> root(new FNode("root", nullptr));
    for (const char* name : names) root->addChild(new FNode(name, nullptr));
    return root;
}

TEST(FNode, SiblingNamesAreMadeUnique) {
    Held<FNode> root = rootWith({"N", "N", "N"});
    EXPECT_EQ("N", text(root->getChild(0)->getName()));
    EXPECT_EQ("N 2", text(root->getChild(1)->getName()));
    EXPECT_EQ("N 3", text(root->getChild(2)->getName()));
    // "N" belongs to the first child, and the next candidate, "N 2", is found to be held by the
    // node itself, which does not count as taken.
    root->getChild(1)->setName("N");
    EXPECT_EQ("N 2", text(root->getChild(1)->getName())) << "N 2 is its own name";
    FNode* child = root->getChild(0);
    // Adding a child again is answered with true but changes nothing: the count stays at 3 and the
    // name is not renumbered.
    EXPECT_TRUE(root->addChild(child)) << "a child held already";
    EXPECT_EQ(3, root->countChildren());
    // Without a parent there are no siblings to compare with, so even the empty name stands as
    // given.
    FNode lone;
    lone.setName("");
    EXPECT_EQ("", text(lone.getName()));
}

// A parent that, as the device nodes do, also finds a child by a second
// name of its own.
class AliasParent : public FNode {
public:
    FNode* findChild(const char* childName) override {
        // The ordinary lookup goes first, so a child's real name wins over the alias.
        if (FNode* found = FNode::findChild(childName))
            return found;
        // The alias counts only while the aliased node is among the children; a pointer left over
        // after its removal is not returned.
        for (int32 i = 0; i < countChildren(); i++)
            if (alias == childName && getChild(i) == aliased)
                return aliased;
        return nullptr;
    }
    std::string alias;
    FNode* aliased = nullptr;
};

TEST(FNode, AnUniqueNameIsTheFirstNumberNoSiblingHolds) {
    // A free name is kept as given. For a taken one, a space and a number are appended, counting
    // up from 2 to the first text no sibling holds, so "N" beside "N", "N 3" and "N 4" fills the
    // gap with "N 2". The number goes after the whole name: a taken "N 2" becomes "N 2 2", not "N
    // 3". The empty name is treated like the others and becomes " 2".
    struct Case {
        std::vector<const char*> siblings;
        const char* given;
        const char* named;
    } cases[] = {
        {{"N", "N 2", "N 3"}, "N", "N 4"},
        // Only the exact text "N %d" takes a number.
        {{"N", "N 02", "N 3x", "N  2", "N 2 "}, "N", "N 2"},
        {{"N", "N 3", "N 4"}, "N", "N 2"},
        {{"N 2"}, "N", "N"},
        {{"A", "N"}, "N 2", "N 2"},
        {{"N", "N 2"}, "N 2", "N 2 2"},
        {{"", "x"}, "", " 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Held<FNode> root(new FNode("root", nullptr));
        for (const char* name : c.siblings) {
            auto* sibling = new ForcedNode;
            sibling->force(name);
            root->addChild(sibling);
            // Forced a second time because addChild applies the uniqueness rule and could have
            // changed the listed name.
            sibling->force(name);
        }
        auto* added = new ForcedNode;
        // Set before the node joins the parent, so it is addChild that has to resolve the clash.
        added->force(c.given);
        root->addChild(added);
        EXPECT_EQ(c.named, text(added->getName()));
    }
}

TEST(FNode, NamesOfBothWidthsAreTakenAlike) {
    Held<FNode> root(new FNode("root", nullptr));
    auto* wide = new FNode;
    root->addChild(wide);
    // getName gives the string itself, so this write skips the uniqueness rule. Naming each node
    // before the next one is added also keeps two empty names from meeting.
    wide->getName().assignText16(u"N \u00e9");
    auto* second = new FNode;
    root->addChild(second);
    second->getName().assignText16(u"N \u00e9 2");
    auto* third = new FNode;
    root->addChild(third);
    third->setName("N \x8e");  // the same letter in the default code page
    EXPECT_EQ(u"N \u00e9 3", std::u16string(third->getName().chars16()));
}

TEST(FNode, RenamingWalksTheNumbersUpToItsOwn) {
    Held<FNode> root = rootWith({"N", "N", "N", "N"});
    FNode* third = root->getChild(2);
    ASSERT_EQ("N 3", text(third->getName()));
    // The walk tries "N", held by the first child, then "N 2", held by the second, and stops at "N
    // 3", which is this node's own.
    third->setName("N");
    EXPECT_EQ("N 3", text(third->getName())) << "its own number comes first";
    root->getChild(1)->setName("M");
    third->setName("N");
    EXPECT_EQ("N 2", text(third->getName())) << "a free number before its own";
    // The third child has moved to "N 2", so 3 is free again and this node comes down from "N 4".
    root->getChild(3)->setName("N");
    EXPECT_EQ("N 3", text(root->getChild(3)->getName()));
}

TEST(FNode, AParentsOwnLookupTakesPartInNaming) {
    Held<AliasParent> root(new AliasParent);
    root->setName("root");
    auto* aliased = new FNode("X", nullptr);
    root->addChild(aliased);
    root->alias = "N 2";
    root->aliased = aliased;
    root->addChild(new FNode("N", nullptr));
    // "N" is taken by the child before it, and "N 2" is answered by the alias of X, so the number
    // becomes 3. A naming rule that compared the children's names directly would hand out "N 2"
    // here.
    root->addChild(new FNode("N", nullptr));
    EXPECT_EQ("N 3", text(root->getChild(2)->getName()));
}

TEST(FNode, PathsNameTheNodesBelowTheRoot) {
    Held<FNode> root = rootWith({"A"});
    FNode* a = root->getChild(0);
    a->addChild(new FNode("B", nullptr));
    FNode* b = a->getChild(0);
    String path;
    b->getPath(path, nullptr);
    EXPECT_EQ("A\\B", text(path));
    // The start node contributes no name, so the root's own path is empty. The string still held
    // "A\B", which shows that the text is replaced.
    root->getPath(path, nullptr);
    EXPECT_EQ("", text(path));
    // With a node given, the path is relative to it and leaves its name out.
    b->getPath(path, a);
    EXPECT_EQ("B", text(path));

    EXPECT_EQ(b, root->findByPath("A\\B", false));
    // The flag decides about the empty path alone: true answers the node itself, false nothing. It
    // does not help "A\", where an empty name follows the separator.
    EXPECT_EQ(root.get(), root->findByPath("", true));
    EXPECT_EQ(nullptr, root->findByPath("", false));
    EXPECT_EQ(nullptr, root->findByPath("A\\", true));
    EXPECT_EQ(nullptr, root->findByPath("X\\B", false));
    EXPECT_TRUE(root->isAncestorOf(b));
    EXPECT_FALSE(b->isAncestorOf(b));
    EXPECT_EQ(0, b->getIndexInParent());
}

TEST(FNode, ChildrenAreInsertedCollectedAndCounted) {
    Held<FNode> root = rootWith({"A", "C"});
    EXPECT_TRUE(root->insertChild(new FNode("B", nullptr), 1));
    auto* late = new FNode("Z", nullptr);
    // Index 9 lies beyond the three children. A refused child stays with the caller, who has to
    // drop its reference.
    EXPECT_FALSE(root->insertChild(late, 9));
    late->dropReference();
    // An index of -1 appends the node at the end.
    EXPECT_TRUE(root->insertChild(new FNode("D", nullptr), -1));
    root->getChild(0)->addChild(new FNode("A1", nullptr));
    CmArray collected;
    // The children are now A, B, C and D, with A1 below A. The collected list starts with the node
    // asked, and A1 comes before its parent A.
    root->collectNodes(&collected, true, true);
    std::string order;
    for (int32 i = 0; i < collected.getCount(); i++)
        order += text(static_cast<FNode*>(collected.at(i))->getName()) + " ";
    EXPECT_EQ("root A1 A B C D ", order);
    // A1, B, C and D have no children; A has one and the root has four, so neither counts.
    EXPECT_EQ(4, root->countLeaves());
}

TEST(FNode, ARemovedChildKeepsNoParentLink) {
    Held<FNode> root = rootWith({"A", "B"});
    Held<FNode> a(root->getChild(0));
    // Held takes over a reference without adding one, so the test adds its own. Without it the
    // child would be released twice.
    a->addReference();
    Held<FNode> b(root->getChild(1));
    b->addReference();
    ASSERT_TRUE(root->removeChild(a.get()));
    a->dropReference();  // the reference the parent handed back
    EXPECT_EQ(nullptr, a->getParent());
    EXPECT_EQ(1, root->countChildren());
    // The root dies while b lives on through the test's reference, so the root has to clear the
    // link or b would point to a destroyed parent.
    root.reset();
    EXPECT_EQ(nullptr, b->getParent()) << "the parent is gone";
    EXPECT_EQ(-1, b->getIndexInParent());
}

TEST(FNode, RepeatedNamesAreRenamedByMakeChildNamesUnique) {
    Held<FNode> root = rootWith({"X"});
    // True means that nothing had to be renamed; the later call answers false because it changes
    // names. The first holder of a name keeps it and the later ones are numbered.
    EXPECT_TRUE(root->makeChildNamesUnique());
    for (const char* name : {"X", "X."}) {
        auto* repeat = new ForcedNode;
        root->addChild(repeat);
        // Forced after the node has joined, since addChild would have made a repeated name unique
        // at once.
        repeat->force(name);
    }
    root->getChild(2)->getName().assignText8("X");
    EXPECT_FALSE(root->makeChildNamesUnique());
    EXPECT_EQ("X", text(root->getChild(0)->getName()));
    EXPECT_EQ("X 2", text(root->getChild(1)->getName()));
    EXPECT_EQ("X 3", text(root->getChild(2)->getName()));
}

TEST(FNode, SavesAndLoadsItsChildrenThroughAnAttributeTree) {
    Held<FNode> root = rootWith({"A", "B"});
    root->getChild(0)->addChild(new FNode("A1", nullptr));
    Held<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(root->saveAttributes(*tree));
    // Turns the nodes in the tree into stored records, so loading has to make new nodes from them
    // and cannot take over the old ones.
    ASSERT_TRUE(FAttributes::convertObjectsForStorage(tree.get()));
    Held<FNode> loaded(new FNode);
    ASSERT_TRUE(loaded->loadAttributes(*tree));
    EXPECT_EQ("root", text(loaded->getName()));
    ASSERT_EQ(2, loaded->countChildren());
    EXPECT_EQ("A", text(loaded->getChild(0)->getName()));
    EXPECT_EQ("B", text(loaded->getChild(1)->getName()));
    EXPECT_EQ(loaded.get(), loaded->getChild(1)->getParent());
    EXPECT_NE(nullptr, loaded->findByPath("A\\A1", false));
}

TEST(FNode, AChildListedTwiceIsHeldOnce) {
    Held<FNode> child(new FNode("A", nullptr));
    Held<FAttributes> tree(new FAttributes);
    tree->appendObject("Children", child.get(), false);
    tree->appendObject("Children", child.get(), false);
    // Taken after both entries are in the tree, so their hold on the child is part of the count
    // and the difference below comes from the loaded node alone.
    int32 before = child->getReferenceCount();
    {
        Held<FNode> loaded(new FNode);
        ASSERT_TRUE(loaded->loadAttributes(*tree));
        EXPECT_EQ(1, loaded->countChildren());
        EXPECT_EQ(before + 1, child->getReferenceCount());
    }
    EXPECT_EQ(before, child->getReferenceCount());

    // Stored, the second entry is a reference to the first record: the node
    // made for them is held as when it is listed once.
    auto referencesOfChild = [](FNode* child, int listed) {
        Held<FAttributes> stored(new FAttributes);
        for (int i = 0; i < listed; i++) stored->appendObject("Children", child, false);
        EXPECT_TRUE(FAttributes::convertObjectsForStorage(stored.get()));
        Held<FNode> loaded(new FNode);
        EXPECT_TRUE(loaded->loadAttributes(*stored));
        EXPECT_EQ(1, loaded->countChildren());
        // The -1 keeps getChild(0) from being used when the list came out empty.
        return loaded->countChildren() == 1 ? loaded->getChild(0)->getReferenceCount() : -1;
    };
    EXPECT_EQ(referencesOfChild(child.get(), 1), referencesOfChild(child.get(), 2));
}

TEST(FNode, ChildrenEndAtTheFirstItemThatIsNoNodeWithoutMakingItsClass) {
    Held<FNode> root = rootWith({"A"});
    Held<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(root->saveAttributes(*tree));
    ASSERT_TRUE(FAttributes::convertObjectsForStorage(tree.get()));
    CmObject* list = FXmlObject::storedValue(*tree, "Children");
    ASSERT_NE(nullptr, list);
    auto* children = static_cast<FObjectList*>(list);
    // Between the nodes: a record of another class and a plain object.
    auto* counted = new FAttributes;
    counted->setInt64("value", 1);
    // Reading must stop at this record. The valid node B at the end is there to show that what
    // follows a foreign item is not picked up again.
    children->add(new FXmlInstance(101, counted, "CountedObject"));
    children->add(new CmString("not a node"));
    auto* last = new FAttributes;
    last->setString8("IDString", "B", true);
    children->add(new FXmlInstance(102, last, FNode::kClassName));

    int32 before = KestrovanTest::CountedObject::madeCount();
    Held<FNode> loaded(new FNode);
    ASSERT_TRUE(loaded->loadAttributes(*tree));
    // An unchanged count proves that the class of the record was checked before an object was made
    // of it. The load as a whole still succeeds, with A and the root's name.
    EXPECT_EQ(before, KestrovanTest::CountedObject::madeCount());
    ASSERT_EQ(1, loaded->countChildren()) << "the node after them is not read";
    EXPECT_EQ("A", text(loaded->getChild(0)->getName()));
    EXPECT_EQ("root", text(loaded->getName()));
}

TEST(FTree, HasNoRootOfItsOwn) {
    Held<FObject> made(ClassFactory::instance()->createByName("FTree"));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(nullptr, static_cast<FTree*>(made.get())->getRoot());
    Held<FObject> node(ClassFactory::instance()->createByName("FNode"));
    EXPECT_NE(nullptr, node);
}

}  // namespace

namespace {

// An ID of the names, written in the byte order.
void writeID(FNodeID& id, int16 order, std::initializer_list<const char*> names) {
    // The order has to be set before the first write, as it applies to the tags and strings
    // written after it.
    id.setByteOrder(order);
    for (const char* name : names) {
        id.writeInt32(FNodeID::kTag);
        FString(name).writeToStream(&id);
    }
}

TEST(FNodeID, ReadsPathsInEitherByteOrder) {
    for (int16 order : {FStreamer::kBigEndian, FStreamer::kLittleEndian}) {
        SCOPED_TRACE(order);
        FNodeID id;
        writeID(id, order, {"root", "A", "B"});
        // Set to big-endian whatever order was used for writing, so getPath cannot rely on the
        // stream's setting and has to tell the order from the data.
        id.setByteOrder(FStreamer::kBigEndian);
        String path;
        ASSERT_TRUE(id.getPath(path, false));
        EXPECT_EQ("A\\B", text(path));
        // A second call without a rewind: getPath reads from the start by itself. The flag decides
        // whether the first name, here "root", is part of the path.
        ASSERT_TRUE(id.getPath(path, true));
        EXPECT_EQ("root\\A\\B", text(path));
        Held<FNodeID> copy(id.clone());
        EXPECT_TRUE(copy->isEqual(&id));
    }
    FNodeID bad;
    // An ID that does not begin with the tag is refused, and the caller's string keeps its text.
    bad.writeInt32(7);
    String kept("kept");
    EXPECT_FALSE(bad.getPath(kept, true));
    EXPECT_EQ("kept", text(kept));
}

}  // namespace
