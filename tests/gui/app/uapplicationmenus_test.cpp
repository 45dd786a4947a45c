// The application object's answers with the test's own controller: the
// default menus and their messages, the splash window and its wait, the
// start-up status, files offered in turn and the time numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/cmarray.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/app/controllerfixture.h"
#include "gui/app/uaboutdialog.h"
#include "gui/controls/ulabel.h"
#include "gui/core/uapplication.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"
#include "gui/menus/umenuitem.h"
#include "gui/views/udesktop.h"
#include "support/messagerecorder.h"
#include "support/recordedalerts.h"
#include "support/recordingplatformmenu.h"
#include "support/scriptedmodalruns.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// An application object on the fixture's controller; the splash window is
// an about dialog when asked for.
class TestApplication : public UApplication {
public:
    // Registers the object as the global application; the destructor clears that pointer again so
    // that it does not outlive the object.
    TestApplication() : UApplication(kStandAlone) { setApplication(this); }
    ~TestApplication() override {
        // Drops the reference a test handed over in ownBar. Tests that drop the bar themselves
        // leave the field null.
        if (UMenuBar* bar = ownBar)
            bar->dropReference();
        setApplication(nullptr);
    }
    int32 showAboutBox(int32 splash) override {
        // A request for the about box, or any request while withSplash is off, goes to the base
        // class.
        if (!splash || !withSplash)
            return UApplication::showAboutBox(splash);
        auto* dialog = new UAboutDialog(true, static_cast<UBitmap*>(nullptr), false, u"Splash");
        dialog->show();
        setSplashWindow(dialog);
        return 0;
    }
    bool openFile(FNPath* path, int32) override {
        offered.push_back(path->getName().chars8());
        // Accepts the second file and refuses the others, so a test can tell whether offering goes
        // on after a file was taken.
        return offered.size() == 2;
    }
    UMenuBar* ownBar = nullptr;
    bool withSplash = false;
    std::vector<std::string> offered;
};

// Records the actions the command handlers are offered to perform, with
// the key that fired them.
class FiredActions : public CmObject {
public:
    int32 handleMessage(FMessage& message) override {
        CmObject* object = message.getObject("Action");
        // The object is checked for null and for its class, derived classes included, before the
        // cast below. Anything else is answered 0.
        if (!message.isMessage("Interpret") || !object || !object->isOfClass("GAction", true))
            return 0;
        auto* action = static_cast<GAction*>(object);
        // Gives text such as "Edit/Key Shortcut Test key " followed by the key's number, which the
        // test builds in the same way to compare.
        seen.push_back(std::string(action->getCategory().chars8()) + "/" +
                       action->getName().chars8() + " key " +
                       std::to_string(action->getInt64("KeyCommand")));
        return 1;
    }
    std::vector<std::string> seen;
};

class ApplicationMenus : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        recordAlerts();
        // The list is global to the program, so entries of earlier tests are removed first.
        gAlerts.clear();
        // The about box shows this name, and the test of the menu messages looks for it there.
        UApplication::applicationName().assignText8("Menu Test");
    }
    // Sends one menu message straight to the application and returns its answer. The tag is 64
    // bits wide so that values beyond the 32-bit range can be sent.
    int32 tell(const char* id, int64 tag) {
        auto* message = new FMessage(id);
        message->setInt("Tag", tag);
        int32 answer = application.handleMessage(*message);
        message->dropReference();
        return answer;
    }
    // Being a member, it is built before SetUp and destroyed after TearDown, and a bar left in
    // ownBar goes with it.
    TestApplication application;
};

}  // namespace

