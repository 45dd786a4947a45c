// UOnlineHelp: the application's online help. A help id (a short ASCII text)
// names a help topic; the help map ("help map.txt" in the folder "Help" of
// the application folder) turns it into a page of the help book, which is
// local HTML below that folder, opened with the desktop's default
// application. The help also opens PDF manuals and, from a documentation
// index, a menu of the documents shipped with the application.
//
// One instance, made by loadHelpMap and released by the termination
// procedure "UOnlineHelp"; while it exists dialogs offer a help button and
// F1 in a window shows the window's topic. The help controls (gui/controls)
// reach it through UHelpButton::helpShower, which this library fills.
#pragma once

#include "containers/cmarray.h"
#include "containers/cmobject.h"
#include "storage/fnpath.h"

namespace Kestrovan {

class CmHashDictionary;
class FMessage;
class IBStream;
class UMenu;

// Decides whether a document of the documentation index with a "condition"
// is listed.
class IDocumentationCondition {
public:
    // 0 when the condition holds, anything else when it does not.
    virtual int32 testCondition(const char* condition) = 0;

protected:
    ~IDocumentationCondition() = default;
};

class UOnlineHelp : public CmObject {
    FCLASS(UOnlineHelp, CmObject)

public:
    // The longest help id, page or section name the help map keeps; longer
    // ones are cut.
    static constexpr int32 kMaxMapText = 255;

    UOnlineHelp();
    // A copy of the folder and of both lists; the help map is shared.
    UOnlineHelp(const UOnlineHelp& other);
    ~UOnlineHelp() override;
    CmObject* clone() const override;

    // Registers the help book, makes the instance when there is none and
    // reads the help map: true when it was read to its end. False when it
    // cannot be opened (the instance stays as it is) or when an entry's page
    // holds a second ':' (the entries before it stay).
    static bool loadHelpMap();
    // Reads a help map from the stream into a new help map (the sections are
    // added to). True when it was read to its end.
    bool readHelpMap(IBStream& stream);

    // Shows the page of the help id: true when a page was handed to the
    // system. With shift, option and command held, shows the help id itself.
    virtual bool showHelp(const char* helpId);
    // Opens the PDF manual "<name>_<language code>.pdf" (or "<name>.pdf") of
    // the folder, by default "documentation" in the application folder.
    static bool openManual(const char16* name, const FNPath* folder);
    // The alert "Could not find the manual !" with the path.
    static void showManualNotFound(const FNPath& path);
    // The termination procedure: releases the instance.
    static bool terminate();

    // Reads the documentation index into the documents, only while there
    // are none; true on success. A failed parse leaves no documents.
    bool loadDocumentation(const FNPath* indexFile, IDocumentationCondition* condition);
    // The "Documentation" menu of the documents (a new menu for the caller),
    // or null when there are none.
    UMenu* createDocumentationMenu(const FNPath* indexFile, IDocumentationCondition* condition);
    // "MenuSelect" with the "Tag" of a document opens it (1); other messages
    // are not handled (0).
    int32 handleMessage(FMessage& message) override;

    const FNPath& getHelpFolder() const { return helpFolder; }
    // The help map (help ids to pages as CmStrings), null until one is read.
    CmHashDictionary* getHelpMap() const { return helpMap; }
    // The page of a help id as stored (with its section prefix), or null.
    const char* findPage(const char* helpId) const;
    const CmArray& getSections() const { return sections; }
    // The documents (UDocumentationEntry).
    CmArray& getDocuments() { return documents; }

    // Opens a file of the help folder (a relative path, which must stay
    // inside it) with the desktop's default application; false when the
    // path leaves the folder or nothing could be opened.
    bool openHelpFile(const char* relativePath) const;

    // The installed service (inline, one per process), or null.
    static inline UOnlineHelp* instance = nullptr;

private:
    FNPath helpFolder;
    CmHashDictionary* helpMap = nullptr;
    CmArray sections;
    CmArray documents;
};

}  // namespace Kestrovan
