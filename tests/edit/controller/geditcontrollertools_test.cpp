// The edit controller's tool choice: one tool per class collected across
// the units (hidden tools only on request, keeping their index), the tool
// commands (next and previous wrap, the current tool cycles its options,
// "Tool 10" clamps), option changes copied to the viewers' clones, the tool
// group with its buttons, the menu entries and the stored tool settings.
#include <gtest/gtest.h>

#include "containers/cmarray.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "edit/commands/gaction.h"
#include "edit/preferences/gpreferencemanager.h"
#include "edit/controller/geditcontroller.h"
#include "edit/preferences/gpreferencevalue.h"
#include "edit/viewers/gselecttool.h"
#include "edit/viewers/gstandardtools.h"
#include "editcontrollerdoubles.h"
#include "gui/controls/uradiogroup.h"
#include "gui/menus/umenu.h"
#include "gui/popups/gtoolbutton.h"
#include "gui/values/unumericvalue.h"
#include "support/editdoubles.h"
#include "support/memorydefaults.h"
#include "support/toolskin.h"

namespace Kestrovan {
namespace {

using KestrovanTest::LoggingUnit;
using KestrovanTest::NamedTool;

// A tool of its own class with n options (IDs 10, 11, ...).
NamedTool* toolWithOptions(const char* name, int32 n, bool hidden = false) {
    auto* tool = new NamedTool(name, name);
    // Option IDs start at 10 while option indexes start at 0, so the two differ: with n = 3 the
    // IDs are 10, 11 and 12, and index 2 is ID 12.
    for (int32 i = 0; i < n; i++) tool->addOption(name, 10 + i, nullptr, nullptr);
    // The flag is added to those already set, so other flags of the tool survive.
    if (hidden)
        tool->setFlags(tool->getFlags() | GTool::kHidden);
    return tool;
}

class EditControllerTools : public ::testing::Test {
protected:
    // The tools go into the unit before the unit goes to the controller, so the controller finds a
    // full list when it is added. The controller takes over the new unit's reference; the returned
    // pointer is only for looking at it.
    LoggingUnit* addUnit(std::vector<GTool*> tools) {
        auto* unit = new LoggingUnit(log, "unit");
        for (GTool* tool : tools) unit->getTools().add(tool);
        edit->addUnit(unit);
        return unit;
    }
    // A unit with tools A (2 options), B (none), C (3 options).
    LoggingUnit* standardUnit() {
        return addUnit({toolWithOptions("A", 2), toolWithOptions("B", 0), toolWithOptions("C", 3)});
    }
    // Runs a command by name, past the message handling. With checkOnly the controller only
    // answers whether it would take the command and must change nothing.
    bool command(const char* name, bool checkOnly = false) {
        GAction action("Tool", name);
        return edit->interpretToolCommand(&action, checkOnly);
    }
    int32 index() { return edit->getToolIndexValue()->getValue(); }
    GTool* current(LoggingUnit* unit) { return unit->getCurrentTool(); }
    // Flattens the controller's collected tools to their names, so that one comparison checks
    // order, count and hidden tools together.
    std::vector<std::string> names(bool withHidden) {
        CmArray tools;
        edit->collectTools(tools, withHidden);
        std::vector<std::string> out;
        for (int32 i = 0; i < tools.getCount(); i++)
            out.push_back(static_cast<GTool*>(tools.at(i))->getName());
        return out;
    }

