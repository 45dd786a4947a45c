// The key-command files: the attribute file "Key Commands" and the binary
// "Key Commands.bin" written and read back, the loading rules (keys move,
// listed commands lose their other keys, pending bindings), damaged binary
// files, and the defaults pool's hook reading the files of the folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fstreamer.h"
#include "containers/cmarray.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/gmacrocommand.h"
#include "storage/fnewarchive.h"
#include "storage/fxmlarchive.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/applicationfolders.h"
#include "support/fuzzseedfile.h"
#include "support/virtualkeys.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

constexpr uint8 kShift = UKeyCode::kShift;
constexpr uint8 kOpt = UKeyCode::kOption;

// The normalised keys bound to a command, in table order.
std::vector<int32> keysOf(const GCommandManager& manager, const char* category, const char* name) {
    // An empty result has two possible causes: collectKeys found nothing for the command, or it
    // returned false. A test that expects no keys cannot tell these apart.
    CmArray found;
    std::vector<int32> keys;
    if (manager.collectKeys(category, name, found))
        for (int32 i = 0; i < found.getCount(); i++)
            keys.push_back(static_cast<GKeyCommand*>(found.at(i))->getNormalizedKey());
    return keys;
}

// Expected keys go through the same normalisation as the keys returned by keysOf, so the two sides
// can be compared as plain integers.
int32 norm(const UKeyCode& key) {
    return GKeyCommand::normalizedValue(key);
}

// The commands every test registers, with their default keys.
void registerStandard(GCommandManager& manager) {
    // "Save As" is the one command here without a default key, and "Left" has no character, just
    // the key number 11. The tests rely on both: a key can move to "Save As", and both forms of
    // key get written.
    manager.registerCommandWithKey("File", "Save", UKeyCode(u's', 0, kCmd));
    manager.registerCommand("File", "Save As");
    manager.registerCommandWithKey("Edit", "Copy", UKeyCode(u'c', 0, kCmd));
    manager.registerCommandWithKey("Edit", "Paste", UKeyCode(u'v', 0, kCmd));
    manager.registerCommandWithKey("Navigate", "Left", UKeyCode(0, 11, 0));
}

std::vector<std::u16string> gAlerts;
int32 recordAlert(const char16* text, int32, const char16*, const char16*, const char16*, bool*) {
    gAlerts.emplace_back(text ? text : u"");
    return 1;
}

// Bytes written by the binary writer.
std::vector<uint8> binaryForm(GCommandManager& manager) {
    // The archive lives in an inner block and is destroyed before the bytes are copied out. The
    // copy is needed because the stream is held only until the function returns.
    Held<FMemoryStream> stream(new FMemoryStream);
    {
        FNewArchive archive(stream.get(), FArchive::kWriting);
        EXPECT_TRUE(manager.save(archive));
    }
    return std::vector<uint8>(stream->getData(), stream->getData() + stream->getSize());
}

// The bytes are taken by value, which gives the stream a writable buffer that stays alive until
// the load is over.
bool loadBinary(GCommandManager& manager, std::vector<uint8> bytes) {
    Held<FMemoryStream> stream(new FMemoryStream(bytes.data(), int32(bytes.size())));
    FNewArchive archive(stream.get(), FArchive::kReading);
    return manager.load(archive);
}

// A record as the binary file holds it (big-endian counts).
void appendRecord(std::vector<uint8>& out, const std::string& category, const std::string& name,
                  uint8 b0, uint8 b1, uint8 b2) {
    // Each text is a four-byte count, the characters and a terminating zero that the count
    // includes. "Edit" becomes 00 00 00 05, its four letters and 00. An empty text is a count of 0
    // with nothing after it.
    for (const std::string* text : {&category, &name}) {
        uint32 n = text->empty() ? 0 : uint32(text->size() + 1);
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8(n >> shift));
        out.insert(out.end(), text->begin(), text->end());
        if (n)
            out.push_back(0);
    }
    out.insert(out.end(), {b0, b1, b2});
}

