// The Cocoa menus on the window-system stand-in (offscreen): the bar in the
// main menu of the nib, native entries, validation, key equivalents and
// popups in framework windows answered by a scripted choice.
#include "frame/mac/cocoaplatformmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nspopupbuttoncell.h"
#include "appkit/nsscreen.h"
#include "appkit/nswindow.h"
#include "components/fmessage.h"
#include "frame/mac/cocoawindow.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"
#include "gui/views/ucursor.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/recordingplatformcursor.h"

namespace Kestrovan {
namespace {

// Target of the test entries. It logs each message as its name and the sender's tag, such as
// "MenuSelect 1", so that tests can check which questions were asked and in what order.
class Handler : public CmObject {
public:
    int32 handleMessage(FMessage& message) override {
        log.push_back(std::string(message.getMessageID()) + " " +
                      std::to_string(message.getInt(kTagAttribute)));
        // Only the question whether an entry can be selected gets the adjustable answer; other
        // messages count as handled.
        return message.isMessage(kMenuCanSelect) ? answer : 1;
    }
    std::vector<std::string> log;
    // With 1 the asked entry is enabled, with -1 it is disabled.
    int32 answer = 1;
};

// Builds a nib main menu of two entries and a framework bar of File and Help, but leaves them
// unconnected: each test that needs the bar in the main menu calls install itself. The raw menu
// pointers are borrowed from the bar, or for nib from the application.
class CocoaMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSSetWindowBackend(&backend);
        // The nib's main menu: the application menu and the Help menu.
        nib = new NSMenu("MainMenu");
        auto* applicationMenu = new NSMenu("NewApplication");
        applicationMenu->addItemWithTitle("About NewApplication", nullptr, u"");
        applicationMenu->addItemWithTitle("Quit NewApplication", "terminate:", u"q");
        nib->addItemWithTitle("NewApplication", nullptr, u"")->setSubmenu(applicationMenu);
        // The entry retains its submenu, so the reference from new is given up here. The Help menu
        // below is treated the same way.
        applicationMenu->release();
        auto* help = new NSMenu("Help");
        help->addItemWithTitle("NewApplication Help", "showHelp:", u"?");
        nib->addItemWithTitle("Help", nullptr, u"")->setSubmenu(help);
        help->release();
        NSApp->setMainMenu(nib);
        // From here on the application's main menu reference keeps nib alive, and the pointer is
        // good until TearDown sets another main menu.
        nib->release();

        bar = new UMenuBar;
        file = new UMenu(u"File");
        open = file->addCommandItem(u"Open", 1, &handler);
        open->setKey(UKeyCode(u'o', 0, UKeyCode::kCommand));
        file->addSeparator();
        recent = new UMenu(u"Recent");
        file->addItem(recent);
        recentFile = recent->addCommandItem(u"a.syx", 3, &handler);
        UMenuItem* quit = file->addCommandItem(u"Quit", 9, &handler);
        // The name marks the entry apart from its title. Its native entry is expected to be
        // hidden, while the nib's application menu shows a Quit of its own.
        quit->setName(kQuitItemName);
        helpMenu = new UMenu(u"Help");
        // With this name the menu is merged into the nib's Help menu on install instead of getting
        // a top-level entry of its own.
        helpMenu->setName(kHelpMenuName);
        helpMenu->addCommandItem(u"Manual", 4, &handler);
        bar->addMenu(file);
        bar->addMenu(helpMenu);
    }
    void TearDown() override {
        // The script is shared by all tests and captures locals of the test that set it by
        // reference, so it must not outlive that test.
        NSPopUpButtonCell::scriptedChoice() = nullptr;
        bar->dropReference();
        NSApp->setMainMenu(nullptr);
        NSSetWindowBackend(nullptr);
    }
    // Valid only while the bar is installed with File as its first menu. Before that, index 1 is
    // the nib's Help menu.
    NSMenu* fileNative() { return nib->itemAtIndex(1)->submenu(); }
    // A framework window on a screen of 1024 x 768, the one the mouse was
    // last in.
    UWindow* openMouseWindow() {
        // The screen comes first because native positions count upward from the bottom of the
        // primary screen: on this one a framework y of 200 is 768 - 200 = 568.
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1024, 768, 0)});
        auto* window =
            new UWindow(URect(100, 100, 500, 400), "owner", UWindow::kFrame | UWindow::kTitle);
        // An ASSERT cannot be used here, as it returns without a value and this function has one
        // to return.
        EXPECT_TRUE(window->open());
        // A popup opened without a view looks for its window here. The caller has to close the
        // window.
        UDesktop::instance()->setMouseWindow(window);
        return window;
    }

    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    Handler handler;
    NSMenu* nib = nullptr;
    UMenuBar* bar = nullptr;
    UMenu* file = nullptr;
    UMenu* recent = nullptr;
    UMenu* helpMenu = nullptr;
    UMenuItem* open = nullptr;
    UMenuItem* recentFile = nullptr;
};