    // Declared before the controller, so destroyed after it: the units are given this log and die
    // with the controller.
    std::vector<std::string> log;
    Held<GEditController> edit{new GEditController};
};

TEST_F(EditControllerTools, OneToolPerClassAcrossUnitsHiddenOnlyOnRequest) {
    // Kept in a variable because the test later checks identity: of two select tools, the
    // collected one must be this very object.
    auto* select1 = new GSelectTool;
    addUnit({select1, new GDrawTool});
    // Repeats both classes of the first unit and adds two new ones around them, so 2 + 4 tools
    // must shrink to 4 entries, in the order in which each class is first met.
    addUnit({new GSelectTool, new GDrawTool, toolWithOptions("H", 0, true), new GLineTool});
    CmArray tools;
    ASSERT_TRUE(edit->collectTools(tools, true));
    ASSERT_EQ(tools.getCount(), 4);
    EXPECT_EQ(tools.at(0), select1) << "the first unit's tool of a class";
    EXPECT_EQ(names(true),
              (std::vector<std::string>{"Select Tool", "Draw Tool", "H", "Curve Tool"}));
    EXPECT_EQ(names(false), (std::vector<std::string>{"Select Tool", "Draw Tool", "Curve Tool"}));
    // Indexes run from 0, so 4 tools give a maximum of 3. Without the hidden one it would be 2,
    // and every index after "H" would shift.
    EXPECT_EQ(edit->getToolIndexValue()->getMax(), 3) << "the index counts the hidden tool";
    EXPECT_TRUE(edit->hasToolChoice());
    // The lookup goes by class name, not by the name shown: this class calls itself "Curve Tool".
    // It stands at 3 because "H" keeps 2.
    edit->selectToolByClass("GLineTool");
    EXPECT_EQ(index(), 3);
    edit->selectToolByClass("GSizeTool");
    EXPECT_EQ(index(), 3) << "no such class: nothing changes";
}

TEST_F(EditControllerTools, ToolCommandsStepWrapCycleAndClamp) {
    LoggingUnit* unit = standardUnit();
    // Each case starts at tool "from" with all options at their first and gives the tool and
    // option expected afterwards. A command that lands on another tool leaves that tool's option
    // at 0; one that lands on the current tool moves its option on, as "Tool 3" from 2 does (0 to
    // 1). "Tool 10" from 1 exceeds the three tools and becomes the last, index 2.
    struct Case {
        int32 from;
        const char* name;
        int32 to;
        // It is -1 for tool B, which has no options at all.
        int32 optionOfTo;  // the option index of the tool at "to" afterwards
    } cases[] = {
        {0, "Next Tool", 1, -1},    {2, "Next Tool", 0, 0}, {0, "Previous Tool", 2, 0},
        {1, "Previous Tool", 0, 0}, {0, "Tool 3", 2, 0},    {2, "Tool 3", 2, 1},
        {0, "Tool 1", 0, 1},        {1, "Tool 10", 2, 0},   {0, "C", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.from));
        // The cases share one unit, so options must be reset: "Tool 3" from 2 leaves C at option
        // 1, and the later "Tool 10" case expects C at 0.
        for (int32 i = 0; i < 3; i++) {
            GTool* tool = static_cast<GTool*>(unit->getTools().at(i));
            if (tool->countOptions())
                tool->selectOptionIndex(0);
        }
        // Selecting an index must not cycle options, even when it is already the current one. The
        // sixth case depends on this: it starts at 2, where the fifth ended, and counts on option
        // 0 before its command.
        edit->selectToolIndex(c.from);
        ASSERT_TRUE(command(c.name));
        // The controller's index and the unit's own current tool are checked apart, since a
        // selection has to reach both.
        EXPECT_EQ(index(), c.to);
        EXPECT_EQ(current(unit)->getName(),
                  static_cast<GTool*>(unit->getTools().at(c.to))->getName());
        EXPECT_EQ(current(unit)->getCurrentOptionIndex(), c.optionOfTo);
    }
}

TEST_F(EditControllerTools, ASingleToolCyclesItsOptionsAndAskingNeverActs) {
    LoggingUnit* unit = addUnit({toolWithOptions("A", 2)});
    // No tool was selected here: adding the unit is enough to give it a current tool.
    GTool* tool = current(unit);
    // With one tool the next tool is the current one again, so the command falls to its options
    // and moves from 0 to 1.
    EXPECT_TRUE(command("Next Tool"));
    EXPECT_EQ(tool->getCurrentOptionIndex(), 1);
    EXPECT_TRUE(command("Previous Tool"));
    EXPECT_EQ(tool->getCurrentOptionIndex(), 0) << "wraps to the first option";
    // Only one tool exists, yet the question is answered with true, because it is about the
    // command's name and not about a tenth tool.
    EXPECT_TRUE(command("Tool 10", true)) << "asking answers true whatever exists";
    EXPECT_TRUE(command("Next Tool", true));
    // Still 0 after two questions: had asking for "Next Tool" acted, the option would be 1.
    EXPECT_EQ(tool->getCurrentOptionIndex(), 0);
    EXPECT_FALSE(command("Unknown Tool", true));
    // The numbered commands end at "Tool 10". A higher number is an unknown name and is not
    // clamped as "Tool 10" is.
    EXPECT_FALSE(command("Tool 11"));
    EXPECT_FALSE(command("tool 1")) << "names compare exactly";

    // Without any tool even a known command is refused, in contrast to "Tool 10" above, which
    // needs just one tool to be accepted.
    Held<GEditController> empty(new GEditController);
    GAction next("Tool", "Next Tool");
    EXPECT_FALSE(empty->interpretToolCommand(&next, true)) << "no tools: not handled";
    FMessage ask("CanInterpret");
    // The action lives on the stack, so the message may only borrow it and must not release it.
    ask.setObject("Action", &next, FMessage::kBorrow);
    // The same refusal seen through the message path: 0 stands for not handled.
    EXPECT_EQ(empty->handleMessage(ask), 0);
}

TEST_F(EditControllerTools, AnOptionChangeReachesTheViewersClonesOfTheSameClass) {
    LoggingUnit* unit = standardUnit();
    KestrovanTest::RecordingViewer viewer;
    // The flag has to be set before a tool is selected, because it makes the viewer take a tool of
    // its own from the unit's current one.
    viewer.setViewerFlags(GViewer::kFollowsUnitTool);
    unit->addViewer(&viewer);
    // Tool C is chosen for its three options, which leave room for a change from the first to the
    // last.
    edit->selectToolIndex(2);
    GTool* clone = viewer.getTool();
    ASSERT_NE(clone, nullptr);
    // The viewer must hold a separate object. If it shared the unit's tool, the option check below
    // would pass without any copying.
    ASSERT_NE(clone, current(unit));
    EXPECT_EQ(clone->getCurrentOption(), 10);
    // The setter takes an index and the clone is asked for an ID: index 2 is ID 10 + 2 = 12.
    edit->setToolOptionIndex(2);
    EXPECT_EQ(edit->getToolOptionIndex(), 2);
    EXPECT_EQ(clone->getCurrentOption(), 12);
    // The viewer is a local and dies before the fixture's unit, so it has to leave the unit first.
    // Clearing its tool then gives up the clone.
    unit->removeViewer(&viewer);
    viewer.setTool(nullptr);
}

TEST_F(EditControllerTools, ToolSettingsRoundTripAndAStoredIndexOutOfRangeSelectsToolZero) {
    standardUnit();
    // Neither value is a default, so reading them back proves that they were really stored: tool 2
    // with option 1.
    edit->selectToolIndex(2);
    edit->setToolOptionIndex(1);
    Held<FAttributes> stored(FAttributes::newTree());
    ASSERT_TRUE(edit->saveToolSettings(*stored));
    int64 value = 0;
    EXPECT_TRUE(stored->getInt64("SelectedToolIndex", value));
    EXPECT_EQ(value, 2);
    // Each tool's option is stored under the tool's name, next to the one entry for the selected
    // index.
    EXPECT_TRUE(stored->getInt64("B", value));
    EXPECT_EQ(value, -1) << "a tool without options stores -1";

    // A second controller with tools of the same names but separate objects, so whatever it shows
    // after loading can only come from the stored tree.
    Held<GEditController> other(new GEditController);
    LoggingUnit* unit = new LoggingUnit(log, "other");
    for (const char* name : {"A", "B", "C"})
        unit->getTools().add(toolWithOptions(name, name[0] == 'B' ? 0 : name[0] == 'A' ? 2 : 3));
    other->addUnit(unit);
    // The tools must be in place before loading, because the stored entries are matched to
    // existing tools.
    ASSERT_TRUE(other->loadToolSettings(*stored));
    EXPECT_EQ(other->getToolIndexValue()->getValue(), 2);
    EXPECT_EQ(other->getToolOptionIndex(), 1);

    // The valid indexes are 0 to 2. The load still succeeds with 7, but falls back to tool 0
    // instead of clamping to the last tool.
    stored->setInt64("SelectedToolIndex", 7);
    ASSERT_TRUE(other->loadToolSettings(*stored));
    EXPECT_EQ(other->getToolIndexValue()->getValue(), 0);
    // An empty tree has no settings to load, which is reported as failure, unlike the bad index
    // above.
    Held<FAttributes> bare(FAttributes::newTree());
    EXPECT_FALSE(other->loadToolSettings(*bare));
    // A controller without tools refuses both ways, even when the tree it is offered is filled.
    Held<GEditController> none(new GEditController);
    EXPECT_FALSE(none->saveToolSettings(*bare));
    EXPECT_FALSE(none->loadToolSettings(*stored));
}

TEST_F(EditControllerTools, TheToolGroupPlacesVisibleButtonsWithoutGaps) {
    // Must exist before the group is made, since the buttons take their bitmaps from the skin.
    KestrovanTest::ToolSkin skin;
    // The second argument sets the palette flag. The tool has no options of its own, so its bitmap
    // shows that the flag alone is enough.
    auto* palette = new GSelectTool(nullptr, true);
    addUnit(
        {toolWithOptions("A", 0), toolWithOptions("H", 0, true), palette, toolWithOptions("C", 2)});
    // The caller owns the returned group, hence the holder. Its frame starts at 5,6, but the
    // buttons below count from 0,0, because children are placed in the group's own coordinates.
    Held<UView> group(edit->createToolGroup(URect(5, 6, 7, 8)));
    ASSERT_NE(group.get(), nullptr);
    ASSERT_TRUE(group->isOfClass(URadioGroup::kClassName, false));
    // The group works on the controller's index value itself, not on a copy, so a button and the
    // tool selection cannot drift apart.
    EXPECT_EQ(static_cast<URadioGroup*>(group.get())->getValue(), edit->getToolIndexValue());
    std::vector<URect> frames;
    std::vector<UBitmap*> bitmaps;
    // The hidden tool gets a child too, an empty one from 32,0 to 32,0. That keeps the child's
    // position equal to the tool's index, while the next button also starts at 32.
    for (UView* child = group->getFirstChild(); child; child = group->getChildAfter(child)) {
        ASSERT_TRUE(child->isOfClass(GToolButton::kClassName, false));
        frames.push_back(child->getFrame());
        bitmaps.push_back(static_cast<GToolButton*>(child)->getBitmap());
    }
    // Plain tools get the plain bitmap, tools with options or the palette
    // flag the options one; the hidden tool takes no room.
    EXPECT_EQ(frames, (std::vector<URect>{URect(0, 0, 32, 32), URect(32, 0, 32, 0),
                                          URect(32, 0, 64, 32), URect(64, 0, 96, 32)}));
    // Bitmaps are compared by pointer, so both must be found in the skin first; two null pointers
    // would otherwise compare equal.
    UBitmap* plain = GTool::findSkinBitmap("bmOnOffButtonJoinedM");
    UBitmap* options = GTool::findSkinBitmap("bmOnOffButtonJoinedMO");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(bitmaps, (std::vector<UBitmap*>{plain, plain, options, options}));

    // With no tools there is no group at all, rather than an empty one.
    Held<GEditController> none(new GEditController);
    EXPECT_EQ(none->createToolGroup(URect()), nullptr);
}

TEST_F(EditControllerTools, MenuEntriesForEveryVisibleToolWhenThereIsAChoice) {
    addUnit({new GSelectTool, toolWithOptions("H", 0, true), new GDrawTool});
    Held<UMenu> menu(new UMenu);
    edit->addToolMenuItems(menu.get());
    // Three tools, one of them hidden, give two entries. The hidden one leaves no placeholder
    // here, unlike in the tool group.
    ASSERT_EQ(menu->countItems(), 2);
    // The entry's title is not the tool's name: "Select Tool" appears as "Object Selection" and
    // "Draw Tool" as "Draw".
    EXPECT_EQ(std::u16string(menu->getItem(0)->getTitle()), u"Object Selection");
    EXPECT_EQ(std::u16string(menu->getItem(1)->getTitle()), u"Draw");

    Held<GEditController> single(new GEditController);
    auto* unit = new LoggingUnit(log, "single");
    unit->getTools().add(new GSelectTool);
    single->addUnit(unit);
    Held<UMenu> empty(new UMenu);
    single->addToolMenuItems(empty.get());
    EXPECT_EQ(empty->countItems(), 0) << "a single tool gets no entries";
}

// --- The popup-toolbox preference ----------------------------------------------------------

TEST(EditControllerPreference, ThePopupToolboxPreferenceMirrorsTheSettingAndItsDefaults) {
    GEditController::registerPopupToolboxPreference();  // nothing without a manager
    // Stands in for the stored defaults and has to exist before the preference is registered and
    // bound to them.
    KestrovanTest::MemoryDefaultPool pool;
    Held<GPreferenceManager> manager(new GPreferenceManager);
    GPreferenceManager::setInstance(manager.get());
    // Set to 1 before registering, so that the binding has a known value to store. The reload at
    // the end depends on it.
    GEditController::setPopupToolboxSetting(1);
    GEditController::registerPopupToolboxPreference();
    // The global pointer is cleared at once, because the manager belongs to this test and ends
    // with it.
    GPreferenceManager::setInstance(nullptr);

    // The path runs from the outer group to the preference, and the null pointer ends it.
    const char16* path[] = {u"Editing", u"Tools", u"Popup Toolbox on right Click", nullptr};
    CmObject* found = manager->findPreference(path);
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->isOfClass("GPrefBoolValue", true));
    auto* preference = static_cast<GPrefBoolValue*>(found);
    String where;
    ASSERT_TRUE(preference->getDefaultsPath(where));
    EXPECT_STREQ(where.chars8(), "GEditorPopup Toolbox");
    EXPECT_EQ(pool.asked.front(), "GEditor/0+");

    // Changing the preference must write through to the controller's setting: 1 becomes 0 without
    // any further call.
    preference->getValue()->setValueAndPerform(0);
    EXPECT_EQ(GEditController::getPopupToolboxSetting(), 0);
    preference->loadFromDefaults();  // the stored 1 from binding
    EXPECT_EQ(GEditController::getPopupToolboxSetting(), 1);
}

}  // namespace
}  // namespace Kestrovan