// The count is passed in rather than derived from the records, so a test can announce more records
// than follow. A negative count is written as its unsigned bits: -5 becomes FF FF FF FB.
std::vector<uint8> withCount(int32 count, const std::vector<uint8>& records) {
    std::vector<uint8> out;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8(uint32(count) >> shift));
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

class KeyCommandFiles : public ApplicationFolders {
protected:
    // The base class sets up the folders first and the alert box is replaced last; TearDown undoes
    // the two in reverse order.
    void SetUp() override {
        ApplicationFolders::SetUp();
        gAlerts.clear();
        KestrovanTest::standInForAlertBox(recordAlert);
    }
    void TearDown() override {
        KestrovanTest::restoreAlertBox();
        ApplicationFolders::TearDown();
    }
};

}  // namespace

// Writes a manager that holds awkward keys, keyless commands and a macro, then loads the file into
// a second manager and compares the two command by command.
TEST_F(KeyCommandFiles, AttributeFileReadsBackAsWritten) {
    GCommandManager written;
    registerStandard(written);
    written.addKeyCommand("Edit", "Copy", UKeyCode(0, 21, UKeyCode::kControl));
    // The plus sign is also the separator in key texts, so this key shows that the reader can tell
    // the two uses apart. Copy now has three keys: its default, the Control key and this one.
    written.addKeyCommand("Edit", "Copy", UKeyCode(u'+', 0, kCmd));
    written.addKeyCommand("Navigate", "Left", UKeyCode(0, 11, kShift));
    written.addKeyCommand("Navigate", "Left", UKeyCode(0xE9, 0, kOpt));
    written.removeKeys("Edit", "Paste");
    written.registerCommandWithKey("Text", "Kana", UKeyCode(0x3042, 0, kCmd));
    // Macros have to be on before one is created; with them off, createMacroWithKey returns null.
    written.setMacrosEnabled(true);
    ASSERT_NE(written.createMacroWithKey("Tidy", UKeyCode(u't', 0, kCmd)), nullptr);
    auto* tidy = static_cast<GMacroCommand*>(written.findCommand("Macro", "Tidy"));
    ASSERT_NE(tidy, nullptr);
    tidy->appendCommand(written.findCommand("Edit", "Copy"));
    tidy->appendCommand(written.findCommand("File", "Save"));

    ASSERT_TRUE(GCommandManager::saveKeyCommands(&written));
    EXPECT_TRUE(temporary.exists("prefs/Key Commands.xml"));
    std::string text = temporary.read("prefs/Key Commands.xml");
    keepFuzzSeed("keycommandsxml", "standard.xml", text.data(), text.size());

    // A new run: the same commands with their defaults, then the file.
    GCommandManager read;
    // Paste gets its default key back here, so its empty list after the load must come from the
    // file. Kana is registered without a key, and Tidy is not registered at all, so what they end
    // up with can come only from the file.
    registerStandard(read);
    read.registerCommand("Text", "Kana");
    read.setMacrosEnabled(true);
    ASSERT_TRUE(FXmlArchive::loadObject(ConstString("Key Commands"), "KeyCommands", &read));
    // The walk follows the written manager's categories, and the key lists are compared as
    // vectors, so the order of a command's keys has to survive as well as the keys themselves.
    for (const char* category : {"File", "Edit", "Navigate", "Text", "Macro"}) {
        GCommandCategory* found = written.findCategory(category);
        for (int32 i = 0; i < found->countCommands(); i++) {
            const char* name = found->getCommand(i)->getName().chars8();
            EXPECT_EQ(keysOf(read, category, name), keysOf(written, category, name))
                << category << "/" << name;
        }
    }
    EXPECT_TRUE(keysOf(read, "Edit", "Paste").empty()) << "listed without a key: none";
    EXPECT_EQ(keysOf(read, "Edit", "Copy").size(), 3u);
    auto* readTidy = static_cast<GMacroCommand*>(read.findCommand("Macro", "Tidy"));
    ASSERT_NE(readTidy, nullptr);
    ASSERT_TRUE(readTidy->isOfClass(GMacroCommand::kClassName, true));
    ASSERT_EQ(readTidy->countCommands(), 2);
    // The steps must be the reading manager's own commands. Pointers into the written manager
    // would have the same names but fail this comparison.
    EXPECT_EQ(readTidy->getCommand(0), read.findCommand("Edit", "Copy"));
    EXPECT_EQ(readTidy->getCommand(1), read.findCommand("File", "Save"));
}