TEST_F(CocoaMenuTest, TheBarsMenusGoIntoTheMainMenuFromIndexOne) {
    ASSERT_TRUE(bar->install(nullptr));
    // The nib had two entries. File adds a third between them, while the framework's Help menu
    // adds none because it is merged.
    ASSERT_EQ(nib->numberOfItems(), 3);
    EXPECT_EQ(nib->itemAtIndex(1)->title(), "File");
    EXPECT_EQ(nib->itemAtIndex(2)->title(), "Help");
    std::string name = CocoaPlatformMenu::applicationName();
    ASSERT_FALSE(name.empty());
    // The nib's placeholder "NewApplication" has been replaced by the real application name, here
    // in the About title and below in the Help entry.
    EXPECT_EQ(CocoaPlatformMenu::applicationMenu()->itemAtIndex(0)->title(), "About " + name);
    // The framework's Help menu shares the nib's, its entries first.
    NSMenu* help = nib->itemAtIndex(2)->submenu();
    ASSERT_EQ(help->numberOfItems(), 2);
    EXPECT_EQ(help->itemAtIndex(0)->title(), "Manual");
    EXPECT_EQ(help->itemAtIndex(1)->title(), name + " Help");

    NSMenu* native = fileNative();
    // Open, the separator, Recent and Quit. The hidden Quit still has a native entry and so
    // counts.
    ASSERT_EQ(native->numberOfItems(), 4);
    EXPECT_EQ(native->itemAtIndex(0)->keyEquivalent(), u"o");
    EXPECT_EQ(native->itemAtIndex(0)->keyEquivalentModifierMask(), NSCommandKeyMask);
    EXPECT_TRUE(native->itemAtIndex(1)->isSeparatorItem());
    // The holding entry must carry the very native menu that belongs to the submenu, or later
    // changes to the submenu would not show.
    EXPECT_EQ(native->itemAtIndex(2)->submenu(),
              CocoaPlatformMenu::fromPlatformMenu(recent->getPlatformMenu())->getNSMenu());
    EXPECT_TRUE(native->itemAtIndex(3)->isHidden()) << "the quit item is always hidden";

    // Retitling a submenu retitles its native menu, not the holding entry.
    recent->setTitle(u"Recent Files");
    EXPECT_EQ(native->itemAtIndex(2)->submenu()->title(), "Recent Files");
    EXPECT_EQ(native->itemAtIndex(2)->title(), "Recent");

    // Removing the first top-level menu removes native index 1; the Help
    // menu's removal changes nothing.
    EXPECT_TRUE(bar->removeMenu(file));
    EXPECT_EQ(nib->numberOfItems(), 2);
    EXPECT_TRUE(bar->removeMenu(helpMenu));
    EXPECT_EQ(nib->numberOfItems(), 2);
    // Its native menu gone, its entries leave the nib's Help menu.
    EXPECT_EQ(help->numberOfItems(), 1);
    // Removal left these references to the test, as the bar no longer holds the two menus and will
    // not drop them in TearDown.
    file->dropReference();
    helpMenu->dropReference();
    bar->uninstallBar();
}

