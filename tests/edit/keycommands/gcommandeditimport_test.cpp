// Importing key-command files: the text form with its versions, quoting,
// keypad notation, line ends and long lines; the refusals with their
// alerts; the XML forms chosen by extension; and the file selector's run.
#include <gtest/gtest.h>

#include <fstream>

#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "edit/keycommands/gkeycommandtextfile.h"
#include "keycommandsfixture.h"
#include "storage/fnpath.h"
#include "support/scriptedfileselector.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Drives the controller without opening its dialog: each test writes a file, imports it and reads
// the result from the manager's key table and the recorded alerts.
class KeyCommandsImportTest : public KeyCommandsFixture {
protected:
    void SetUp() override {
        KeyCommandsFixture::SetUp();
        // Comes after the base SetUp, because the controller works on the manager that the fixture
        // prepares.
        controller = new GCommandEditController(&manager);
    }
    void TearDown() override {
        // Dropped before the base TearDown, so the controller never outlives the setup its manager
        // belongs to.
        controller->dropReference();
        KeyCommandsFixture::TearDown();
    }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = folder / name;
        // Binary mode keeps the line ends exactly as given. The stream is a temporary, so the file
        // is flushed and closed at the end of this statement, before the import opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The extension in the name matters, since it takes part in choosing how the file is read.
    bool import(const std::string& name, const std::string& bytes) {
        Held<FNPath> path(new FNPath(FPath::kFile));
        path->setFromPosixPath(write(name, bytes).c_str());
        return controller->importFile(path.get());
    }
    // The marker has to be on the second line and the version on the third; the text of the first
    // line is free.
    static std::string header(const char* version) {
        return std::string("Exported\n# Key Commands File\n# Version: ") + version + "\n";
    }

    GCommandEditController* controller = nullptr;
};

TEST_F(KeyCommandsImportTest, ATextFileReplacesTheWholeKeyTableAndMovesKeysToItsCommands) {
    // Registered so that its missing key below can only come from the refused key and not from an
    // unknown command.
    manager.registerCommand("View", "Zoom Out");
    // The lines for an unknown command and for an empty command name are skipped without an alert,
    // and the import as a whole still succeeds.
    ASSERT_TRUE(import("keys.key", header("1.1") + "# a comment\n"
                                                   "\"File\" \"Open\" \"Command+S\"\n"
                                                   "\"File\" \"Open\" \"F5\"\n"
                                                   "\"Nowhere\" \"Else\" \"F6\"\n"
                                                   "\"View\" \"Zoom In\" \"+\"\n"
                                                   "\"View\" \"Zoom Out\" \"Shift+Up Arrow\"\n"
                                                   "\"Edit\" \"\" \"F7\"\n"));
    EXPECT_EQ(keysOf("File", "Open"), (std::vector<std::string>{"Command+S", "F5"}));
    EXPECT_TRUE(keysOf("File", "Save").empty()) << "the table was cleared, Command+S moved";
    // The file does not mention Edit/Copy, so its Command+C is gone: the text form replaces the
    // table and does not merge into it.
    EXPECT_TRUE(keysOf("Edit", "Copy").empty());
    EXPECT_EQ(keysOf("View", "Zoom In"), std::vector<std::string>{"+"}) << "1.1: the main key";
    EXPECT_TRUE(keysOf("View", "Zoom Out").empty()) << "Shift with an arrow is not taken";
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(controller->isModified());
}

TEST_F(KeyCommandsImportTest, OldFilesNameKeypadKeysByTheirCharacterAndLineEndsDoNotMatter) {
    const std::string lines = "\"View\" \"Zoom In\" \"+\"\n\"File\" \"Open\" \"/\"\n";
    ASSERT_TRUE(import("old.key", header("1.0") + lines));
    // The same "+" that version 1.1 reads as the main key becomes the keypad key in a 1.0 file, so
    // the version line changes the meaning of the keys.
    EXPECT_EQ(keysOf("View", "Zoom In"), std::vector<std::string>{"Pad +"});
    EXPECT_EQ(keysOf("File", "Open"), std::vector<std::string>{"Pad /"});

    std::string crlf = header("1.0") + lines;
    // The insertion moves the newline from at to at + 1, so the search goes on at at + 2; from at
    // + 1 it would find the same newline again without end.
    for (size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2))
        crlf.insert(at, "\r");
    ASSERT_TRUE(import("crlf.key", crlf));
    EXPECT_EQ(keysOf("View", "Zoom In"), std::vector<std::string>{"Pad +"});
    EXPECT_EQ(keysOf("File", "Open"), std::vector<std::string>{"Pad /"});
}

TEST_F(KeyCommandsImportTest, RefusedFilesShowTheirAlertAndLeaveTheKeys) {
    struct Case {
        const char* what;
        std::string bytes;
        const char16* alert;
    };
    // The two bars at the end are the empty button texts of an alert that only informs.
    const char16* notKeys = u"This is not a key commands file!||";
    const char16* version = u"Can not import this version of key commands file!||";
    const Case cases[] = {
        {"empty", "", notKeys},
        {"marker on line 1", "# Key Commands File\n# Version: 1.1\n", notKeys},
        {"first line only CR LF", "\r\n# Key Commands File\n# Version: 1.1\n", notKeys},
        {"version above 1.1", header("1.2"), version},
        {"version 0", header("0"), version},
        {"no version line", "x\n# Key Commands File\nVersion 1.1\n", version},
        {"no third line", "x\n# Key Commands File\n", version},
    };
    for (const Case& c : cases) {
        // Cleared in each round, so that the count of one below belongs to this case alone.
        alerts().clear();
        EXPECT_FALSE(import("refused.key", c.bytes)) << c.what;
        ASSERT_EQ(alerts().size(), 1u) << c.what;
        EXPECT_EQ(alerts()[0], c.alert) << c.what;
        // The refusal comes before the table is cleared; an accepted text file without this key
        // would have removed it.
        EXPECT_EQ(keysOf("File", "Save"), std::vector<std::string>{"Command+S"}) << c.what;
    }
}

