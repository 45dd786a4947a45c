// The select tool decides at the press from the selection, the object
// under the mouse and the modifier keys: plain clicks select alone, Command
// toggles, Shift toggles or bands, Option selects alone; double clicks open
// (with the object when it is the only one selected) and a Shift double
// click fires "Select Equal Vertical"; a drag drags the whole selection
// with the keys of the "Drag & Drop" modifier set (2/3/4 without it).
#include "edit/viewers/gselecttool.h"

#include <gtest/gtest.h>

#include "containers/iptr.h"
#include "edit/commands/gcommand.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/viewers/gselection.h"
#include "gui/views/iplatformpasteboard.h"
#include "manipulatorfixture.h"
#include "support/freshprocess.h"
#include "support/plainelement.h"
#include "support/scopededitmodifiers.h"

namespace Kestrovan {
namespace {

using KestrovanTest::Element;

// A viewer whose objects lie where the test placed them and which answers
// the selection's rectangle.
class PickViewer : public KestrovanTest::TrackViewer {
public:
    // Answers the first placed object whose rectangle contains the point; null stands for a press
    // on empty space.
    CmObject* findObjectAt(const UPoint& p) override {
        for (auto& placed : objects)
            if (placed.second.containsPoint(Point(p.h, p.v)))
                return placed.first;
        return nullptr;
    }
    bool getSelectionRect(GSelection*, URect& out) override {
        // A fixed, recognizable rectangle, so that a test can tell that the drag's image rectangle
        // came from here.
        out = URect(1, 2, 3, 4);
        return true;
    }
    void selectionWillChange(GSelection*) override { log.push_back("will"); }
    void selectionChanged(GSelection*) override { log.push_back("changed"); }
    int32 handleMessage(FMessage& message) override {
        // Records the name of the action and its "Object", which is null when the action carries
        // none, and answers what the test chose in openAnswer. Other messages are answered 0.
        if (message.isMessage("Interpret"))
            if (auto* action = static_cast<GAction*>(message.getObject("Action"))) {
                opened.push_back(action->getName().chars8());
                openedWith.push_back(action->getObject("Object"));
                return openAnswer;
            }
        return 0;
    }
    std::vector<std::string> log, opened;
    std::vector<CmObject*> openedWith;
    // Set to 0 by a test to play a viewer that does not handle "Open".
    int32 openAnswer = 1;
};

// What a drag the tool started looked like.
struct DragSeen {
    int count = 0;
    uint32 state = 0;
    URect image;
    // The pack's answer for modifier word 8, Control, which is a copy only when the "Drag & Drop"
    // set says so.
    bool copiesWithControl = false;
    // How many objects were selected at the moment the drag started.
    int32 selected = 0;
};
// The replacement drag function captures nothing, so it finds the running test's record through
// this pointer, which SetUp sets and TearDown clears.
DragSeen* seen = nullptr;

class GSelectToolTest : public KestrovanTest::ManipulatorFixture {
protected:
    void SetUp() override {
        // The base fixture must run first: it makes the viewer that is then taken out and
        // replaced.
        ManipulatorFixture::SetUp();
        owner.removeView(viewer);
        viewer->dropReference();
        // Both pointers name one object: viewer is what the base fixture works with, pick gives
        // access to the recorded messages.
        viewer = pick = new PickViewer;
        owner.addView(viewer);
        // Squares of 20 with gaps of 10, so at v = 20 a press at h = 15 hits a and one at 45 hits
        // b, while (150, 100) hits nothing.
        viewer->objects = {{&a, URect(10, 10, 30, 30)},
                           {&b, URect(40, 10, 60, 30)},
                           {&c, URect(70, 10, 90, 30)},
                           {&d, URect(100, 10, 120, 30)}};
        tool = new GSelectTool;
        viewer->setTool(tool);
        // The drag function is shared by the whole process, so the old one is kept here and put
        // back in TearDown.
        previousDrag = PlatformPasteboard::startPasteboardDrag;
        seen = &drag;
        // Stands in for the platform's drag: it copies what the current pack says while the tool
        // is starting the drag, and returns 0 at once without moving anything.
        PlatformPasteboard::startPasteboardDrag = [](UView*, IDataSource*, UBitmap*,
                                                     const Point*) -> int32 {
            UDragPack* pack = UDragPack::getCurrent();
            seen->count++;
            seen->state = pack->getState();
            seen->image = pack->getImageRect();
            seen->copiesWithControl = pack->wantsCopy(8);
            seen->selected =
                static_cast<GViewer*>(pack->getSourceView())->getSelection()->getCount();
            return 0;
        };
    }
    // Undoes SetUp before the base fixture clears up: the tool leaves the viewer before the test
    // drops its reference, and the replacement viewer is left to the base.
    void TearDown() override {
        PlatformPasteboard::startPasteboardDrag = previousDrag;
        seen = nullptr;
        viewer->setTool(nullptr);
        tool->dropReference();
        ManipulatorFixture::TearDown();
    }
    void select(const std::vector<CmObject*>& objects) {
        GSelection* selection = viewer->getSelection();
        selection->removeAll();
        for (CmObject* object : objects) selection->add(object);
        pick->log.clear();
    }
    // Keeps the list order, so the tests also check where a newly added object lands.
    std::vector<CmObject*> selection() {
        std::vector<CmObject*> out;
        GSelection* s = viewer->getSelection();
        for (int32 i = 0; i < s->getCount(); i++) out.push_back(s->at(i));
        return out;
    }
    // One press at the point with the modifiers; drag and double click as
    // the platform answers them.
    GManipulator* press(int32 h, int32 v, int32 modifiers, bool dragged = false,
                        bool twice = false) {
        // The modifier words are bits: 1 Shift, 2 Option, 4 Command, 8 Control, so 5 is Shift with
        // Command.
        hold(modifiers);
        platform.dragAnswer = dragged;
        platform.doubleClickAnswer = twice;
        clocked->setMouseEvent(Point(h, v), 1);
        // Asks the tool directly instead of going through the viewer's mouse-down, so the
        // manipulator comes back without its gesture being run and the caller has to hold it.
        return tool->createManipulator(viewer, UPoint(h, v));
    }