TEST_F(CocoaMenuTest, UninstallingTakesTheBarsEntriesOutOfTheNibsMenus) {
    bar->install(nullptr);
    NSMenu* help = nib->itemAtIndex(2)->submenu();
    // Both native objects are retained so that they can still be examined after uninstalling,
    // which takes the File entry out of the main menu and might otherwise free it.
    help->retain();
    NSMenuItem* fileEntry = nib->itemAtIndex(1);
    fileEntry->retain();
    bar->uninstallBar();
    // Only the nib's own application and Help entries are left, and Help is back to its single
    // entry.
    EXPECT_EQ(nib->numberOfItems(), 2);
    ASSERT_EQ(help->numberOfItems(), 1);
    EXPECT_NE(help->itemAtIndex(0)->title(), "Manual");
    // A native entry can outlive the framework entry it stood for. Its link is therefore cut on
    // uninstall, and validation without a link answers false instead of following a stale pointer.
    EXPECT_EQ(static_cast<DWQLCocoa1250611512_MenuItem*>(fileEntry)->uMenuItem(), nullptr);
    EXPECT_FALSE(static_cast<DWQLCocoa1250611512_MenuItem*>(fileEntry)->validateUMenuItem());
    fileEntry->release();
    help->release();
    // Installed again: the same main menu, nothing twice.
    bar->install(nullptr);
    EXPECT_EQ(nib->numberOfItems(), 3);
    EXPECT_EQ(nib->itemAtIndex(2)->submenu()->numberOfItems(), 2);
    bar->uninstallBar();
}

// An entry hidden before install gets no native entry, so the positions in a framework menu and
// its native menu can differ. Updates have to allow for that.
TEST_F(CocoaMenuTest, UpdatesFindTheNativeEntryOfTheEntryPastHiddenOnes) {
    UMenu* menu = new UMenu(u"Edit");
    UMenuItem* hidden = menu->addCommandItem(u"Hidden", 1, &handler);
    hidden->setHidden(true);
    UMenuItem* shown = menu->addCommandItem(u"Shown", 2, &handler);
    bar->addMenu(menu);
    bar->install(nullptr);
    // After File and the nib's Help menu.
    ASSERT_EQ(nib->numberOfItems(), 4);
    // The nib's application menu is at 0, File at 1 and Help at 2. Edit was added to the bar last
    // and follows them.
    NSMenu* native = nib->itemAtIndex(3)->submenu();
    ASSERT_EQ(native->numberOfItems(), 1);
    // Shown has index 1 in the framework menu but 0 in the native one. Using the framework index
    // unchanged would miss the sole native entry.
    shown->setTitle(u"Renamed");
    shown->setChecked(true);
    EXPECT_EQ(native->itemAtIndex(0)->title(), "Renamed");
    EXPECT_EQ(native->itemAtIndex(0)->state(), NSOnState);
    EXPECT_EQ(static_cast<DWQLCocoa1250611512_MenuItem*>(native->itemAtIndex(0))->uMenuItem(),
              shown);
}

