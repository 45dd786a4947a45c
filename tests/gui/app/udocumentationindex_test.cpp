// The documentation index: documents with conditions and translations, the
// "Documentation" menu, opening a chosen document, and files that must stay
// documents of the index's folder.
#include "gui/app/udocumentationindex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/app/uonlinehelp.h"
#include "gui/core/ulanguage.h"
#include "gui/menus/umenu.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/fuzzseedfile.h"
#include "support/recordedalerts.h"
#include "support/recordinglauncher.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The format byte of the help-map fuzz target's seeds.
constexpr char kDocumentationIndexSeed = 2;

// Answers the conditions of an index and notes each one before answering, so a test can also see
// the questions that led to a refusal. Zero admits a document and anything else leaves it out:
// "pro" is listed, "lite" is not.
class AnsweringCondition : public IDocumentationCondition {
public:
    int32 testCondition(const char* condition) override {
        asked.push_back(condition);
        return std::string(condition) == "pro" ? 0 : 1;
    }
    std::vector<std::string> asked;
};

class DocumentationIndexThreaded : public ::testing::Test {
protected:
    // The language and the recorded alerts are shared by the whole process, so the language is
    // saved for TearDown and the alerts are emptied. German is set because the indexes carry "de"
    // translations whose choice is tested.
    void SetUp() override {
        ASSERT_TRUE(folder.makeFolder("docs"));
        saved = ULanguage::instance().getLanguage();
        ULanguage::instance().setLanguage(ULanguage::findCode("de"));
        recordAlerts(0);
        gAlerts.clear();
    }
    void TearDown() override {
        ULanguage::instance().setLanguage(saved);
        KestrovanTest::restoreAlertBox();
    }
    // Writes the index (and keeps it as a fuzz seed) and loads it.
    bool load(UOnlineHelp& help, const std::string& xml, IDocumentationCondition* tester,
              const char* seed = nullptr) {
        // Each load writes to the same path, so a second load in one test replaces the index on
        // disk.
        folder.write("docs/index.xml", xml);
        if (seed) {
            // Adding a char to a string puts that single byte in front of the XML, so the seed is
            // one byte longer than the index.
            std::string kept = kDocumentationIndexSeed + xml;
            keepFuzzSeed("helpmap", seed, kept.data(), kept.size());
        }
        FNPath index(FPath::kFile);
        index.setFromPosixPath((folder / "docs/index.xml").c_str());
        return help.loadDocumentation(&index, tester);
    }
    // Gives each document as "title=file" in list order, with the folder cut off: a path ending in
    // "docs/A.pdf" becomes "A.pdf". The cut goes by length and does not compare the prefix, so it
    // relies on entries lying below the folder.
    std::vector<std::string> documents(UOnlineHelp& help) {
        std::vector<std::string> out;
        for (int32 i = 0; i < help.getDocuments().getCount(); i++) {
            auto* entry = static_cast<UDocumentationEntry*>(help.getDocuments().at(i));
            String title(entry->getTitle());
            // 65001 is the UTF-8 code page, which lets the titles be compared with plain string
            // literals.
            title.narrow(65001);
            char posix[FNPath::kPosixBufferSize];
            entry->getFile()->getPosixPath(posix);
            std::string file = posix;
            out.push_back(std::string(title.chars8()) + "=" +
                          file.substr((folder / "docs/").size()));
        }
        return out;
    }
    // The tag is the document's position in the list, counted from 0, as the menu items carry it.
    int32 select(UOnlineHelp& help, int64 tag) {
        FMessage message("MenuSelect");
        message.setInt("Tag", tag);
        return help.handleMessage(message);
    }

    TemporaryFolder folder;
    int32 saved = 0;
};

}  // namespace

