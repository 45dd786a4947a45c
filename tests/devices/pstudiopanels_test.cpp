// Device panels and the panel strip: the makers in ID order with their menu
// and commands, toggling a panel's window open, to the front and closed, the
// panel listeners, removing panels, the strip's buttons and placement, and
// the window factories of the panels and of the strip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/cmlinkedlist.h"
#include "containers/iptr.h"
#include "devices/ppanelmaker.h"
#include "devices/ppanelstrip.h"
#include "devices/pstudio.h"
#include "gui/app/uwindowmanager.h"
#include "gui/controls/ucontrol.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuitem.h"
#include "gui/popups/popupfixture.h"
#include "gui/popups/upanel.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"

using namespace Kestrovan;

namespace {

// Drives a PStudio through adding, toggling and removing panels and checks what that leaves in its
// windows, its strip and the window manager. The fixture makes a fresh studio for a test and
// registers a PanelListener, whose heard list shows which openings and closings were announced.
// Panels are added with one of the creator functions here, which the studio calls when a window is
// to open. Those functions raise this shared counter, reset in SetUp, so a test can tell a newly
// made view from a reused one.
int created = 0;

// A 60 x 40 view titled "Mixer".
UView* makeView(CmObject*) {
    created++;
    return new UView(URect(0, 0, 60, 40), nullptr);
}
// A panel window of its own.
UView* makePanel(CmObject*) {
    created++;
    return new UPanel(URect(200, 200, 300, 260), 0xd0, u"Tools");
}
// Counts the call before returning null, so a test can tell a creator that gave no view from one
// that was not asked.
UView* makeNothing(CmObject*) {
    created++;
    return nullptr;
}

// Records the panel notices it hears.
class PanelListener : public CmObject {
public:
    // Returns 0 for other messages and records nothing. For a panel notice, the presence of the
    // "Window" object is what makes it an opening; without it the entry ends in " closed".
    int32 handleMessage(FMessage& message) override {
        if (!message.isMessage("Device Panel OpenClose"))
            return 0;
        const char* id = message.getString8("ID");
        // A missing ID becomes an empty string, because a std::string must not be built from a
        // null pointer.
        heard.push_back(std::string(id ? id : "") +
                        (message.getObject("Window") ? " open" : " closed"));
        return 1;
    }
    std::vector<std::string> heard;
};

class StudioPanelsTest : public KestrovanTest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        // The scheme gets its colors and fonts before it becomes the main one, and the old pointer
        // is kept for TearDown.
        scheme.initColors();
        scheme.initFonts();
        previousScheme = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        created = 0;
        studio = new PStudio;
        studio->getPanelListeners().add(&listener);
    }
    void TearDown() override {
        // The listener is a member of the fixture, not a counted heap object, so the studio's list
        // lets go of it before the panels and the studio go.
        studio->getPanelListeners().removeAll();
        // Each removal shortens the list by one: with three panels i runs 2, 1, 0 and stays a
        // valid index. A null ID takes the first panel of that owner, which need not be panel i,
        // but the count falls all the same.
        for (int32 i = studio->countPanels() - 1; i >= 0; i--)
            studio->removePanel(nullptr, owner(i));
        // The strip is asked for last, after the panels are gone, and closed while the studio
        // still exists. A test that showed no strip gets null here.
        if (UWindow* strip = studio->getPanelStrip())
            strip->closeWindow();
        studio->dropReference();
        // The fixture's scheme is destroyed with the fixture, so the global pointer must go back
        // to the previous one first.
        UScheme::mainScheme = previousScheme;
        // A document window made for the strip takes the main scheme as the
        // override until it opens; the fixture's scheme ends with the test.
        if (UScheme::overrideScheme == &scheme)
            UScheme::overrideScheme = nullptr;
        PopupFixture::TearDown();
    }
    // The index must be within countPanels(), since the maker is used without a null check.
    CmObject* owner(int32 index) { return studio->getPanelMaker(index)->getOwner(); }
    std::vector<std::string> ids() {
        std::vector<std::string> list;
        for (int32 i = 0; i < studio->countPanels(); i++) {
            String id, title;
            EXPECT_TRUE(studio->getPanelInfo(i, id, title));
            list.push_back(id.chars8());
        }
        return list;
    }

    USystemScheme scheme;
    UScheme* previousScheme = nullptr;
    PStudio* studio = nullptr;
    PanelListener listener;
    // Two owners, so that a removal can be tried with the right ID and the wrong owner.
    CmObject ownerA, ownerB;
};

}  // namespace

