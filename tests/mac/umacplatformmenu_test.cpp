// The Carbon menus on the Carbon stand-in's Menu Manager, chosen by
// clearing the process-wide platform choice: the bar's application menu and
// standard commands, the system Help menu, keys as glyphs, item updates,
// popups kept on the screen and answered by a scripted choice, the menus'
// events, and menu IDs given back.
#include "frame/mac/carbon/umacplatformmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsoffscreenbackend.h"
#include "components/fmessage.h"
#include "containers/iptr.h"
#include "frame/mac/carbon/ucarboneventhandler.h"
#include "frame/mac/cocoaplatformmenu.h"
#include "frame/mac/platforminfo.h"
#include "gui/core/ucontroller.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"
#include "gui/views/udesktop.h"
#include "gui/views/uview.h"

using namespace Kestrovan;

namespace {

// Writes each message down as its ID, a space and the tag, so a chosen entry with tag 3 reads
// "MenuSelect 3". The return of 1 reports the message as handled, which makes this the end of the
// line for a command.
class MenuHandler : public CmObject {
public:
    int32 handleMessage(FMessage& message) override {
        log.push_back(std::string(message.getMessageID()) + " " +
                      std::to_string(message.getInt(kTagAttribute)));
        return 1;
    }
    std::vector<std::string> log;
};

// Gives "?" when the menu has no such item or no text, so that a wrong index fails a comparison
// with a readable value. Item indices start at 1.
std::u16string itemText(MenuRef menu, MenuItemIndex item) {
    CFStringRef text = nullptr;
    if (CopyMenuItemTextAsCFString(menu, item, &text) != noErr || !text)
        return u"?";
    // The length counts UTF-16 units, the same size as char16_t, so the buffer fits the characters
    // exactly and needs no terminator.
    std::u16string out(size_t(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRange{0, CFStringGetLength(text)},
                          reinterpret_cast<UniChar*>(out.data()));
    // A string from a Copy function belongs to the caller and has to be released here.
    CFRelease(text);
    return out;
}

class CarbonMenuTest : public ::testing::Test {
protected:
    // The window backend, the platform information and the menu choice are set before any menu is
    // built, so that the menus get their platform side under the Carbon choice. All three are
    // process-wide and are put back in TearDown.
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1024, 768, 0)});
        NSSetWindowBackend(&backend);
        previousInfo = UDesktop::platformInfo;
        UDesktop::platformInfo = getPlatformInfo;
        PlatformChoice::cocoaMenus = false;
        bar = new UMenuBar;
        file = new UMenu(u"File");
        open = file->addCommandItem(u"Open", 1, &handler);
        open->setKey(UKeyCode(u'o', 0, UKeyCode::kCommand));
        file->addSeparator();
        recent = new UMenu(u"Recent");
        file->addItem(recent);
        recentFile = recent->addCommandItem(u"a.syx", 3, &handler);
        // The entry is known by the name set here, not by its title. Preferences and Quit are the
        // two entries the bar is expected to take out of File on install.
        file->addCommandItem(u"Preferences...", 8, &handler)->setName(kPreferencesItemName);
        file->addCommandItem(u"Quit", 9, &handler)->setName(kQuitItemName);
        helpMenu = new UMenu(u"Help");
        helpMenu->setName(kHelpMenuName);
        manual = helpMenu->addCommandItem(u"Manual", 4, &handler);
        bar->addMenu(file);
        bar->addMenu(helpMenu);
    }
    // Undoes SetUp while the Carbon choice and the backend still stand, so the bar and its menus
    // go away under the settings they were made with. Restoring the choice first would leave
    // Carbon menus to be torn down under the other setting.
    void TearDown() override {
        // A script set by a test captures that test's locals by reference, so it must not outlive
        // the test body.
        CarbonPopUpMenuScript() = nullptr;
        bar->dropReference();
        PlatformChoice::cocoaMenus = true;
        UDesktop::platformInfo = previousInfo;
        NSSetWindowBackend(nullptr);
    }
    // Gives null while the menu has no Carbon platform menu, which is why the tests ask for it
    // after installing.
    static MenuRef refOf(UMenu* menu) {
        UMacPlatformMenu* platform = UMacPlatformMenu::fromPlatformMenu(menu->getPlatformMenu());
        return platform ? platform->getMenuRef() : nullptr;
    }

    // The window system is given a plain pointer to this member, so TearDown clears that pointer
    // before the fixture is destroyed.
    NSOffscreenBackend backend;
    decltype(UDesktop::platformInfo) previousInfo = nullptr;
    // The menu entries point at this handler. It is a member, so it outlives the bar, which
    // TearDown drops.
    MenuHandler handler;
    UMenuBar* bar = nullptr;
    UMenu* file = nullptr;
    UMenuItem* open = nullptr;
    UMenu* recent = nullptr;
    UMenuItem* recentFile = nullptr;
    UMenu* helpMenu = nullptr;
    UMenuItem* manual = nullptr;
};