TEST_F(DocumentationIndexThreaded, ReadsDocumentsWithConditionsAndTranslations) {
    // This is the one document that exists. A translation counts only if its file is there, so
    // "Fehlt" with Missing.pdf falls back to "Notes", while the untranslated files are listed
    // without existing.
    folder.write("docs/Handbuch.pdf", "%PDF");
    const std::string index =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<documentation>\n"
        " <doc title=\"Manual\" file=\"Manual.pdf\">\n"
        "  <translation id=\"de\" title=\"Handbuch \xC3\xBC\" file=\"Handbuch.pdf\"/>\n"
        " </doc>\n"
        " <doc title=\"Notes\" file=\"Notes.pdf\">\n"
        "  <translation id=\"fr\" title=\"Notes FR\" file=\"Handbuch.pdf\"/>\n"
        "  <translation id=\"de\" title=\"Fehlt\" file=\"Missing.pdf\"/>\n"
        " </doc>\n"
        " <doc title=\"Pro\" file=\"Pro.pdf\" condition=\"pro\"/>\n"
        " <doc title=\"Lite\" file=\"Lite.pdf\" condition=\"lite\"/>\n"
        " <doc><translation id=\"de\" title=\"Nur Deutsch\" file=\"Handbuch.pdf\"/></doc>\n"
        " <doc title=\"\" file=\"Empty.pdf\"/>\n"
        "</documentation>\n";
    {
        // A separate object in its own block, because an object that has loaded an index refuses
        // another.
        UOnlineHelp help;
        EXPECT_TRUE(load(help, index, nullptr, "documentation.xml"));
        EXPECT_EQ(documents(help),
                  (std::vector<std::string>{"Handbuch ü=Handbuch.pdf", "Notes=Notes.pdf",
                                            "Nur Deutsch=Handbuch.pdf"}))
            << "documents with a condition are left out without a tester";
    }
    UOnlineHelp help;
    AnsweringCondition tester;
    EXPECT_TRUE(load(help, index, &tester));
    EXPECT_EQ(documents(help),
              (std::vector<std::string>{"Handbuch ü=Handbuch.pdf", "Notes=Notes.pdf", "Pro=Pro.pdf",
                                        "Nur Deutsch=Handbuch.pdf"}));
    // Each condition is asked once, in the order of the index.
    EXPECT_EQ(tester.asked, (std::vector<std::string>{"pro", "lite"}));

    // A second load changes nothing.
    EXPECT_FALSE(
        load(help, "<documentation><doc title=\"X\" file=\"X.pdf\"/></documentation>", &tester));
    EXPECT_EQ(help.getDocuments().getCount(), 4);
    // A fresh object, so the refusal comes from the null path and not from an earlier load.
    EXPECT_FALSE(UOnlineHelp().loadDocumentation(nullptr, nullptr));
}

TEST_F(DocumentationIndexThreaded, ABrokenIndexLeavesNoDocuments) {
    UOnlineHelp help;
    // The first document is complete before the XML breaks off, yet it is not kept: a load yields
    // the whole list or nothing.
    EXPECT_FALSE(
        load(help, "<documentation><doc title=\"A\" file=\"A.pdf\"/><doc", nullptr, "broken.xml"));
    EXPECT_EQ(help.getDocuments().getCount(), 0);
    // With no documents there is no menu at all, so callers must be ready for null.
    EXPECT_EQ(help.createDocumentationMenu(nullptr, nullptr), nullptr);
    FNPath missing(FPath::kFile);
    missing.setFromPosixPath((folder / "docs/none.xml").c_str());
    EXPECT_FALSE(help.loadDocumentation(&missing, nullptr));
}