TEST_F(StudioPanelsTest, PanelsAreKeptInIdOrderInTheMenuAndTheWindowManager) {
    // The IDs are added out of order and compared with case: capitals sort before small letters,
    // so "b" comes after "C" and is a different panel from "B".
    for (const char* id : {"C", "A", "b", "B"}) studio->addPanel(id, u"Title", &ownerA, makeView);
    EXPECT_EQ(ids(), (std::vector<std::string>{"A", "B", "C", "b"}));
    String id, title;
    // Valid indexes are 0 to 3; 4 is the first one past the end.
    EXPECT_FALSE(studio->getPanelInfo(4, id, title));
    EXPECT_FALSE(studio->getPanelInfo(-1, id, title));

    auto* menu = new UMenu;
    studio->buildPanelMenu(menu);
    // A null menu is accepted, and the count of 4 below shows that this second call added nothing
    // to the real menu.
    studio->buildPanelMenu(nullptr);
    ASSERT_EQ(menu->getItemCount(), 4);
    for (int32 i = 0; i < 4; i++) {
        // The tag carries the panel's index: "b", at index 3, gets 0x12003.
        EXPECT_EQ(menu->getItem(i)->getTag(), 0x12000 + i);
        EXPECT_EQ(menu->getItem(i)->getName(), ids()[i]);
    }
    menu->dropReference();

    // Counts the makers by class, because the window manager's list can hold factories of other
    // kinds, such as the strip's.
    auto makers = [] {
        const CmLinkedList& factories = UWindowManager::instance()->getFactories();
        int32 count = 0;
        for (int32 i = 0; i < factories.getCount(); i++)
            count += factories.at(i)->isOfClass(PPanelMaker::kClassName, true);
        return count;
    };
    EXPECT_EQ(makers(), 4);
    EXPECT_NE(UWindowManager::instance()->findFactory("b"), nullptr);
    EXPECT_TRUE(studio->removeAllDevices());
    EXPECT_EQ(makers(), 0) << "removed panels leave the window manager too";
}

TEST_F(StudioPanelsTest, ToggleOpensClosesAndOpensAgainTellingTheListeners) {
    studio->addPanel("Mixer", u"Mixer", &ownerA, makeView);
    UWindow* window = studio->togglePanel(0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(studio->getPanelWindow("Mixer"), window);
    // The creator returned a plain view, so the studio wrapped it in a document window.
    EXPECT_TRUE(window->isOfClass("UDocWindow", true));
    // A view smaller than 100 x 100: right and bottom are the view's size.
    EXPECT_EQ(window->getFirstChild()->getWidth(), 60);
    EXPECT_EQ(listener.heard, std::vector<std::string>{"Mixer open"});

    EXPECT_EQ(studio->togglePanel(0), nullptr) << "in front: closed";
    EXPECT_EQ(studio->getPanelWindow("Mixer"), nullptr);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"Mixer open", "Mixer closed"}));

    EXPECT_NE(studio->togglePanelByID("Mixer"), nullptr);
    EXPECT_EQ(created, 2) << "a new view from the creator";
    // An unknown ID and an index past the single panel both give null, the same result as a toggle
    // that closes.
    EXPECT_EQ(studio->togglePanelByID("Nothing"), nullptr);
    EXPECT_EQ(studio->togglePanel(5), nullptr);
}