TEST_F(CarbonMenuTest, TheBarMakesTheApplicationMenuAndTakesTheStandardEntries) {
    bar->install();
    ASSERT_NE(UMacPlatformMenu::fromPlatformMenu(bar->getPlatformMenu()), nullptr);
    UMenu* application = bar->getApplicationMenu();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(bar->getUMenu(0), application);
    ASSERT_EQ(application->getItemCount(), 2);
    // Searching backwards from position 0 matches only at the start, so this is a prefix test that
    // leaves the rest of the title open.
    EXPECT_EQ(application->getItem(0)->getTitleText().rfind(u"About ", 0), 0u);
    EXPECT_EQ(application->getItem(0)->getItemTag(), 16);
    EXPECT_TRUE(application->getItem(1)->isSeparator());

    // The two standard entries have left File and now answer as application-wide commands. About
    // stays disabled because no entry in these menus was named for it, even though the application
    // menu shows an About item.
    EXPECT_EQ(file->findItemByName(kPreferencesItemName), nullptr);
    EXPECT_EQ(file->findItemByName(kQuitItemName), nullptr);
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandPreferences));
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandQuit));
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, kHICommandAbout)) << "no about item";

    // The bar: the application menu before File.
    std::vector<MenuRef> menus = CarbonMenuBarMenus();
    // Gives the menu's place in the bar, or the end when it is not there. An absent application
    // menu would therefore compare as not before File and fail the order check too.
    auto at = [&](MenuRef menu) { return std::find(menus.begin(), menus.end(), menu); };
    ASSERT_NE(at(refOf(file)), menus.end());
    EXPECT_LT(at(refOf(application)), at(refOf(file)));
    EXPECT_EQ(GetMenuID(refOf(file)), file->getNativeMenu());
    EXPECT_EQ(UMacPlatformMenu::fromPlatformMenu(application->getPlatformMenu())->getFlags(),
              uint32(UMacPlatformMenu::kOwnMenu | UMacPlatformMenu::kNewMenu));

    // File: Open, a separator and the Recent submenu.
    MenuRef fileRef = refOf(file);
    // File was given five entries. Without Preferences and Quit, three are left, at indices 1 to
    // 3.
    ASSERT_EQ(CountMenuItems(fileRef), 3u);
    EXPECT_EQ(itemText(fileRef, 1), u"Open");
    MenuCommand command = 0;
    GetMenuItemCommandID(fileRef, 1, &command);
    // The native command is the item's own ID, not its tag. The event handler test below builds
    // its commands the same way.
    EXPECT_EQ(int32(command), open->getItemId());
    MenuItemAttributes attributes = 0;
    GetMenuItemAttributes(fileRef, 2, &attributes);
    EXPECT_TRUE(attributes & kMenuItemAttrSeparator);
    MenuRef sub = nullptr;
    GetMenuItemHierarchicalMenu(fileRef, 3, &sub);
    EXPECT_EQ(sub, refOf(recent));
    EXPECT_EQ(GetMenuAttributes(fileRef), MenuAttributes(0xA4));
    // Index 0 addresses the menu as a whole, not an entry.
    GetMenuItemAttributes(fileRef, 0, &attributes);
    EXPECT_EQ(attributes, kMenuItemAttrIgnoreMeta);

    // Quit was enabled after the install above, so this shows the call switching off an
    // application command that was on.
    bar->getPlatformMenu()->disableApplicationCommands(true);
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, kHICommandQuit));
}

