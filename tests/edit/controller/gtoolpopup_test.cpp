// The toolbox popup: one button per visible tool, at least four in a row
// and otherwise two balanced rows, its tag the tool's index (hidden tools
// counted), opened under the mouse and kept on the desktop; a chosen tool
// reaches the controller as the posted "Select Tool"; the first release
// closes it, and without the skin's toolbox bitmap it never opens.
#include "edit/controller/gtoolpopup.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>

#include "components/fmessenger.h"
#include "containers/iptr.h"
#include "edit/commands/gaction.h"
#include "edit/controller/geditcontroller.h"
#include "editcontrollerdoubles.h"
#include "gui/core/uapplication.h"
#include "gui/popups/gtoolbutton.h"
#include "gui/popups/popupfixture.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/udesktop.h"
#include "support/editdoubles.h"
#include "support/toolskin.h"

namespace Kestrovan {
namespace {

using KestrovanTest::NamedTool;

class ToolPopupTest : public KestrovanTest::PopupFixture {
protected:
    // The base comes first, since it sets up the platform and desktop; the skin is added on top
    // and goes away in the opposite order.
    void SetUp() override {
        PopupFixture::SetUp();
        skin = std::make_unique<KestrovanTest::ToolSkin>();
    }
    void TearDown() override {
        // A closed popup is gone; the open ones are the desktop's.
        while (UWindow* popup = UDesktop::instance()->findWindowByType(UWindow::kPopup))
            popup->closeWindow();
        // Only after the popups are closed, because their buttons show the skin's bitmaps.
        skin.reset();
        PopupFixture::TearDown();
    }
    // An editor with n tools ("T0", "T1", ... of classes of their own); the
    // ones listed are hidden.
    void tools(int32 n, std::vector<int32> hidden = {}) {
        auto* unit = new KestrovanTest::LoggingUnit(log, "unit");
        for (int32 i = 0; i < n; i++) {
            std::string name = "T" + std::to_string(i);
            // The tool is given a pointer into this string. A list never moves its elements when
            // it grows, so pointers handed out earlier stay valid, which a vector would not
            // ensure.
            names.push_back(name);
            auto* tool = new NamedTool(name, names.back().c_str());
            for (int32 h : hidden)
                if (h == i)
                    tool->setFlags(GTool::kHidden);
            unit->getTools().add(tool);
        }
        edit->addUnit(unit);
    }
    // The mouse is placed first because the constructor reads its position and opens the popup
    // itself. An open popup belongs to the desktop and goes away when closed, so callers do not
    // delete it.
    GToolPopup* open(int32 h, int32 v, bool fromRightClick = false) {
        platform.mouse = Point(h, v);
        return new GToolPopup(edit.get(), fromRightClick);
    }
    struct Button {
        URect frame;
        int32 tag;
        std::string tool;
    };
    // Takes copies of frame, tag and tool name in child order, so the result can still be read
    // after the popup has closed.
    static std::vector<Button> buttons(GToolPopup* popup) {
        std::vector<Button> out;
        for (UView* child = popup->getFirstChild(); child; child = popup->getChildAfter(child)) {
            auto* button = static_cast<GToolButton*>(child);
            out.push_back(
                {button->getFrame(), button->getValue()->getTag(), button->getTool()->getName()});
        }
        return out;
    }

