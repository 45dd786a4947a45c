/*
 * Checks the tree of description nodes, built mostly in memory without any XML: the table that
 * links numeric tag ids to element names and classes, the order of children, the searches through
 * the tree, the geometry of views and the event scripts of a switch. Many expectations depend on
 * the global GUI flags, where one bit decides whether appended children are kept in name order;
 * sorted lookup relies on that order. Conditional searches depend on a global evaluator. A test
 * that changes either one puts it back.
 */
#include "gui/descriptions/ftagnode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/tarray.h"
#include "containers/iptr.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/flogicnodes.h"
#include "gui/descriptions/fschemenodes.h"
#include "gui/descriptions/fstructurenodes.h"
#include "gui/descriptions/ftextdisplaynodes.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/descriptions/nodesupport.h"
#include "gui/descriptions/uiconditions.h"
#include "gui/graphics/ugeometry.h"
#include "support/nativepaths.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

std::string childNames(const FTagNode& node) {
    std::string names;
    // The names are joined without a separator, so results such as "abbc" are clear only with
    // names of one letter.
    for (int32 i = 0; i < node.getChildCount(); i++) names += text8(node.getChild(i)->name);
    return names;
}

// Restores the GUI flag word after a test changed it.
struct FlagsGuard {
    // The value is taken when the guard is created, so the guard must be declared before the test
    // changes the flags.
    uint32 saved = guiFlags;
    ~FlagsGuard() { guiFlags = saved; }
};

TEST(FTagNodeTable, EveryRowMakesItsClassAndThreeRowsMakeNone) {
    EXPECT_EQ(guiFlags, 0x1Du);
    for (int32 id = 0; id < FTagNode::kTagCount; id++) {
        const char* element = FTagNode::getElementName(id);
        ASSERT_NE(element, nullptr) << id;
        // Going from id to name and back must give the same id, which also proves that no two rows
        // share an element name.
        EXPECT_EQ(FTagNode::findTagId(element), id) << element;
        std::unique_ptr<FTagNode> node(FTagNode::createByTagId(id));
        // These three ids have an element name but no node class, so callers of createByTagId must
        // expect null even for an id inside the table.
        if (id == 16 || id == 24 || id == 25) {
            EXPECT_EQ(node, nullptr) << element;
            continue;
        }
        ASSERT_NE(node, nullptr) << element;
        EXPECT_EQ(node->getTagId(), id) << element;
        // Each node answers to its own id and to 0, the id of the plain base node.
        EXPECT_TRUE(node->isTag(id) && node->isTag(0)) << element;
        std::unique_ptr<FTagNode> again(node->newInstance());
        EXPECT_EQ(again->getTagId(), id) << element;
    }
    for (int32 outside : {-1, 93, 1000}) EXPECT_EQ(FTagNode::createByTagId(outside), nullptr);
    EXPECT_EQ(FTagNode::findTagId("nosuchelement"), -1);
    EXPECT_EQ(FTagNode::findTagId("template"), 46);
    EXPECT_EQ(FTagNode::findTagId("variant"), 38);
    std::unique_ptr<FTagNode> plain(FTagNode::createByTagId(0));
    EXPECT_EQ(std::string(plain->getElementName(plain->getTagId())), "unknown");
}

// For one element, holds lists its own id first and then ids of base classes, and fails lists ids
// it must not answer to.
struct IsTagCase {
    const char* element;
    std::vector<int32> holds;
    std::vector<int32> fails;
};

// The relation runs one way: a "valuebox" (61) is also a 60, but an "edit" (60) is no 61.
// Neighbouring numbers mean nothing by themselves, as "sizehandle" (91) and "hoverpad" (92) show,
// and a "variant" answers to 0 but not to 45, the id shared by the views here.
TEST(FTagNodeTable, IsTagFollowsTheNodeBaseClasses) {
    const IsTagCase cases[] = {
        {"edit", {60, 59, 45, 0}, {61, 46}}, {"valuebox", {61, 60, 59, 45}, {62}},
        {"template", {46, 45, 0}, {38, 34}}, {"matrix", {87, 77, 45}, {86}},
        {"rack", {72, 71, 45}, {70}},        {"filmstrip", {9, 8, 7}, {10}},
        {"section", {13, 8, 7}, {12}},       {"preset", {20, 7}, {8}},
        {"translations", {26, 5}, {4}},      {"row", {35, 34}, {36, 45}},
        {"sizehandle", {91, 45}, {92}},      {"hoverpad", {92, 45}, {91}},
        {"variant", {38, 0}, {46, 45}},
    };
    for (const IsTagCase& c : cases) {
        std::unique_ptr<FTagNode> node(FTagNode::createByTagId(FTagNode::findTagId(c.element)));
        ASSERT_NE(node, nullptr) << c.element;
        for (int32 id : c.holds) EXPECT_TRUE(node->isTag(id)) << c.element << " " << id;
        for (int32 id : c.fails) EXPECT_FALSE(node->isTag(id)) << c.element << " " << id;
    }
}