// The system Help menu has items of its own, so the framework's entries sit at an offset. The
// index from HMGetHelpMenu is the first one open to the application: if the system had two items,
// it would be 3, and Manual would be item 3.
TEST_F(CarbonMenuTest, HelpEntriesFollowTheSystemHelpMenusOwnItems) {
    bar->install();
    MenuRef help = refOf(helpMenu);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(GetMenuID(help), kHMHelpMenuID);
    MenuItemIndex first = 0;
    HMGetHelpMenu(nullptr, &first);
    ASSERT_EQ(CountMenuItems(help), UInt32(first));
    EXPECT_EQ(itemText(help, first), u"Manual");
    // Manual is the first entry in its framework menu, so an update that forgot the offset would
    // rename one of the system's items instead.
    manual->setTitle(u"Handbook");
    EXPECT_EQ(itemText(help, first), u"Handbook") << "updates find the item past the system's";
    // Only the application's entry may go. The system's items, one fewer than the first free
    // index, have to remain.
    bar->uninstall();
    EXPECT_EQ(CountMenuItems(help), UInt32(first - 1));
}

// The Menu Manager takes Command as given, so its flag works in reverse: a key without Command
// needs kMenuNoCommandModifier, and Command alone gives 0. The last case has both a character and
// a virtual key. The character wins and there is no glyph, while the same virtual key 4 alone
// gives glyph 11.
TEST_F(CarbonMenuTest, KeysBecomeGlyphsAndModifierSets) {
    struct Case {
        UKeyCode key;
        int16 glyph;
        uint8 modifiers;
    } cases[] = {
        {UKeyCode(0, 4, UKeyCode::kCommand), 11, 0},
        {UKeyCode(0, 40, 0), 111, kMenuNoCommandModifier},
        {UKeyCode(0, 65, UKeyCode::kShift), 135, kMenuNoCommandModifier | kMenuShiftModifier},
        {UKeyCode(0, 11, UKeyCode::kControl), 100, kMenuNoCommandModifier | kMenuControlModifier},
        {UKeyCode(u'o', 0, UKeyCode::kCommand | UKeyCode::kOption), 0, kMenuOptionModifier},
        {UKeyCode(u'x', 4, UKeyCode::kCommand), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UMacPlatformMenu::keyGlyphOf(c.key), c.glyph) << int(c.key.virtualKey);
        EXPECT_EQ(UMacPlatformMenu::keyModifiersOf(c.key), c.modifiers) << int(c.key.virtualKey);
    }
    bar->install();
    MenuRef fileRef = refOf(file);
    // Before the change the key is a plain character, which goes in as the command character
    // itself.
    uint16_t character = 0;
    GetItemCmd(fileRef, 1, &character);
    EXPECT_EQ(character, u'o');
    // Replacing the key on an installed item has to update both the glyph and the command
    // character. A stale 'o' left behind would still show in the second check.
    open->setKey(UKeyCode(0, 40, UKeyCode::kCommand));
    int16_t glyph = 0;
    GetMenuItemKeyGlyph(fileRef, 1, &glyph);
    EXPECT_EQ(glyph, 111);
    GetItemCmd(fileRef, 1, &character);
    EXPECT_EQ(character, 111) << "the glyph is the command character";
}

// Each change is made on the framework object after install and then read back from the native
// menu, so it is the update path that is tested and not the first build.
TEST_F(CarbonMenuTest, UpdatesReachTheItemAndSubmenusTheirOwnMenu) {
    bar->install();
    MenuRef fileRef = refOf(file);
    open->setEnabled(false);
    EXPECT_FALSE(IsMenuItemEnabled(fileRef, 1));
    open->setChecked(true);
    EXPECT_TRUE(CarbonIsMenuItemChecked(fileRef, 1));
    open->setHidden(true);
    MenuItemAttributes attributes = 0;
    GetMenuItemAttributes(fileRef, 1, &attributes);
    EXPECT_TRUE(attributes & kMenuItemAttrHidden);

    // A submenu's title belongs to its own native menu, so it is read from there and not from the
    // item in File. "Recent Files" has 12 characters.
    recent->setTitle(u"Recent Files");
    CFStringRef title = nullptr;
    CopyMenuTitleAsCFString(refOf(recent), &title);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(CFStringGetLength(title), 12);
    CFRelease(title);
    // Index 0 again stands for the whole menu, so its entries need not be disabled one by one.
    recent->setEnabled(false);
    EXPECT_FALSE(IsMenuItemEnabled(refOf(recent), 0)) << "the whole submenu";
}

