// Tools: options with IDs (the first added is current; choosing one signals
// change 1 and configures the viewer), cursors by hover part, the size
// tool's cursors by the edges over an object, the manipulators the size,
// draw and line tools make, and clones without viewer or panel.
#include "edit/viewers/gtool.h"

#include <gtest/gtest.h>

#include "base/updatehandler.h"
#include "containers/iptr.h"
#include "edit/viewers/gmanipulationhook.h"
#include "edit/viewers/gselection.h"
#include "edit/viewers/gselecttool.h"
#include "edit/viewers/gsizemanipulator.h"
#include "edit/viewers/gstandardtools.h"
#include "gui/views/ucursor.h"
#include "support/editdoubles.h"

namespace Kestrovan {
namespace {

using KestrovanTest::NamedTool;

// Records the "ToolConfigure" messages and the changes it is told of.
class ConfiguredViewer : public GViewer {
public:
    ConfiguredViewer() : GViewer(URect(0, 0, 200, 100), "viewer") {}
    int32 handleMessage(FMessage& message) override {
        if (message.isMessage("ToolConfigure"))
            tags.push_back(message.getInt("OptionTag"));
        return 0;
    }
    // Knows a single object, found inside objectRect. Tests compare the pointer that the tool got
    // with the address of the member.
    CmObject* findObjectAt(const UPoint& p) override {
        return objectRect.containsPoint(Point(p.h, p.v)) ? &object : nullptr;
    }
    // Fills in the rectangle even for an object that isn't its own; the answer alone tells whether
    // it counts.
    bool getObjectRect(CmObject* o, URect& out) override {
        out = objectRect;
        return o == &object;
    }
    // Set by a test to decide whether the draw tool's manipulator gets a cross hair hook.
    bool isCrossHairEnabled() const override { return crossHairs; }
    std::vector<int64> tags;
    CmObject object;
    URect objectRect{20, 20, 60, 40};
    bool crossHairs = false;
};

// A dependent that keeps each change with its sender, in order, so a test can count the signals as
// well as read their numbers.
struct ChangeWatcher : CmObject {
    void objectUpdated(CmObject* changed, int32 message) override {
        seen.push_back({changed, message});
    }
    std::vector<std::pair<CmObject*, int32>> seen;
};

class GToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);  // changes reach the dependents through it
        for (const char* name : {"arrow", "cross", "pencil", "size-horizontal", "size-vertical",
                                 "size-sw-ne", "size-nw-se", "A", "B"}) {
            // The Held gives up its reference at the end of each pass; from then on the registry
            // is what keeps the cursor for the tests to find.
            Held<UCursor> cursor(new UCursor(nullptr));
            UCursor::registerCursor(name, cursor.get());
        }
    }
    // Empties the registry that SetUp filled, so each test registers its cursors afresh.
    void TearDown() override { UCursor::releaseRegistry(); }
    static UCursor* cursor(const char* name) { return UCursor::findCursor(name); }

    ConfiguredViewer viewer;
};