TEST_F(DocumentationIndexThreaded, TheMenuOpensTheChosenDocument) {
    RecordingOpener opener(folder);
    // Declared after the opener, so it is destroyed first and does not outlive the program it
    // names.
    ScopedOpener scoped(opener.program);
    folder.write("docs/A.pdf", "%PDF");
    UOnlineHelp help;
    FNPath index(FPath::kFile);
    folder.write("docs/index.xml",
                 "<d><doc title=\"A\" file=\"A.pdf\"/><doc title=\"B\" file=\"sub/B.pdf\"/></d>");
    index.setFromPosixPath((folder / "docs/index.xml").c_str());
    // No load comes before this call; the menu reads the index itself.
    UMenu* menu = help.createDocumentationMenu(&index, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(std::u16string(menu->getTitle()), u"Documentation");
    ASSERT_EQ(menu->countItems(), 2);
    EXPECT_EQ(std::u16string(menu->getItem(1)->getTitle()), u"B");
    EXPECT_EQ(menu->getItem(1)->getTag(), 1);
    // The menu can go before the choices are made, since the messages are resolved against the
    // list kept by the help object.
    menu->dropReference();

    EXPECT_EQ(select(help, 0), 1);
    EXPECT_EQ(opener.take(), folder / "docs/A.pdf");
    EXPECT_EQ(select(help, 1), 1);  // listed, but its file is missing
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0], u"Could not find the manual !\n");
    // Tags just past either end of the list are answered with 1 like the others, but they open
    // nothing and raise no alert, as the last two checks confirm.
    EXPECT_EQ(select(help, 2), 1);
    EXPECT_EQ(select(help, -1), 1);
    FMessage other("MenuCanSelect");
    EXPECT_EQ(help.handleMessage(other), 0);
    EXPECT_EQ(opener.take(false), "");
    EXPECT_EQ(gAlerts.size(), 1u);
}

TEST_F(DocumentationIndexThreaded, OnlyDocumentsInsideTheIndexFolderAreOpened) {
    RecordingOpener opener(folder);
    ScopedOpener scoped(opener.program);
    folder.write("outside.pdf", "%PDF");
    folder.write("docs/run.sh", "#!/bin/sh\n");
    // The execute bit is what makes this file a program.
    chmod((folder / "docs/run.sh").c_str(), 0755);
    folder.write("docs/app.desktop", "[Desktop Entry]\nExec=x\n");
    // By name the link lies inside the folder; only following it shows that it leads out.
    ASSERT_EQ(symlink((folder / "outside.pdf").c_str(), (folder / "docs/link.pdf").c_str()), 0);
    folder.write("docs/sub/../ok.pdf", "%PDF");
    UOnlineHelp help;
    // The / binds tighter than +, so the absolute path is built first and then joined into the
    // XML.
    EXPECT_TRUE(load(help,
                     "<d><doc title=\"up\" file=\"../outside.pdf\"/>"
                     "<doc title=\"abs\" file=\"" +
                         folder / "outside.pdf" +
                         "\"/>"
                         "<doc title=\"deep\" file=\"a/../../outside.pdf\"/>"
                         "<doc title=\"run\" file=\"run.sh\"/>"
                         "<doc title=\"desk\" file=\"app.desktop\"/>"
                         "<doc title=\"link\" file=\"link.pdf\"/>"
                         "<doc title=\"dots\" file=\"./..a.pdf\"/></d>",
                     nullptr, "unsafe.xml"));
    // Reading drops three of the seven: the parent path, the absolute path and the one that climbs
    // out through "a". The rest are numbered anew, so "dots" has tag 3. Its name merely begins
    // with two dots and does not leave the folder.
    EXPECT_EQ(documents(help), (std::vector<std::string>{"run=run.sh", "desk=app.desktop",
                                                         "link=link.pdf", "dots=./..a.pdf"}))
        << "names that leave the folder name no document";
    // Made only now: being listed did not need the file, being opened does.
    folder.write("docs/..a.pdf", "%PDF");
    for (int32 tag = 0; tag < 4; tag++) {
        auto* entry = static_cast<UDocumentationEntry*>(help.getDocuments().at(tag));
        EXPECT_EQ(entry->isOpenableDocument(), tag == 3)
            << "programs, launchers and links out are not opened";
    }
    // Refused, each is not opened and the user hears that it is missing.
    for (int32 tag = 0; tag < 3; tag++) EXPECT_EQ(select(help, tag), 1);
    EXPECT_EQ(gAlerts, std::vector<std::u16string>(3, u"Could not find the manual !\n"));
    EXPECT_EQ(select(help, 3), 1);
    // The path is passed on as written in the index, with its "./" still in place.
    EXPECT_EQ(opener.take(), folder / "docs/./..a.pdf");
}
