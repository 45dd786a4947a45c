// Menus of the window-system stand-in: entries, submenus, validation and
// key equivalents matched by the application before the key window.
#include "appkit/nsmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsexception.h"
#include "appkit/nsmenuwindow.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nspopupbuttoncell.h"
#include "appkit/nsrunloop.h"
#include "appkit/nswindow.h"
#include "support/fontconfigleaks.h"

namespace {

// A responder that answers "copy:" (validated by a flag) and records keys.
class ActionView : public NSView, public NSActionTarget, public NSMenuItemValidation {
public:
    explicit ActionView(std::vector<std::string>& log)
        : NSView(CGRectMake(0, 0, 10, 10)), log(log) {}
    bool acceptsFirstResponder() override { return true; }
    // With "copy:" as the only action answered, an entry for "paste:" finds no taker in this view.
    bool respondsToSelector(SEL action) const override { return NSEqualSelectors(action, "copy:"); }
    // The sender is cast without a check, so only menu entries may send actions here. Its title
    // goes into the log to tell apart entries that share an action, as in "copy: from Copy Style".
    bool tryToPerform(SEL action, NSObject* sender) override {
        if (!respondsToSelector(action))
            return false;
        log.push_back(std::string(action) + " from " + static_cast<NSMenuItem*>(sender)->title());
        return true;
    }
    bool validateMenuItem(NSMenuItem*) override { return canCopy; }
    // A key logged here was not taken by a menu, so the log shows which way each key went.
    void keyDown(NSEvent* e) override {
        log.push_back("key " + std::string(e->characters().begin(), e->characters().end()));
    }
    bool canCopy = true;
    std::vector<std::string>& log;
};

class NSMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSSetWindowBackend(&backend);
        window = new NSWindow(CGRectMake(100, 200, 200, 100), NSTitledWindowMask);
        view = new ActionView(log);
        window->contentView()->addSubview(view);
        // The superview holds the reference from here on, so the pointer stays usable as long as
        // the window does.
        view->release();
        window->makeKeyAndOrderFront();
        window->makeFirstResponder(view);
    }
    void TearDown() override {
        // The application outlives the test, and a main menu left in place would take keys in the
        // next one.
        NSApp->setMainMenu(nullptr);
        window->orderOut();
        window->release();
        NSSetWindowBackend(nullptr);
    }
    // Goes through the application and not straight to the window, so that the main menu gets its
    // chance at the key first.
    void pressKey(const std::u16string& characters, NSUInteger flags) {
        NSApp->sendEvent(NSEvent::keyEventWithType(
            NSKeyDown, {0, 0}, flags, 0, window->windowNumber(), characters, characters, false, 0));
    }
    NSOffscreenBackend backend;
    std::vector<std::string> log;
    NSWindow* window = nullptr;
    ActionView* view = nullptr;
};

TEST_F(NSMenuTest, EntriesSubmenusAndLookupsKeepTheirOrderAndReferences) {
    NSAutoreleasePool pool;
    auto* menu = new NSMenu("Main");
    NSMenuItem* open = menu->addItemWithTitle("Open", "open:", u"o");
    menu->addItem(NSMenuItem::separatorItem());
    auto* sub = new NSMenu("Recent");
    // Inserted at 1, between "Open" and the separator, which moves on to index 2.
    NSMenuItem* recent = menu->insertItemWithTitle("Recent", nullptr, u"", 1);
    recent->setSubmenu(sub);
    sub->release();
    recent->setTag(42);
    EXPECT_EQ(menu->numberOfItems(), 3);
    EXPECT_EQ(menu->indexOfItem(open), 0);
    EXPECT_EQ(menu->indexOfItemWithTag(42), 1);
    EXPECT_EQ(menu->itemWithTitle("Recent"), recent);
    EXPECT_TRUE(menu->itemAtIndex(2)->isSeparatorItem());
    EXPECT_EQ(sub->supermenu(), menu);
    EXPECT_EQ(sub->parentItem(), recent);
    EXPECT_EQ(menu->indexOfItemWithSubmenu(sub), 1);
    // Reading past the end gives null, while removing at the same index throws, as checked below.
    EXPECT_EQ(menu->itemAtIndex(3), nullptr);
    EXPECT_EQ(open->keyEquivalentModifierMask(), NSCommandKeyMask);

    // Errors change nothing: past the count, an entry already in a menu.
    auto* loose = new NSMenuItem("Loose", nullptr, u"");
    EXPECT_THROW(menu->insertItem(loose, 5), NSException);
    EXPECT_THROW(menu->insertItem(open, 0), NSException);
    EXPECT_THROW(menu->removeItemAtIndex(3), NSException);
    EXPECT_EQ(menu->numberOfItems(), 3);
    EXPECT_EQ(loose->menu(), nullptr);
    EXPECT_EQ(loose->retainCount(), 1u);
    loose->release();

    // The inner entry is not hidden itself; it counts as hidden because the entry that holds its
    // submenu is.
    recent->setHidden(true);
    NSMenuItem* inner = sub->addItemWithTitle("a.syx", nullptr, u"");
    EXPECT_TRUE(inner->isHiddenOrHasHiddenAncestor());
    // The submenu's own reference was given up above, so without this one it could go away with
    // the removed entry before its supermenu is checked.
    sub->retain();
    menu->removeItemAtIndex(1);
    EXPECT_EQ(sub->supermenu(), nullptr);
    EXPECT_EQ(menu->numberOfItems(), 2);
    sub->release();
    menu->release();
}