TEST_F(KeyCommandsImportTest, FieldsAreTheFirstThirdAndFifthQuotedPiecesAndLongLinesSplit) {
    GKeyCommandTextFile::Line line;
    // Quotes divide the line and empty pieces do not count. With blanks between the fields the
    // pieces are File, blank, Open, blank, F5; here they are File, Open, F5, so the third is F5
    // and there is no fifth.
    EXPECT_TRUE(GKeyCommandTextFile::splitLine("\"File\"\"Open\"\"F5\"\n", line));
    EXPECT_EQ(line.category, "File");
    EXPECT_EQ(line.name, "F5") << "without separators the third piece is the key's";
    EXPECT_EQ(line.key, "");
    // Four quotes enclose no piece at all, so there is not even a category and the line is
    // rejected.
    EXPECT_FALSE(GKeyCommandTextFile::splitLine("\"\"\"\"", line));
    EXPECT_TRUE(GKeyCommandTextFile::splitLine("\"File\" \"Open\" \"\n", line));
    EXPECT_EQ(line.key, "") << "an empty key field";
    EXPECT_FLOAT_EQ(GKeyCommandTextFile::parseVersion("# Version:   1.05"), 1.05f);
    // A version without a number reads as 0, which the import refuses.
    EXPECT_EQ(GKeyCommandTextFile::parseVersion("# Version: none"), 0.0f);

    // 1023 bytes make a line; the byte after them is lost and the rest reads
    // as a line of its own.
    std::string padded = "#" + std::string(1022, 'x');
    // The # and 1022 letters fill the first line of 1023 bytes, which is a comment. X is byte 1024
    // and is dropped, so the next line starts cleanly at the quote before File.
    ASSERT_TRUE(import("long.key", header("1.1") + padded + "X\"File\" \"Open\" \"F5\"\n"));
    EXPECT_EQ(keysOf("File", "Open"), std::vector<std::string>{"F5"});
}

TEST_F(KeyCommandsImportTest, XmlFilesAreReadByTheirRootAndMacroFilesNeverAsText) {
    // A key-command file in XML with the text form's extension.
    ASSERT_TRUE(import("xml.key",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KeyCommands>"
                       "<list name=\"Categories\" type=\"list\"><item>"
                       "<string name=\"Name\" value=\"File\"/>"
                       "<list name=\"Commands\" type=\"list\"><item>"
                       "<string name=\"Name\" value=\"Open\"/><string name=\"Key\" value=\"F9\"/>"
                       "</item></list></item></list></KeyCommands>\n"));
    EXPECT_EQ(keysOf("File", "Open"), std::vector<std::string>{"F9"});
    // Unlike the text form, the XML form merges: commands it does not name keep their keys.
    EXPECT_EQ(keysOf("File", "Save"), std::vector<std::string>{"Command+S"}) << "others stay";

    // The text form under the macro files' extension is not read at all.
    alerts().clear();
    // The contents would be a valid 1.1 text file, so only the extension can be the reason for the
    // failure, and it comes without an alert.
    EXPECT_FALSE(import("text.mac", header("1.1") + "\"File\" \"Save\" \"F2\"\n"));
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(keysOf("File", "Save"), std::vector<std::string>{"Command+S"});

    ASSERT_TRUE(import("macros.mac",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MacroCommands>"
                       "<list name=\"Macros\" type=\"list\"><item>"
                       "<string name=\"Name\" value=\"Open Twice\"/>"
                       "<list name=\"Commands\" type=\"list\">"
                       "<item><string name=\"Category\" value=\"File\"/>"
                       "<string name=\"Name\" value=\"Open\"/></item>"
                       "<item><string name=\"Category\" value=\"File\"/>"
                       "<string name=\"Name\" value=\"Open\"/></item>"
                       "</list></item></list></MacroCommands>\n"));
    auto* made = static_cast<GMacroCommand*>(manager.findCommand("Macro", "Open Twice"));
    ASSERT_NE(made, nullptr);
    // The file names File/Open twice and both steps are kept, so a macro may repeat a command.
    EXPECT_EQ(made->countCommands(), 2);
}

TEST_F(KeyCommandsImportTest, TheFileSelectorOffersBothTypesAndACancelImportsNothing) {
    ScriptedFileSelector selector;
    // The selector has no choices yet, which acts as a cancel: it is shown, but no file is
    // imported.
    press(*controller, "importKeyFile");
    ASSERT_EQ(selector.shown.size(), 1u);
    EXPECT_EQ(selector.shown[0].title, u"Import Key Commands");
    EXPECT_EQ(selector.shown[0].typeCount, 2);
    EXPECT_FALSE(controller->isModified());

    selector.choices = {write("chosen.key", header("1.1") + "\"File\" \"Open\" \"F4\"\n")};
    // Puts the value back to 0, so that the next press is again a change to on.
    press(*controller, "importKeyFile", 0);
    press(*controller, "importKeyFile");
    EXPECT_EQ(keysOf("File", "Open"), std::vector<std::string>{"F4"});
}

}  // namespace