    std::unique_ptr<KestrovanTest::ToolSkin> skin;
    std::vector<std::string> log;
    std::list<std::string> names;
    // Last member, so destroyed first: its tools and units use the log and the names above.
    Held<GEditController> edit{new GEditController};
};

TEST_F(ToolPopupTest, ButtonsLieInRowsOfAtLeastFour) {
    // The toolbox bitmap is 41 x 121: cells of 40 x 30, each button as
    // wide as the bitmap, so that neighbours share their border column.
    struct Case {
        // A row holds at least four, or else half the tools rounded up: 8 give 4 and 4, 10 give 5
        // and 5, 11 give 6 and 5. Three tools only fill a row of three, and the popup is no wider
        // than that.
        int32 tools;
        int32 perRow, rows;
    } cases[] = {{3, 3, 1}, {4, 4, 1}, {8, 4, 2}, {10, 5, 2}, {11, 6, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tools);
        // A fresh controller per case. Every case names its tools from "T0" on, and tools of the
        // same class in several units would merge into one.
        edit = Held<GEditController>(new GEditController);
        tools(c.tools);
        GToolPopup* popup = open(300, 300);
        ASSERT_TRUE(popup->isOpen());
        std::vector<Button> shown = buttons(popup);
        ASSERT_EQ(int32(shown.size()), c.tools);
        for (int32 i = 0; i < c.tools; i++) {
            // For 11 tools, tool 7 lies in row 1, column 7 - 6 = 1, so its frame is 40,30 to
            // 81,60.
            int32 row = i < c.perRow ? 0 : 1;
            int32 column = row ? i - c.perRow : i;
            EXPECT_EQ(shown[size_t(i)].frame,
                      URect(column * 40, row * 30, column * 40 + 41, row * 30 + 30))
                << i;
            EXPECT_EQ(shown[size_t(i)].tag, i);
        }
        // The last button adds its full 41 and not a cell of 40: 11 tools give 5 * 40 + 41 = 241,
        // three give 2 * 40 + 41 = 121.
        EXPECT_EQ(popup->getWidth(), (std::min(c.tools, c.perRow) - 1) * 40 + 41);
        EXPECT_EQ(popup->getHeight(), c.rows * 30);
        popup->closeWindow();
    }
}

TEST_F(ToolPopupTest, AHiddenToolKeepsItsIndexInTheFollowingTags) {
    tools(4, {1});
    GToolPopup* popup = open(300, 300);
    std::vector<Button> shown = buttons(popup);
    ASSERT_EQ(shown.size(), 3u);
    // The second button shows the third tool: position 1, tag 2. A tag taken from the position
    // would choose the hidden tool.
    EXPECT_EQ(shown[1].tool, "T2");
    EXPECT_EQ(shown[1].tag, 2);
    EXPECT_EQ(shown[1].frame.left, 40) << "no gap where the hidden tool would be";

    shown.clear();
    // The second child, the button of "T2".
    auto* button = static_cast<GToolButton*>(popup->getChildAfter(popup->getFirstChild()));
    // Setting the button's value does what a click does, but the choice travels as a posted
    // message, so the index moves only once the messenger delivers.
    button->getValue()->setValueAndPerform(1);
    EXPECT_EQ(edit->getToolIndexValue()->getValue(), 0) << "posted, not yet delivered";
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(edit->getToolIndexValue()->getValue(), 2) << "the very tool chosen";
}

TEST_F(ToolPopupTest, ItOpensUnderTheMouseInsideTheDesktop) {
    tools(3);
    GToolPopup* middle = open(300, 200);
    // Half of 40 is 20, taken off both ways: 300 - 20 = 280 and 200 - 20 = 180. Three tools
    // measure 121 x 30, which gives the right edge 401 and the bottom 210.
    EXPECT_EQ(middle->getFrame(), URect(280, 180, 401, 210)) << "half a cell's width back";
    middle->closeWindow();
    GToolPopup* edge = open(990, 790);
    // From 970 the popup would reach 1091, past the desktop's width of 1000, so it moves left to
    // 1000 - 121 = 879. Its bottom, 770 + 30 = 800, just fits.
    EXPECT_EQ(edge->getFrame(), URect(879, 770, 1000, 800)) << "shifted onto the desktop";
}

TEST_F(ToolPopupTest, TheFirstReleaseClosesIt) {
    tools(3);
    GToolPopup* popup = open(300, 300);
    auto pressed = [](UView* child) { return static_cast<GToolButton*>(child)->isPressed(); };
    // 45 lies past the first button, which ends at 41, and inside the second, which spans 40 to
    // 81. Moving is enough to show a button pressed.
    popup->onMouseMove(Point(45, 5));
    EXPECT_FALSE(pressed(popup->getFirstChild()));
    EXPECT_TRUE(pressed(popup->getChildAfter(popup->getFirstChild())));
    popup->onMouseExit(Point(-5, -5));
    EXPECT_FALSE(pressed(popup->getChildAfter(popup->getFirstChild())));
    // Closing gives up the popup, so the test needs a reference of its own to ask it afterwards
    // whether it is open.
    popup->addReference();
    // The point is far outside the 121 x 30 popup. The release still arrives, because the popup
    // holds the mouse, and counts as handled.
    EXPECT_TRUE(popup->onMouseUp(Point(500, 500)));
    EXPECT_FALSE(popup->isOpen());
    // Delivers whatever was posted, so that the unchanged index proves that no choice was sent and
    // not merely that it was still waiting.
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(edit->getToolIndexValue()->getValue(), 0) << "released outside: no choice";
    popup->dropReference();
}

// The popup holds the mouse, and the platform never activates it: it loses
// activation, and closes, when another window or another program is
// activated; its own activation keeps it open.
TEST_F(ToolPopupTest, ItClosesWhenAnotherWindowOrProgramIsActivated) {
    // Installs itself as the application for the length of the test and puts the previous one
    // back, so later tests find what they had.
    struct Program : UApplication {
        Program() : previous(getApplication()) { setApplication(this); }
        ~Program() override { setApplication(previous); }
        UApplication* previous;
    } program;
    // Each case has one action and tells whether the popup survives it.
    const struct Case {
        const char* what;
        std::function<void(GToolPopup*)> activate;
        bool staysOpen;
    } cases[] = {
        {"the popup itself", [](GToolPopup* popup) { popup->onActivate(true); }, true},
        {"another window", [this](GToolPopup*) { owner.onActivate(true); }, false},
        {"another program", [this](GToolPopup*) { controller->setApplicationActive(false); },
         false},
    };
    tools(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an active program, whatever the one before it did.
        controller->setApplicationActive(true);
        GToolPopup* popup = open(300, 300);
        ASSERT_EQ(UDesktop::instance()->getCaptureWindow(), popup);
        // In two of the cases the action closes the popup, and the checks after it still need the
        // object.
        popup->addReference();
        c.activate(popup);
        EXPECT_EQ(popup->isOpen(), c.staysOpen);
        // Capture has to follow the open state: a closed popup that kept the mouse would swallow
        // later clicks.
        EXPECT_EQ(UDesktop::instance()->getCaptureWindow() == popup, c.staysOpen);
        // Only the case that stays open gets here with an open popup, which must not remain for
        // the next round.
        if (popup->isOpen())
            popup->closeWindow();
        popup->dropReference();
    }
    controller->setApplicationActive(true);
}

TEST_F(ToolPopupTest, WithoutTheToolboxBitmapOrAControllerNothingOpens) {
    tools(3);
    // The cell size comes from this bitmap, so without it there is nothing to lay the buttons out
    // by, even with three tools present.
    skin->remove("bmOnOffButtonToolBox");
    EXPECT_FALSE(edit->openToolPopup(false));
    // This popup never opens, so no closing will release it, and the test has to hold it itself.
    Held<GToolPopup> alone(new GToolPopup(nullptr, false));
    EXPECT_FALSE(alone->isOpen());
    EXPECT_EQ(alone->getChildCount(), 0);
}

TEST_F(ToolPopupTest, PopupToolsOpensItAndRightClicksOnlyWithAChoice) {
    tools(2);
    GAction popupTools("Tool", "Popup Tools");
    FMessage interpret("Interpret");
    interpret.setObject("Action", &popupTools, FMessage::kBorrow);
    // The command arrives as a message, as a menu would send it, and 1 means handled. The popup
    // that it opens is not returned and must be looked up on the desktop.
    EXPECT_EQ(edit->handleMessage(interpret), 1);
    auto* popup = static_cast<GToolPopup*>(UDesktop::instance()->findWindowByType(UWindow::kPopup));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isOfClass(GToolPopup::kClassName, false));
    EXPECT_FALSE(popup->isFromRightClick());
    EXPECT_EQ(UDesktop::instance()->getCaptureWindow(), popup)
        << "it takes the mouse until its first release";
    popup->closeWindow();
    // Closing also gives the mouse back.
    EXPECT_EQ(UDesktop::instance()->getCaptureWindow(), nullptr);

    Held<GEditController> single(new GEditController);
    auto* unit = new KestrovanTest::LoggingUnit(log, "single");
    unit->getTools().add(new NamedTool);
    single->addUnit(unit);
    FMessage right("RightMouseClick");
    // Entries from adding the unit would spoil the exact comparison below.
    log.clear();
    single->handleMessage(right);
    // A popup with a single tool would offer no choice, so the controller opens none and passes
    // the click on to its unit under the unit's name.
    EXPECT_EQ(log, std::vector<std::string>{"single RightMouseClick"})
        << "one tool: the units get it";
    EXPECT_EQ(UDesktop::instance()->findWindowByType(UWindow::kPopup), nullptr);
}

}  // namespace
}  // namespace Kestrovan