// The script plays the user: it notes where the menu would open and returns the choice. An answer
// of 0 means nothing was chosen, and popup reports that as -1.
TEST_F(CarbonMenuTest, PopupsNearTheBottomOpenHigherAndChoicesComeBackByIDs) {
    UDesktop* desktop = UDesktop::instance();
    Rect screen;
    ASSERT_TRUE(desktop->getScreenRect(0, screen, false));
    QDPoint shownAt{0, 0};
    long answer = 0;
    // The answer is captured by reference, so setting it later changes what the next popup returns
    // without a new script.
    CarbonPopUpMenuScript() = [&](MenuRef, QDPoint topLeft) {
        shownAt = topLeft;
        return answer;
    };
    // Four entries and a separator: more than 100 pixels high.
    EXPECT_EQ(file->popup(Point(100, screen.bottom - 10)), -1);
    EXPECT_EQ(shownAt.h, 100);
    EXPECT_GT(shownAt.v, 0);
    // With a screen bottom of 768, the menu was asked for at 758 and has to open at 662 or higher.
    EXPECT_LE(shownAt.v, screen.bottom - 6 - 100) << "at least the menu's height higher";

    // This menu never joins the bar, so the test drops it itself. With sixty entries, the check
    // asks only for a top at least 72 pixels above the bottom, 696 on a screen ending at 768.
    auto* tall = new UMenu(u"Tall");
    for (int i = 0; i < 60; ++i) tall->addCommandItem(u"Entry", i, &handler);
    EXPECT_EQ(tall->popup(Point(10, screen.bottom - 1)), -1);
    EXPECT_LE(shownAt.v, screen.bottom - 72);
    tall->dropReference();

    // A choice in the Recent submenu: its menu ID and the item's command.
    bar->install();
    // The Menu Manager's answer holds the menu ID in the high 16 bits and the item index in the
    // low 16. ID 5 and item 1 would give 0x50001. Narrowing the ID to 16 unsigned bits first keeps
    // a sign from spreading into the rest.
    answer = long(uint16_t(recent->getNativeMenu())) << 16 | 1;
    int32 tag = -1;
    handler.log.clear();
    // File was popped up but the answer names Recent, so the choice has to be found by menu ID.
    // The result is the item's leaf index counted from File, and the tag comes back through the
    // pointer.
    EXPECT_EQ(file->popup(Point(100, 100), -1, &tag), file->getLeafIndex(recentFile));
    EXPECT_EQ(tag, 3);
    // Only the last entry is compared, since opening the menu may also have asked the entries
    // about their state.
    ASSERT_FALSE(handler.log.empty());
    EXPECT_EQ(handler.log.back(), "MenuSelect 3") << "chosen once, by the framework";
    EXPECT_EQ(CarbonGetMenuFlashCount(), 0);
}

TEST_F(CarbonMenuTest, OpeningAMenuAsksItsEntriesAndKeysAreLeftToTheFramework) {
    bar->install();
    MenuRef fileRef = refOf(file);
    // Sends a bare menu event to File's own target and returns the status, which tells whether a
    // handler claimed it.
    auto send = [&](UInt32 kind) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassMenu, kind, 0, 0, &event);
        OSStatus status = SendEventToEventTarget(event, GetMenuEventTarget(fileRef));
        ReleaseEvent(event);
        return status;
    };
    // Answering that no item matches keeps the Menu Manager from choosing an entry by key, so the
    // framework can deal with the key itself.
    EXPECT_EQ(send(kEventMenuMatchKey), menuItemNotFoundErr);
    handler.log.clear();
    // The handler brings the entries up to date but still reports the event as not handled, which
    // lets the normal opening go on.
    EXPECT_EQ(send(kEventMenuOpening), eventNotHandledErr);
    EXPECT_FALSE(handler.log.empty()) << "the entries were asked";
    EXPECT_EQ(handler.log.front().rfind(kMenuCanSelect, 0), 0u);
}