TEST_F(KeyCommandFiles, OneKeyIsATextSeveralAreAList) {
    GCommandManager manager;
    registerStandard(manager);
    manager.addKeyCommand("Edit", "Copy", UKeyCode(0, 21, UKeyCode::kControl));
    Held<FAttributes> tree(FAttributes::newTree());
    manager.saveAttributes(*tree);
    std::vector<Held<FAttributes>> categories;
    // The list has a read position: resetList puts it at the start and each getNextSubAttributes
    // call moves it on until null comes back.
    tree->resetList("Categories");
    while (FAttributes* category = tree->getNextSubAttributes("Categories")) {
        categories.emplace_back(category);
        if (std::string(category->getString8("Name")) != "Edit")
            continue;
        // The commands come in the order they were registered, so the first one is Copy with two
        // keys and the next is Paste with one. Paste's single key is stored directly as the text
        // "Command+V".
        Held<FAttributes> copy(category->getNextSubAttributes("Commands"));
        EXPECT_STREQ(copy->getString8("Name"), "Copy");
        EXPECT_EQ(copy->getListCount("Key"), 2);
        Held<FAttributes> paste(category->getNextSubAttributes("Commands"));
        EXPECT_STREQ(paste->getString8("Key"), "Command+V");
    }
    EXPECT_EQ(categories.size(), 3u);
}

TEST_F(KeyCommandFiles, LoadingMovesKeysReplacesListedCommandsAndKeepsPending) {
    GCommandManager manager;
    registerStandard(manager);
    Held<FAttributes> tree(FAttributes::newTree());
    // Builds one command entry in the same two forms the writer uses: a plain text for a single
    // key, a list for several. With no keys the entry has just its name, which means the command
    // is listed without a key.
    auto command = [](const char* name, std::vector<const char16*> keys) {
        FAttributes* item = FAttributes::newTree();
        item->setString8("Name", name, true);
        for (const char16* key : keys)
            keys.size() == 1 ? item->setString16("Key", key, true)
                             : item->appendString("Key", key, true);
        return item;
    };
    FAttributes* file = FAttributes::newTree();
    file->setString8("Name", "File", true);
    // Command+S is the default key of Save, so giving it to Save As makes the load take it away
    // from one command and bind it to another.
    file->appendSubAttributes("Commands", command("Save As", {u"Command+S"}));
    file->appendSubAttributes("Commands", command("Save", {}));
    file->appendSubAttributes("Commands", command("Export", {u"Command+E", u"Shift+F5"}));
    tree->appendSubAttributes("Categories", file);
    FAttributes* macros = FAttributes::newTree();
    macros->setString8("Name", "Macro", true);
    macros->appendSubAttributes("Commands", command("Tidy", {u"Command+T"}));
    tree->appendSubAttributes("Categories", macros);

    manager.loadAttributes(*tree);
    EXPECT_EQ(keysOf(manager, "File", "Save As"), std::vector<int32>{norm(UKeyCode(u's', 0, kCmd))})
        << "the file's key moves";
    EXPECT_TRUE(keysOf(manager, "File", "Save").empty()) << "listed without a key";
    EXPECT_EQ(keysOf(manager, "Edit", "Copy"), std::vector<int32>{norm(UKeyCode(u'c', 0, kCmd))})
        << "absent from the file: the defaults stay";
    // The two waiting bindings are Command+E and Shift+F5 for Export, which is not registered yet.
    // Tidy's key would have made it three.
    EXPECT_EQ(manager.getPendingKeyCommands().getCount(), 2) << "macros are off: Tidy is skipped";

    // Registering the command is what claims its waiting bindings; no further load is needed.
    GCommand* exported = manager.registerCommand("File", "Export");
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(keysOf(manager, "File", "Export"),
              (std::vector<int32>{norm(UKeyCode(u'e', 0, kCmd)), norm(UKeyCode(0, 44, kShift))}));

    // X/Y keeps the waiting list from being empty during the next two loads. Export is registered
    // for the first of them and removed before the second, whose two Export keys are then not
    // added: the count is 1, where adding them would give 3.
    manager.addPendingKeyCommand(new GKeyCommand("X", "Y", UKeyCode(u'y', 0, kCmd)));
    manager.loadAttributes(*tree);
    manager.removeCommand("File", "Export");
    manager.loadAttributes(*tree);
    EXPECT_EQ(manager.getPendingKeyCommands().getCount(), 1)
        << "a second load while bindings wait discards the unregistered ones";
}