TEST_F(CocoaMenuTest, ValidationAsksTheEntryAndKeyEquivalentsSelectIt) {
    bar->install(nullptr);
    auto* window = new NSWindow(CGRectMake(100, 100, 200, 100), NSTitledWindowMask);
    window->makeKeyAndOrderFront();
    // The update below asks the handler about the entry. The answer -1 disables the native entry
    // and is also written back to the framework entry.
    handler.answer = -1;
    fileNative()->update();
    EXPECT_FALSE(fileNative()->itemAtIndex(0)->isEnabled());
    EXPECT_FALSE(open->isEnabled());
    handler.answer = 1;
    // The update has already logged questions of its own, which must not mix with those caused by
    // the key.
    handler.log.clear();
    // Command-O finds Open through its key equivalent. The entry was disabled by the last
    // validation, so it has to be asked again before it can be selected; hence the two messages in
    // this order.
    NSApp->sendEvent(NSEvent::keyEventWithType(NSKeyDown, {0, 0}, NSCommandKeyMask, 0,
                                               window->windowNumber(), u"o", u"o", false, 0));
    EXPECT_EQ(handler.log, (std::vector<std::string>{"MenuCanSelect 1", "MenuSelect 1"}));
    window->orderOut();
    window->release();
}

TEST_F(CocoaMenuTest, APopupHandsBackTheChosenEntryWithoutSelectingIt) {
    UWindow* window = openMouseWindow();
    auto* menu = new UMenu(u"Popup");
    UMenuItem* first = menu->addCommandItem(u"First", 10, &handler);
    // The handler would answer 1 and enable this entry. That it is still reported as disabled
    // during the popup shows that its stored state was used.
    first->setEnabled(false);
    UMenu* sub = new UMenu(u"More");
    menu->addItem(sub);
    UMenuItem* deep = sub->addCommandItem(u"Deep", 20, &handler);
    std::vector<std::string> shown;
    // Stands in for the user: it is called from inside popup() with the native menu, and the entry
    // it returns is the choice. Null means the menu was cancelled.
    NSPopUpButtonCell::scriptedChoice() = [&](NSMenu* native, NSPoint) -> NSMenuItem* {
        // No entry is asked while the popup is on screen.
        auto* item = static_cast<DWQLCocoa1250611512_MenuItem*>(native->itemAtIndex(0));
        shown.push_back(item->validateUMenuItem() ? "enabled" : "disabled");
        // The way to the preselected entry shows in bold.
        shown.push_back(native->itemAtIndex(1)->hasBoldTitle() ? "bold" : "plain");
        // Index 1 is More, and the first entry of its submenu is Deep.
        return native->itemAtIndex(1)->submenu()->itemAtIndex(0);
    };
    UMenuItem* chosen = nullptr;
    int32 tag = 0;
    // The result 1 is the position of More in the popup's own menu, not Deep's position 0 in the
    // submenu. The tag and the chosen entry tell which one was really picked. The 20 passed in
    // preselects Deep, which turns More, the way to it, bold.
    EXPECT_EQ(menu->popup(Point(300, 200), -1, &tag, 20, &chosen), 1);
    EXPECT_EQ(chosen, deep);
    EXPECT_EQ(tag, 20);
    EXPECT_EQ(shown, (std::vector<std::string>{"disabled", "bold"}));
    // Acting on the choice is left to the caller, so not even the chosen entry has sent a message.
    // The front() call is evaluated only when the check fails, that is, when the log has an entry.
    EXPECT_TRUE(handler.log.empty()) << handler.log.front();

    // Cancelled: nothing.
    NSPopUpButtonCell::scriptedChoice() = [&](NSMenu*, NSPoint) -> NSMenuItem* { return nullptr; };
    EXPECT_EQ(menu->popup(Point(0, 0)), -1);
    menu->dropReference();
    window->closeWindow();
}