TEST_F(GToolTest, OptionsAreChosenByIndexSignallingAndConfiguringTheViewer) {
    Held<NamedTool> tool(new NamedTool);
    EXPECT_EQ(tool->getCurrentOptionIndex(), -1);
    tool->addOption("A", 3, nullptr, cursor("A"));
    tool->addOption("B", 7, nullptr, cursor("B"));
    EXPECT_EQ(tool->getCurrentOption(), 3) << "the first option added is current";
    EXPECT_TRUE(tool->hasOption("B", 7));
    // Both name and ID have to match: 3 is a known ID, but it belongs to "A".
    EXPECT_FALSE(tool->hasOption("B", 3));
    EXPECT_FALSE(tool->hasOption("Bee", 7));

    ChangeWatcher watcher;
    // Attached before the viewer is set, so the single change counted below also shows that
    // setViewer configures the viewer without signalling.
    tool->attachDependent(&watcher);
    tool->setViewer(&viewer);
    EXPECT_EQ(viewer.tags, std::vector<int64>{3}) << "a viewer given is told the option";
    tool->selectOptionIndex(1);
    EXPECT_EQ(tool->getCurrentOption(), 7);
    EXPECT_EQ(tool->getCurrentOptionIndex(), 1);
    EXPECT_EQ(viewer.tags, (std::vector<int64>{3, 7}));
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].second, 1);
    EXPECT_EQ(tool->getCursor(UPoint()), cursor("B"));

    // With two options the valid indexes are 0 and 1. An index outside them is ignored, neither
    // signalled nor clamped to the nearest option.
    tool->selectOptionIndex(5);
    tool->selectOptionIndex(-1);
    EXPECT_EQ(tool->getCurrentOption(), 7) << "no option there: nothing changes";
    EXPECT_EQ(watcher.seen.size(), 1u);

    // Unlike an index, an ID isn't checked against the options: 42 becomes current although no
    // option has it, so the index falls to -1 and there is no cursor or icon to give.
    tool->setCurrentOption(42);
    EXPECT_EQ(tool->getCurrentOptionIndex(), -1);
    EXPECT_EQ(tool->getCursor(UPoint()), nullptr) << "an unknown ID has no cursor";
    EXPECT_EQ(tool->getIcon(), nullptr);
    EXPECT_EQ(viewer.tags.back(), 42) << "the viewer hears every ID";
    // The ID -1 stands for no option. The tags are cleared after it is set, so what remains to be
    // seen is what setViewer sends by itself.
    tool->setCurrentOption(-1);
    viewer.tags.clear();
    tool->setViewer(&viewer);
    EXPECT_TRUE(viewer.tags.empty()) << "no option: no configuration";
    // The watcher is declared after the tool and so is destroyed first; it has to be detached
    // while it still exists.
    tool->detachDependent(&watcher);
    tool->setViewer(nullptr);
}

TEST_F(GToolTest, HoverPartsChooseTheCursorBeforeTheOptions) {
    // Indexed by hover part. Part 0 has no cursor of its own, which leaves the choice to the
    // current option.
    const char* expected[] = {nullptr,      "size-horizontal", "size-vertical",
                              "size-sw-ne", "size-nw-se",      "pencil"};
    Held<GSelectTool> select(new GSelectTool);
    Held<NamedTool> named(new NamedTool);
    named->addOption("A", 1, nullptr, cursor("A"));
    for (GTool* tool : {static_cast<GTool*>(select.get()), static_cast<GTool*>(named.get())})
        for (int32 part = 0; part <= 5; part++) {
            // A new tool already has part 0, so setting it reports no change; parts 1 to 5 each
            // differ from the one before and report one.
            EXPECT_TRUE(tool->setHoverPart(part) || part == 0);
            EXPECT_FALSE(tool->setHoverPart(part)) << "unchanged";
            // For part 0 the named tool falls back to the cursor of its option "A", and the select
            // tool, which was given no options, has none.
            UCursor* wanted = expected[part]        ? cursor(expected[part])
                              : tool == named.get() ? cursor("A")
                                                    : nullptr;
            EXPECT_EQ(tool->getCursor(UPoint()), wanted) << part;
        }
}

TEST_F(GToolTest, TheSizeToolShowsSizingOnlyWhereOneEdgeMoves) {
    // The object is (20, 20, 60, 40): its middle is at 40, 30.
    struct Case {
        int32 edges, h, v;
        const char* cursor;
    } cases[] = {
        {1, 50, 35, "size-vertical"},
        {2, 25, 25, "size-vertical"},
        {5, 25, 25, "size-vertical"},
        {5, 55, 25, "size-vertical"},
        {0xA, 25, 25, "size-vertical"},
        {0xA, 25, 35, "size-vertical"},
        {0xF, 25, 25, "arrow"},
        {0xF, 55, 35, "arrow"},
        {3, 25, 25, "arrow"},
        {0, 25, 25, "arrow"},
        {1, 5, 5, "arrow"},  // not over the object
    };
    // The edges are fixed when the tool is made, so each case makes its own. Mask 5 joins bits 1
    // and 4 and is tried left and right of the middle (25 and 55); 0xA joins 2 and 8 and is tried
    // above and below it (25 and 35). Both show the sizing cursor in either half, while 3 and 0xF
    // keep the arrow even over the object.
    for (const Case& c : cases) {
        Held<GSizeTool> tool(new GSizeTool(&viewer, c.edges));
        EXPECT_EQ(tool->getCursor(UPoint(c.h, c.v)), cursor(c.cursor))
            << c.edges << " at " << c.h << "," << c.v;
    }
    // The point is the one that gave the sizing cursor above, but without a viewer there is nobody
    // to ask for the object under it.
    Held<GSizeTool> without(new GSizeTool(nullptr, 1));
    EXPECT_EQ(without->getCursor(UPoint(25, 25)), cursor("arrow"));
}