// Compares the written bytes with records built by hand, then loads them into a manager that
// differs from the writer in three ways: Paste has its default key, Save has an extra key and Kana
// is not registered.
TEST_F(KeyCommandFiles, BinaryFormReadsBackAndAddsKeys) {
    GCommandManager written;
    registerStandard(written);
    written.removeKeys("Edit", "Paste");
    written.registerCommandWithKey("Text", "Accent", UKeyCode(0xE9, 0x2A, kOpt));
    written.registerCommandWithKey("Text", "Kana", UKeyCode(0x3042, 0, kCmd));
    std::vector<uint8> bytes = binaryForm(written);
    keepFuzzSeed("keycommandsbinary", "standard.bin", bytes.data(), bytes.size());

    std::vector<uint8> expected = withCount(7, {});
    std::vector<uint8> records;
    // Records with keys come first, ordered by category and then by name. The three bytes after
    // the texts are the character, the key number and the modifiers.
    appendRecord(records, "Edit", "Copy", 'c', 0, kCmd);
    appendRecord(records, "File", "Save", 's', 0, kCmd);
    appendRecord(records, "Navigate", "Left", 0, 11, 0);
    appendRecord(records, "Text", "Accent", 0xE9, 0x2A, 0x02);
    // A character too large for one byte spreads over the first two bytes, low byte first: 0x3042
    // gives 0x42, 0x30. Bit 0x80 is then set in the modifiers, so kCmd's 4 becomes 0x84. Accent
    // above fits in one byte and keeps its key number 0x2A.
    appendRecord(records, "Text", "Kana", 0x42, 0x30, 0x84);
    // Commands without a key follow as records with three zero bytes. They keep the order of
    // registration, which is why File comes before Edit here.
    appendRecord(records, "File", "Save As", 0, 0, 0);
    appendRecord(records, "Edit", "Paste", 0, 0, 0);
    EXPECT_EQ(bytes, withCount(7, records));

    GCommandManager read;
    registerStandard(read);
    read.registerCommand("Text", "Accent");
    // The file holds just Command+S for Save. This extra key survives the load, whereas the
    // attribute file would have replaced the whole list.
    read.addKeyCommand("File", "Save", UKeyCode(u's', 0, kCmd | kShift));
    EXPECT_TRUE(loadBinary(read, bytes));
    EXPECT_TRUE(keysOf(read, "Edit", "Paste").empty()) << "an empty key clears the defaults";
    EXPECT_EQ(keysOf(read, "File", "Save").size(), 2u) << "the binary form adds a key";
    EXPECT_EQ(keysOf(read, "Text", "Accent"), keysOf(written, "Text", "Accent"));
    ASSERT_EQ(read.getPendingKeyCommands().getCount(), 1) << "Kana waits for its command";
    read.registerCommand("Text", "Kana");
    EXPECT_EQ(keysOf(read, "Text", "Kana"), std::vector<int32>{norm(UKeyCode(0x3042, 0, kCmd))});

    // The writer refuses what the reader would refuse.
    GCommandManager longName;
    // With its terminating zero the name needs kMaxStreamCount + 1 bytes, one more than the limit,
    // so save has to return false.
    std::string name(FString::kMaxStreamCount, 'x');
    longName.registerCommandWithKey("Edit", name.c_str(), UKeyCode(u'x', 0, kCmd));
    Held<FMemoryStream> stream(new FMemoryStream);
    FNewArchive archive(stream.get(), FArchive::kWriting);
    EXPECT_FALSE(longName.save(archive));

    // A count of zero or less is a valid empty file: the load succeeds and ignores the records
    // that follow.
    for (int32 count : {0, -5}) {
        GCommandManager empty;
        EXPECT_TRUE(loadBinary(empty, withCount(count, records))) << count;
        EXPECT_EQ(empty.getKeyCommands().getCount(), 0);
    }
    // This covers the refused save as well: it is reported by its return value and not by an
    // alert.
    EXPECT_TRUE(gAlerts.empty());
}

