// The popup overlay gadget: the navigator's neighbours by place, the
// panel's keys (focus succession, Space, closing, swallowed key-ups), the
// gadget's open and close cycle with its cover, the eight-second time-out,
// the command listener and the description's control class.
#include "gui/popups/upopupoverlaygadget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/controls/ucontrol.h"
#include "gui/core/ucontroller.h"
#include "gui/core/utemplateviewbuilder.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "tests/gui/popups/popupfixture.h"

using namespace Kestrovan;
using Record = UWindowFocusSuccession::ControlRecord;

namespace {

// Packs a virtual key and modifiers, with character 0, into the integer that dispatchKeyDown and
// dispatchKeyUp take. The first argument is a virtual key number, not a character.
uint32 key(uint8 virtualKey, uint8 modifiers = 0) {
    return UKeyCode(0, virtualKey, modifiers).toInt();
}

// A control that counts its presses.
class Pressable : public UControl {
public:
    // The counter is held by reference, so it must outlive the control; the fixture passes its
    // static member.
    Pressable(const URect& frame, int32& presses)
        : UControl(frame, nullptr, nullptr, 0), presses(presses) {}
    // Returns true so that the press counts as handled. The Space test relies on this being called
    // once for a single key.
    bool onMouseDown(const Point&) override {
        presses++;
        return true;
    }
    int32& presses;
};

// Works on bare records without a window or controls: the views are null, so only the frames can
// decide the answers.
TEST(FocusSuccession, TheNearestRecordBeyondTheCentreInTheDirectionIsTheNeighbour) {
    CmArray records;
    // The array owns the records, so the test creates them with new and never deletes them.
    records.setOwnership(CmContainer::kOwns);
    // A row of three, and one below the middle.
    records.add(new Record(URect(0, 0, 20, 20), nullptr));     // 0 left
    records.add(new Record(URect(40, 0, 60, 20), nullptr));    // 1 middle
    records.add(new Record(URect(80, 0, 100, 20), nullptr));   // 2 right
    records.add(new Record(URect(40, 40, 60, 60), nullptr));   // 3 below the middle
    // Its centre is (130, 10), the same height as the row's centres although its frame is lower at
    // the top. That is why Up from here, {4, false, 2}, finds nothing.
    records.add(new Record(URect(120, 2, 140, 18), nullptr));  // 4 level with the row
    // Axis 1 is horizontal and 2 vertical, forward means right or down, and -1 means no neighbour.
    // Down from record 2, centre (90, 10), gives record 3 at (50, 50): it is the only centre
    // further down, and being 40 to the left does not rule it out. Up from record 3 has four
    // candidates at height 10 and takes record 1, straight above.
    struct Case {
        int32 from;
        bool forward;
        int32 axis, neighbour;
    } cases[] =
        {
            {1, true, 1, 2},  {1, false, 1, 0}, {4, true, 1, -1}, {0, false, 1, -1},
            {1, true, 2, 3},  {3, false, 2, 1}, {2, true, 2, 3},  {4, false, 2, -1},
            {0, true, 0, -1},  // tree order is not the navigator's
        };
    for (const Case& c : cases)
        EXPECT_EQ(UWindowFocusSuccession::findNeighbour(records, c.from, c.forward, c.axis),
                  c.neighbour)
            << c.from << (c.forward ? " forward" : " back") << " axis " << c.axis;
    // Level centres are not found by Up or Down; ties keep the earlier.
    CmArray level;
    level.setOwnership(CmContainer::kOwns);
    level.add(new Record(URect(0, 0, 10, 10), nullptr));
    // This frame reaches above and below record 0, but its centre is (35, 5) and record 0's is (5,
    // 5), so it lies in neither vertical direction.
    level.add(new Record(URect(30, -20, 40, 30), nullptr));
    level.add(new Record(URect(-10, 20, 10, 30), nullptr));
    level.add(new Record(URect(0, 20, 20, 30), nullptr));
    // Records 2 and 3 have centres (0, 25) and (10, 25), both 20 below and 5 aside from (5, 5).
    // The tie goes to index 2, the first in the array.
    EXPECT_EQ(UWindowFocusSuccession::findNeighbour(level, 0, true, 2), 2);
    EXPECT_EQ(UWindowFocusSuccession::findNeighbour(level, 0, false, 2), -1);
}

// Replaces the global view builder for each test, so that template names lead to small views made
// here instead of a real description.
class GadgetTest : public KestrovanTest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        savedBuilder = UTemplateViewBuilder::createView;
        // The counter is static and would otherwise carry presses over from an earlier test.
        presses = 0;
        // The lambda captures nothing, so the counter it hands to the controls has to be a static
        // member. A name other than "Panel" yields null, which the tests with the template
        // "Nothing" depend on.
        UTemplateViewBuilder::createView = [](const char* name, IController*) -> UView* {
            if (std::string(name) != "Panel")
                return nullptr;
            auto* view = new UView(URect(0, 0, 200, 100), nullptr);
            // The three controls span x 10 to 50, 70 to 110 and 130 to 170 at one height. Left and
            // Right can therefore walk along them, while Up and Down have nowhere to go.
            for (int32 i = 0; i < 3; i++)
                view->addView(new Pressable(URect(10 + 60 * i, 10, 50 + 60 * i, 30), presses));
            return view;
        };
    }
    // The builder and the desktop's focus outlive a test, so both are reset before the base
    // fixture takes its windows down.
    void TearDown() override {
        UTemplateViewBuilder::createView = savedBuilder;
        UDesktop::instance()->setFocusView(UDesktop::noFocus());
        PopupFixture::TearDown();
    }
    UPopupOverlayGadget* addGadget(const char* templateName) {
        auto* gadget = new UPopupOverlayGadget(URect(5, 5, 25, 25), 0, nullptr, nullptr, nullptr,
                                               templateName, UColor(uint32(0x102030)));
        owner.addView(gadget);
        return gadget;
    }
    // Opens the panel directly instead of switching the gadget on. The call returns at once, so a
    // test can send keys one by one and look at the result after each.
    UConfigurationGadgetOptionPopup* openPanel(UPopupOverlayGadget* gadget) {
        auto* panel = new UConfigurationGadgetOptionPopup(
            URect(150, 150, 350, 250), gadget, UTemplateViewBuilder::build("Panel", nullptr));
        panel->open();
        return panel;
    }
    static UView* focus() { return UDesktop::instance()->getFocusView(); }

    UTemplateViewBuilder::CreateView savedBuilder = nullptr;
    static inline int32 presses = 0;
};