    Element a, b, c, d;
    PickViewer* pick = nullptr;
    GSelectTool* tool = nullptr;
    DragSeen drag;
    decltype(PlatformPasteboard::startPasteboardDrag) previousDrag = nullptr;
};

// The expected lists follow from the toggling rule: Command at 45 with a and c selected appends b
// at the end. Shift+Command at 15 with a and b selected leaves a alone, where a toggle would have
// left b.
TEST_F(GSelectToolTest, ClicksChangeTheSelectionByTheModifiers) {
    struct Case {
        const char* what;
        std::vector<CmObject*> before;
        int32 h, modifiers;
        std::vector<CmObject*> after;
    } cases[] = {
        {"plain on an unselected object", {&b, &c, &d}, 15, 0, {&a}},
        {"plain on one of three selected", {&a, &b, &c}, 45, 0, {&b}},
        {"Command on a selected object", {&a, &b, &c}, 45, 4, {&a, &c}},
        {"Command on an unselected object", {&a, &c}, 45, 4, {&a, &c, &b}},
        {"Shift on an unselected object", {&a}, 45, 1, {&a, &b}},
        {"Shift on a selected object", {&a, &b}, 45, 1, {&a}},
        {"Option on an unselected object", {&a, &c}, 45, 2, {&b}},
        {"Shift+Command on one of several", {&a, &b}, 15, 5, {&a}},
        {"Control alone counts as plain", {&b, &c}, 15, 8, {&a}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        select(k.before);
        Held<GManipulator> answer(press(k.h, 20, k.modifiers));
        ASSERT_NE(answer.get(), nullptr);
        // The selection was already changed while the manipulator was being made, so what comes
        // back has nothing to track and only reports the press as handled.
        EXPECT_TRUE(answer->isOfClass(GNullManipulator::kClassName, false));
        EXPECT_TRUE(answer->interpret()) << "the click counts as handled";
        EXPECT_EQ(selection(), k.after);
        EXPECT_EQ(drag.count, 0);
    }
}

TEST_F(GSelectToolTest, EmptySpaceEmptiesTheSelectionUnlessShiftOrCommandThenBands) {
    // No key, Shift, Command and Option; Option empties the selection just as a plain press does.
    for (int32 modifiers : {0, 1, 4, 2}) {
        SCOPED_TRACE(modifiers);
        select({&a, &b});
        // The viewer serves all rounds, so entries from the last one must go or the check for a
        // single entry would fail.
        viewer->selected.clear();
        Held<GManipulator> answer(press(150, 100, modifiers));
        ASSERT_NE(answer.get(), nullptr);
        EXPECT_TRUE(answer->isOfClass(GSelectManipulator::kClassName, false));
        bool keeps = modifiers == 1 || modifiers == 4;
        EXPECT_EQ(selection().size(), keeps ? 2u : 0u);
        ASSERT_EQ(viewer->selected.size(), 1u) << "objectSelected is told of the empty press";
        EXPECT_EQ(viewer->selected[0], nullptr);
    }
}

// The press lands on b, yet b is not added as it would be by a Shift click; the drag makes it the
// start of a band, and no object drag begins.
TEST_F(GSelectToolTest, ShiftDragBandsFromTheObjectAndKeepsTheSelection) {
    select({&c});
    Held<GManipulator> answer(press(45, 20, 1, true));
    ASSERT_NE(answer.get(), nullptr);
    EXPECT_TRUE(answer->isOfClass(GSelectManipulator::kClassName, false));
    EXPECT_EQ(selection(), std::vector<CmObject*>{&c});
    EXPECT_EQ(drag.count, 0);
}

TEST_F(GSelectToolTest, DoubleClicksOpenWithTheObjectOnlyWhenItIsAlone) {
    // Outside a window the viewer itself gets "Open".
    owner.removeView(viewer);
    select({});
    // Nothing was selected before, so a is the only object and goes along with "Open". With a and
    // b selected, in the next two presses, the object is null.
    Held<GManipulator> alone(press(15, 20, 0, false, true));
    select({&a, &b});
    Held<GManipulator> both(press(15, 20, 0, false, true));
    pick->openAnswer = 0;
    Held<GManipulator> unanswered(press(15, 20, 0, false, true));
    EXPECT_EQ(pick->opened, (std::vector<std::string>{"Open", "Open", "Open"}));
    EXPECT_EQ(pick->openedWith, (std::vector<CmObject*>{&a, nullptr, nullptr}));
    EXPECT_TRUE(alone->interpret());
    EXPECT_TRUE(both->interpret());
    EXPECT_FALSE(unanswered->interpret()) << "an Open nobody handles leaves the press unhandled";
    // Put back so that the fixture's clean-up finds the viewer where it expects it.
    owner.addView(viewer);
}

TEST_F(GSelectToolTest, ShiftDoubleClickSelectsAloneAndFiresSelectEqualVertical) {
    // The last command is shared state; overwriting its name makes sure that the check below
    // cannot pass on one left by an earlier test.
    GCommandManager::getLastCommand().setName("none");
    select({&b, &c});
    Held<GManipulator> first(press(15, 20, 1));
    EXPECT_EQ(selection(), (std::vector<CmObject*>{&b, &c, &a})) << "the first click toggles";
    // The second click does not toggle a out again: from b, c and a it leaves a alone, and then
    // the command is fired.
    Held<GManipulator> second(press(15, 20, 1, false, true));
    EXPECT_EQ(selection(), std::vector<CmObject*>{&a});
    EXPECT_TRUE(second->interpret());
    EXPECT_STREQ(GCommandManager::getLastCommand().getCategory().chars8(), "Edit");
    EXPECT_STREQ(GCommandManager::getLastCommand().getName().chars8(), "Select Equal Vertical");
}

TEST_F(GSelectToolTest, ADragTakesTheWholeSelectionWithTheDragAndDropKeys) {
    // Gives copy the word 8, unlike the default 2, so the Control check below shows that the set
    // was consulted.
    KestrovanTest::ScopedEditModifiers keys(GSelectTool::kDragSet,
                                            {{GSelectTool::kCopyEntry, 8},
                                             {GSelectTool::kSharedCopyEntry, 9},
                                             {GSelectTool::kConstraintEntry, 4}});
    struct Case {
        int32 modifiers;
        std::vector<CmObject*> before;
        int32 selected;
        bool constrained;
    } cases[] = {
        {0, {&a, &b, &c}, 3, false},  // plain drag of one of three selected
        {2, {&a, &b, &c}, 3, false},  // Option on one of several drags them all
        {4, {&b}, 1, true},           // Command: constrained, the object selected alone
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.modifiers);
        // Resets the record for each round; it is assigned in place, so the seen pointer stays
        // valid.
        drag = DragSeen();
        select(k.before);
        Held<GManipulator> answer(press(15, 20, k.modifiers, true));
        EXPECT_TRUE(answer->interpret());
        ASSERT_EQ(drag.count, 1);
        EXPECT_EQ(drag.selected, k.selected);
        // Holding 4 matches the set's constraint word. Here b was selected but a was pressed, so
        // the drag takes a alone: one object, not two.
        EXPECT_EQ((drag.state & UDragPack::kConstrainAlways) != 0, k.constrained);
        EXPECT_TRUE(drag.copiesWithControl) << "the set's copy word decides";
        EXPECT_EQ(drag.image, URect(1, 2, 3, 4));
    }
    EXPECT_EQ(GSelectTool::getCopyModifiers(), 8);
    EXPECT_EQ(GSelectTool::getSharedCopyModifiers(), 9);
    EXPECT_EQ(GSelectTool::getConstraintModifiers(), 4);
}

TEST_F(GSelectToolTest, WithoutTheDragAndDropSetTheKeysAreTheDefaultsAndTheDragPlain) {
    // This style runs the test binary again for the child process, so sets registered by other
    // tests are not there and the defaults can be seen.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failed checks in the child reach the parent only through its exit code, hence the closing
    // call and the expected 0. Without the set the drag is unconstrained even with Command held,
    // although the constraint key still reads 4. Registering 8, 0 and 1 then replaces the default
    // copy key with 8.
    EXPECT_EXIT(
        {
            EXPECT_EQ(GEditModifierPool::global().findModifiers(GSelectTool::kDragSet), nullptr);
            EXPECT_EQ(GSelectTool::getCopyModifiers(), 2);
            EXPECT_EQ(GSelectTool::getSharedCopyModifiers(), 3);
            EXPECT_EQ(GSelectTool::getConstraintModifiers(), 4);
            select({&a});
            Held<GManipulator> answer(press(15, 20, 4, true));
            EXPECT_EQ(drag.count, 1);
            EXPECT_EQ(drag.state & UDragPack::kConstrainAlways, 0u);
            EXPECT_FALSE(drag.copiesWithControl);
            GSelectTool::registerDragModifiers(8, 0, 1);
            EXPECT_EQ(GSelectTool::getCopyModifiers(), 8);
            EXPECT_EQ(GSelectTool::getSharedCopyModifiers(), 0) << "a missing entry is 0";
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(GSelectToolTest, ModifierCallbacksCompareWholeWords) {
    GDragModifierCallback callback(2, 3, 4);
    EXPECT_TRUE(callback.isCopy(2));
    EXPECT_TRUE(callback.isCopy(3));
    // Copy needs one of its two words exactly: 2 and 3 match, but 6, which is 2 with Command
    // added, does not.
    EXPECT_FALSE(callback.isCopy(6));
    // The constraint is looked for within the held keys: 5 contains 4 and matches, 1 does not.
    EXPECT_TRUE(callback.isConstrained(5));
    EXPECT_FALSE(callback.isConstrained(1));
    // A word of 0 means no key was set, so it matches nothing, not even 0 held keys.
    GDragModifierCallback unset(0, 0, 0);
    EXPECT_FALSE(unset.isCopy(0));
    EXPECT_FALSE(unset.isConstrained(7));

    GSelectTool::registerModifier("Duplicate", 6);
    hold(6);
    EXPECT_TRUE(GSelectTool::isModifierHeld("Duplicate"));
    // Holding only part of the registered 6 is not enough, and a name that was never registered
    // counts as not held.
    hold(2);
    EXPECT_FALSE(GSelectTool::isModifierHeld("Duplicate"));
    EXPECT_FALSE(GSelectTool::isModifierHeld("Unregistered"));
}

// A viewer may have no selection at all; the tool must then answer null before it uses one.
TEST_F(GSelectToolTest, NoSelectionNoManipulator) {
    struct Bare : GViewer {
        GSelection* getSelection() override { return nullptr; }
    } bare;
    EXPECT_EQ(tool->createManipulator(&bare, UPoint(1, 1)), nullptr);
}

}  // namespace
}  // namespace Kestrovan