TEST_F(KeyCommandFiles, DamagedBinaryRecordKeepsWhatCameBeforeAndIsReported) {
    std::vector<uint8> first;
    // Command+S belongs to Save by default, so finding it on Save As later proves that this record
    // was applied before the damage was met.
    appendRecord(first, "File", "Save As", 's', 0, kCmd);
    std::vector<uint8> oversized = first;
    // A text count above the limit.
    oversized.insert(oversized.end(), {0x00, 0x00, 0xEA, 0x61, 'E'});
    // Three kinds of damage: a second record whose text count is 0xEA61, or 60001; a count of
    // three with one record behind it; and two bytes where the four-byte count should be.
    struct Case {
        const char* name;
        std::vector<uint8> bytes;
    } cases[] = {{"oversized text", withCount(2, oversized)},
                 {"count past the end", withCount(3, first)},
                 {"no count", {0x00, 0x01}}};
    for (const Case& c : cases) {
        gAlerts.clear();
        GCommandManager manager;
        registerStandard(manager);
        EXPECT_FALSE(loadBinary(manager, c.bytes)) << c.name;
        EXPECT_EQ(gAlerts, std::vector<std::u16string>{u"Could not read keycommands"}) << c.name;
        // A file of four bytes or fewer has no room for a record after its count, so the "no
        // count" case has nothing that could have been kept.
        if (c.bytes.size() > 4) {
            EXPECT_EQ(keysOf(manager, "File", "Save As"),
                      std::vector<int32>{norm(UKeyCode(u's', 0, kCmd))})
                << c.name;
        }
    }
}

