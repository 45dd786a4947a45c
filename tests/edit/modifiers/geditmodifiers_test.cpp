// Edit modifiers: the words of a set by name and by position, the modifier
// texts, reading a stored set (conflicts undo the read, unknown names are
// not added), the pool's lookup, copies, and the file "Edit Modifiers"
// written and read back.
#include "edit/modifiers/geditmodifiers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/classfactory.h"
#include "base/fstring.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "storage/fxmlarchive.h"
#include "support/applicationfolders.h"
#include "support/fuzzseedfile.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The marker "<missing>" keeps an absent key apart from a stored empty text, and a failed
// comparison then prints which of the two it was.
std::u16string textAt(FAttributes& tree, const char* key) {
    String text;
    if (!tree.getStringObject(key, text))
        return u"<missing>";
    return text.chars16();
}

void setText(FAttributes& tree, const char* key, const char16* text) {
    tree.setString16(key, text, true);
}

}  // namespace

TEST(GEditModifiers, WordsByNameAndPositionInSortedOrder) {
    GEditModifiers set("Drag & Drop");
    // The word 0 answers both for an unknown name and for a known action without modifiers, so a
    // caller cannot tell the two apart by the word.
    EXPECT_EQ(set.getModifiers("Copy"), 0);
    // The names go in out of order, so the positions checked below show the sorting: "Constraint
    // Direction" is 0, "Copy" is 1 and "Shared Copy" is 2.
    set.setModifiers("Shared Copy", 0x6);
    set.setModifiers("Copy", 0x2);
    set.setModifiers("Constraint Direction", 0x1);
    set.setModifiers("Copy", 0x4);  // an existing name changes its word only
    ASSERT_EQ(set.countActions(), 3);
    EXPECT_STREQ(set.getActionName(0), "Constraint Direction");
    EXPECT_STREQ(set.getActionName(1), "Copy");
    EXPECT_EQ(set.getModifiersAt(1), 0x4);
    EXPECT_EQ(set.getModifiers("copy"), 0);  // case-sensitive
    // With three actions the valid positions are 0 to 2. Outside them the name is null, the word
    // is 0 and the setter returns false.
    EXPECT_EQ(set.getActionName(3), nullptr);
    EXPECT_EQ(set.getModifiersAt(-1), 0);
    EXPECT_FALSE(set.setModifiersAt(3, 1));
    // Position 2 is "Shared Copy". Reading it back by name shows that both ways of access reach
    // the same entry.
    EXPECT_TRUE(set.setModifiersAt(2, 0x8));
    EXPECT_EQ(set.getModifiers("Shared Copy"), 0x8);
    // The words are now 0x1, 0x4 and 0x8, all different.
    EXPECT_FALSE(set.hasConflicts());
    // "Copy" now holds the same 0x8 as "Shared Copy". The setter accepts this, and only
    // hasConflicts() reports it.
    set.setModifiers("Copy", 0x8);  // not checked when set
    EXPECT_TRUE(set.hasConflicts());
    set.setModifiers("Copy", 0);
    set.setModifiers("Shared Copy", 0);
    EXPECT_FALSE(set.hasConflicts());  // equal zero words are no conflict
}

