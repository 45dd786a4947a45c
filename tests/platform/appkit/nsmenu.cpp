// Menus of the window-system stand-in: entries, submenus, validation and
// key equivalents matched by the application before the key window.
#include "appkit/nsmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsexception.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"

namespace {

// A responder that answers "copy:" (validated by a flag) and records keys.
class ActionView : public NSView, public NSActionTarget, public NSMenuItemValidation {
public:
    explicit ActionView(std::vector<std::string>& log)
        : NSView(CGRectMake(0, 0, 10, 10)), log(log) {}
    bool acceptsFirstResponder() override { return true; }
    bool respondsToSelector(SEL action) const override { return NSEqualSelectors(action, "copy:"); }
    bool tryToPerform(SEL action, NSObject* sender) override {
        if (!respondsToSelector(action))
            return false;
        log.push_back(std::string(action) + " from " + static_cast<NSMenuItem*>(sender)->title());
        return true;
    }
    bool validateMenuItem(NSMenuItem*) override { return canCopy; }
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
        view->release();
        window->makeKeyAndOrderFront();
        window->makeFirstResponder(view);
    }
    void TearDown() override {
        NSApp->setMainMenu(nullptr);
        window->orderOut();
        window->release();
        NSSetWindowBackend(nullptr);
    }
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

    recent->setHidden(true);
    NSMenuItem* inner = sub->addItemWithTitle("a.syx", nullptr, u"");
    EXPECT_TRUE(inner->isHiddenOrHasHiddenAncestor());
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
    menu->update();
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_FALSE(plain->isEnabled());
    view->canCopy = false;
    menu->update();
    EXPECT_FALSE(copy->isEnabled());
    // Without automatic enabling the entries keep their flags.
    menu->setAutoenablesItems(false);
    copy->setEnabled(true);
    menu->update();
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(menu->performActionForItemAtIndex(0));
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
    NSMenuItem* shifted = edit->addItemWithTitle("Copy Style", "copy:", u"C");
    NSMenuItem* option = edit->addItemWithTitle("Copy Special", "copy:", u"k");
    option->setKeyEquivalentModifierMask(NSCommandKeyMask | NSAlternateKeyMask);
    NSMenuItem* hidden = edit->addItemWithTitle("Hidden", "copy:", u"h");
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
    EXPECT_EQ(log,
              (std::vector<std::string>{"copy: from Copy", "copy: from Copy Style", "key k",
                                        "copy: from Copy Special", "key h", "key c", "key c"}));
    EXPECT_EQ(shifted->menu(), edit);
}

}  // namespace