TEST_F(GadgetTest, ThePanelMovesTheFocusByKeysPressesWithSpaceAndSwallowsKeyUps) {
    UPopupOverlayGadget* gadget = addGadget("Panel");
    UConfigurationGadgetOptionPopup* panel = openPanel(gadget);
    ASSERT_EQ(panel->getControls().getCount(), 3);
    ASSERT_EQ(panel->getRecords().getCount(), 3);
    auto control = [&](int32 i) { return static_cast<UView*>(panel->getControls().at(i)); };
    EXPECT_EQ(focus(), control(0)) << "the first control has the focus at opening";
    EXPECT_TRUE(control(1)->wantsFocus());

    // The steps build on each other: each starts from the focus the one before left. The focus
    // goes 0, 1, 2, 2, 1, 2, 1 and then stays on control 1, which is the one Space presses below.
    struct Step {
        uint32 key;
        int32 focused;
    } steps[] = {
        {key(13), 1},   {key(13), 2}, {key(13), 2},  // Right stops at the last
        {key(11), 1},   {key(2), 2},                 // Tab in tree order
        {key(2, 1), 1},                              // Shift+Tab
        {key(14), 1},   {key(12), 1},                // nothing below or above
        {key(0x58), 1},                              // any other key does nothing
    };
    for (const Step& s : steps) {
        // The answer is true even for keys that move nothing: an open panel takes every key in
        // this table.
        EXPECT_TRUE(controller->dispatchKeyDown(s.key)) << std::hex << s.key;
        EXPECT_EQ(focus(), control(s.focused)) << std::hex << s.key;
    }
    // Moves the clock by less than the eight-second time-out, so the panel stays open and a
    // restarted time-out can be told from the one begun at opening.
    clocked->now += 5000;
    EXPECT_TRUE(controller->dispatchKeyDown(key(7)));
    EXPECT_EQ(presses, 1) << "Space presses the focused control";
    EXPECT_EQ(panel->getAutoCloseStart(), clocked->now) << "every key restarts the time-out";
    // Key 13 moved the focus when pressed; its release is taken too but must not move it a second
    // time.
    EXPECT_TRUE(controller->dispatchKeyUp(key(13)));
    EXPECT_EQ(focus(), control(1));

    // Closing drops the panel's own reference. Without this extra one, reading the window state
    // after Escape would touch a deleted object.
    panel->addReference();
    EXPECT_TRUE(controller->dispatchKeyDown(key(6)));  // Escape
    EXPECT_TRUE(panel->getWindowState() & UWindow::kClosed);
    panel->dropReference();
    EXPECT_FALSE(controller->dispatchKeyDown(key(13))) << "the hook left with the panel";
}