TEST_F(StudioPanelsTest, AWindowBehindComesForwardAPanelWindowCloses) {
    studio->addPanel("Mixer", u"Mixer", &ownerA, makeView);
    studio->addPanel("Tools", u"Tools", &ownerB, makePanel);
    UWindow* mixer = studio->togglePanel(0);
    ASSERT_NE(mixer, nullptr);
    // Opened after the mixer and therefore in front of it, so the next toggle takes the branch
    // that raises the window and returns it instead of closing it.
    auto* other = new UWindow(URect(10, 10, 90, 90), "Other", 0);
    other->open();
    ASSERT_FALSE(mixer->isFrontWindow());
    EXPECT_EQ(studio->togglePanel(0), mixer);
    EXPECT_TRUE(mixer->isFrontWindow());
    other->closeWindow();

    UWindow* tools = studio->togglePanel(1);
    ASSERT_NE(tools, nullptr);
    // The creator's result is already a window, so it is used as it is and not wrapped as a plain
    // view would be.
    EXPECT_TRUE(tools->isOfClass(UPanel::kClassName, true));
    EXPECT_EQ(studio->togglePanel(1), nullptr);
    EXPECT_EQ(studio->getPanelWindow("Tools"), nullptr);
}

TEST_F(StudioPanelsTest, ACreatorWithoutViewOpensNothingAndTellsNoOne) {
    studio->addPanel("Empty", u"Empty", &ownerA, makeNothing);
    EXPECT_EQ(studio->togglePanel(0), nullptr);
    // The creator was asked once; with no view there is no window, and so no notice either.
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(StudioPanelsTest, RemovingFindsTheOwnersPanelAndClosesItsWindow) {
    studio->addPanel("A", u"A", &ownerA, makeView);
    studio->addPanel("B", u"B", &ownerA, makeView);
    studio->addPanel("C", u"C", &ownerB, makeView);
    ASSERT_NE(studio->togglePanel(0), nullptr);
    // The ID and the owner must both match: "C" exists but belongs to ownerB.
    EXPECT_FALSE(studio->removePanel("C", &ownerA)) << "another owner's panel";
    // Without an ID the owner's first panel goes, here "A", whose window is open; "B" of the same
    // owner stays.
    EXPECT_TRUE(studio->removePanel(nullptr, &ownerA));
    EXPECT_EQ(ids(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(listener.heard, std::vector<std::string>{"A open"})
        << "a removed panel's window closes without a notice";
    EXPECT_FALSE(studio->removePanel("A", &ownerA));
}

TEST_F(StudioPanelsTest, TheStripHasOneEquallyWideButtonPerPanelAtTheRightEdge) {
    studio->showPanelStrip();
    UWindow* empty = studio->getPanelStrip();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getStyle(), 0x20d0u);
    UPoint size;
    empty->getSize(size);
    EXPECT_EQ(size.h, 100);
    EXPECT_EQ(size.v, 400);
    // The last child is the column that holds the buttons, empty while there are no panels.
    EXPECT_EQ(empty->getLastChild()->getChildCount(), 0);

    // Adding a panel makes the strip anew.
    studio->addPanel("Long", u"A Much Longer Title", &ownerA, makeView);
    studio->addPanel("Mid", u"Medium", &ownerA, makeView);
    studio->addPanel("S", u"S", &ownerA, makeView);
    // Fetched again, since the pointer in empty belongs to the strip that was replaced.
    UWindow* strip = studio->getPanelStrip();
    ASSERT_NE(strip, nullptr);
    UPoint topLeft;
    strip->getPosition(topLeft);
    strip->getSize(size);
    const Rect& desktop = UDesktop::instance()->getDesktopFrame();
    EXPECT_EQ(topLeft.h + size.h, desktop.right);
    EXPECT_EQ(topLeft.v, desktop.top + 100);

    // The frame, then the column of buttons.
    UView* column = strip->getLastChild();
    ASSERT_NE(column, nullptr);
    std::vector<UControl*> buttons;
    // The cast below relies on the column holding nothing but buttons.
    for (UView* child = column->getFirstChild(); child; child = column->getChildAfter(child))
        buttons.push_back(static_cast<UControl*>(child));
    ASSERT_EQ(buttons.size(), 3u);
    int32 previousBottom = 0;
    for (size_t i = 0; i < buttons.size(); i++) {
        EXPECT_EQ(buttons[i]->getWidth(), buttons[0]->getWidth());
        // A button may start where the one above ends, but not higher, so no two overlap.
        EXPECT_GE(buttons[i]->getFrame().top, previousBottom);
        previousBottom = buttons[i]->getFrame().bottom;
        // Tags start at 1000 in panel order: "Long" 1000, "Mid" 1001, "S" 1002.
        EXPECT_EQ(buttons[i]->getValue()->getTag(), 1000 + int32(i));
    }
    EXPECT_GE(buttons[0]->getWidth(), buttons[2]->getWidth());

    // The button of panel 2 opens it; a tag below 1000 does nothing.
    strip->objectUpdated(buttons[2]->getValue(), 1);
    // Tag 1002 less 1000 is index 2, the panel "S".
    EXPECT_NE(studio->getPanelWindow("S"), nullptr);
    buttons[0]->getValue()->setTag(999);
    strip->objectUpdated(buttons[0]->getValue(), 1);
    EXPECT_EQ(studio->getPanelWindow("Long"), nullptr);
}

TEST_F(StudioPanelsTest, ShuttingDownClosesTheStripAsAWindow) {
    ASSERT_TRUE(studio->detectDevices());
    studio->showPanelStrip();
    UWindow* strip = studio->getPanelStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->getPlatformWindow(), nullptr);
    strip->addReference();  // read after its closing released it
    EXPECT_TRUE(studio->shutdown());
    EXPECT_EQ(studio->getPanelStrip(), nullptr);
    EXPECT_NE(strip->getWindowState() & UWindow::kClosed, 0u);
    EXPECT_EQ(strip->getPlatformWindow(), nullptr) << "the native window goes";
    EXPECT_FALSE(UDesktop::instance()->isWindowInFrontList(strip));
    // The one reference left is the test's own, so the studio and the desktop have given up
    // theirs.
    EXPECT_EQ(strip->getReferenceCount(), 1);
    strip->dropReference();
}

TEST_F(StudioPanelsTest, TheFactoriesBringBackTheStripAndThePanelWindows) {
    PPanelStripFactory* factory = PPanelStripFactory::getGlobal();
    ASSERT_NE(factory, nullptr);
    EXPECT_STREQ(factory->getFactoryID(), "PPanelStrip");
    EXPECT_EQ(studio->getPanelStrip(), nullptr);
    UWindow* strip = factory->createWindow(nullptr);
    ASSERT_NE(strip, nullptr);
    // The factory goes through the studio, so the window it returns is the studio's own strip and
    // not a second one.
    EXPECT_EQ(strip, studio->getPanelStrip());
    EXPECT_TRUE(factory->isFactoryOf(strip));
    EXPECT_TRUE(factory->mayCloseWindow(strip, nullptr));
    // createWindow hands the caller a reference, which must be given back; the strip itself stays
    // open until TearDown closes it.
    strip->dropReference();

    studio->addPanel("Mixer", u"Mixer", &ownerA, makeView);
    PPanelMaker* maker = studio->getPanelMaker(0);
    EXPECT_STREQ(maker->getFactoryID(), "Mixer");
    UWindow* window = maker->createWindow(nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(maker->isFactoryOf(window));
    // Each of the two factories recognizes its own window, and the strip's factory does not claim
    // a panel's.
    EXPECT_FALSE(factory->isFactoryOf(window));
    // Gives back the caller's reference while the window is still open; the open window lives on
    // without it and can then be closed.
    window->dropReference();
    window->closeWindow();
}