TEST_F(NSMenuTest, AutomaticEnablingAsksTheTargetAlongTheResponderChain) {
    auto* menu = new NSMenu("Edit");
    NSMenuItem* copy = menu->addItemWithTitle("Copy", "copy:", u"c");
    NSMenuItem* paste = menu->addItemWithTitle("Paste", "paste:", u"v");
    NSMenuItem* plain = menu->addItemWithTitle("Nothing", nullptr, u"");
    // The entries have no target, so the action is looked up from the first responder: the view
    // takes "copy:", nobody takes "paste:", and an entry without an action is disabled.
    menu->update();
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_FALSE(plain->isEnabled());
    view->canCopy = false;
    menu->update();
    EXPECT_FALSE(copy->isEnabled());
    // Without automatic enabling the entries keep their flags.
    menu->setAutoenablesItems(false);
    // canCopy is still false, so an automatic update would disable the entry again; that it stays
    // enabled shows the view is no longer asked.
    copy->setEnabled(true);
    menu->update();
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(menu->performActionForItemAtIndex(0));
    // Paste still carries the disabled flag from the earlier updates, and no action is logged for
    // it.
    EXPECT_FALSE(menu->performActionForItemAtIndex(1));
    EXPECT_EQ(log, std::vector<std::string>{"copy: from Copy"});
    menu->release();
}

TEST_F(NSMenuTest, TheMainMenuTakesItsKeyEquivalentsBeforeTheKeyWindow) {
    auto* main = new NSMenu("Main");
    auto* edit = new NSMenu("Edit");
    main->addItemWithTitle("Edit", nullptr, u"")->setSubmenu(edit);
    edit->release();
    edit->addItemWithTitle("Copy", "copy:", u"c");
    // The capital letter stands for Shift: this entry keeps the default Command mask, yet
    // Command-Shift-C reaches it and plain Command-C goes to "Copy".
    NSMenuItem* shifted = edit->addItemWithTitle("Copy Style", "copy:", u"C");
    NSMenuItem* option = edit->addItemWithTitle("Copy Special", "copy:", u"k");
    option->setKeyEquivalentModifierMask(NSCommandKeyMask | NSAlternateKeyMask);
    NSMenuItem* hidden = edit->addItemWithTitle("Hidden", "copy:", u"h");
    // A hidden entry gives up its key equivalent, so Command-H ends up in the view as "key h".
    hidden->setHidden(true);
    NSApp->setMainMenu(main);
    main->release();

    pressKey(u"c", NSCommandKeyMask);
    pressKey(u"C", NSCommandKeyMask | NSShiftKeyMask);
    pressKey(u"k", NSCommandKeyMask);  // without Option: no entry
    pressKey(u"k", NSCommandKeyMask | NSAlternateKeyMask);
    pressKey(u"h", NSCommandKeyMask);
    pressKey(u"c", 0);
    view->canCopy = false;  // disabled: the key goes on to the window
    pressKey(u"c", NSCommandKeyMask);
    // Seven keys give seven log lines in order: three are taken by the menu, and four reach the
    // view, for the missing Option, the hidden entry, the missing Command and the disabled entry.
    EXPECT_EQ(log,
              (std::vector<std::string>{"copy: from Copy", "copy: from Copy Style", "key k",
                                        "copy: from Copy Special", "key h", "key c", "key c"}));
    EXPECT_EQ(shifted->menu(), edit);
}

}  // namespace