// A view that holds the desktop's temporary focus (a text field being
// edited) and records the menu messages it is offered.
class EditingView : public UView {
public:
    // Records the offer in the same form as MenuHandler, so both logs can be compared, then
    // replies as the current case asks.
    int32 handleMessage(FMessage& message) override {
        log.push_back(std::string(message.getMessageID()) + " " +
                      std::to_string(message.getInt(kTagAttribute)));
        return answer;
    }
    std::vector<std::string> log;
    // Nonzero takes the command. 0 declines it, and the command then goes on to the entry's own
    // handler.
    int32 answer = 1;
};

// A menu command from the Carbon menu bar: the Edit entries (tags 8 to 15)
// go first to the view holding the temporary focus, and are not chosen
// when it takes them; other entries are chosen directly.
TEST_F(CarbonMenuTest, EditCommandsGoFirstToTheViewHoldingTheTemporaryFocus) {
    // Tag 10 lies inside the Edit range and tag 16 is the first one past it, so the pair tests the
    // upper limit.
    auto* edit = new UMenu(u"Edit");
    UMenuItem* cut = edit->addCommandItem(u"Cut", 10, &handler);
    UMenuItem* other = edit->addCommandItem(u"Other", 16, &handler);
    bar->addMenu(edit);
    auto* controller = new UController;
    controller->installMenuBar(bar);
    bar->install();
    auto* events = new UCarbonEventHandler;
    setPlatformEventHandler(events);
    // The handlers go in after the bar is installed and come out before the event handler is
    // dropped, since an event sent in between reaches that object.
    events->installHandlers();
    Held<EditingView> focus(new EditingView);
    UDesktop::instance()->setTemporaryFocusView(focus.get());
    // Builds the event a choice in the menu bar would send. It carries the entry's item ID as the
    // command and the Edit menu as its source, and goes to the application target.
    auto command = [&](UMenuItem* entry) {
        HICommand chosen{kHICommandFromMenu, UInt32(entry->getItemId()), {refOf(edit), 0}};
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event);
        UInt32 context = 0;
        SetEventParameter(event, kEventParamMenuContext, typeUInt32, 4, &context);
        SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof chosen, &chosen);
        OSStatus status = SendEventToEventTarget(event, GetApplicationEventTarget());
        ReleaseEvent(event);
        return status;
    };
    // The view takes Cut, then declines it so that the entry is chosen after all. Other is chosen
    // without the view being offered anything, although the view would have taken it.
    const struct {
        UMenuItem* entry;
        int32 viewAnswer;
        std::vector<std::string> viewGets, chosen;
    } cases[] = {
        {cut, 1, {"MenuSelect 10"}, {}},
        {cut, 0, {"MenuSelect 10"}, {"MenuSelect 10"}},
        {other, 1, {}, {"MenuSelect 16"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.entry->getItemTag()) + " " + std::to_string(c.viewAnswer));
        focus->answer = c.viewAnswer;
        focus->log.clear();
        handler.log.clear();
        EXPECT_EQ(command(c.entry), noErr);
        EXPECT_EQ(focus->log, c.viewGets);
        EXPECT_EQ(handler.log, c.chosen);
    }
    // Cleanup runs from the outside in: the focus is cleared before the view goes, the handlers
    // are removed before their object is dropped, and the bar is taken from the controller so that
    // TearDown can drop it.
    UDesktop::instance()->setTemporaryFocusView(nullptr);
    events->removeHandlers();
    setPlatformEventHandler(nullptr);
    events->dropReference();
    controller->installMenuBar(nullptr);
    controller->dropReference();
}

// The first menu is uninstalled but still alive when the second is installed, so the ID has to be
// given back on uninstall and not only when the menu is destroyed.
TEST_F(CarbonMenuTest, MenuIDsComeBackWhenTheirMenusGo) {
    auto* first = new UMenu(u"First");
    first->addCommandItem(u"One", 1, &handler);
    first->install();
    // Read before the uninstall, while the menu still has its native ID.
    const int32 id = first->getNativeMenu();
    EXPECT_GE(id, UMacPlatformMenu::kFirstMenuID);
    first->uninstall();
    auto* second = new UMenu(u"Second");
    second->install();
    EXPECT_EQ(second->getNativeMenu(), id);
    second->dropReference();
    first->dropReference();
}

}  // namespace
