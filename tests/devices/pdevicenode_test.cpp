/*
 * Checks device nodes and the device tree through small hand-built trees. TableNode answers the
 * parameter questions from a static table and records what it was asked, so a test can see both
 * the value found and the question that reached the node when nothing was found. The path tests
 * share a fixture with one device over three children: bracketed segments pick a child, the rest
 * of the name is looked up there, and flags, parameter numbers and titles are followed up and down
 * the same tree. The last tests walk a tree to build a preset menu and open a setup view in a
 * desktop window.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "components/fmessage.h"
#include "containers/cmlinkedlist.h"
#include "containers/cmuid.h"
#include "containers/iptr.h"
#include "devicenodefixture.h"
#include "devices/pdevice.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuitem.h"
#include "gui/popups/popupfixture.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udesktop.h"

using namespace Kestrovan;
using KestrovanTest::FixedBank;
using KestrovanTest::ParamNode;

namespace {

// A node with two parameters from a table: tag 12 "cutoff" (automatable)
// and tag 0x401 "level". Every question of the protocol is recorded.
class TableNode : public PDeviceNode {
public:
    // The display name is left null, in which case the plain name stands in for it: titles and
    // child lookups in the tests below read "Device" or "A" for such nodes.
    explicit TableNode(const char* name, FNode* parent = nullptr)
        : PDeviceNode(name, nullptr, parent) {}

    // Notes the question first and then answers it: the count comes from here, the rest from the
    // shared table code. lastName is emptied for other selectors, so a name from an earlier
    // question can't satisfy a later check, and the test of ptr keeps a null from reaching
    // std::string.
    intptr_t perform(int32 selector, int32 arg, void* ptr) override {
        lastSelector = selector;
        lastName = selector == kValueOfName && ptr ? static_cast<const char*>(ptr) : "";
        if (selector == kCountParameters)
            return 2;
        return performTable(this, selector, arg, ptr, table, 2);
    }

    // Held as plain members so that tests can compare addresses: a lookup has to return this very
    // object, not an equal one.
    UValue cutoff;
    UValue level;
    int32 lastSelector = -1;
    std::string lastName;

    static const ParameterEntry table[2];
};

// The order of the rows is the parameter index: index 0 gives tag 12 and index 1 gives tag 0x401.
// The row count is repeated as the literal 2 in perform and in the array bound, so a new row needs
// all of them changed.
const PDeviceNode::ParameterEntry TableNode::table[2] = {
    {12, &PDeviceNode::valueMember<TableNode, &TableNode::cutoff>, "cutoff", nullptr, nullptr, 1,
     0},
    {0x401, &PDeviceNode::valueMember<TableNode, &TableNode::level>, "level", nullptr, nullptr, 0,
     1},
};

// An ID is 32 hexadecimal digits, so the buffer needs 33 characters with the terminating zero.
std::string idText(const FUID& id) {
    char digits[33];
    id.toHexText(digits);
    return digits;
}

// The class ID at index 1 of a fresh node. The path test uses it to address the device itself,
// because every TableNode starts with it.
const char* kSecondDefault = "CA1729D088FC4857937F78CC37D45B48";

}  // namespace

TEST(PDeviceNode, DefaultClassIdsComeInOrderAndAddClassIdGoesFirst) {
    // The node shares its class IDs: the added one must outlive it.
    CmUID extra(1, 2, 3, 4);
    // Declared after extra on purpose: locals are destroyed in reverse order, so the node goes
    // before the ID it points to.
    Held<PDeviceNode> node(new PDeviceNode("Synth", u"Synth", nullptr));
    ASSERT_EQ(node->countClassIDs(), 2);
    EXPECT_EQ(idText(*node->getClassID(0)), "AB9705CD467B4D7A946C8860C504F492");
    EXPECT_EQ(idText(*node->getClassID(1)), kSecondDefault);
    // An index past the end or below zero gives null, so callers can count up until they meet
    // null.
    EXPECT_EQ(node->getClassID(2), nullptr);
    EXPECT_EQ(node->getClassID(-1), nullptr);

    node->addClassID(&extra);
    // The same address, not just the same digits, shows that no copy was made.
    EXPECT_EQ(node->getClassID(0), &extra);
    EXPECT_EQ(node->countClassIDs(), 3);
}

TEST(PDeviceNode, FindValueByTagNameAndKeyword) {
    Held<TableNode> node(new TableNode("Synth"));
    // No closing bracket is needed after the tag.
    EXPECT_EQ(node->findValue("[Tag:12"), &node->cutoff);
    // After the lookup the member is tied to its node: target, tag and edit bracketing are set.
    // getNodeOfValue relies on that target later on.
    EXPECT_EQ(node->cutoff.getTarget(), node.get());
    EXPECT_EQ(node->cutoff.getTag(), 12);
    EXPECT_TRUE(node->cutoff.isEditBracketed());
    EXPECT_EQ(node->findValue("level"), &node->level);
    EXPECT_TRUE(node->level.isFlagSet(IValue2::kOutsideFlag2));

    // A negative tag, a tag that is no number and a tag missing from the table all end the same
    // way: the whole text is put to the node as a kValueOfName question, and null comes back once
    // the table doesn't know it either.
    for (const char* name : {"[Tag:-1", "[Tag:x", "[Tag:99"}) {
        EXPECT_EQ(node->findValue(name), nullptr) << name;
        EXPECT_EQ(node->lastSelector, PDeviceNode::kValueOfName) << name;
        EXPECT_EQ(node->lastName, name);
    }
    // This node has no display name, and the value found has tag 0. Once a display name is set,
    // the same keyword gives a value tagged kDisplayNameTag, as the alias test shows.
    EXPECT_EQ(node->findValue("deviceName")->getTag(), 0);
    EXPECT_EQ(node->findValue("writeEnable")->getTag(), PDeviceNode::kWriteEnableTag);
    EXPECT_EQ(node->findValue("readEnable")->getTag(), PDeviceNode::kReadEnableTag);
    EXPECT_EQ(node->findValue("preset"), nullptr);
    EXPECT_FALSE(node->testCondition("HasPresetValue"));
    UValue* disable = node->findValue("disableAutomation");
    ASSERT_NE(disable, nullptr);
    // Asking twice must give one object, since a switch set through one lookup has to be seen
    // through the next.
    EXPECT_EQ(node->findValue("disableAutomation"), disable);
    EXPECT_EQ(node->findValue(nullptr), nullptr);
}

TEST(PDeviceNode, TableProtocolAnswersAndRefusals) {
    Held<TableNode> node(new TableNode("Synth"));
    EXPECT_EQ(node->countParameters(), 2);
    EXPECT_EQ(node->getParameterTag(1), 0x401);
    // Both ends of the index range are refused with -1, so -1 can't serve as a real tag.
    EXPECT_EQ(node->getParameterTag(2), -1);
    EXPECT_EQ(node->getParameterTag(-1), -1);
    String text;
    ASSERT_TRUE(node->getParameterName(12, &text));
    EXPECT_EQ(text.compareFrom(0, String(u"cutoff")), 0);
    ASSERT_TRUE(node->getParameterLabel(0x401, &text));
    EXPECT_EQ(text.compareFrom(0, String(u"level")), 0);
    EXPECT_FALSE(node->getParameterName(7, &text));
    EXPECT_TRUE(node->isParameterAutomatable(12));
    // Starts at 0 so that the -1 below proves the output is written even when the call fails.
    int32 tag = 0;
    EXPECT_FALSE(node->isParameterAutomatableAt(5, &tag));
    EXPECT_EQ(tag, -1);
    EXPECT_EQ(node->perform(9, 12, nullptr), 0);

    node->setParameter(12, 1);
    EXPECT_EQ(node->getParameter(12), 1);
    // An unknown tag reads as 0, which can't be told from a parameter that really is 0.
    EXPECT_EQ(node->getParameter(77), 0);

    FMessage message("Get Value Name");
    String out;
    // The value is a member of the node, so the message may only borrow it; releasing it as an
    // object of its own would be wrong.
    message.setObject("Value", &node->cutoff, FMessage::kBorrow);
    message.setPointer("String", &out);
    EXPECT_EQ(node->handleMessage(message), 1);
    EXPECT_EQ(out.compareFrom(0, String(u"cutoff")), 0);
    FMessage missing("Get Value Name");
    // Three answers are told apart: 1 for a request carried out, -1 for a known message without
    // its arguments, and 0 for a message the node doesn't know.
    EXPECT_EQ(node->handleMessage(missing), -1);
    FMessage other("Something");
    EXPECT_EQ(node->handleMessage(other), 0);
}

// A device with two children that carry an extra class ID, and one without
// class IDs at all.
class PDeviceNodePaths : public ::testing::Test {
protected:
    // First and second carry the same extra ID, so a path needs an index to choose between them: 0
    // is first, 1 is second. The ID is added in front of the defaults and is therefore the one
    // buildPath writes. Bare loses its IDs and is skipped by that count.
    void SetUp() override {
        device = new TableNode("Device");
        first = new TableNode("A", device);
        second = new TableNode("B", device);
        bare = new PDeviceNode("C", u"Bare", device);
        first->addClassID(&channelID);
        second->addClassID(&channelID);
        bare->removeAllClassIDs();
        device->addChild(first);
        device->addChild(second);
        device->addChild(bare);
        second->setDisplayName(u"Second");
    }
    // Only the device is dropped, because the children belong to it after addChild. This runs
    // before the fixture's members are destroyed, so channelID is still there while the nodes go.
    void TearDown() override { device->dropReference(); }

    CmUID channelID{0x11111111, 0x22222222, 0x33333333, 0x44444444};
    TableNode* device = nullptr;
    TableNode* first = nullptr;
    TableNode* second = nullptr;
    PDeviceNode* bare = nullptr;
};

TEST_F(PDeviceNodePaths, SegmentsLeadToTheNthChildCarryingTheId) {
    std::string id = idText(channelID);
    // The index counts from zero among the children that carry the ID. What follows the bracket is
    // looked up at the child found, so it can be a keyword as here or another bracketed form such
    // as a tag.
    EXPECT_EQ(device->findValue(("[" + id + ",1]deviceName").c_str()),
              second->findValue("deviceName"));
    EXPECT_EQ(device->findValue(("[" + id + ",0][Tag:12").c_str()), &first->cutoff);
    // The device's own ID in a "]" segment stays at the device.
    EXPECT_EQ(device->findValue((std::string("[") + kSecondDefault + "]level").c_str()),
              &device->level);

    String path(("[" + id + ",1]").c_str());
    CmUID found;
    // Resolving eats the path as it goes: on success the string is left empty and found holds the
    // ID of the segment that was followed.
    EXPECT_EQ(device->resolvePath(path, &found), second);
    EXPECT_EQ(idText(found), id);
    EXPECT_TRUE(path.isEmpty());
}

TEST_F(PDeviceNodePaths, MalformedSegmentsFallBackToKeywords) {
    std::string id = idText(channelID);
    const std::string names[] = {
        "[" + id + ",00001]deviceName",        // five index digits
        "[" + id.substr(1) + ",0]deviceName",  // 31 hexadecimal digits
        "[" + id + ",0",                       // no closing bracket
        "[" + id + ",",                        // nothing after the comma
        "[" + id + ",7]deviceName",            // no eighth child
        "[" + id + "]deviceName",              // not the device's own ID
    };
    // A name that fails as a path isn't cut short: the device is asked for the complete text,
    // brackets included. resolvePath has no such fallback and returns null; its second argument
    // may be null when the ID isn't wanted.
    for (const auto& name : names) {
        EXPECT_EQ(device->findValue(name.c_str()), nullptr) << name;
        EXPECT_EQ(device->lastName, name);
        String path(name.c_str());
        EXPECT_EQ(device->resolvePath(path, nullptr), nullptr) << name;
    }
}

TEST_F(PDeviceNodePaths, BuildPathIsTheReverseOfResolving) {
    // Filled beforehand to show that buildPath replaces the old text instead of appending to it.
    // The path from a node to itself is empty and counts as success.
    String out("junk");
    EXPECT_TRUE(PDeviceNode::buildPath(device, out, device));
    EXPECT_TRUE(out.isEmpty());
    ASSERT_TRUE(PDeviceNode::buildPath(device, out, second));
    EXPECT_EQ(std::string(out.chars8()), "[" + idText(channelID) + ",1]");
    EXPECT_EQ(device->resolvePath(out, nullptr), second);
    // A node without class IDs adds no segment.
    EXPECT_TRUE(PDeviceNode::buildPath(device, out, bare));
    EXPECT_TRUE(out.isEmpty());
    // A node above top is not under a device node.
    EXPECT_FALSE(PDeviceNode::buildPath(first, out, device));
}

// Either name will do: "A" is a plain name, while "Second" and "Bare" are the display names of
// nodes called "B" and "C".
TEST_F(PDeviceNodePaths, ChildrenFoundByNameOrDisplayName) {
    EXPECT_EQ(device->findChild("A"), first);
    EXPECT_EQ(device->findChild("Second"), second);
    EXPECT_EQ(device->findChild("Bare"), bare);
    EXPECT_EQ(device->findChild("Nobody"), nullptr);
}

TEST_F(PDeviceNodePaths, FlagsWalkTheTree) {
    // The mark goes upwards: the device gets it from its child, the sibling doesn't, and clearing
    // it on the child clears the device too.
    first->setPathMark(true);
    EXPECT_TRUE(device->hasFlag(PDeviceNode::kPathMark));
    EXPECT_FALSE(second->hasFlag(PDeviceNode::kPathMark));
    first->setPathMark(false);
    EXPECT_FALSE(device->hasFlag(PDeviceNode::kPathMark));

    // The child's lock is set although the device's own flag already was.
    device->setFlags(PDeviceNode::kFreezeLock);
    device->setFreezeLock(true);
    EXPECT_TRUE(first->hasFlag(PDeviceNode::kFreezeLock));
    EXPECT_TRUE(bare->hasFlag(PDeviceNode::kFreezeLock));

    // Modification also travels up and leaves siblings alone, so asking the top node is enough to
    // learn of a change below it.
    second->setModified();
    EXPECT_TRUE(device->isModified());
    EXPECT_FALSE(first->isModified());
    device->clearModified();
    EXPECT_FALSE(device->isModified());

    // No node carries the scope flag yet, and the device at the top is returned all the same. A
    // result from this call therefore doesn't prove that a scope exists.
    EXPECT_EQ(first->getAutomationScope(), device);
    device->setFlags(PDeviceNode::kAutomationScope);
    EXPECT_EQ(first->getAutomationScope(), device);
}

TEST_F(PDeviceNodePaths, ParametersNumberedOverTheSubtree) {
    // Device, first and second have two parameters each and bare has none, which makes 6. Numbers
    // run through a node before its children: 0 and 1 are the device's, 2 and 3 first's, 4 and 5
    // second's. So 3 is the second row of first, and 6 is one past the end.
    EXPECT_EQ(device->countAllParameters(), 6);
    PDeviceNode* node = nullptr;
    int32 tag = 0;
    ASSERT_TRUE(device->findParameter(3, &node, &tag));
    EXPECT_EQ(node, first);
    EXPECT_EQ(tag, 0x401);
    ASSERT_TRUE(device->findParameter(4, &node, &tag));
    EXPECT_EQ(node, second);
    EXPECT_EQ(tag, 12);
    EXPECT_FALSE(device->findParameter(6, &node, &tag));
    EXPECT_FALSE(device->findParameter(-1, &node, &tag));
}

TEST_F(PDeviceNodePaths, TitlesJoinTheDisplayNames) {
    String out;
    // Titles join nodes with " - ", whereas parameter paths put ":" between nodes and keep " - "
    // for the parameter. A node flagged kNoPathName drops out of the path together with its colon.
    second->getFullTitle(out);
    EXPECT_EQ(std::string(out.chars8()), "Device - Second");
    ASSERT_TRUE(second->getParameterPathName(12, out, nullptr));
    EXPECT_EQ(std::string(out.chars8()), "Device:Second - cutoff");
    device->setFlags(PDeviceNode::kNoPathName);
    ASSERT_TRUE(second->getParameterPathName(12, out, nullptr));
    EXPECT_EQ(std::string(out.chars8()), "Second - cutoff");
    EXPECT_FALSE(second->getParameterPathName(99, out, nullptr));

    // Called for its side effect: the lookup ties cutoff to second. A value that was never tied to
    // a node, like loose below, has no node to report.
    second->findValue("[Tag:12");
    EXPECT_EQ(PDeviceNode::getNodeOfValue(&second->cutoff), second);
    UValue loose;
    EXPECT_EQ(PDeviceNode::getNodeOfValue(&loose), nullptr);
}

TEST(PDeviceNode, VolumeKeywordOnlyAtAnAutomationScope) {
    Held<PDeviceNode> node(new PDeviceNode("Mixer", nullptr, nullptr));
    EXPECT_EQ(node->getParameterKey(0x401), nullptr);
    node->setFlags(PDeviceNode::kAutomationScope);
    EXPECT_STREQ(node->getParameterKey(0x401), "volume");
    EXPECT_STREQ(node->getParameterKey(0x408), "pan");
    EXPECT_STREQ(node->getParameterKey(0x403), "mute");
    EXPECT_EQ(node->getParameterKey(0x404), nullptr);
    // More than one tag answers to "pan": getParameterKey gives it for 0x408, and matching accepts
    // it for 0x402 as well. The comparison is case-sensitive.
    EXPECT_TRUE(node->matchesParameterKey("pan", 0x402));
    EXPECT_FALSE(node->matchesParameterKey("Pan", 0x402));
}

TEST(PDeviceNode, DisplayNameAliasOnlyWhenNotEmpty) {
    // Aliases are registered through static calls and not taken back here, so other tests in the
    // same program should avoid these two names.
    PDeviceNode::addDisplayNameAlias(u"Old Name", u"New Name");
    PDeviceNode::addDisplayNameAlias(u"Keep", u"");
    Held<PDeviceNode> node(new PDeviceNode("N", nullptr, nullptr));
    EXPECT_EQ(node->getDisplayName().compareFrom(0, String(u"N")), 0);
    node->setDisplayName(u"Old Name");
    EXPECT_EQ(node->getDisplayName().compareFrom(0, String(u"New Name")), 0);
    EXPECT_EQ(node->findValue("deviceName")->getTag(), PDeviceNode::kDisplayNameTag);
    node->setDisplayName(u"Keep");
    EXPECT_EQ(node->getDisplayName().compareFrom(0, String(u"Keep")), 0);
}

TEST(PDeviceNode, InterfacesAndDeviceFace) {
    Held<PDeviceNode> node(new PDeviceNode("Synth", u"Lead", nullptr));
    void* face = nullptr;
    ASSERT_EQ(node->getInterface(IDevice2::iid, &face), kResultOk);
    // A void pointer carries no type, so the cast must name exactly the interface whose ID was
    // asked for.
    auto* device = static_cast<IDevice2*>(face);
    EXPECT_STREQ(device->getNodeClassName(), "Synth");
    EXPECT_EQ(String(device->getDisplayNameText()).compareFrom(0, String(u"Lead")), 0);
    EXPECT_EQ(device->countChildDevices(), 0);
    EXPECT_EQ(device->getChildDevice(0), nullptr);
    // A successful getInterface hands out a reference. Without this drop the node would outlive
    // its holder.
    device->dropReference();
    ASSERT_EQ(node->getInterface(IController::iid, &face), kResultOk);
    static_cast<IController*>(face)->dropReference();
    EXPECT_TRUE(node->isOfClass("FNode", true));
}

TEST(PDeviceTree, NewTreeHasOneRootAndClonesShareIt) {
    Held<PDeviceTree> tree(new PDeviceTree);
    auto* root = static_cast<PDeviceNode*>(tree->getRoot());
    EXPECT_STREQ(root->getName().chars8(), "Device Root");
    EXPECT_EQ(root->getDisplayName().compareFrom(0, String(u"Device Root")), 0);
    EXPECT_EQ(root->countChildren(), 0);
    Held<PDeviceTree> copy(tree->clone());
    // The same address: cloning copies the tree object but not the nodes, so a change below one
    // root shows in both trees.
    EXPECT_EQ(copy->getRoot(), root);
    String title;
    PDeviceTree::getNodeTitle(root, title);
    EXPECT_EQ(title.compareFrom(0, String(u"Device Root")), 0);
}

TEST(PDeviceTree, ThePresetMenuListsTheNodesWithBanksAndFindsTheNumberedOne) {
    // Declared before the tree, so it is still alive when the nodes that use it are destroyed.
    FixedBank bank({u"P0"});
    PDeviceTree tree;
    FNode* root = tree.getRoot();
    // Device Root: A (banks), B (none) with C (banks), D (none, no children),
    // E (none) with F (none).
    auto add = [](FNode* parent, PDeviceNode* node) {
        parent->addChild(node);
        return node;
    };
    PDeviceNode* a = add(root, new ParamNode("A", &bank));
    PDeviceNode* b = add(root, new PDeviceNode("B", u"B", nullptr));
    PDeviceNode* c = add(b, new ParamNode("C", &bank));
    add(root, new PDeviceNode("D", u"D", nullptr));
    add(add(root, new PDeviceNode("E", u"E", nullptr)), new PDeviceNode("F", u"F", nullptr));

    CmObject handler;
    Held<UMenu> menu(new UMenu(u"Presets"));
    // Numbers are given only to nodes with banks, in the order of the walk: A takes 1, C takes 2,
    // and the counter ends at 3, the next free number. The target -1 matches none of them, so the
    // walk runs to its end and returns null.
    int32 counter = 1;
    EXPECT_EQ(
        tree.buildPresetMenu(&handler, menu.get(), static_cast<PDeviceNode*>(root), &counter, -1),
        nullptr);
    EXPECT_EQ(counter, 3);
    ASSERT_EQ(menu->getItemCount(), 2) << "the root's entries go into the menu; E's is empty";
    UMenuItem* first = menu->getItem(0);
    EXPECT_EQ(first->getTitleText(), u"A");
    EXPECT_EQ(first->getTag(), 1);
    EXPECT_EQ(first->getHandler(), &handler);
    // B has no bank and thus no entry of its own; it appears only as a submenu because a node
    // below it has one. E has a child too, but nothing to list, so it is left out.
    UMenu* sub = menu->getItem(1)->getSubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->getTitleText(), u"B children");
    ASSERT_EQ(sub->getItemCount(), 1);
    EXPECT_EQ(sub->getItem(0)->getTitleText(), u"C");
    EXPECT_EQ(sub->getItem(0)->getTag(), 2);

    // Without a menu the same walk finds the node of a number.
    for (auto [target, found] : {std::pair{1, a}, {2, c}, {3, nullptr}}) {
        // Set back for every search, since the walk moves it on. Numbering is the same with and
        // without a menu, which is what lets the tag of a chosen item be turned back into its
        // node; 3 lies past the last one.
        counter = 1;
        EXPECT_EQ(tree.buildPresetMenu(nullptr, nullptr, static_cast<PDeviceNode*>(root), &counter,
                                       target),
                  found)
            << target;
    }
}

// A node whose setup view is a titled 120 x 80 view placed at 30, 40.
class SetupNode : public PDeviceNode {
public:
    SetupNode() : PDeviceNode("Synth", u"Synth", nullptr) {}
    UView* createSetupView(int32 kind) override {
        if (kind != 0)
            return nullptr;
        // The frame is left, top, right, bottom: 150 - 30 gives the width of 120 and 120 - 40 the
        // height of 80.
        auto* view = new UView(URect(30, 40, 150, 120), nullptr);
        view->setTitle(u"Synth Setup");
        return view;
    }
};

class DeviceWindows : public KestrovanTest::PopupFixture {};

// The window keeps the view's own size at 100, 100 (its right and bottom are
// 100 plus the width and the height, not the width and the height
// themselves, which would leave a small view no window to show in).
TEST_F(DeviceWindows, ASetupViewOpensInADocumentWindowOfItsOwnSizeAt100And100) {
    Held<SetupNode> node(new SetupNode);
    // No node means no window and a null result.
    EXPECT_EQ(PDeviceNode::openWindow(nullptr, true), nullptr);
    CmLinkedList objects;
    objects.add(node.get());
    EXPECT_EQ(PDeviceNode::openWindowForObjects(&objects), 0);
    objects.removeAll();

    const std::vector<UWindow*>& children = UDesktop::instance()->getChildWindows();
    ASSERT_EQ(children.size(), 1u) << "handed to the desktop";
    UWindow* window = children[0];
    EXPECT_TRUE(window->isOfClass("UDocWindow", true));
    EXPECT_EQ(window->getStyle(), 0xFDu);
    // Right is 100 + 120 = 220 and bottom is 100 + 80 = 180. The view's own offset of 30, 40 plays
    // no part; inside the window it is moved to 0, 0.
    EXPECT_EQ(window->getFrame(), URect(100, 100, 220, 180));
    EXPECT_EQ(std::u16string(window->getTitle()), u"Synth Setup");
    ASSERT_NE(windows.last, nullptr);
    EXPECT_TRUE(windows.last->visible) << "on the screen";
    EXPECT_TRUE(UDesktop::instance()->isWindowInFrontList(window));
    ASSERT_NE(window->getFirstChild(), nullptr);
    EXPECT_EQ(window->getFirstChild()->getFrame(), URect(0, 0, 120, 80));

    // Released by its own closing.
    window->addReference();
    window->closeWindow();
    EXPECT_TRUE(UDesktop::instance()->getChildWindows().empty());
    EXPECT_EQ(window->getReferenceCount(), 1);
    window->dropReference();
}
