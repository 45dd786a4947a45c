// The editing application's documents: opening, saving, "Save As", "Save
// New Version" and revert of test documents in a temporary folder, the
// already-open answer, and the recent documents they feed.
#include <gtest/gtest.h>

#include "components/fmessage.h"
#include "edit/application/grecentdocumentpaths.h"
#include "edit/commands/gaction.h"
#include "editingapplication.h"
#include "storage/fnfilesystem.h"
#include "support/scriptedfileselector.h"

using namespace Kestrovan;
using namespace KestrovanTest;

// The tests drive the application through its document calls and through messages of the File
// command, against real files in a temporary folder. TestDocument records how often it was shown,
// saved and closed, so a check can compare the document's own record with what lies on disk. A
// scripted selector answers for the file dialog, and a preset alert answer for the user's click.
// Successful opens and saves of an open document feed one shared list of recent paths, which the
// fixture empties before and after each test.
MetaClass TestDocument::metaClass("TestDocument", &TestDocument::create, nullptr,
                                  &CmObject::metaClass);

namespace {

class ApplicationDocuments : public EditingApplicationFixture {
protected:
    void SetUp() override {
        EditingApplicationFixture::SetUp();
        // The list is shared by the whole process, so a path left by an earlier test would upset
        // the checks on its count and its first entry.
        GRecentDocumentPaths::instance().removeAll();
    }
    void TearDown() override {
        GRecentDocumentPaths::instance().removeAll();
        EditingApplicationFixture::TearDown();
    }
    // Sends "Interpret" (or "CanInterpret") of the File command.
    int32 file(const char* name, bool canOnly = false) {
        // Held keeps the action alive until handleMessage has returned, since the message is only
        // given the raw pointer.
        Held<GAction> action(new GAction("File", name));
        FMessage message(canOnly ? "CanInterpret" : "Interpret");
        message.setUnknown("Action", action.get());
        return application->handleMessage(message);
    }
    std::string recentPosix(int32 index) {
        // An index without an entry gives null; the text "(none)" lets such a check fail with a
        // readable difference instead of dereferencing null.
        FNPath* path = GRecentDocumentPaths::instance().getPath(index);
        return path ? posixOf(*path) : "(none)";
    }
};

TEST_F(ApplicationDocuments, ADocumentSavedAndOpenedReadsBackAndBecomesRecent) {
    PathPtr path = writeDocumentFile("one.tdoc", "first text");
    EXPECT_EQ(GRecentDocumentPaths::instance().getCount(), 0)
        << "a save to an explicit path is not recent";

    GDocument* document = application->openDocument(path.get(), 0);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(textOf(document), "first text");
    EXPECT_EQ(static_cast<TestDocument*>(document)->shown, 1);
    EXPECT_EQ(posixOf(*document->getPath()), posixOf(*path));
    EXPECT_EQ(recentPosix(0), posixOf(*path));

    // Saving under its own path writes the file and makes it recent again.
    static_cast<TestDocument*>(document)->text = "changed";
    // Opening has already listed this path, so the list is emptied to make sure that the entry
    // checked next comes from the save.
    GRecentDocumentPaths::instance().removeAll();
    EXPECT_TRUE(application->saveDocument(document, nullptr));
    EXPECT_EQ(static_cast<TestDocument*>(document)->saves, 1);
    EXPECT_EQ(recentPosix(0), posixOf(*path));
    EXPECT_EQ(textOf(application->openDocument(path.get(), 1)), "changed");
    // A finished save must leave nothing behind under the file's name with ".saving" added.
    EXPECT_FALSE(folder.exists("home/one.tdoc.saving"));
}

TEST_F(ApplicationDocuments, UnreadableOrRejectedFilesOpenNothing) {
    ASSERT_TRUE(folder.write("home/junk.tdoc", "not an archive"));
    EXPECT_EQ(application->openDocument(nativePath(folder / "home/junk.tdoc").get(), 0), nullptr);
    EXPECT_EQ(application->openDocument(nativePath(folder / "home/none.tdoc").get(), 0), nullptr);
    // This file is written by the same helper as the readable ones, so what sets it apart is its
    // text and not its form.
    PathPtr rejected = writeDocumentFile("rejected.tdoc", "reject");
    EXPECT_EQ(application->openDocument(rejected.get(), 0), nullptr);
    EXPECT_EQ(GRecentDocumentPaths::instance().getCount(), 0);

    // A document without a path cannot be saved.
    Held<TestDocument> loose(new TestDocument("x"));
    EXPECT_FALSE(application->saveDocument(loose.get(), nullptr));
}

TEST_F(ApplicationDocuments, AChosenFileThatIsOpenAlreadyIsAnsweredAndRevertReadsItAgain) {
    PathPtr path = writeDocumentFile("doc.tdoc", "on disk");
    ScriptedFileSelector selector;
    // Set once, the choice serves both of the calls with a null path that follow.
    selector.choices = {posixOf(*path)};
    GDocument* first = application->openDocument(nullptr, 0);
    ASSERT_NE(first, nullptr);
    // The edit exists in memory only, so finding "on disk" after the revert proves that the file
    // was read again.
    static_cast<TestDocument*>(first)->text = "edited, not saved";
    EXPECT_EQ(application->openDocument(nullptr, 0), first) << "the open document is answered";

    // The File commands act on the active document, so it has to be set before the first message.
    application->active = first;
    EXPECT_EQ(file("Revert", true), 1);
    alertAnswer() = 2;
    EXPECT_EQ(file("Revert"), -1);
    EXPECT_EQ(static_cast<TestDocument*>(first)->closed, 0) << "the user cancelled";
    alertAnswer() = 1;
    // A confirmed revert returns -1 just like the cancelled one, so the result cannot tell them
    // apart; the close count and the list of opened documents do.
    EXPECT_EQ(file("Revert"), -1);
    EXPECT_EQ(static_cast<TestDocument*>(first)->closed, 1);
    ASSERT_EQ(application->opened.size(), 2u);
    EXPECT_EQ(textOf(application->opened[1]), "on disk");
    // Two alerts for two reverts: the earlier "CanInterpret" query asked the user nothing.
    EXPECT_EQ(alerts().size(), 2u);

    selector.choices.clear();
    EXPECT_EQ(application->openDocument(nullptr, 0), nullptr) << "cancel";
}

TEST_F(ApplicationDocuments, SaveAsKeepsTheOldPathWhenTheNewFileCannotBeWritten) {
    PathPtr path = writeDocumentFile("keep.tdoc", "text");
    GDocument* document = application->openDocument(path.get(), 0);
    ASSERT_NE(document, nullptr);
    application->active = document;
    ScriptedFileSelector selector;

    // A folder of the chosen name cannot be replaced by the file.
    ASSERT_TRUE(folder.makeFolder("home/taken.tdoc") && folder.write("home/taken.tdoc/x", "x"));
    selector.choices = {folder / "home/taken.tdoc"};
    // The 1 says that the command was handled, not that a file was written; only the unchanged
    // path shows the failure.
    EXPECT_EQ(file("Save As"), 1);
    EXPECT_EQ(posixOf(*document->getPath()), posixOf(*path));

    selector.choices = {folder / "home/copy.tdoc"};
    EXPECT_EQ(file("Save As"), 1);
    // The document takes the new path only once the write has succeeded.
    EXPECT_EQ(posixOf(*document->getPath()), folder / "home/copy.tdoc");
    EXPECT_TRUE(folder.exists("home/copy.tdoc"));

    selector.choices.clear();
    EXPECT_EQ(file("Save As"), -1) << "cancel";
}

TEST_F(ApplicationDocuments, SaveNewVersionWritesTheNextNameAndSaveAsksForANewDocumentsPath) {
    PathPtr path = writeDocumentFile("song.tdoc", "v1");
    GDocument* document = application->openDocument(path.get(), 0);
    ASSERT_NE(document, nullptr);
    application->active = document;
    EXPECT_EQ(file("Save New Version"), 1);
    // A name without a number continues with 2, so "song" becomes "song 2", and the document moves
    // to that path.
    EXPECT_EQ(posixOf(*document->getPath()), folder / "home/song 2.tdoc");
    EXPECT_TRUE(folder.exists("home/song 2.tdoc"));

    // This document has no path yet, so "Save" has to ask the selector for one.
    Held<TestDocument> fresh(new TestDocument("new"));
    application->active = fresh.get();
    ScriptedFileSelector selector;
    selector.choices = {folder / "home/fresh.tdoc"};
    EXPECT_EQ(file("Save"), 1);
    EXPECT_TRUE(folder.exists("home/fresh.tdoc"));
    EXPECT_EQ(fresh->saves, 1);

    // A document that refuses saving makes both the query and the command itself answer -1.
    fresh->saveAllowed = false;
    EXPECT_EQ(file("Save", true), -1);
    EXPECT_EQ(file("Save"), -1);
    // Clearing the pointer keeps the application from holding a document that is released at the
    // end of the test, and sets up the case without an active document.
    application->active = nullptr;
    EXPECT_EQ(file("Save As", true), -1);
    EXPECT_EQ(file("Revert", true), -1);
}

}  // namespace