// The bits are Shift 0x1, Option 0x2, Command 0x4 and Control 0x8, but the text puts Command
// before Option. So 0x6, which is 0x4 + 0x2, is written "Command+Option".
TEST(GEditModifiers, ModifierTextsWriteInFixedOrderAndReadInAnyOrder) {
    const struct {
        int32 word;
        const char* text;
    } cases[] = {{0x1, "Shift"},          {0x5, "Shift+Command"},
                 {0x6, "Command+Option"}, {0xF, "Shift+Command+Option+Control"},
                 {0x8, "Control"},        {0, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(GEditModifiers::getModifierText(c.word), c.text) << c.word;
        // The writer gives 8-bit text and the parser takes 16-bit text, so the expected text is
        // widened through a String that lives until the parse is done.
        String wide;
        wide.assignText8(c.text);
        EXPECT_EQ(GEditModifiers::parseModifierText(wide.chars16()), c.word) << c.text;
    }
    EXPECT_EQ(GEditModifiers::parseModifierText(u"Command+Shift"), 0x5);
    // The other spellings are read too: the three together give 0x2 + 0x4 + 0x8 = 0xE, without
    // Shift.
    EXPECT_EQ(GEditModifiers::parseModifierText(u"Alt+Ctrl+Meta"), 0xE);
    // "none", a name in the wrong case and a null pointer all give 0, so the result does not show
    // whether the text was understood.
    EXPECT_EQ(GEditModifiers::parseModifierText(u"none"), 0);
    EXPECT_EQ(GEditModifiers::parseModifierText(u"shift"), 0);
    EXPECT_EQ(GEditModifiers::parseModifierText(nullptr), 0);
}

TEST(GEditModifiers, SavesTextsAndNoneAndReadsThemBack) {
    GEditModifiers set("Select Tool");
    set.setModifiers("Toggle", 0x5);
    set.setModifiers("Add", 0);
    Held<FAttributes> tree(FAttributes::newTree());
    ASSERT_TRUE(set.saveAttributes(*tree));
    EXPECT_EQ(textAt(*tree, "Toggle"), u"Shift+Command");
    // A zero word is stored as "none", although getModifierText(0) gives an empty text. The entry
    // is therefore present, and reading it can clear a word.
    EXPECT_EQ(textAt(*tree, "Add"), u"none");

    GEditModifiers other("Select Tool");
    // The second set starts with other words, 0x2 and 0x8, so the values expected below can only
    // come from the read.
    other.setModifiers("Toggle", 0x2);
    other.setModifiers("Add", 0x8);
    setText(*tree, "Toggle", u"Command+Shift");
    ASSERT_TRUE(other.loadAttributes(*tree));
    EXPECT_EQ(other.getModifiers("Toggle"), 0x5);
    // The stored "none" replaces 0x8 by 0. An action without an entry would have kept its word.
    EXPECT_EQ(other.getModifiers("Add"), 0);
}

TEST(GEditModifiers, ReadKeepsMissingActionsIgnoresUnknownOnesAndUndoesConflicts) {
    GEditModifiers set("Drag & Drop");
    set.setModifiers("Copy", 0x2);
    set.setModifiers("Shared Copy", 0x6);
    set.setModifiers("Constraint Direction", 0x1);

    Held<FAttributes> partial(FAttributes::newTree());
    // This tree changes "Copy" from 0x2 to 0x4 and "Shared Copy" from 0x6 to 0, and leaves out
    // "Constraint Direction", which stays 0x1. The result has no two equal nonzero words, so it is
    // kept.
    setText(*partial, "Copy", u"Command");
    setText(*partial, "Unheard Of", u"Shift");
    setText(*partial, "Shared Copy", u"gibberish");
    // Neither the unknown action nor the unreadable text makes the read fail.
    EXPECT_TRUE(set.loadAttributes(*partial));
    EXPECT_EQ(set.getModifiers("Copy"), 0x4);
    EXPECT_EQ(set.getModifiers("Shared Copy"), 0);  // unknown text gives 0
    EXPECT_EQ(set.getModifiers("Constraint Direction"), 0x1);
    EXPECT_EQ(set.countActions(), 3);
    EXPECT_EQ(set.getModifiers("Unheard Of"), 0);

    Held<FAttributes> conflicting(FAttributes::newTree());
    // "Option" and "Alt" both mean 0x2, so these two actions would end up with the same nonzero
    // word.
    setText(*conflicting, "Copy", u"Option");
    setText(*conflicting, "Shared Copy", u"Alt");
    // The read returns true even though it is undone. The words go back to those before this call,
    // 0x4 and 0, so the result alone does not tell that nothing changed.
    EXPECT_TRUE(set.loadAttributes(*conflicting));
    EXPECT_EQ(set.getModifiers("Copy"), 0x4);
    EXPECT_EQ(set.getModifiers("Shared Copy"), 0);
    EXPECT_EQ(set.countActions(), 3);
}

TEST(GEditModifiers, CloneIsIndependentAndNamedClassesAreCreatable) {
    GEditModifiers set("Controls");
    set.setModifiers("Reset to Default Value", 0x4);
    Held<GEditModifiers> copy(set.clone());
    // The copy gets 0x1 while the original must keep 0x4, which fails if the two share their
    // entries.
    copy->setModifiers("Reset to Default Value", 0x1);
    EXPECT_STREQ(copy->getName(), "Controls");
    EXPECT_EQ(set.getModifiers("Reset to Default Value"), 0x4);
    EXPECT_TRUE(copy->isOfClass("FObject", true));

    for (const char* name : {"GEditModifiers", "GEditModifierPool"}) {
        // The created object is a raw pointer here, not in a Held, so the loop has to drop its
        // reference itself.
        FObject* made = ClassFactory::instance()->createByName(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->getClassName(), name);
        EXPECT_TRUE(made->isOfClass("CmObject", true));
        made->dropReference();
    }
}

TEST(GEditModifierPool, FindsByExactNameAndCopiesItsSets) {
    GEditModifierPool pool;
    auto* first = new GEditModifiers("Drag & Drop");
    first->setModifiers("Copy", 0x2);
    // The test does not drop the sets it hands to the pool; it uses the raw pointer "first" only
    // while the pool lives.
    pool.addModifiers(first);
    pool.addModifiers(new GEditModifiers("Drag & Drop"));  // a later twin is never found
    // A null set is ignored: the count stays 2. The twin does count, so names in a pool need not
    // be unique.
    pool.addModifiers(nullptr);
    EXPECT_EQ(pool.countModifiers(), 2);
    EXPECT_EQ(pool.findModifiers("Drag & Drop"), first);
    EXPECT_EQ(pool.findModifiers("drag & drop"), nullptr);
    EXPECT_EQ(pool.findModifiers("Drag"), nullptr);
    EXPECT_EQ(pool.findModifiers(nullptr), nullptr);

    Held<GEditModifierPool> copy(pool.clone());
    ASSERT_EQ(copy->countModifiers(), 2);
    GEditModifiers* copied = copy->findModifiers("Drag & Drop");
    // The cloned pool must hold its own set objects. Shared ones would let the 0x8 written below
    // show up in "first", which has to keep 0x2.
    ASSERT_NE(copied, first);
    copied->setModifiers("Copy", 0x8);
    EXPECT_EQ(first->getModifiers("Copy"), 0x2);
}

TEST(GEditModifierPool, AttributeFormHoldsOneSubTreePerSetAndIgnoresUnknownSets) {
    GEditModifierPool pool;
    auto* controls = new GEditModifiers("Controls");
    controls->setModifiers("Reset to Default Value", 0x4);
    pool.addModifiers(controls);
    auto* tool = new GEditModifiers("Select Tool");
    tool->setModifiers("Toggle", 0x1);
    pool.addModifiers(tool);

    Held<FAttributes> tree(FAttributes::newTree());
    ASSERT_TRUE(pool.saveAttributes(*tree));
    // The tree has one sub-tree under the name of each set, and in it the modifier text under the
    // name of each action.
    FAttributes* sub = tree->getAttributes("Controls");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(textAt(*sub, "Reset to Default Value"), u"Command");

    Held<FAttributes> changed(FAttributes::newTree());
    Held<FAttributes> controlsTree(FAttributes::newTree());
    setText(*controlsTree, "Reset to Default Value", u"Option");
    changed->setObject("Controls", controlsTree.get(), FAttributes::kShare);
    Held<FAttributes> strangerTree(FAttributes::newTree());
    setText(*strangerTree, "Anything", u"Shift");
    changed->setObject("Stranger", strangerTree.get(), FAttributes::kShare);
    ASSERT_TRUE(pool.loadAttributes(*changed));
    // "Option" from the sub-tree replaces the earlier 0x4 by 0x2.
    EXPECT_EQ(controls->getModifiers("Reset to Default Value"), 0x2);
    EXPECT_EQ(tool->getModifiers("Toggle"), 0x1);  // no sub-tree: unchanged
    // "Stranger" has a sub-tree but no set in the pool, and reading does not create one.
    EXPECT_EQ(pool.countModifiers(), 2);
}

class EditModifierFile : public ApplicationFolders {};

TEST_F(EditModifierFile, RoundTripsThroughTheSettingsFolder) {
    GEditModifierPool pool;
    auto* drag = new GEditModifiers("Drag & Drop");
    drag->setModifiers("Copy", 0x2);
    drag->setModifiers("Shared Copy", 0x6);
    drag->setModifiers("Constraint Direction", 0);
    pool.addModifiers(drag);
    // The umlauts and the characters <, &, > and the quotation mark have a meaning or an encoding
    // of their own in XML, so both set and action names must survive escaping. 0xF has all four
    // modifiers.
    auto* wide = new GEditModifiers("Größe <&> \"ändern\"");
    wide->setModifiers("Ändern & Kopieren", 0xF);
    pool.addModifiers(wide);
    ASSERT_TRUE(pool.saveToFile());

    std::filesystem::path file = std::filesystem::path(temporary / "prefs") / "Edit Modifiers.xml";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    // The file is read whole in binary mode, so the search and the fuzz seed below get exactly the
    // bytes that were written.
    bytes << in.rdbuf();
    std::string text = bytes.str();
    EXPECT_NE(text.find("EditModifiers"), std::string::npos);
    EXPECT_NE(text.find("Command+Option"), std::string::npos);
    keepFuzzSeed("editmodifiers", "standard.xml", text.data(), text.size());

    // Reading ignores sets and actions it does not know, so the pool that reads must already hold
    // the same names. The clone supplies them, and its words are then cleared so that the nonzero
    // ones can only come from the file.
    Held<GEditModifierPool> loaded(pool.clone());
    for (int32 i = 0; i < loaded->countModifiers(); i++) {
        GEditModifiers* set = loaded->getModifiersAt(i);
        for (int32 a = 0; a < set->countActions(); a++) set->setModifiersAt(a, 0);
    }
    ASSERT_TRUE(loaded->loadFromFile());
    for (int32 i = 0; i < pool.countModifiers(); i++) {
        GEditModifiers* original = pool.getModifiersAt(i);
        // The sets are matched by name, so a name damaged on the way would leave its words at 0
        // and fail below.
        GEditModifiers* read = loaded->findModifiers(original->getName());
        ASSERT_NE(read, nullptr) << original->getName();
        for (int32 a = 0; a < original->countActions(); a++)
            EXPECT_EQ(read->getModifiers(original->getActionName(a)), original->getModifiersAt(a))
                << original->getActionName(a);
    }
}

TEST_F(EditModifierFile, MissingFileReadsNothingAndAFailedSaveKeepsTheOldFile) {
    GEditModifierPool pool;
    auto* set = new GEditModifiers("Controls");
    set->setModifiers("Reset to Default Value", 0x4);
    pool.addModifiers(set);
    // No file has been written yet: the read returns false and leaves the word 0x4 alone.
    EXPECT_FALSE(pool.loadFromFile());
    EXPECT_EQ(set->getModifiers("Reset to Default Value"), 0x4);

    ASSERT_TRUE(pool.saveToFile());
    std::filesystem::path prefs = temporary / "prefs";
    std::filesystem::path file = prefs / "Edit Modifiers.xml";
    auto before = std::filesystem::file_size(file);
    // Without write permission on the folder an ordinary user can neither create nor replace a
    // file in it, so the save must fail.
    std::filesystem::permissions(
        prefs, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // "Shift" is two letters shorter than "Command", so the file size compared below would change
    // if the new word had been written.
    set->setModifiers("Reset to Default Value", 0x1);
    bool saved = pool.saveToFile();
    // The permissions come back before any check, so a failing one cannot leave the folder locked
    // for the reads below and for its removal.
    std::filesystem::permissions(prefs, std::filesystem::perms::owner_all);
    // Root is not bound by the permission bits and may save after all, so these checks hold for
    // other users only.
    if (::geteuid() != 0) {
        EXPECT_FALSE(saved);
        EXPECT_EQ(std::filesystem::file_size(file), before);
        // Clearing the word first proves that the 0x4 read next comes from the old file.
        set->setModifiers("Reset to Default Value", 0);
        ASSERT_TRUE(pool.loadFromFile());
        EXPECT_EQ(set->getModifiers("Reset to Default Value"), 0x4);
    }
    // This holds for root too: whether the save worked or failed, no temporary file may stay
    // behind.
    for (const auto& entry : std::filesystem::directory_iterator(prefs))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}