TEST_F(KeyCommandFiles, TheLoadHookPrefersTheAttributeFileAndDeletesADamagedBinary) {
    // The hook is static and works on the shared manager, so the test has to use that one too and
    // clear its traces at the end.
    GCommandManager* global = GCommandManager::instance();
    global->registerCommand("Hook", "One");
    global->registerCommand("Hook", "Two");
    std::vector<uint8> records;
    appendRecord(records, "Hook", "One", 'k', 0, kCmd);
    ASSERT_TRUE(temporary.makeFolder("app"));
    // An ASSERT inside the lambda leaves just the lambda, so the test itself goes on after a
    // failed write.
    auto writeBinary = [&](const std::vector<uint8>& bytes) {
        ASSERT_TRUE(
            temporary.write("app/Key Commands.bin", std::string(bytes.begin(), bytes.end())));
    };

    writeBinary(withCount(1, records));
    GCommandManager::loadKeyCommands();
    EXPECT_EQ(keysOf(*global, "Hook", "One"), std::vector<int32>{norm(UKeyCode(u'k', 0, kCmd))});
    EXPECT_TRUE(temporary.exists("app/Key Commands.bin")) << "a good binary file stays";

    // The attribute file wins once it exists.
    global->removeKeys("Hook", "One");
    // One has lost its key and Two has gained one before the save, so the two files now disagree.
    // If the binary file were still read, One would get Command+K back.
    global->addKeyCommand("Hook", "Two", UKeyCode(u'j', 0, kCmd));
    GCommandManager::saveGlobalKeyCommands();
    ASSERT_TRUE(temporary.exists("prefs/Key Commands.xml"));
    // Two's key is dropped from memory so that its return can be credited to the attribute file.
    global->removeKeys("Hook", "Two");
    GCommandManager::loadKeyCommands();
    EXPECT_EQ(keysOf(*global, "Hook", "Two"), std::vector<int32>{norm(UKeyCode(u'j', 0, kCmd))});
    EXPECT_TRUE(keysOf(*global, "Hook", "One").empty());

    // An unreadable attribute file is told and falls back to the binary one,
    // whose damage is reported once: the file goes.
    ASSERT_TRUE(temporary.write("prefs/Key Commands.xml", "<KeyCommands><broken"));
    // The count promises two records but one follows. The load fails, yet the record for One is
    // applied before that.
    writeBinary(withCount(2, records));
    GCommandManager::loadKeyCommands();
    ASSERT_EQ(gAlerts.size(), 2u);
    // The alert text is UTF-16. It is converted to UTF-8, code page 65001, so that it can be
    // searched as a std::string.
    String told(gAlerts[0].c_str());
    told.narrow(65001);
    EXPECT_NE(std::string(told.chars8()).find("Key Commands.xml\" could not be read"),
              std::string::npos);
    EXPECT_FALSE(temporary.exists("app/Key Commands.bin"));
    EXPECT_EQ(keysOf(*global, "Hook", "One"), std::vector<int32>{norm(UKeyCode(u'k', 0, kCmd))});
    GCommandManager::loadKeyCommands();
    EXPECT_EQ(gAlerts.size(), 2u) << "no file, no message";
    // The manager outlives the test, so the commands are removed and then the key bindings, which
    // are cleared by category and name even though the commands are gone.
    global->removeCategory("Hook");
    global->removeKeys("Hook", "One");
    global->removeKeys("Hook", "Two");
}

TEST(GKeyCommand, KeyTextsParseBackToTheirKeys) {
    // The list covers plain characters, keys with just a number, the plus sign, a character
    // outside ASCII and, with 15, the four modifiers together.
    const UKeyCode keys[] = {UKeyCode(u'n', 0, kCmd),
                             UKeyCode(u'z', 0, kCmd | kShift),
                             UKeyCode(0, 44, kOpt),
                             UKeyCode(0, 22, 6),
                             UKeyCode(u'+', 0, kCmd),
                             UKeyCode(0xE9, 0, kOpt),
                             UKeyCode(u'!', 0, 0),
                             UKeyCode(0, 8, 0),
                             UKeyCode(u'5', 0, UKeyCode::kControl),
                             UKeyCode(0, 6, 15)};
    for (const UKeyCode& key : keys) {
        String text;
        key.toString(text, false, false);
        // The text is made wide because fromString reads 16-bit characters.
        text.widen(0);
        UKeyCode parsed;
        parsed.fromString(text.chars16(), false);
        EXPECT_EQ(norm(parsed), norm(key)) << key.toInt();
    }
    // These expected values are compared exactly, without normalisation. "Ctrl" is read as the bit
    // of Command: Ctrl+Alt gives 4 + 2 = 6, and Command+Shift gives 4 + 1 = 5. "Shift" alone is
    // not a modifier but the key 54, and an empty text gives the default key.
    struct {
        const char16* text;
        UKeyCode key;
    } texts[] = {{u"Ctrl+Alt+Del", UKeyCode(0, 22, 6)},
                 {u"Command+Shift+F5", UKeyCode(0, 44, 5)},
                 {u"F13", UKeyCode(0, 18, 0)},
                 {u"Shift", UKeyCode(0, 54, 0)},
                 {u"", UKeyCode()}};
    for (const auto& entry : texts) {
        UKeyCode parsed;
        parsed.fromString(entry.text, false);
        EXPECT_EQ(parsed.toInt(), entry.key.toInt());
    }
}