TEST_F(GToolTest, TheSizeToolSelectsTheObjectAloneAndSizesItInTheViewer) {
    Held<GSizeTool> tool(new GSizeTool(&viewer, 4));
    CmObject other;
    // Selected beforehand so that the count of 1 further down proves that the selection was
    // replaced and not added to.
    viewer.getSelection()->add(&other);
    EXPECT_EQ(tool->createManipulator(&viewer, UPoint(5, 5)), nullptr) << "no object there";
    Held<GManipulator> made(tool->createManipulator(&viewer, UPoint(30, 30)));
    ASSERT_NE(made.get(), nullptr);
    // An assertion that ends the test, since the casts below rely on this class.
    ASSERT_TRUE(made->isOfClass(GSizeManipulator::kClassName, false));
    EXPECT_EQ(static_cast<GSizeManipulator*>(made.get())->getEdges(), 4);
    URect old;
    static_cast<GSizeManipulator*>(made.get())->getOldRect(old);
    EXPECT_EQ(old, viewer.objectRect);
    ASSERT_EQ(viewer.getSelection()->getCount(), 1);
    EXPECT_EQ(viewer.getSelection()->at(0), &viewer.object);
    EXPECT_EQ(tool->getFlags(), uint32(GTool::kSelectsObjects));
}

TEST_F(GToolTest, DrawAndLineToolsMakeTheirManipulators) {
    Held<GDrawTool> draw(new GDrawTool);
    EXPECT_TRUE(draw->isDrawTool());
    EXPECT_TRUE(draw->wantsCrossHair());
    EXPECT_EQ(draw->getSelectionKinds(), 1);
    EXPECT_EQ(draw->getCursor(UPoint()), cursor("pencil"));
    // The same tool is asked twice, so the hook has to depend on the viewer's setting at the time
    // the manipulator is made.
    for (bool crossHairs : {false, true}) {
        viewer.crossHairs = crossHairs;
        Held<GManipulator> made(draw->createManipulator(&viewer, UPoint(3, 4)));
        EXPECT_TRUE(made->isOfClass(GDirectManipulator::kClassName, false));
        int hooks = 0;
        // Adds up exact matches instead of stopping at the first, so a hook added twice would fail
        // as well.
        for (int32 i = 0; i < made->getHooks().getCount(); i++)
            hooks += made->getHooks().at(i)->isExactClass(GCrossHairCursorManipHook::kClassName);
        EXPECT_EQ(hooks, crossHairs ? 1 : 0);
    }
    Held<GLineTool> line(new GLineTool);
    Held<GManipulator> made(line->createManipulator(&viewer, UPoint(3, 4)));
    EXPECT_TRUE(made->isOfClass(GLineManipulator::kClassName, false));
    EXPECT_EQ(line->getCursor(UPoint()), cursor("cross"));
    EXPECT_FALSE(line->wantsCrossHair());
    // The line tool wants no cross hair until this option is set, whereas the draw tool wanted one
    // from the start.
    line->setCrossHairOption(1);
    EXPECT_TRUE(line->wantsCrossHair());
}