TEST_F(ApplicationMenus, TheDefaultMenusHaveTheirItemsTagsAndShortcuts) {
    EXPECT_EQ(nullptr, application.getMenuItem(1)) << "no menus before they are made";
    UMenuBar* bar = application.createMenuBar();
    // Handed over before the first ASSERT, so the bar is released even when the test stops early.
    application.ownBar = bar;
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(2, bar->countMenus());
    EXPECT_EQ(application.getFileMenu(), bar->getUMenu(0));
    EXPECT_EQ(application.getEditMenu(), bar->getUMenu(1));
    EXPECT_EQ(9, application.getFileMenu()->getItemCount());
    EXPECT_EQ(10, application.getEditMenu()->getItemCount());

    struct Case {
        int32 tag;
        const char16* title;
        const char* command;
        // Character, virtual key and modifiers. Delete has no character and is given by virtual
        // key 22; a default key code means the item has no shortcut.
        UKeyCode key;
    } cases[] = {
        {1, u"New", "kNewMenuItem", UKeyCode(u'N', 0, 4)},
        {5, u"Save As...", "kSaveAsMenuItem", UKeyCode()},
        {7, u"Quit", "quit item", UKeyCode(u'Q', 0, 4)},
        {8, u"Undo", "kUndoMenuItem", UKeyCode(u'Z', 0, 4)},
        {13, u"Delete", "kDeleteMenuItem", UKeyCode(0, 22, 0)},
        {15, u"Select None", "kSelectNoneMenuItem", UKeyCode()},
    };
    for (const Case& c : cases) {
        UMenuItem* item = application.getMenuItem(c.tag);
        ASSERT_NE(item, nullptr) << c.tag;
        EXPECT_EQ(std::u16string(c.title), item->getTitle());
        EXPECT_EQ(c.command, item->getName());
        UKeyCode key;
        item->getKey(key);
        EXPECT_EQ(c.key.toInt(), key.toInt()) << c.tag;
        // Undo and Redo start disabled and carry the fixed-state flag, unlike the other items
        // listed, which start enabled without it.
        bool undoOrRedo = c.tag == 8 || c.tag == 9;
        EXPECT_EQ(!undoOrRedo, item->isEnabled()) << c.tag;
        EXPECT_EQ(undoOrRedo, item->hasFlag(UMenuItem::kFixedState)) << c.tag;
    }
    // Values just outside the tags 1 to 15 of the two menus find nothing; 16 is the about tag, for
    // which these menus have no item.
    for (int32 tag : {0, 16, 17, -1}) EXPECT_EQ(nullptr, application.getMenuItem(tag)) << tag;
}

TEST_F(ApplicationMenus, QuitAndAboutAreTheMenuMessagesItAnswers) {
    // Tags 7 and 16 can be selected, others are left unanswered. The tag (1 << 32) | 16 has 16 in
    // its low 32 bits, so it would open the about box if it were cut to 32 bits; the expected
    // answer is 0.
    struct Case {
        const char* id;
        int64 tag;
        int32 answer;
    } cases[] = {
        {"MenuCanSelect", 7, 1}, {"MenuCanSelect", 16, 1}, {"MenuCanSelect", 1, 0},
        {"MenuCanSelect", 0, 0}, {"MenuSelect", 3, 0},     {"MenuSelect", (int64(1) << 32) | 16, 0},
        {"Something", 16, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, tell(c.id, c.tag)) << c.id << " " << c.tag;
    // The questions and the unanswered messages above must have had no side effect.
    EXPECT_TRUE(gAlerts.empty());

    EXPECT_EQ(1, tell("MenuSelect", 16));
    ASSERT_EQ(1u, gAlerts.size());
    EXPECT_EQ(u"Menu Test", gAlerts[0]);

    EXPECT_FALSE(controller->isQuitting());
    EXPECT_EQ(1, tell("MenuSelect", 7));
    EXPECT_TRUE(controller->isQuitting());
}

TEST_F(ApplicationMenus, FilesAreOfferedInTurnAndTimeNumbersRise) {
    CmArray paths(0, 3);
    // The array owns the paths, which is why the test does not release them.
    paths.setOwnership(1);
    for (const char* name : {"a.chf", "b.chf", "c.chf"})
        paths.add(new FNPath(String(name), FPath::kFile));
    // The second file was accepted and the third refused, yet the result is true: one accepted
    // file is enough, and the last answer does not decide.
    EXPECT_TRUE(application.openFiles(&paths));
    EXPECT_EQ((std::vector<std::string>{"a.chf", "b.chf", "c.chf"}), application.offered);
    EXPECT_FALSE(application.openFiles(nullptr));

    uint32 first = UApplication::makeUniqueTimeId();
    uint32 second = UApplication::makeUniqueTimeId();
    // Two calls in a row must differ, even within the same moment of the clock.
    EXPECT_EQ(first + 1, second);
}

TEST_F(ApplicationMenus, TheSplashShowsTheStatusAndIsKeptUntilInputOrTheMinimum) {
    KestrovanTest::ScriptedModalRuns windows;
    // Without this flag showAboutBox would go to the base class and no splash window would be set.
    application.withSplash = true;
    application.showAboutBox(1);
    auto* splash = static_cast<UAboutDialog*>(application.getSplashWindow());
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isOpen());
    EXPECT_EQ(UAboutDialog::kNameWidth, splash->getFrame().getWidth());
    EXPECT_EQ(UAboutDialog::kNameHeight, splash->getFrame().getHeight());

    application.showStartupStatus(u"CoreMIDI");
    ASSERT_NE(splash->getStatusLabel(), nullptr);
    EXPECT_EQ(std::u16string(u"Initializing: CoreMIDI"), splash->getStatusLabel()->getTitle());
    // An empty status still updates the label and leaves the bare prefix, so the earlier name does
    // not linger.
    application.showStartupStatus(u"");
    EXPECT_EQ(std::u16string(u"Initializing: "), splash->getStatusLabel()->getTitle());

    // A click does nothing to a splash window.
    EXPECT_TRUE(splash->onMouseDown(Point(10, 10)));
    EXPECT_TRUE(splash->isOpen());

    // Closing also clears the application's pointer; the local splash pointer is not used after
    // this.
    application.closeSplash();
    EXPECT_EQ(nullptr, application.getSplashWindow());
}