namespace {

class NSPopUpTest : public NSMenuTest {
protected:
    // The scripted choice is shared by all cells and may capture locals of the finished test, so
    // it is cleared before the common teardown.
    void TearDown() override {
        NSPopUpButtonCell::scriptedChoice() = nullptr;
        NSMenuTest::TearDown();
    }
    // Unlike pressKey, this only queues the key; the tracking loop started afterwards reads it.
    void queueKey(char16_t c) {
        backend.injectEvent(NSEvent::keyEventWithType(
            NSKeyDown, {0, 0}, 0, 0, 0, std::u16string(1, c), std::u16string(1, c), false, 0));
    }
};

TEST_F(NSPopUpTest, TheCellSendsTheChosenEntrysActionAndMarksIt) {
    NSAutoreleasePool pool;
    auto* menu = new NSMenu("Pop");
    NSMenuItem* first = menu->addItemWithTitle("First", "copy:", u"");
    NSMenuItem* second = menu->addItemWithTitle("Second", "copy:", u"");
    // The first entry starts out marked, so the test can see the mark move and not just appear.
    first->setState(NSOnState);
    auto* cell = new NSPopUpButtonCell("", false);
    cell->setMenu(menu);
    menu->release();
    NSPoint at{};
    // Stands in for the user's pick and records where the menu would open.
    NSPopUpButtonCell::scriptedChoice() = [&](NSMenu*, NSPoint topLeft) {
        at = topLeft;
        return second;
    };
    cell->performClickWithFrame(CGRectMake(10, 20, 30, 40), view);
    EXPECT_EQ(cell->selectedItem(), second);
    EXPECT_EQ(second->state(), NSOnState);
    EXPECT_EQ(first->state(), NSOffState);
    EXPECT_EQ(log, std::vector<std::string>{"copy: from Second"});
    // The frame's top-left corner on the screen (the view is unflipped).
    EXPECT_EQ(at.x, 110);
    // The window's content starts at (100, 200) and the view at its origin. The frame's left edge
    // is 100 + 10 = 110, and its top edge, with y going up, is 200 + 20 + 40 = 260.
    EXPECT_EQ(at.y, 260);
    cell->release();
}

TEST_F(NSPopUpTest, TheMenuWindowFollowsTheKeysIntoSubmenus) {
    NSAutoreleasePool pool;
    auto* menu = new NSMenu("Pop");
    menu->addItemWithTitle("Off", nullptr, u"")->setEnabled(false);
    menu->addItem(NSMenuItem::separatorItem());
    NSMenuItem* more = menu->addItemWithTitle("More", nullptr, u"");
    auto* sub = new NSMenu("More");
    more->setSubmenu(sub);
    sub->release();
    sub->addItemWithTitle("A", nullptr, u"");
    NSMenuItem* b = sub->addItemWithTitle("B", nullptr, u"");
    // With automatic enabling off the flags set by hand stand: "Off" stays disabled, and the
    // entries without an action stay enabled.
    menu->setAutoenablesItems(false);
    sub->setAutoenablesItems(false);
    // Down skips the disabled entry and the separator; Right opens the
    // submenu on its first entry.
    for (char16_t c : {char16_t(NSDownArrowFunctionKey), char16_t(NSRightArrowFunctionKey),
                       char16_t(NSDownArrowFunctionKey), char16_t(u'\r')})
        queueKey(c);
    // The queued keys lead from "More" into the submenu at "A", down to "B", and Return picks it.
    EXPECT_EQ(NSMenuTracking::track(menu, {200, 600}), b);
    EXPECT_TRUE(NSMenuTracking::openWindows().empty());
    // Escape is the only key queued for the second run, which therefore ends without a choice.
    queueKey(0x1B);
    EXPECT_EQ(NSMenuTracking::track(menu, {200, 600}), nullptr);
    menu->release();
}

// A cancel from a timer that runs inside the tracking ends it as a
// dismissal does; an event of the application's own that came meanwhile is
// still there for the loop after it, and the next tracking is not ended by
// the cancel before.
TEST_F(NSPopUpTest, ACancelFromInsideTheTrackingEndsItAsADismissal) {
    NSAutoreleasePool pool;
    auto* menu = new NSMenu("Pop");
    NSMenuItem* first = menu->addItemWithTitle("First", nullptr, u"");
    EXPECT_FALSE(NSMenuTracking::cancel()) << "no menu open";
    // Queued before the tracking starts, so the tracking loop meets it and has to leave it for
    // later.
    NSApp->postEvent(
        NSEvent::otherEventWithType(NSApplicationDefined, {0, 0}, 0, 0, 0, 7, 0, 0), false);
    bool cancelled = false;
    size_t openWhenCancelled = 0;
    NSTimer* timer = NSTimer::timerWithTimeInterval(0.01, false, [&](NSTimer*) {
        openWhenCancelled = NSMenuTracking::openWindows().size();
        cancelled = NSMenuTracking::cancel();
    });
    // Added for the tracking mode only, so the timer fires while the menu is being tracked and not
    // in the default mode.
    NSRunLoop::currentRunLoop()->addTimer(timer, NSEventTrackingRunLoopMode);
    EXPECT_EQ(NSMenuTracking::track(menu, {200, 600}), nullptr);
    EXPECT_TRUE(cancelled);
    // Just the top menu was open, as no key had opened a submenu.
    EXPECT_EQ(openWhenCancelled, 1u);
    EXPECT_TRUE(NSMenuTracking::openWindows().empty());
    // A null date means no waiting: the event has to be in the queue already.
    NSEvent* kept =
        NSApp->nextEventMatchingMask(NSApplicationDefinedMask, nullptr, NSDefaultRunLoopMode, true);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->subtype(), 7);
    for (char16_t c : {char16_t(NSDownArrowFunctionKey), char16_t(u'\r')}) queueKey(c);
    // Down lands on the only entry and Return picks it; a cancel left over from the first run
    // would give null here.
    EXPECT_EQ(NSMenuTracking::track(menu, {200, 600}), first);
    menu->release();
}

}  // namespace