// A popup opens in a framework window: at the point in the window the mouse
// was last in, or pulled down from its view's rectangle, each time over a
// view of the window's content view that goes with the menu; with neither a
// view nor a mouse window it is not shown.
TEST_F(CocoaMenuTest, APopupOpensAtThePointInTheMouseWindowOrUnderItsView) {
    UWindow* window = openMouseWindow();
    NSView* content = CocoaWindow::ofWindow(window)->getContentView();
    ASSERT_NE(content, nullptr);
    // Counted before any popup. The count must be one higher while a menu is open and back to this
    // value afterwards.
    const size_t before = content->subviews().size();
    auto* menu = new UMenu(u"Popup");
    menu->addCommandItem(u"Only", 5, &handler);
    struct Shown {
        NSPoint topLeft;
        size_t contentViews;
    };
    std::vector<Shown> shown;
    NSPopUpButtonCell::scriptedChoice() = [&](NSMenu* native, NSPoint topLeft) -> NSMenuItem* {
        // Records the state while the popup is open, since the extra view is gone once popup()
        // returns.
        shown.push_back({topLeft, content->subviews().size()});
        return native->itemAtIndex(0);
    };

    int32 tag = 0;
    EXPECT_EQ(menu->popup(Point(300, 200), -1, &tag), 0);
    EXPECT_EQ(tag, 5);
    auto* view = new UView(URect(20, 30, 120, 50), "under");
    window->addView(view);
    // The lower left corner of the view in its own coordinates, (0, 20) for this view of 30 to 50.
    // The next call turns it into a screen point in place.
    Point below(0, view->getHeight());
    view->localToScreenPoint(below);
    // Without a mouse window the next popup can find its window only through the view, and the one
    // after it has neither.
    UDesktop::instance()->setMouseWindow(nullptr);
    EXPECT_EQ(menu->popup(Point(0, 0), -1, nullptr, UMenu::kNoPreselection, nullptr, view), 0);
    // The refused popup returns -1 like a cancelled one. The check for two recorded popups below
    // tells them apart, because the script was not called.
    EXPECT_EQ(menu->popup(Point(300, 200)), -1);

    const CGFloat height = NSScreen::primaryHeight();
    ASSERT_EQ(shown.size(), 2u) << "no menu without a window";
    EXPECT_EQ(shown[0].topLeft.x, 300);
    // Native y runs upward, so on the 768 high screen this expects 768 - 200 = 568.
    EXPECT_EQ(shown[0].topLeft.y, height - 200);
    EXPECT_EQ(shown[1].topLeft.x, below.h);
    EXPECT_EQ(shown[1].topLeft.y, height - below.v);
    for (const Shown& s : shown) EXPECT_EQ(s.contentViews, before + 1);
    EXPECT_EQ(content->subviews().size(), before);
    menu->dropReference();
    window->closeWindow();
}

// While a popup is open the menu shows its own pointer; when it closes,
// chosen or cancelled, the cursor the views asked for is shown again.
TEST_F(CocoaMenuTest, AClosedPopupGivesBackTheCursorTheViewsAskedFor) {
    KestrovanTest::RecordingCursorPlatform cursors;
    UWindow* window = openMouseWindow();
    auto* menu = new UMenu(u"Popup");
    menu->addCommandItem(u"Only", 5, &handler);
    auto* asked = new UCursor(new KestrovanTest::RecordingPlatformCursor(101));
    UDesktop::instance()->setCursor(asked, &handler);
    for (bool choose : {true, false}) {
        NSPopUpButtonCell::scriptedChoice() = [&](NSMenu* native, NSPoint) -> NSMenuItem* {
            // Plays the part of the menu's own pointer. Without this change of cursor the check
            // after the popup would pass even if nothing were restored.
            UCursor::setCursorByName("arrow");
            return choose ? native->itemAtIndex(0) : nullptr;
        };
        EXPECT_EQ(menu->popup(Point(300, 200)), choose ? 0 : -1);
        ASSERT_NE(cursors.shown(), nullptr);
        // The kind 101 identifies the cursor that was asked for, as opposed to the arrow set by
        // the script.
        EXPECT_EQ(cursors.shown()->kind, 101) << (choose ? "chosen" : "cancelled");
    }
    // The desktop outlives this test, but the cursor and the handler do not, so the request is
    // withdrawn before the cursor is dropped.
    UDesktop::instance()->setCursor(nullptr, nullptr);
    asked->dropReference();
    menu->dropReference();
    window->closeWindow();
}