TEST_F(ApplicationMenus, AClickClosesTheAboutBoxAndADragMovesIt) {
    KestrovanTest::ScriptedModalRuns windows;
    auto* about = new UAboutDialog(false, static_cast<UBitmap*>(nullptr), true, u"About");
    // Keeps the dialog alive past its closing, so that isOpen can still be asked after the second
    // click.
    about->addReference();
    about->open();
    // The platform reports a drag for the first press and none for the second. The same point is
    // used for both, so the drag answer alone decides between moving and closing.
    platform.dragAnswer = true;
    controller->setMouseEvent(Point(5, 5), 1);
    EXPECT_TRUE(about->onMouseDown(Point(5, 5)));
    EXPECT_TRUE(about->isOpen()) << "a drag moves the window";
    platform.dragAnswer = false;
    controller->setMouseEvent(Point(5, 5), 1);
    EXPECT_TRUE(about->onMouseDown(Point(5, 5)));
    EXPECT_FALSE(about->isOpen());
    about->dropReference();
}

TEST_F(ApplicationMenus, AShortcutGoesToTheInstalledMenuBarFirst) {
    UMenuBar* bar = application.createMenuBar();
    controller->installMenuBar(bar);
    // The controller keeps the installed bar, so the test's reference can go at once. ownBar stays
    // null here, otherwise the destructor would drop it a second time.
    bar->dropReference();
    // Command-K belongs to no item, so the shortcut is reported as not taken and nothing happens.
    EXPECT_FALSE(application.onKeyShortcut(UKeyCode(u'K', 0, UKeyCode::kCommand).toInt()));
    EXPECT_FALSE(controller->isQuitting());
    EXPECT_TRUE(application.onKeyShortcut(UKeyCode(u'Q', 0, UKeyCode::kCommand).toInt()));
    EXPECT_TRUE(controller->isQuitting()) << "the Quit item told the application";
    // The Quit item sends to the application, so the bar is taken out while that object still
    // exists.
    controller->installMenuBar(nullptr);
}

