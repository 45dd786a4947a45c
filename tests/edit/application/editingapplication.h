// An editing application as the tests make it, over the platform-services
// controller of the tests (user folders in a temporary folder): its
// documents are TestDocuments, text held in one object of an archive, whose
// type is "Test Document" ("tdoc"); it is the process's application while
// it lives. Alerts are recorded and answered with alertAnswer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/cmstring.h"
#include "containers/farchive.h"
#include "containers/ffiletype.h"
#include "containers/fstream.h"
#include "containers/iptr.h"
#include "edit/application/gapplication.h"
#include "edit/application/gdocument.h"
#include "gui/app/controllerfixture.h"
#include "storage/fnpath.h"
#include "support/alertboxstandin.h"
#include "support/nativepaths.h"

namespace KestrovanTest {

// Gives tests a working editing application whose documents are plain strings, so that opening,
// saving and closing can run on real files. TestDocument counts the calls it receives and can be
// told to refuse opening or saving. EditingApplication makes itself the current application when
// constructed, puts the previous one back when destroyed, and releases the documents it opened.
// The fixture creates it after the controller and releases it before, with alerts going to a list
// that tests can read.
class TestDocument : public Kestrovan::GDocument {
    CMCLASS(TestDocument, GDocument)

public:
    explicit TestDocument(const char* text = "") : text(text) {}
    // Gives back the reference to the path that setPath took.
    ~TestDocument() override { setPath(nullptr); }
    static Kestrovan::FObject* create() { return new TestDocument; }

    // The new path is referenced before the old one is dropped, so setting the same path again
    // cannot free it in between.
    void setPath(Kestrovan::FNPath* newPath) override {
        if (newPath)
            newPath->addReference();
        if (path)
            path->dropReference();
        path = newPath;
    }
    Kestrovan::FNPath* getPath() override { return path; }
    void proposePath(Kestrovan::FNPath& proposed) override { proposed.setName("Untitled.tdoc"); }
    bool canSave() override { return saveAllowed; }
    void documentSaved() override { saves++; }
    // A document whose text is "reject" refuses to open, which lets a file's content choose the
    // failure.
    bool open() override { return text != "reject"; }
    void show(int32) override { shown++; }
    void close() override { closed++; }

    bool save(Kestrovan::FArchive& archive) override {
        return Kestrovan::FString::writeText8ToStream(archive.getStream(), text.c_str(), -1);
    }
    bool load(Kestrovan::FArchive& archive) override {
        Kestrovan::FString read;
        // On a failed read the old text stays as it was.
        if (!read.readFromStream(archive.getStream()))
            return false;
        text = text8(read);
        return true;
    }

    std::string text;
    Kestrovan::FNPath* path = nullptr;
    bool saveAllowed = true;
    int saves = 0, shown = 0, closed = 0;
};

class EditingApplication : public Kestrovan::GApplication {
public:
    explicit EditingApplication(int32 kind = 0)
        : GApplication(kind), previous(Kestrovan::getApplication()) {
        // The previous application is read in the initializer list, before this call replaces it.
        Kestrovan::setApplication(this);
    }
    ~EditingApplication() override {
        Kestrovan::setApplication(previous);
        for (Kestrovan::GDocument* document : opened) document->dropReference();
    }

    // Set directly by a test; the destructor does not release it.
    Kestrovan::GDocument* getActiveDocument() override { return active; }
    Kestrovan::FFileType& getDocumentFileType() override {
        static Kestrovan::FFileType type("Test Document", "TDOC", "tdoc");
        return type;
    }
    // Keeps every document it opened, for release at the end.
    Kestrovan::GDocument* openDocument(Kestrovan::FNPath* path, int32 flags) override {
        Kestrovan::GDocument* document = GApplication::openDocument(path, flags);
        // The base class may return a document that is already in the list. Adding it twice would
        // release it twice in the destructor, so only a new, non-null one is kept and registered.
        bool known = false;
        for (Kestrovan::GDocument* one : opened) known = known || one == document;
        if (document && !known) {
            opened.push_back(document);
            addDocument(document);
        }
        return document;
    }

    void knobModeChanged(int32 mode) override { knobModes.push_back(mode); }

    Kestrovan::GDocument* active = nullptr;
    std::vector<Kestrovan::GDocument*> opened;
    std::vector<int32> knobModes;

private:
    Kestrovan::UApplication* previous;
};

class EditingApplicationFixture : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        // The list and the answer are static and outlive a test, so both are reset here.
        alerts().clear();
        alertAnswer() = 1;
        // The handler is a lambda without captures and cannot see the fixture, which is why the
        // list and the answer are reached through static functions.
        KestrovanTest::standInForAlertBox([](const char16_t* text, int32_t, const char16_t*,
                                             const char16_t*, const char16_t*, bool*) -> int32_t {
            alerts().push_back(text8(Kestrovan::String(text)));
            return alertAnswer();
        });
        application = new EditingApplication;
    }
    void TearDown() override {
        // Null when a test has already released the application itself.
        if (application)
            application->dropReference();
        ControllerFixture::TearDown();
    }
    static std::vector<std::string>& alerts() {
        static std::vector<std::string> list;
        return list;
    }
    static int32_t& alertAnswer() {
        static int32_t answer = 1;
        return answer;
    }
    // A document file with the text, written through a fresh document.
    PathPtr writeDocumentFile(const std::string& name, const char* text) {
        PathPtr path = nativePath(folder / ("home/" + name));
        Kestrovan::Held<TestDocument> document(new TestDocument(text));
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(application->saveDocument(document.get(), path.get()));
        return path;
    }
    static std::string textOf(Kestrovan::GDocument* document) {
        // The cast relies on the application's documents being TestDocuments; null gives "(none)".
        return document ? static_cast<TestDocument*>(document)->text : "(none)";
    }

    EditingApplication* application = nullptr;
};

}  // namespace KestrovanTest
