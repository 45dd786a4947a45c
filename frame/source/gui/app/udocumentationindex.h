// The documentation index: an XML document that lists the documents shipped
// with the application, a title and a file per document, with replacements
// for the application's language and optional conditions. UDocXmlHandler
// reads it into UDocumentationEntry objects, from which the online help
// builds its "Documentation" menu.
//
// Format (names compared case-sensitively; the root's name is not checked):
//   <doc title="..." file="..." [condition="..."]>
//     <translation id="de" title="..." file="..."/>
//   </doc>
// A file is a name relative to the index file's folder; one that leaves the
// folder (absolute, or climbing out with "..") names no document.
#pragma once

#include "base/fstring.h"
#include "containers/cmobject.h"
#include "storage/xmlhandler.h"

namespace Kestrovan {

class CmArray;
class FNPath;
class IDocumentationCondition;

class UDocumentationEntry : public CmObject {
    FCLASS(UDocumentationEntry, CmObject)

public:
    // Takes its own reference to the file; folder is the index's folder,
    // which the file must stay inside when it is opened.
    UDocumentationEntry(const char16* title, FNPath* file, const FNPath& folder);
    UDocumentationEntry(const UDocumentationEntry& other);
    ~UDocumentationEntry() override;
    // The same title, its own reference to the same file.
    CmObject* clone() const override;

    const String& getTitle() const { return title; }
    FNPath* getFile() const { return file; }
    const FNPath& getFolder() const { return *folder; }
    void setTitle(const char16* text) { title.assignText16(text); }
    // Takes its own reference to the new file, releasing the old one.
    void setFile(FNPath* newFile);

    // Whether the file may be opened: an existing regular file inside the
    // index's folder once links are followed, neither executable nor a
    // desktop launcher.
    bool isOpenableDocument() const;

private:
    String title;
    FNPath* file;
    FNPath* folder;
};

class UDocXmlHandler : public XmlHandler {
    FCLASS(UDocXmlHandler, XmlHandler)

public:
    // Appends the documents to target (which owns them).
    UDocXmlHandler(CmArray& target, const FNPath& folder, IDocumentationCondition* condition);
    ~UDocXmlHandler() override;

    void startElement(INewXmlParser* parser, const char* name, const char** attributes) override;
    void endElement(INewXmlParser* parser, const char* name) override;

    // The path of a file name of the index inside the folder (a new path for
    // the caller), or null when the name is empty or leaves the folder.
    static FNPath* fileInFolder(const FNPath& folder, const char* name);

private:
    CmArray& target;
    const FNPath& folder;
    IDocumentationCondition* condition;
    UDocumentationEntry* current = nullptr;
};

}  // namespace Kestrovan