// Each key is given as character, virtual code and modifiers. Letters come out in lower case,
// because AppKit reads an upper-case key equivalent as including Shift. Codes 40 to 51 map to
// consecutive characters: 51 - 40 = 11, and 0xF704 + 11 = 0xF70F. Code 52, just past them, gives
// none. In the last case the character decides although a virtual code is set too.
TEST_F(CocoaMenuTest, KeysBecomeKeyEquivalentsAndMasks) {
    struct Case {
        UKeyCode key;
        std::u16string equivalent;
    };
    for (const Case& c : {Case{UKeyCode(u'S', 0, 0), u"s"}, Case{UKeyCode(0, 19, 0), u""},
                          Case{UKeyCode(0, 20, 0), u""}, Case{UKeyCode(0, 30, 0), u""},
                          Case{UKeyCode(0, 52, 0), u""}, Case{UKeyCode(0, 40, 0), u"\uF704"},
                          Case{UKeyCode(0, 51, 0), u"\uF70F"}, Case{UKeyCode(0, 6, 0), u"\u001B"},
                          Case{UKeyCode(u'Q', 81 + 80, 0), u"q"}})
        EXPECT_EQ(keyEquivalentOf(c.key), c.equivalent) << int(c.key.virtualKey);
    // The masks are combined bit by bit: Command and Shift give 0x120000, Option and Control below
    // give 0xC0000.
    EXPECT_EQ(keyEquivalentMaskOf(UKeyCode(u'x', 0, UKeyCode::kCommand | UKeyCode::kShift)),
              NSUInteger(0x100000 | 0x20000));
    EXPECT_EQ(keyEquivalentMaskOf(UKeyCode(u'x', 0, UKeyCode::kOption | UKeyCode::kControl)),
              NSUInteger(0x80000 | 0x40000));
}

// An entry with a standard name sends the matching AppKit action with no target, so AppKit looks
// for a receiver along the responder chain. An ordinary entry targets itself, and its select:
// leads back to the framework entry.
TEST_F(CocoaMenuTest, StandardNamesSendTheirActionToTheFirstResponder) {
    auto* entry = new UCommandMenuItem(u"Copy", 0, &handler);
    entry->setName(kCopyMenuItem);
    NSMenuItem* native = DWQLCocoa1250611512_MenuItem::initWithUMenuItem(entry);
    EXPECT_STREQ(native->action(), "copy:");
    EXPECT_EQ(native->target(), nullptr);
    auto* plain = new UCommandMenuItem(u"Plain", 0, &handler);
    NSMenuItem* other = DWQLCocoa1250611512_MenuItem::initWithUMenuItem(plain);
    EXPECT_STREQ(other->action(), "select:");
    EXPECT_EQ(other->target(), other);
    entry->dropReference();
    plain->dropReference();
}

TEST_F(CocoaMenuTest, TheSeparatorPassHidesRepeatsAndTheLastOne) {
    auto* menu = new UMenu(u"Seps");
    menu->addSeparator();
    menu->addCommandItem(u"A", 1, &handler);
    menu->addSeparator();
    menu->addSeparator();
    menu->addSeparator();
    menu->addCommandItem(u"B", 2, &handler);
    menu->addSeparator();
    // The menu is in no bar, so it is installed directly to get its native menu built.
    menu->install();
    NSMenu* native = CocoaPlatformMenu::fromPlatformMenu(menu->getPlatformMenu())->getNSMenu();
    std::string visible;
    // Hidden is tested before the separator, so a hidden separator shows as a dot and a visible
    // one as a dash.
    for (NSMenuItem* item : native->itemArray())
        visible += item->isHidden() ? "." : item->isSeparatorItem() ? "-" : "x";
    // The leading separator stays. Of the three in a row the first stays and the next two are
    // hidden, as is the one after B with nothing following it.
    EXPECT_EQ(visible, "-x-..x.");
    menu->dropReference();
}

}  // namespace
}  // namespace Kestrovan
