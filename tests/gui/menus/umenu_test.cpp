// The menu model: entries, menus, mnemonics and paths, the menu bar and menu
// values, against a recording platform menu with scripted popups.
#include "gui/menus/umenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/classfactory.h"
#include "components/fmessage.h"
#include "edit/commands/gcommand.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/core/ulanguage.h"
#include "gui/core/utranslator.h"
#include "gui/menus/umenubar.h"
#include "gui/menus/umenuvalue.h"
#include "support/recordingplatformmenu.h"

using namespace Kestrovan;

namespace {

// Answers "MenuCanSelect" with answer and records "MenuSelect" with its tag.
class Handler : public CmObject {
public:
    // Unknown messages answer 0. The count of questions lets a test prove that an entry was not
    // asked, and answer is returned unchanged so that a test can try values other than 0 and 1.
    int32 handleMessage(FMessage& message) override {
        if (message.isMessage(kMenuCanSelect)) {
            asked++;
            return answer;
        }
        if (message.isMessage(kMenuSelect)) {
            selected.push_back(message.getInt(kTagAttribute));
            entries.push_back(static_cast<UMenuItem*>(message.getObject(kMenuItemAttribute)));
            return 1;
        }
        return 0;
    }
    int32 answer = 1;
    int32 asked = 0;
    std::vector<int64> selected;
    std::vector<UMenuItem*> entries;
};

// Widens byte by byte, which is right for ASCII only; titles in other scripts are set from u""
// literals instead.
std::u16string text16(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

class MenuTest : public ::testing::Test {
protected:
    // The script must be in place before a menu is installed or popped up, because the platform
    // calls are logged there.
    void SetUp() override { RecordingPlatformMenu::use(&script); }
    void TearDown() override {
        RecordingPlatformMenu::use(nullptr);
        // Runs after the test body, when its local menus are gone, so a platform menu that was
        // never deleted shows up here.
        EXPECT_EQ(script.live, 0);
    }
    // The entry belongs to the menu, and the pointer handed back is borrowed. The fixture's own
    // handler is the target, so selections end up in handler.selected.
    UMenuItem* add(UMenu* menu, const char* title, int32 tag = 0) {
        return menu->addCommandItem(text16(title).c_str(), tag, &handler);
    }
    UMenu* submenu(UMenu* parent, const char* title) {
        auto* sub = new UMenu(text16(title).c_str());
        // UMenu::addItem takes over the reference from new, so nothing is dropped here.
        // IMenu::addItem differs: there the caller keeps its own reference.
        parent->addItem(sub);
        return sub;
    }
    RecordingPlatformMenu::Script script;
    Handler handler;
};

TEST_F(MenuTest, TitlesStatesAndKeysReportOnlyRealChanges) {
    UMenu menu(u"File");
    UMenuItem* open = add(&menu, "Open", 7);
    // 101 characters are one too many: the title is cut to 96 and gets three dots, 99 in all.
    // Exactly 100 characters stay whole.
    std::u16string longTitle(101, u'x');
    open->setTitle(longTitle.c_str());
    EXPECT_EQ(open->getTitleText(), std::u16string(96, u'x') + u"...");
    open->setTitle(std::u16string(100, u'y').c_str());
    EXPECT_EQ(open->getTitleText().size(), 100u);

    menu.install();
    // Installing logs its own lines, which would hide the updates checked below.
    script.log.clear();
    open->setTitle(u"Open");
    open->setTitle(u"Open");
    open->setChecked(true);
    open->setChecked(true);
    open->setKey(UKeyCode(u'o', 0, UKeyCode::kCommand));
    open->setKey(UKeyCode(u'o', 0, UKeyCode::kCommand));
    open->setEnabled(true);
    // Seven calls give three updates: the first new title, the first check mark and the first key.
    // The repeats change nothing, and the entry was already enabled.
    EXPECT_EQ(script.log, (std::vector<std::string>{"File: update Open 0", "File: update Open 2",
                                                    "File: update Open 4"}));
    // Flag 0x80 keeps the entry enabled unless its bar is disabled (0x10).
    open->changeFlags(UMenuItem::kCannotDisable, true);
    open->setEnabled(false);
    EXPECT_TRUE(open->isEnabled());
    open->changeFlags(UMenuItem::kBarDisabled, true);
    // The same call that had no effect above now works, because the bar flag overrides the
    // protection.
    open->setEnabled(false);
    EXPECT_FALSE(open->isEnabled());

    UKeyCode key;
    UMenuItem* modifiersOnly = add(&menu, "Mods");
    // A key code made of modifiers alone counts as no key, so getKey answers false.
    modifiersOnly->setKey(UKeyCode(0, 0, UKeyCode::kShift));
    EXPECT_FALSE(modifiersOnly->getKey(key));
    EXPECT_TRUE(open->getKey(key));
    menu.uninstall();
}

TEST_F(MenuTest, CanSelectAndSelectTalkToTheHandler) {
    UMenu menu(u"Edit");
    // The negative tag shows that the sign survives the way through the message attribute, which
    // is read as a 64-bit integer.
    UMenuItem* entry = add(&menu, "Cut", -996);
    UMenuItem* separator = menu.addSeparator();
    EXPECT_EQ(separator->getType(), 2);
    EXPECT_EQ(entry->getType(), 0);
    EXPECT_EQ(menu.getType(), 1);

    struct Case {
        int32 answer;
        bool before;
        bool expected;
    };
    // 1 enables and 0 or -1 disables, whatever the state was before. 100 leaves the state alone,
    // which is why it is tried from both sides.
    for (Case c : {Case{1, false, true}, Case{100, false, false}, Case{100, true, true},
                   Case{0, true, false}, Case{-1, true, false}}) {
        handler.answer = c.answer;
        entry->setEnabled(c.before);
        EXPECT_EQ(entry->canSelect(), c.expected) << c.answer;
    }
    // A fixed state is not asked.
    handler.asked = 0;
    // With this flag canSelect answers the present enabled state by itself, so the handler's
    // counter must stay at zero.
    entry->changeFlags(UMenuItem::kFixedState, true);
    entry->setEnabled(true);
    EXPECT_TRUE(entry->canSelect());
    EXPECT_EQ(handler.asked, 0);
    entry->changeFlags(UMenuItem::kFixedState, false);

    // The state update disables the separator (no handler).
    handler.answer = 1;
    menu.canSelect();
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_FALSE(separator->isEnabled());

    // The handler's own result comes back from select. The separator has no handler, so it answers
    // 0 and records nothing.
    EXPECT_EQ(entry->select(), 1);
    EXPECT_EQ(separator->select(), 0);
    ASSERT_EQ(handler.selected.size(), 1u);
    EXPECT_EQ(handler.selected[0], -996);
    EXPECT_EQ(handler.entries[0], entry);
}

TEST_F(MenuTest, ARemovedCommandIsForgottenByTheEntriesThatUseIt) {
    UMenu menu(u"Edit");
    auto* command = new Handler;
    UMenuItem* shared = menu.addCommandItem(u"Copy", 1, command);
    UMenuItem* other = add(&menu, "Paste", 2);
    // The entries must forget the handler before its last reference goes, or the shared one would
    // keep a pointer to a deleted object.
    UMenuItem::forgetHandler(command);
    command->dropReference();
    EXPECT_EQ(shared->getHandler(), nullptr);
    EXPECT_FALSE(shared->canSelect());
    // Only entries with that very handler are cleared; the neighbour in the same menu keeps its
    // own.
    EXPECT_EQ(other->getHandler(), &handler);
}

TEST_F(MenuTest, CommandEntriesFollowTheRegistryAndLoseARemovedCommand) {
    GCommandManager* manager = GCommandManager::instance();
    ASSERT_NE(manager, nullptr);
    GCommand* command =
        manager->registerCommandWithKey("Test Menus", "Frobnicate", UKeyCode(u'f', 0, UKeyCode::kCommand));
    ASSERT_NE(command, nullptr);
    // Has to happen before the entry is inserted, as the test expects the entry to be hidden from
    // the start.
    command->setImplemented(false);
    UMenu menu(u"Test");
    // A null title makes the entry take the command's own, and -1 appends it.
    UMenuItem* entry = menu.insertCommandItem("Test Menus", "Frobnicate", nullptr, -1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getHandler(), command);
    EXPECT_EQ(entry->getTitleText(), u"Frobnicate") << "the command's title";
    EXPECT_TRUE(entry->isHidden()) << "a hideable command nothing implements";
    UKeyCode key;
    ASSERT_TRUE(entry->getKey(key));
    EXPECT_EQ(key.character, u'F') << "the first bound key, upper-cased";

    // No forgetHandler call is needed here: removing the command from the registry reaches the
    // entries that use it. It also takes the test's command out of the shared manager.
    manager->removeCommand("Test Menus", "Frobnicate");
    EXPECT_EQ(entry->getHandler(), nullptr);
    EXPECT_FALSE(entry->canSelect());
}

TEST_F(MenuTest, InsertionLookupsAndLeaves) {
    UMenu menu(u"Top", UMenuItem::kFixedMnemonic);
    add(&menu, "A", 3);
    UMenu* sub = submenu(&menu, "S");
    // The flag passes from the parent when the submenu is added. The menu under loose, whose
    // parent lacks the flag, does not get it.
    EXPECT_TRUE(sub->hasFlag(UMenuItem::kFixedMnemonic));
    UMenuItem* b = add(sub, "B", 5);
    sub->addSeparator();
    UMenuItem* c = add(sub, "C", 3);
    UMenuItem* d = add(&menu, "D", 5);
    UMenu loose(u"Loose");
    auto* other = new UMenu(u"Other");
    loose.addItem(other);
    EXPECT_FALSE(other->hasFlag(UMenuItem::kFixedMnemonic));

    // Leaves are numbered depth first: A 0, B 1, the separator 2, C 3, D 4. A submenu is no leaf
    // itself, so S counts only in countAllEntries, which makes 6.
    EXPECT_EQ(menu.countLeafItems(), 5);
    EXPECT_EQ(menu.getLeafItem(3), c);
    EXPECT_EQ(menu.getLeafItem(5), nullptr);
    EXPECT_EQ(menu.getLeafIndex(d), 4);
    EXPECT_EQ(menu.getLeafIndex(b), 1);
    EXPECT_EQ(menu.countAllEntries(), 6);
    // Direct entries first; never a separator; a submenu answers tag 0.
    EXPECT_EQ(menu.findItemByTag(5), d);
    EXPECT_EQ(menu.findItemByTag(3)->getTitleText(), u"A");
    EXPECT_EQ(menu.findItemByTag(0), sub);
    EXPECT_EQ(sub->findItemByTag(0), nullptr);
    EXPECT_EQ(menu.findItemById(c->getItemId()), c);

    // Past the count: refused, the entry untouched.
    auto* late = new UCommandMenuItem(u"Late");
    // The menu has 3 entries, so index 9 is refused rather than clipped to the end. A refused
    // entry still belongs to the caller, who must drop it.
    EXPECT_EQ(menu.insertItem(late, 9), nullptr);
    EXPECT_EQ(late->getParent(), nullptr);
    late->dropReference();
    EXPECT_EQ(menu.insertItemAt(9, u"Late"), nullptr);
    EXPECT_EQ(menu.getItemCount(), 3);

    // Through IMenu.
    IMenu* face = menu.asIMenu();
    // Through the interface a null entry asks for a separator and -1 appends it. These calls
    // answer 0 on success, not an index.
    EXPECT_EQ(face->addItem(nullptr, -1), 0);
    EXPECT_TRUE(menu.getItem(3)->isSeparator());
    EXPECT_EQ(face->removeItem(menu.getItem(3)), 0);
    EXPECT_EQ(face->getLeafIndex(d), 4);
    EXPECT_EQ(face->addItem(loose.getItem(0), 0), 2) << "an entry of another menu is refused";
}

TEST_F(MenuTest, TheSeparatorPassHidesRedundantSeparatorsAndEmptySubmenus) {
    UMenu menu(u"M");
    menu.addSeparator();
    add(&menu, "A");
    menu.addSeparator();
    menu.addSeparator();
    add(&menu, "B");
    menu.addSeparator();
    UMenu* empty = submenu(&menu, "Empty");
    // A submenu whose entries are all hidden counts as empty, so it is hidden as well.
    add(empty, "Hidden")->setHidden(true);
    EXPECT_TRUE(menu.hideRedundantSeparators());
    std::string visible;
    for (UMenuItem* entry : menu.getItemArray())
        visible += entry->isHidden() ? "." : entry->isSeparator() ? "-" : "x";
    // Of the two neighbouring separators the first stays. The leading one goes, and so does the
    // one after B, since only the hidden submenu follows it.
    EXPECT_EQ(visible, ".x-.x..");
}

TEST_F(MenuTest, ShortcutsChooseTheFirstMatchAlsoInSubmenusAndWhenDisabled) {
    UMenu menu(u"M");
    UMenu* sub = submenu(&menu, "Sub");
    UMenuItem* deep = add(sub, "Deep", 1);
    // The key is set with a capital S and asked for with a small one: letter case is ignored, the
    // modifiers are not.
    deep->setKey(UKeyCode(u'S', 0, UKeyCode::kCommand));
    deep->setEnabled(false);
    add(&menu, "Later", 2)->setKey(UKeyCode(u's', 0, UKeyCode::kCommand));
    EXPECT_TRUE(menu.handleShortcut(UKeyCode(u's', 0, UKeyCode::kCommand)));
    EXPECT_FALSE(menu.handleShortcut(UKeyCode(u's', 0, 0)));
    // Tag 1 is the entry inside the submenu. It stands before Later in menu order, so the search
    // goes down into a submenu before moving on.
    EXPECT_EQ(handler.selected, std::vector<int64>{1});
}

TEST_F(MenuTest, NativePositionsCountOnlyInstalledEntries) {
    UMenu menu(u"M");
    add(&menu, "A")->setHidden(true);
    add(&menu, "B");
    UMenu* sub = submenu(&menu, "S");
    add(sub, "C");
    menu.install();
    // Hidden A is left out, so B gets position 0 although its index is 1. The submenu is made and
    // filled before it is inserted into its parent.
    EXPECT_EQ(script.log,
              (std::vector<std::string>{"make M", "M: insert B @0", "make S", "S: insert C @0",
                                        "separators S", "M: insert S @1", "separators M"}));
    script.log.clear();
    menu.getItem(0)->setHidden(false);  // not installed: inserted now
    add(&menu, "D");
    // With A back at 0, the entries B and S move to 1 and 2, so D is inserted at 3.
    EXPECT_EQ(script.log, (std::vector<std::string>{"M: insert A @0", "M: insert D @3"}));
    script.log.clear();
    // An installed entry reports hiding; when refused it is removed.
    menu.getItem(1)->setHidden(true);
    script.acceptUpdates = false;
    menu.getItem(3)->setHidden(true);
    // B stays installed while hidden and still takes up a position, which is why D is removed at
    // 3. B's update was accepted, so no removal follows it.
    EXPECT_EQ(script.log,
              (std::vector<std::string>{"M: update B 5", "M: update D 5", "M: remove D @3"}));
    EXPECT_FALSE(menu.getItem(3)->isInstalled());
    script.log.clear();
    menu.removeItem(sub);
    // A and the hidden but installed B come before S, hence position 2. Removing a submenu also
    // deletes its platform menu.
    EXPECT_EQ(script.log, (std::vector<std::string>{"M: remove S @2", "delete S"}));
    menu.uninstall();
}

TEST_F(MenuTest, PopupsMarkThePathAndHandBackTheChoice) {
    UMenu empty(u"Empty");
    // A menu without entries gives up before a platform menu is made, so the log stays empty.
    EXPECT_EQ(empty.popup(Point(1, 2)), -1);
    EXPECT_TRUE(script.log.empty());

    UMenu menu(u"M");
    add(&menu, "A", 10);
    UMenu* sub = submenu(&menu, "S");
    UMenuItem* b = add(sub, "B", 20);
    UMenuItem* c = add(sub, "C", 30);
    script.choose = [&](UMenu*) { return c; };
    int32 tag = 0;
    // The result is the leaf index of the choice, C being 2 after A and B, while its tag is
    // written to the variable. The preselected tag 20 is B, so B is marked in S and then S in M.
    EXPECT_EQ(menu.popup(Point(5, 6), 0, &tag, 20), 2);
    EXPECT_EQ(tag, 30);
    EXPECT_TRUE(menu.getItem(0)->isChecked());
    EXPECT_EQ(handler.selected, std::vector<int64>{30});
    // The platform menus live only as long as the popup: they are made for it, and the submenu is
    // deleted before its parent.
    EXPECT_EQ(script.log,
              (std::vector<std::string>{"make M", "M: insert A @0", "make S", "S: insert B @0",
                                        "S: insert C @1", "separators S", "M: insert S @1",
                                        "separators M", "S: mark B @0", "M: mark S @1",
                                        "popup M at 5,6", "delete S", "delete M"}));
    EXPECT_EQ(menu.getPlatformMenu(), nullptr);

    // Handed out, not chosen; no preselection marks nothing; cancelled: -1.
    script.log.clear();
    UMenuItem* out = nullptr;
    script.choose = [&](UMenu*) { return b; };
    // Given a place for the chosen entry, popup hands it out and does not select it, so the
    // handler's list keeps its single record. Without that argument popup selects the entry
    // itself.
    EXPECT_EQ(menu.popup(Point(0, 0), -1, nullptr, UMenu::kNoPreselection, &out), 1);
    EXPECT_EQ(out, b);
    EXPECT_EQ(handler.selected.size(), 1u);
    for (const std::string& line : script.log) EXPECT_EQ(line.find("mark"), std::string::npos);
    script.choose = nullptr;
    EXPECT_EQ(menu.popup(Point(0, 0)), -1);
    EXPECT_EQ(menu.asIMenu() != nullptr, true);
    int32 planeTag = 0;
    // With nothing chosen popupAt answers 1 where popup answers -1, so its result must not be read
    // as a leaf index.
    EXPECT_EQ(static_cast<IMenu2*>(queryInterface<IMenu2>(menu.asIMenu()))
                  ->popupAt(1, 1, -1, &planeTag, UMenu::kNoPreselection),
              1);
    menu.dropReference();  // the query's reference
    // Without a platform menu nothing pops up.
    script.makes = false;
    // A choice is scripted on purpose: the -1 then comes from the lack of a platform menu and not
    // from a cancelled popup.
    script.choose = [&](UMenu*) { return b; };
    EXPECT_EQ(menu.popup(Point(0, 0)), -1);
}

TEST_F(MenuTest, MnemonicsTakeTheFirstFreeLetter) {
    UMenu menu(u"M");
    UMenuItem* open = add(&menu, "Open");
    UMenuItem* options = add(&menu, "Options");
    UMenuItem* close = add(&menu, "Close");
    UMenuItem* digits = add(&menu, "123");
    UMenuItem* save = add(&menu, "Save");
    UMenuItem* saveAll = add(&menu, "save all");
    // Entries are served in order. Open takes O, so Options moves on to p; digits are no
    // candidates, so 123 gets none. Upper and lower case count as different letters, which leaves
    // s free for the last entry after Save took S.
    assignMnemonics(menu.getItemArray());
    EXPECT_EQ(open->getMnemonic(), u'O');
    EXPECT_EQ(options->getMnemonic(), u'p');
    EXPECT_EQ(close->getMnemonic(), u'C');
    EXPECT_EQ(digits->getMnemonic(), 0);
    EXPECT_EQ(save->getMnemonic(), u'S');
    EXPECT_EQ(saveAll->getMnemonic(), u's');

    // A fixed mnemonic stays and still reserves the letter it would get.
    UMenu fixed(u"F");
    UMenuItem* first = add(&fixed, "Open");
    first->setMnemonic(u'x');
    first->changeFlags(UMenuItem::kFixedMnemonic, true);
    // Other cannot have O, which is held back for the first entry although that shows x, so it
    // takes the next letter, t.
    UMenuItem* second = add(&fixed, "Other");
    assignMnemonics(fixed.getItemArray());
    EXPECT_EQ(first->getMnemonic(), u'x');
    EXPECT_EQ(second->getMnemonic(), u't');
}

TEST_F(MenuTest, AsianLanguagesTakeMnemonicsFromTheUntranslatedTitle) {
    UTranslator translator;
    ITranslator2* previous = TranslatorGlobals::translator;
    // The global points at a local object from here on, so the earlier translator must be put back
    // before the test ends.
    TranslatorGlobals::translator = &translator;
    ASSERT_EQ(translator.addTranslation(u"Open", "us", u"\u958B\u304F"), 0);
    ULanguage& language = ULanguage::instance();
    int32 before = language.getLanguage();
    language.setLanguage(ULanguage::findCode("jp"));
    UMenu menu(u"M");
    UMenuItem* open = add(&menu, "x");
    // This is the translation of Open registered above. The title has no Latin letter, so the O
    // can only be found by going back from the translation to its source.
    open->setTitle(u"\u958B\u304F");
    // This title is not known to the translator, which leaves the command's name as the only
    // source of a letter.
    UMenuItem* save = menu.insertCommandItem("File", "save", u"\u4FDD\u5B58", -1);
    UMenuItem* none = add(&menu, "y");
    none->setTitle(u"\u7121\u984C");
    assignMnemonics(menu.getItemArray());
    // The language is global, so it is put back as soon as the mnemonics are assigned and before
    // the checks.
    language.setLanguage(before);
    EXPECT_EQ(open->getMnemonic(), u'O');
    EXPECT_EQ(save->getMnemonic(), u'S') << "the command's name, in upper case";
    EXPECT_EQ(none->getMnemonic(), 0);
    // The name comes from the untranslated title when the path is asked.
    String path;
    // The menu hangs in no bar, so there is no full path and the answer is false. The call still
    // fills in the entry's name, which is checked next.
    EXPECT_FALSE(open->getMenuPath(path));
    EXPECT_EQ(open->getName(), "Open");
    TranslatorGlobals::translator = previous;
}

TEST_F(MenuTest, CopiesAreRefused) {
    UMenu menu(u"M");
    // Code that clones objects in general has to be ready for null from entries, menus and bars.
    EXPECT_EQ(add(&menu, "A")->clone(), nullptr);
    EXPECT_EQ(menu.clone(), nullptr);
    UMenuBar bar;
    EXPECT_EQ(bar.clone(), nullptr);
}

TEST_F(MenuTest, TheBarInstallsItsMenusAndFindsThemByNameAndPath) {
    auto* bar = new UMenuBar;
    auto* file = new UMenu(u"File");
    add(file, "Open");
    UMenu* recent = submenu(file, "Recent");
    add(recent, "a.syx");
    auto* hidden = new UMenu(u"Tools");
    hidden->setHidden(true);
    auto* help = new UMenu(u"Help");
    add(help, "Manual");
    bar->addMenu(file);
    bar->addMenu(hidden);
    bar->addMenu(help);
    EXPECT_TRUE(bar->install(nullptr));
    EXPECT_TRUE(bar->isInstalled());
    // A menu is filled and its separators settled before it is inserted, and the bar is attached
    // only at the end. Hidden Tools is not made at all, so Help gets position 1.
    EXPECT_EQ(script.log,
              (std::vector<std::string>{
                  "make bar", "make File", "File: insert Open @0", "make Recent",
                  "Recent: insert a.syx @0", "separators Recent", "File: insert Recent @1",
                  "separators File", "bar: insert File @0", "make Help", "Help: insert Manual @0",
                  "separators Help", "bar: insert Help @1", "attach bar", "refresh bar"}));
    script.log.clear();
    add(hidden, "Tool");
    // Adding Tool logged nothing while the menu was hidden; showing it makes, fills and inserts
    // the menu in one go. Its place is 1, between File at 0 and Help.
    hidden->setHidden(false);
    EXPECT_EQ(script.log,
              (std::vector<std::string>{"make Tools", "Tools: insert Tool @0", "separators Tools",
                                        "bar: insert Tools @1 before Help", "refresh bar"}));

    String path;
    EXPECT_TRUE(recent->getItem(0)->getMenuPath(path));
    EXPECT_EQ(std::string(path.chars8()), "/MainMenu/File/Recent/a.syx");
    // The name lookup ignores letter case: the title is File.
    EXPECT_EQ(bar->findMenuByName("file"), file);
    EXPECT_EQ(bar->findMenuByPath("File/Recent"), recent);
    EXPECT_EQ(bar->findMenuByPath(" File / Recent "), recent) << "blanks around the parts";
    EXPECT_EQ(bar->findMenuByPath("File//Recent/"), recent) << "empty parts";
    // Open exists at that path but is a command, and a path has to end at a menu.
    EXPECT_EQ(bar->findMenuByPath("File/Open"), nullptr);
    EXPECT_EQ(bar->findMenuByPath(""), nullptr);
    EXPECT_EQ(bar->findMenu("File/Recent"), recent->asIMenu());

    // Removal hands the bar's reference to the caller.
    script.log.clear();
    // addReference answers the new count, so one less is the count before the call. The drop that
    // follows undoes the probe.
    int32 references = help->addReference() - 1;
    help->dropReference();
    // The count stays the same because removeMenu does not release the bar's reference but passes
    // it on; the later drop is the caller's duty.
    EXPECT_TRUE(bar->removeMenu(help));
    EXPECT_EQ(help->addReference() - 1, references);
    help->dropReference();
    EXPECT_EQ(help->getParent(), nullptr);
    EXPECT_EQ(script.log,
              (std::vector<std::string>{"bar: remove Help @2", "delete Help", "refresh bar"}));
    help->dropReference();

    // Installing again changes only the owner.
    script.log.clear();
    CmObject window;
    // Only the owner is replaced, with no platform call. The bar is dropped before the owner on
    // the stack goes out of scope.
    bar->install(&window);
    EXPECT_EQ(bar->getOwner(), &window);
    EXPECT_TRUE(script.log.empty());
    bar->dropReference();
}

TEST_F(MenuTest, TheBarOffersShortcutsInOrderAndDisablesItsMenus) {
    UMenuBar bar;
    auto* first = new UMenu(u"First");
    auto* second = new UMenu(u"Second");
    // The second menu gets its entry first, so the tag 1 found below shows that the order in the
    // bar decides and not the order of creation.
    add(second, "Two", 2)->setKey(UKeyCode(u'k', 0, UKeyCode::kCommand));
    add(first, "One", 1)->setKey(UKeyCode(u'K', 0, UKeyCode::kCommand));
    bar.addMenu(first);
    bar.addMenu(second);
    EXPECT_TRUE(bar.handleShortcut(UKeyCode(u'k', 0, UKeyCode::kCommand)));
    EXPECT_EQ(handler.selected, std::vector<int64>{1});

    bar.install(nullptr);
    script.log.clear();
    bar.setDisabled(true);
    EXPECT_TRUE(first->hasFlag(UMenuItem::kBarDisabled));
    EXPECT_FALSE(first->canSelect());
    bar.setDisabled(false);
    EXPECT_FALSE(second->hasFlag(UMenuItem::kBarDisabled));
    // Disabling only sets flags and tells the platform. Enabling also refreshes the states of both
    // menus, since their entries may have changed in the meantime.
    EXPECT_EQ(script.log,
              (std::vector<std::string>{"disable bar", "refresh bar", "enable bar", "states First",
                                        "states Second", "refresh bar"}));
    bar.uninstallBar();
    EXPECT_EQ(first->getPlatformMenu(), nullptr);
}

TEST_F(MenuTest, PlugInsCreateMenusAndEntriesByInterfaceID) {
    ClassFactory* factory = ClassFactory::instance();
    // The interface's ID also serves as the class ID, so a plug-in that knows only the interface
    // can still create the concrete class.
    FObject* menuObject = factory->createByCID(&IMenu::iid);
    ASSERT_NE(menuObject, nullptr);
    EXPECT_TRUE(menuObject->isOfClass("UMenu", true));
    FObject* entryObject = factory->createByCID(&IMenuItem::iid);
    ASSERT_NE(entryObject, nullptr);
    EXPECT_TRUE(entryObject->isOfClass("UCommandMenuItem", true));
    auto* menu = static_cast<UMenu*>(menuObject);
    EXPECT_EQ(menu->asIMenu()->addItem(static_cast<UMenuItem*>(entryObject), -1), 0);
    EXPECT_EQ(menu->getItemCount(), 1);
    entryObject->dropReference();  // the menu holds its own
    menu->dropReference();
}

// Menu values

struct RangeCase {
    const char* layout;  // tags; '-' a separator, '[' ']' a submenu
    bool tagMode;
    int32 min;
    int32 max;
};

// Builds a menu from a layout string, with digits as tags. For "5 [6 -] 9" the root gets entry 5,
// a submenu holding 6 and a separator, then entry 9. The caller owns the root that is returned.
UMenu* buildTagged(const char* layout) {
    auto* root = new UMenu;
    // The last element is the menu being filled. Brackets must be balanced, as a stray closing one
    // would pop the root.
    std::vector<UMenu*> stack{root};
    std::string number;
    auto flush = [&]() {
        // Marks may follow one another without a number between them, as in "[]", and std::stoi
        // throws on an empty string.
        if (!number.empty())
            stack.back()->addCommandItem(u"x", std::stoi(number));
        number.clear();
    };
    for (const char* p = layout; *p; p++) {
        if (*p == ' ') {
            flush();
        } else if (*p == '-') {
            flush();
            stack.back()->addSeparator();
        } else if (*p == '[') {
            flush();
            auto* sub = new UMenu;
            // The parent takes over the new submenu here, so the stack holds borrowed pointers
            // only.
            stack.back()->addItem(sub);
            stack.push_back(sub);
        } else if (*p == ']') {
            flush();
            stack.pop_back();
        } else {
            number += *p;
        }
    }
    // The last number has no mark after it; without this call "5 7 9" would lose its 9.
    flush();
    return root;
}

TEST(MenuValue, RangesFollowTheMenu) {
    // In index mode the range is 0 to the leaf count minus one: an empty menu gives -1 and "5 [6
    // -] 9" has 4 leaves, so 3. In tag mode it runs from the lowest to the highest tag, and a
    // separator or an empty submenu pulls the minimum down to 0.
    for (const RangeCase& c : {RangeCase{"", false, 0, -1}, RangeCase{"10 20 -", true, 0, 20},
                               RangeCase{"5 7 [] 9", true, 0, 9}, RangeCase{"5 7 9", true, 5, 9},
                               RangeCase{"5 [6 -] 9", false, 0, 3}}) {
        UMenu* menu = buildTagged(c.layout);
        auto* value = new UMenuValue(menu, c.tagMode);
        // The value holds its own reference, so the menu can be released here and is still there
        // for the checks.
        menu->dropReference();
        EXPECT_EQ(value->getMin(), c.min) << c.layout;
        EXPECT_EQ(value->getMax(), c.max) << c.layout;
        // The layout never sets this flag, so the value must have set it on the menu it was given.
        EXPECT_TRUE(value->getUMenu()->hasFlag(UMenuItem::kFixedMnemonic));
        value->dropReference();
    }
}

TEST(MenuValue, TextsAndStepsSkipSeparators) {
    auto* menu = new UMenu;
    menu->addCommandItem(u"A", 10);
    menu->addSeparator();
    menu->addCommandItem(u"B", 20);
    auto* value = new UMenuValue(menu, false);
    String text;
    value->toString(text);
    EXPECT_EQ(std::u16string(text.chars16()), u"A");
    value->increment();
    // The step jumps over the separator at 1. The next increment finds no further entry and leaves
    // the value alone instead of wrapping round.
    EXPECT_EQ(value->getValue(), 2);
    value->increment();
    EXPECT_EQ(value->getValue(), 2);
    // Only stepping skips separators; setting the value directly may land on one, and its text is
    // then a dash between blanks.
    value->setValue(1);
    value->toString(text);
    EXPECT_EQ(std::u16string(text.chars16()), u" - ");
    // Titles are compared with letter case, so b matches nothing and the value stays at 1.
    value->fromString(u"b");
    EXPECT_EQ(value->getValue(), 1);
    value->fromString(u"A");
    EXPECT_EQ(value->getValue(), 0);

    value->setTagMode(true);
    // The range was worked out for the leaf indices 0 to 2 and has to be made anew before a tag
    // such as 20 is set.
    value->updateRange();
    value->setValue(20);
    value->decrement();
    // A step in tag mode goes to the neighbouring entry and takes its tag, so 20 becomes 10 and
    // not 19.
    EXPECT_EQ(value->getValue(), 10);
    value->setValue(15);  // no entry has this tag
    value->increment();
    // 15 is accepted as a value, but no entry carries it, so there is no place to step from and it
    // stays.
    EXPECT_EQ(value->getValue(), 15);
    value->fromString(u"B");
    EXPECT_EQ(value->getValue(), 20);

    UMenuValue* copy = value->clone();
    // The copy shares the menu itself rather than duplicating it, which fits with menus refusing
    // to be cloned.
    EXPECT_EQ(copy->getUMenu(), menu);
    EXPECT_TRUE(copy->isTagMode());
    copy->dropReference();
    IOptionMenu* option = queryInterface<IOptionMenu>(static_cast<IOptionMenu*>(value));
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->getMenu(), menu->asIMenu());
    // The query added a reference of its own, which is given back here, apart from the value's and
    // the menu's below.
    option->dropReference();
    value->dropReference();
    menu->dropReference();

    static const uint8 classID[16] = {0x71, 0x2A, 0x80, 0x53, 0xD7, 0x33, 0x4F, 0xEE,
                                      0xB1, 0xA3, 0x5C, 0xBD, 0xC1, 0x7D, 0x05, 0x32};
    FObject* made = ClassFactory::instance()->createByCID(classID);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isOfClass("UMenuValue", false));
    // The factory passes in no menu, so the value has to provide one itself for getUMenu not to be
    // null.
    EXPECT_NE(static_cast<UMenuValue*>(made)->getUMenu(), nullptr);
    made->dropReference();
}

}  // namespace