TEST_F(GadgetTest, APanelWithoutControlsSetsNoFocusAndItsKeysMoveNothing) {
    // Replaces the fixture's builder with one that ignores the name, hence "Empty" works below.
    // TearDown still restores the builder saved in SetUp.
    UTemplateViewBuilder::createView = [](const char*, IController*) -> UView* {
        return new UView(URect(0, 0, 80, 40), nullptr);
    };
    UPopupOverlayGadget* gadget = addGadget("Panel");
    auto* panel = new UConfigurationGadgetOptionPopup(
        URect(150, 150, 230, 190), gadget, UTemplateViewBuilder::build("Empty", nullptr));
    panel->open();
    EXPECT_EQ(focus(), nullptr);
    for (uint32 k : {key(2), key(13), key(14), key(7)}) EXPECT_TRUE(controller->dispatchKeyDown(k));
    EXPECT_EQ(focus(), nullptr);
    // Asks the navigator directly, with no view to start from and no records to search; the answer
    // is null.
    EXPECT_EQ(panel->navigate(nullptr, true, false, 1), nullptr);
    panel->closeWindow();
}

TEST_F(GadgetTest, SwitchingOnShowsCoverAndCentredPanelUntilEscapeThenTurnsOff) {
    UPopupOverlayGadget* gadget = addGadget("Panel");
    URect coverFrame, panelFrame;
    float coverOpacity = 0;
    int32 passes = 0;
    // The call of objectUpdated below returns only after the panel has closed, so cover and panel
    // can be seen only from inside the loop. Their values are copied out and compared afterwards.
    eachPass([&] {
        // Only the first pass looks and sends the key; in a later one the cover and the panel may
        // be gone.
        if (passes++ > 0)
            return;
        UConfigurationGadgetMaskerPopup* cover = gadget->getCover();
        ASSERT_NE(cover, nullptr);
        coverFrame = cover->getFrame();
        coverOpacity = cover->getOpacity();
        UPopupWindow* panel = UPopupWindow::getRunningPopup();
        ASSERT_NE(panel, nullptr);
        panelFrame = panel->getFrame();
        // This key closes the panel and so ends the nested loop; the objectUpdated call can then
        // return.
        controller->dispatchKeyDown(key(4));  // Return
    });
    gadget->getValue()->setValue(1);
    gadget->objectUpdated(gadget->getValue(), 1);
    // The callback refers to local variables of this test, so it must not stay installed after
    // them.
    platform.onDispatch = nullptr;
    EXPECT_EQ(coverFrame, URect(100, 100, 400, 300)) << "the window's area on the screen";
    EXPECT_FLOAT_EQ(coverOpacity, 0.5f);
    EXPECT_EQ(panelFrame.getWidth(), 200);
    // The sum of the edges is twice the centre: 500 / 2 = 250, so a panel 200 wide runs from 150
    // to 350.
    EXPECT_EQ(panelFrame.left + panelFrame.right, 100 + 400) << "centred on the window";
    EXPECT_EQ(panelFrame.top + panelFrame.bottom, 100 + 300);
    EXPECT_EQ(gadget->getCover(), nullptr);
    EXPECT_EQ(gadget->getValue()->getValue(), 0);
    EXPECT_EQ(gadget->getPanelWindow(), &owner);
}