TEST(FTagNodeChildren, AppendKeepsNameOrderOnlyWhileSortedChildrenIsSet) {
    FlagsGuard guard;
    for (bool sorted : {true, false}) {
        // The two values differ only in bit 0x8, the one that turns sorting on.
        guiFlags = sorted ? 0x1D : 0x15;
        FTemplatesNode templates;
        FTagNode* first = named(46, "b");
        FTagNode* second = named(46, "b");
        templates.appendChild(first);
        templates.appendChild(named(46, "a"));
        templates.appendChild(named(46, "c"));
        // Traced with sorting on: "b", then "ab", "abc" and finally "abbc". An equal name goes
        // behind the one already there, so nodes of the same name keep the order in which they
        // were appended.
        templates.appendChild(second);
        EXPECT_EQ(childNames(templates), sorted ? "abbc" : "bacb");
        if (sorted) {
            EXPECT_EQ(templates.getChild(1), first);
            EXPECT_EQ(templates.getChild(2), second);
        }
        EXPECT_EQ(second->getParent(), &templates);
    }
}

TEST(FTagNodeChildren, SortedLookupFindsTheRightTagAmongEqualNames) {
    FTagNode section;
    // The third "x" is appended when three children exist and so gets tag 46; the others get 45.
    // The children are then a, x, x, x, z, with the template at index 3.
    for (const char* name : {"a", "x", "x", "x", "z"})
        section.appendChild(named(name[0] == 'x' && section.getChildCount() == 3 ? 46 : 45, name));
    FTagNode* templateX = section.getChild(3);
    ASSERT_EQ(templateX->getTagId(), 46);
    EXPECT_EQ(section.lookupChild("x", 46), templateX);
    // A matching name is not enough: with no "x" of tag 22 the result is null.
    EXPECT_EQ(section.lookupChild("x", 22), nullptr);
    EXPECT_EQ(section.lookupChild("y", 0), nullptr);
    EXPECT_EQ(section.lookupChild("z", 45), section.getChild(4));

    // Many names inserted in random order are all found by bisection.
    FTagNode many;
    std::vector<std::string> names;
    // 1009 is prime and does not divide 7919, so the 300 remainders all differ: i = 1 gives "n856"
    // and i = 2 gives "n703". No name occurs twice, and each lookup has exactly one right answer.
    for (int32 i = 0; i < 300; i++) names.push_back("n" + std::to_string(i * 7919 % 1009));
    // The seed is a constant, so a failure can be repeated with the same order of insertion.
    std::mt19937 random(7);
    std::shuffle(names.begin(), names.end(), random);
    for (const std::string& name : names) many.appendChild(named(46, name.c_str()));
    for (int32 i = 1; i < many.getChildCount(); i++)
        EXPECT_LE(many.getChild(i - 1)->name.compareFrom(0, many.getChild(i)->name), 0);
    for (const std::string& name : names) {
        // An empty list of children gives null for every name.
        FTagNode* found = findSortedChild({}, name.c_str(), 0);
        EXPECT_EQ(found, nullptr);
        found = many.lookupChild(name.c_str(), 46);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(text8(found->name), name);
    }
}

TEST(FTagNodeChildren, InsertRemoveAndRemoveByTag) {
    FSchemeNode scheme;
    scheme.addChild(named(22, "c1"));
    scheme.addChild(named(23, "s"));
    scheme.addChild(named(22, "c2"));
    // Returns the number of children removed, and takes both although another node stands between
    // them.
    EXPECT_EQ(scheme.removeChildByTag(22), 2);
    EXPECT_EQ(childNames(scheme), "s");

    FTagNode* front = named(0, "f");
    FTagNode* back = named(0, "b");
    // Positions out of range are moved to the nearest end: -5 inserts at the front and 99 at the
    // back.
    scheme.insertChild(front, -5);
    scheme.insertChild(back, 99);
    EXPECT_EQ(childNames(scheme), "fsb");
    EXPECT_TRUE(scheme.removeChild(front));
    EXPECT_FALSE(scheme.removeChild(front));
    // Removal leaves the parent pointer as it was, so getParent does not prove that a node is
    // still a child.
    EXPECT_EQ(front->getParent(), &scheme);
    // removeChild only detaches the node. From then on it belongs to the caller, who has to delete
    // it.
    delete front;
    EXPECT_EQ(childNames(scheme), "sb");
}