// A key no menu took fires the command bound to it, with the key as
// pressed; a binding without a command takes the key and fires nothing; a
// modifier key pressed alone is no command key.
TEST_F(ApplicationMenus, AKeyTheMenusLeaveFiresItsBoundCommand) {
    GCommandManager* commands = GCommandManager::instance();
    ASSERT_NE(commands, nullptr);
    ASSERT_NE(commands->registerCommand("Edit", "Key Shortcut Test"), nullptr);
    FiredActions fired;
    // The handler lives on the stack and must be removed again before the test ends.
    commands->addCommandHandler(&fired);
    // A binding to an unregistered name takes the key but fires nothing, while the same key
    // without a binding is not taken. The last three rows are bound to a real command and still
    // refused.
    const struct {
        UKeyCode key;
        const char* bound;  // the command's name, null for none
        bool taken;
        const char* firing;
    } cases[] = {
        {UKeyCode(u'j', 0, UKeyCode::kCommand), "Key Shortcut Test", true,
         "Edit/Key Shortcut Test"},
        {UKeyCode(0, 0x35, 0), "Key Shortcut Test", true, "Edit/Key Shortcut Test"},
        {UKeyCode(0, 0x39, 0), "Key Shortcut Test", true, "Edit/Key Shortcut Test"},
        {UKeyCode(u'j', 0, UKeyCode::kCommand), "Not Registered", true, nullptr},
        {UKeyCode(u'j', 0, UKeyCode::kCommand), nullptr, false, nullptr},
        {UKeyCode(0, 0x36, 0), "Key Shortcut Test", false, nullptr},
        {UKeyCode(0, 0x37, 0), "Key Shortcut Test", false, nullptr},
        {UKeyCode(0, 0x38, 0), "Key Shortcut Test", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key.toInt()) + " " + (c.bound ? c.bound : "unbound"));
        if (c.bound) {
            ASSERT_TRUE(commands->addKeyCommand("Edit", c.bound, c.key));
        }
        // Leaves just the actions of the current row for the comparison.
        fired.seen.clear();
        EXPECT_EQ(c.taken, controller->dispatchKeyDown(c.key.toInt()));
        std::vector<std::string> expected;
        if (c.firing)
            expected.push_back(std::string(c.firing) + " key " + std::to_string(c.key.toInt()));
        EXPECT_EQ(expected, fired.seen);
        // Rows reuse the same key. If the binding to "Not Registered" stayed, the unbound row
        // after it would find the key taken.
        if (c.bound)
            commands->removeKeyCommand(c.key);
    }
    commands->removeCommandHandler(&fired);
    commands->removeCommand("Edit", "Key Shortcut Test");
}

// The handler of an entry chosen in a popup reads the modifier keys held
// when the choice was made, not those of the click that opened the menu.
TEST_F(ApplicationMenus, AChosenEntrysHandlerReadsTheModifiersHeldAtTheChoice) {
    RecordingPlatformMenu::Script script;
    RecordingPlatformMenu::use(&script);
    MessageRecorder handler;
    std::vector<uint32> held;
    // Reads the modifiers at the moment the entry's message arrives, which is the moment in
    // question.
    handler.handler = [&](FMessage&) { held.push_back(UController::getKeyModifiers()); };
    {
        UMenu menu(u"Popup");
        UMenuItem* entry = menu.addCommandItem(u"Entry", 3, &handler);
        // The stored modifiers start at 0 and only the platform's change during the choice.
        // Finding Shift and Option in the handler shows that they were read anew.
        UController::setKeyModifiers(0);
        script.choose = [&](UMenu*) {
            platform.modifiers = UController::kShift | UController::kOption;
            return entry;
        };
        EXPECT_EQ(menu.popup(Point(10, 10)), 0);
    }
    // One element also means that the handler was told exactly once.
    EXPECT_EQ(held, std::vector<uint32>{UController::kShift | UController::kOption});
    // The script is a local variable, so the menus must stop using it before it goes.
    RecordingPlatformMenu::use(nullptr);
}

TEST_F(ApplicationMenus, TheAboutItemIsLookedUpInTheApplicationMenuOfTheBar) {
    UMenuBar* bar = application.createMenuBar();
    controller->installMenuBar(bar);
    // The bar's first menu holds an item of the about tag too: it is not
    // the one meant.
    application.getFileMenu()->addCommandItem(u"Not About", UApplication::kAboutTag);
    // The decoy in the file menu carries the right tag but must not be found, since the about item
    // is searched for only in the application menu.
    EXPECT_EQ(nullptr, application.getMenuItem(UApplication::kAboutTag)) << "no application menu";

    auto* applicationMenu = new UMenu(u"");
    UMenuItem* about =
        applicationMenu->addCommandItem(u"About Menu Test", UApplication::kAboutTag, &application);
    bar->setApplicationMenu(applicationMenu);
    EXPECT_EQ(about, application.getMenuItem(UApplication::kAboutTag));
    // The application menu widens the lookup for the about tag alone; 17 still finds nothing.
    EXPECT_EQ(nullptr, application.getMenuItem(17));

    // The menu is taken off the bar and the bar off the controller before the test gives up its
    // own references to both.
    bar->setApplicationMenu(nullptr);
    controller->installMenuBar(nullptr);
    bar->dropReference();
    applicationMenu->dropReference();
}