// The builder returns null for "Nothing", so the first gadget has no panel to show and switches
// itself back to 0 without leaving a cover.
TEST_F(GadgetTest, WithoutTemplateOrAfterEightQuietSecondsTheGadgetIsOffAgain) {
    UPopupOverlayGadget* missing = addGadget("Nothing");
    missing->getValue()->setValue(1);
    missing->objectUpdated(missing->getValue(), 1);
    EXPECT_EQ(missing->getValue()->getValue(), 0);
    EXPECT_EQ(missing->getCover(), nullptr);

    UPopupOverlayGadget* gadget = addGadget("Panel");
    int32 passes = 0;
    eachPass([&] {
        passes++;
        if (UPopupWindow* panel = UPopupWindow::getRunningPopup()) {
            // The first pass stops 1 ms short of eight seconds, the second brings the total to
            // 8001 ms. Had the panel closed at 7999, the loop would have ended after one pass.
            clocked->now += passes == 1 ? 7999 : 2;
            panel->onIdle(clocked->now);
        }
    });
    gadget->getValue()->setValue(1);
    gadget->objectUpdated(gadget->getValue(), 1);
    platform.onDispatch = nullptr;
    EXPECT_GE(passes, 2) << "still open after 7999 ms";
    EXPECT_EQ(gadget->getValue()->getValue(), 0);
}

TEST_F(GadgetTest, TheListenerPressesOnlyGadgetsNamingTheCommand) {
    UPopupOverlayGadget* gadget = addGadget("Nothing");
    gadget->setString8("commandCategory", "Inline");
    gadget->setString8("commandName", "Settings");
    UPopupOverlayGadget* other = addGadget("Nothing");
    other->setString8("commandCategory", "Inline");
    other->setString8("commandName", "Help");
    // Hands the listener an "Interpret" message directly and returns its answer, 1 for taken and 0
    // for not. The message owns the action and releases it.
    auto interpret = [](UPopupOverlayGadget* target, const char* category, const char* name) {
        FMessage message("Interpret");
        message.setObject("Action", new GAction(category, name), FMessage::kOwn);
        return target->getListener()->handleMessage(message);
    };
    EXPECT_EQ(interpret(gadget, "Inline", "Settings"), 1);
    EXPECT_EQ(gadget->getValue()->getValue(), 1);
    EXPECT_EQ(interpret(other, "Inline", "Settings"), 0);
    EXPECT_EQ(other->getValue()->getValue(), 0);
    // The name matches but the category differs in case, so the comparison is case-sensitive.
    // Category and name must both match.
    EXPECT_EQ(interpret(other, "inline", "Help"), 0);
    EXPECT_TRUE(gadget->getListener()->isOfClass("GEditUnitController", true));

    GCommandManager* commands = GCommandManager::instance();
    for (const char* name : {"Help", "View Layout", "Settings", "Key Commands"})
        EXPECT_NE(commands->findCommand("Inline", name), nullptr) << name;
}

TEST_F(GadgetTest, TheDescriptionsControlClassMakesAGadgetWithItsTemplateAndMaskColour) {
    auto wizard = std::make_unique<UIWizard>();
    wizard->addDescription(
        "<skin><templates><template name=\"T\"><control class=\"PopupOverlayGadget\" "
        "size=\"1,2,20,20\" template=\"Panel\" maskcolor=\"#405060\"/></template></templates>"
        "</skin>");
    FTagNode* node = wizard->getDescription()->findTemplate("T")->getChild(0);
    // The current wizard is global. It is put back right after the build, before an assertion can
    // leave the test and the wizard is destroyed.
    UIWizard* previous = UIWizard::setCurrentWizard(wizard.get());
    UView* built = wizard->buildView(nullptr, node, nullptr);
    UIWizard::setCurrentWizard(previous);
    ASSERT_NE(built, nullptr);
    // An assertion rather than an expectation, because the cast below is valid only for this
    // class.
    ASSERT_STREQ(built->getClassName(), "UPopupOverlayGadget");
    EXPECT_TRUE(built->isOfClass("UIconSwitch", true));
    auto* gadget = static_cast<UPopupOverlayGadget*>(built);
    EXPECT_STREQ(gadget->getTemplateName().chars8(), "Panel");
    EXPECT_EQ(gadget->getMaskColor().getRGB(), 0x405060u);
    // The size attribute is left, top, width and height: 1 + 20 = 21 and 2 + 20 = 22.
    EXPECT_EQ(gadget->getFrame(), URect(1, 2, 21, 22));
    // The view was built without a parent, so the test releases it.
    built->dropReference();
}

}  // namespace