TEST_F(GToolTest, NamesAndClassesOfTheTools) {
    Held<GSelectTool> select(new GSelectTool(nullptr, true));
    Held<GSizeTool> size(new GSizeTool(nullptr, 3));
    Held<GDrawTool> draw(new GDrawTool);
    Held<GLineTool> line(new GLineTool);
    struct Case {
        GTool* tool;
        const char* name;
        const char16_t* title;
        const char* className;
    } cases[] = {
        {select.get(), "Select Tool", u"Object Selection", "GSelectTool"},
        {size.get(), "Size Tool", u"Size Objects", "GSizeTool"},
        {draw.get(), "Draw Tool", u"Draw", "GDrawTool"},
        {line.get(), "Curve Tool", u"Line", "GLineTool"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.tool->getName(), c.name);
        // Made into a string because comparing two char16_t pointers would compare addresses, not
        // text.
        EXPECT_EQ(std::u16string(c.tool->getTitle()), c.title);
        EXPECT_TRUE(c.tool->isExactClass(c.className));
        EXPECT_TRUE(c.tool->isOfClass("GTool", true));
        EXPECT_TRUE(c.tool->isOfClass("FObject", true));
        EXPECT_EQ(c.tool->getIcon(), nullptr) << "no skin: no icon";
        EXPECT_TRUE(c.tool->isAvailable());
    }
    // Compares the whole set of flags, so an extra one would fail as much as a missing one.
    EXPECT_EQ(select->getFlags(), uint32(GTool::kSelectsObjects | GTool::kPalette));
    EXPECT_EQ(select->getSelectionKinds(), 1);
}

TEST_F(GToolTest, ClonesKeepOptionsAndSettingsButNoViewerOrModifiers) {
    Held<GSizeTool> tool(new GSizeTool(&viewer, 6));
    tool->addOption("A", 3, nullptr, cursor("A"));
    tool->addOption("B", 7, nullptr, nullptr);
    // From here on the settings are moved away from what a new tool has, so that a clone that lost
    // one would show it. The second option is chosen so that the copy's 7 can't come from the rule
    // that the first option added is current.
    tool->selectOptionIndex(1);
    tool->setModifiers(4);
    tool->setHoverPart(2);
    tool->setCrossHairOption(1);
    tool->setFlags(tool->getFlags() | GTool::kHidden);
    // The Held takes over the clone's reference. The cast relies on clone() making the same class,
    // which the next line checks.
    Held<GSizeTool> copy(static_cast<GSizeTool*>(tool->clone()));
    EXPECT_TRUE(copy->isExactClass("GSizeTool"));
    EXPECT_EQ(copy->getEdges(), 6);
    EXPECT_EQ(copy->getViewer(), nullptr);
    EXPECT_EQ(copy->getOptionPanel(), nullptr);
    EXPECT_EQ(copy->getModifiers(), 0);
    EXPECT_EQ(copy->getHoverPart(), 2);
    EXPECT_EQ(copy->getCurrentOption(), 7);
    EXPECT_TRUE(copy->wantsCrossHair());
    EXPECT_TRUE(copy->isHidden());
    ASSERT_EQ(copy->countOptions(), 2);
    // The option objects differ, yet the cursor in them is the same registered one and isn't
    // duplicated.
    EXPECT_NE(copy->getOption(0), tool->getOption(0)) << "the options are cloned";
    EXPECT_EQ(copy->getOption(0)->getCursor(), cursor("A"));
    // The viewer belongs to the fixture and outlives the tool, so the link between them is cut
    // first.
    tool->setViewer(nullptr);
}

TEST_F(GToolTest, WithoutOptionsOrPanelMakerNoPanelOpens) {
    Held<NamedTool> tool(new NamedTool);
    tool->openOptionPanel(nullptr);
    EXPECT_EQ(tool->getOptionPanel(), nullptr);
    tool->addOption("A", 1, nullptr, nullptr);
    // The maker is static and shared by all tools, so it is saved here and put back right after
    // the call; otherwise later tests would run without one.
    auto maker = GTool::optionPanelMaker;
    GTool::optionPanelMaker = nullptr;
    tool->openOptionPanel(nullptr);
    GTool::optionPanelMaker = maker;
    EXPECT_EQ(tool->getOptionPanel(), nullptr);
    tool->updateOptionPanel(true);  // nothing open: nothing happens
}

}  // namespace
}  // namespace Kestrovan