TEST(FTagNodeLookups, ChildrenAncestorsPropertiesAndViews) {
    FTemplateNode root;
    root.name.assignText8("root");
    FTagNode* frame = named(35, "row");
    root.addChild(frame);
    FTagNode* first = named(59, "value");
    frame->addChild(first);
    FTagNode* inner = named(68, "inner");
    first->addChild(inner);
    FTagNode* second = named(50, "value");
    root.addChild(second);
    root.addChild(named(41, "tip"));
    root.addChild(named(41, "tip"));
    root.getChild(2)->data.assignText8("one");
    root.getChild(3)->data.assignText8("two");

    // Without the last argument only direct children are searched, so the nested "value" is
    // missed. With it the search goes down into the row before it reaches the later sibling, and
    // finds the nested one first. A tag of 0 accepts every tag.
    EXPECT_EQ(root.findChild("value", 0, false), second);
    EXPECT_EQ(root.findChild("value", 0, true), first);
    EXPECT_EQ(root.findChild("value", 50, true), second);
    EXPECT_EQ(inner->findAncestor(46), &root);
    EXPECT_EQ(inner->findAncestor(33), nullptr);
    // findView also looks inside other views: "inner" is a child of the first "value".
    EXPECT_EQ(root.findView("inner", false), inner);

    // Properties are counted among themselves, so index 1 is the second "tip" although it is child
    // 3 of the root. A search by name gives the first of several equal ones.
    EXPECT_EQ(text8(*root.getPropertyValueAt(1)), "two");
    EXPECT_EQ(text8(*root.getPropertyNameAt(0)), "tip");
    EXPECT_EQ(root.getPropertyAt(2), nullptr);
    EXPECT_EQ(root.getNamedPropertyAt("tip", 1), root.getChild(3));
    EXPECT_EQ(text8(*root.findProperty("tip")), "one");

    // Views are collected without entering a view's own children.
    TArray<FViewNode*> views;
    EXPECT_TRUE(root.visitViews(views));
    ASSERT_EQ(views.getCount(), 2);
    EXPECT_EQ(*views.at(0), first);
    EXPECT_EQ(*views.at(1), second);
    // The row before it holds a view but is not one itself, so it does not count as a previous
    // view.
    EXPECT_EQ(second->getPreviousView(), nullptr);
    EXPECT_EQ(root.getChild(2)->getPreviousView(), second);

    TArray<FTagNode*> collected;
    // Part of a name is enough here: "ti" collects both "tip" nodes.
    root.collectChildren(collected, 41, "ti");
    EXPECT_EQ(collected.getCount(), 2);

    // Both marks are read from words within the data text, which may hold other words as well.
    first->data.assignText8("kind temporary reference");
    EXPECT_TRUE(first->isTemporary() && first->isReference());
    EXPECT_FALSE(second->isTemporary());
}

class VariantCondition : public IConditionEvaluator {
public:
    bool evaluateCondition(const String& condition) override { return text8(condition) == "yes"; }
};

TEST(FTagNodeLookups, ConditionalViewSearchEntersOnlyVariantsThatHold) {
    FTemplateNode root;
    // A variant's name is the condition that is passed to the evaluator.
    FTagNode* no = named(38, "no");
    no->addChild(named(59, "hidden"));
    root.addChild(no);
    FTagNode* yes = named(38, "yes");
    FTagNode* shown = named(59, "shown");
    yes->addChild(shown);
    root.addChild(yes);

    // With false as the second argument conditions are ignored, and views inside every variant can
    // be found.
    EXPECT_NE(root.findView("hidden", false), nullptr);
    VariantCondition evaluator;
    EXPECT_EQ(root.findView("shown", true), nullptr);  // no builder: not entered
    UIConditions::currentEvaluator = &evaluator;
    EXPECT_EQ(root.findView("shown", true), shown);
    EXPECT_EQ(root.findView("hidden", true), nullptr);
    // The evaluator is a local object, so the global pointer is cleared before the test ends.
    UIConditions::currentEvaluator = nullptr;
}

TEST(FViewNodeGeometry, RectEdgesAndBoundingRect) {
    FViewNode view;
    // The four numbers are left, top, width and height. The right edge is 10 + 30 = 40 and the
    // bottom 20 + 40 = 60; that "right" and "height" both give 40 is chance.
    view.size = {10, 20, 30, 40};
    Held<URect> rect(view.getRect());
    EXPECT_EQ(rect->left, 10);
    EXPECT_EQ(rect->bottom, 60);
    EXPECT_EQ(view.getEdge("right"), 40);
    EXPECT_EQ(view.getEdge("height"), 40);
    // An unknown edge name gives 0, which cannot be told from an edge that really lies at 0.
    EXPECT_EQ(view.getEdge("middle"), 0);

    FTemplateNode empty;
    auto* a = new FViewNode;
    a->size = {0, 0, 10, 10};
    auto* b = new FButtonNode;
    b->size = {20, 5, 10, 30};
    FTagNode* frame = named(35, "row");
    frame->addChild(b);
    empty.addChild(a);
    empty.addChild(frame);
    // The result encloses both views, including the button inside the row: right is 20 + 10 = 30
    // and bottom is 5 + 30 = 35, while left and top come from the first view.
    Rect bounds = empty.getBoundingRect();
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, 30);
    EXPECT_EQ(bounds.bottom, 35);
}

TEST(FSwitchNodeScripts, AnyEventScriptCounts) {
    FSwitchNode node;
    EXPECT_FALSE(node.hasEventScripts());
    // One filled entry at any index is enough. The index is the same one that kEventNames uses, so
    // entry 5 belongs to "onSwitchoff".
    node.eventScripts[5].assignText8("inline:off()");
    EXPECT_TRUE(node.hasEventScripts());
    EXPECT_EQ(std::string(FTagNode::kEventNames[5]), "onSwitchoff");
}

}  // namespace
