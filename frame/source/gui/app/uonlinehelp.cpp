// The online help: the help map and its pages, PDF manuals, and the
// "Documentation" menu of the documentation index. Pages, manuals and
// documents are handed to the desktop's default application through the
// document launcher (an argument vector, never a shell).
#include "gui/app/uonlinehelp.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ibstream.h"
#include "base/onetimeprocedure.h"
#include "components/fmessage.h"
#include "containers/cmhashdictionary.h"
#include "containers/cmstring.h"
#include "containers/ffiletype.h"
#include "containers/fstream.h"
#include "containers/iptr.h"
#include "containers/translatedstring.h"
#include "gui/app/udocumentationindex.h"
#include "gui/controls/uhelpbutton.h"
#include "gui/core/ucontroller.h"
#include "gui/core/ulanguage.h"
#include "gui/menus/umenu.h"
#include "gui/views/uwindow.h"
#include "storage/fnfilesystem.h"
#include "storage/fnlauncher.h"
#include "storage/fxmlparser2.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

TranslatedString manualNotFoundText{u"Could not find the manual !\n", nullptr};
TranslatedString documentationText{u"Documentation", nullptr};
TranslatedString readerMissingText{u"Could not find Acrobat Reader. Help can not be displayed.",
                                   nullptr};

FFileType pdfFileType("PDF File", "PDF ", "pdf");

// Registers terminate() with the program's shutdown, so the instance that loadHelpMap() makes
// needs no other owner.
OneTimeProcedure terminateProcedure(
    false, [](OneTimeProcedure*) { return UOnlineHelp::terminate(); }, "UOnlineHelp", 50);

// The help controls show their topics through the instance.
bool showHelpOfInstance(const char* helpId) {
    return UOnlineHelp::instance && UOnlineHelp::instance->showHelp(helpId);
}

// The initializer installs the hook during static initialization, so no setup call is needed. An
// instance may not exist yet at that time; showHelpOfInstance() tests for it and answers false
// without one.
const bool helpShowerRegistered = [] {
    UHelpButton::helpShower = &showHelpOfInstance;
    return true;
}();

// The page a help book opens first.
constexpr const char* kStartPage = "index.html";
// The folder of the pages inside the help folder.
constexpr const char* kPagesFolder = "pgs/";

std::string posixOf(const FNPath& path) {
    char text[FNPath::kPosixBufferSize];
    return path.getPosixPath(text) ? std::string(text) : std::string();
}

bool fileExists(const FNPath& path) {
    std::string text = posixOf(path);
    struct stat info;
    return !text.empty() && ::stat(text.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// The address of this function also serves as a mark: terminate() compares UWindow::helpShower
// with it and clears the hook if it is still this one.
bool showHelpForWindow(const char* helpId) {
    return UOnlineHelp::instance && UOnlineHelp::instance->showHelp(helpId);
}

// Collects one text of the help map: at most kMaxMapText bytes are kept,
// and trailing spaces can be dropped.
struct MapText {
    // One byte more than the limit, because text() writes its terminating zero at bytes[length]
    // and length can reach kMaxMapText.
    char bytes[UOnlineHelp::kMaxMapText + 1];
    int32 length = 0;

    void clear() { length = 0; }
    void add(char c) {
        if (length < UOnlineHelp::kMaxMapText)
            bytes[length++] = c;
    }
    void trimEnd() {
        while (length > 0 && bytes[length - 1] == ' ') length--;
    }
    const char* text() {
        bytes[length] = 0;
        return bytes;
    }
};

}  // namespace

UOnlineHelp::UOnlineHelp() : helpFolder(FPath::kFolder) {
    sections.setOwnership(CmContainer::kOwns);
    documents.setOwnership(CmContainer::kOwns);
}

UOnlineHelp::UOnlineHelp(const UOnlineHelp& other)
    : CmObject(),
      helpFolder(other.helpFolder),
      helpMap(other.helpMap),
      sections(other.sections),
      documents(other.documents) {
    // The map is shared, so the copy needs a reference of its own to balance the one its
    // destructor drops. A later readHelpMap() on either object replaces that object's map and
    // leaves the other's alone.
    if (helpMap)
        helpMap->addReference();
}

UOnlineHelp::~UOnlineHelp() {
    if (helpMap)
        helpMap->dropReference();
    sections.removeAll();
    documents.removeAll();
}

CmObject* UOnlineHelp::clone() const {
    return new UOnlineHelp(*this);
}

// --- The help map ------------------------------------------------------------------

bool UOnlineHelp::loadHelpMap() {
    FNPath& application = UController::getApplicationFolder();
    FNPath folder(u"Help", application, FPath::kFolder);
    FNPath file(u"help map.txt", folder, FPath::kFile);
    // The instance and the window hook are set up before the file is opened. A missing map
    // therefore still leaves an instance, and one without sections makes showHelp() answer with
    // the not-found alert.
    if (!instance) {
        instance = new UOnlineHelp;
        UWindow::helpShower = &showHelpForWindow;
    }
    int32 error = 0;
    Held<FStream> stream(FNFileSystem::instance()->openRead(&file, 0, &error));
    if (!stream)
        return false;
    instance->helpFolder = folder;
    return instance->readHelpMap(*stream);
}

// A state machine reads one byte at a time and keeps its state between blocks, so a line cut by a
// block border is read like any other. For example, "<Guide>" as the first line becomes section 0
// and sets the prefix "[0]"; a following "print: print.html" is stored under "print" as
// "[0]print.html". Sections of an earlier read stay in the list, and a second read goes on
// counting from them.
bool UOnlineHelp::readHelpMap(IBStream& stream) {
    if (helpMap)
        helpMap->dropReference();
    helpMap = new CmHashDictionary(50);
    helpMap->setOwnership(CmContainer::kOwns);

    enum State { kLineStart, kSlash, kComment, kHelpId, kBeforePage, kPage };
    State state = kLineStart;
    MapText id;
    MapText page;
    std::string prefix;
    bool complete = true;

    // Ends the line that was read (its help id and page as collected).
    auto endLine = [&]() {
        if (state == kHelpId || state == kSlash) {
            // A line "<name>" without ':' names a section.
            id.trimEnd();
            const char* text = id.text();
            // Other lines without ':' are ignored. A ':' between the brackets makes the line an
            // entry instead: "<A:B>" is read as the id "<A" with the page "B>".
            if (id.length >= 2 && text[0] == '<' && text[id.length - 1] == '>') {
                char number[16];
                // Taken before add(), so the number is the zero-based index of the new section, as
                // showHelp() uses it with sections.at().
                std::snprintf(number, sizeof number, "[%d]", int(sections.getCount()));
                sections.add(new CmString(std::string(text + 1, size_t(id.length - 2)).c_str()));
                // Stays in force until the next section line; entries ahead of the first section
                // get no prefix.
                prefix = number;
            }
        } else if (state == kPage) {
            page.trimEnd();
            if (id.length > 0 && page.length > 0) {
                auto* key = new CmString(id.text());
                // The first entry of an id wins. The key of a repeated one was not taken by the
                // map and is released here, as are key and value below when addEntry() refuses
                // them.
                if (helpMap->containsKey(key)) {
                    key->dropReference();
                } else {
                    auto* value = new CmString((prefix + page.text()).c_str());
                    if (!helpMap->addEntry(key, value)) {
                        key->dropReference();
                        value->dropReference();
                    }
                }
            }
        }
        // Done for each state, so the id of a line that ended before its page began is dropped and
        // cannot run into the next line.
        id.clear();
        page.clear();
        state = kLineStart;
    };

    char block[4096];
    bool reading = true;
    while (reading && complete) {
        int32 got = 0;
        if (stream.read(block, int32(sizeof block), &got) != kResultOk || got <= 0)
            break;
        for (int32 i = 0; i < got && complete; i++) {
            char c = block[i];
            bool lineEnd = c == '\r' || c == '\n';
            switch (state) {
                case kLineStart:
                    // Skips leading spaces and empty lines, and also the '\n' of a "\r\n" pair,
                    // whose '\r' has already ended the line.
                    if (lineEnd || c == ' ')
                        break;
                    if (c == '/') {
                        state = kSlash;
                    } else if (c == ':') {
                        // An empty help id: the entry is dropped.
                        state = kBeforePage;
                    } else {
                        id.add(c);
                        state = kHelpId;
                    }
                    break;
                case kSlash:
                    if (c == '/') {
                        state = kComment;
                        break;
                    }
                    // The first slash was held back until the next character was known; it turns
                    // out to be part of the id, so "/x:a.html" gives the id "/x".
                    id.add('/');
                    if (lineEnd) {
                        endLine();
                    } else if (c == ':') {
                        id.trimEnd();
                        state = kBeforePage;
                    } else {
                        id.add(c);
                        state = kHelpId;
                    }
                    break;
                // Comments are recognised at the start of a line, after any spaces. Further on
                // "//" is plain text: "a:b.html // c" stores the page "b.html // c".
                case kComment:
                    if (lineEnd)
                        state = kLineStart;
                    break;
                case kHelpId:
                    if (lineEnd) {
                        endLine();
                    } else if (c == ':') {
                        id.trimEnd();
                        state = kBeforePage;
                    } else {
                        id.add(c);
                    }
                    break;
                case kBeforePage:
                    if (lineEnd) {
                        endLine();
                    } else if (c == ':') {
                        complete = false;
                    } else if (c != ' ') {
                        page.add(c);
                        state = kPage;
                    }
                    break;
                // Spaces inside a page are kept, those at its end go in endLine(). A second ':'
                // gives up the whole file, not just the line: "a:b:c" is not stored, since
                // endLine() is not reached for it.
                case kPage:
                    if (lineEnd)
                        endLine();
                    else if (c == ':')
                        complete = false;
                    else
                        page.add(c);
                    break;
            }
        }
    }
    // The last line may have no line end, and its entry would be lost without this call. After a
    // complete line the state is kLineStart and nothing is added.
    if (complete)
        endLine();
    return complete;
}

const char* UOnlineHelp::findPage(const char* helpId) const {
    if (!helpMap || !helpId)
        return nullptr;
    CmString key(helpId);
    auto* value = dynamic_cast<CmString*>(helpMap->getValue(&key));
    return value ? value->chars8() : nullptr;
}

// --- Showing pages ---------------------------------------------------------------------

bool UOnlineHelp::openHelpFile(const char* relativePath) const {
    if (!relativePath || !*relativePath || relativePath[0] == '/')
        return false;
    // A page may carry an anchor or a query; the file is what comes before.
    std::string relative(relativePath, std::strcspn(relativePath, "#?"));
    // Looks at one segment at a time, so "a/../b" is refused while "a..b.html" passes. The last
    // segment reaches to the end of the text; start then becomes size() + 1 and ends the loop.
    for (size_t start = 0; start <= relative.size();) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        if (relative.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    std::string folder = posixOf(helpFolder);
    if (folder.empty() || relative.empty())
        return false;
    if (folder.back() != '/')
        folder += '/';
    FNPath file(FPath::kFile);
    if (!file.setFromPosixPath((folder + relative).c_str()))
        return false;
    return openDocumentWithApplication(nullptr, &file);
}

bool UOnlineHelp::showHelp(const char* helpId) {
    if (!helpId)
        helpId = "";
    uint32 all = UController::kShift | UController::kOption | UController::kCommand;
    if ((UController::getKeyModifiers() & all) == all) {
        String text(helpId);
        text.widen(0);
        showAlert(text.chars16(), 2);
        return true;
    }
    // Sections are counted here, not entries: a map without a "<name>" line leads to the alert
    // even for an id it contains.
    int32 count = sections.getCount();
    if (count == 0) {
        showAlert(TranslatedString::get(manualNotFoundText), 0);
        return false;
    }
    const char* mapped = findPage(helpId);
    std::string page = mapped ? mapped : helpId;
    int32 section = 0;
    if (mapped && page.size() > 1 && page[0] == '[') {
        size_t close = page.find(']', 1);
        if (close != std::string::npos) {
            // atoi() stops at the ']', so "[2]print.html" gives section 2 and the page
            // "print.html". An id without a map entry skips this step, even if it begins with '['.
            section = std::atoi(page.c_str() + 1);
            page.erase(0, close + 1);
        }
    }
    // A number outside the list is moved to the nearest section. The section has to exist, but its
    // name does not enter the path of the page.
    if (section < 0)
        section = 0;
    if (section >= count)
        section = count - 1;
    if (!dynamic_cast<CmString*>(sections.at(section)))
        return false;
    if (mapped)
        return openHelpFile((kPagesFolder + page).c_str());
    // Reached by ids without a map entry. The start page lies in the help folder itself, not in
    // kPagesFolder; "index" answers true with nothing opened here, and other ids answer false.
    if (page == "toc")
        return openHelpFile(kStartPage);
    return page == "index";
}

// --- Manuals --------------------------------------------------------------------------

bool UOnlineHelp::openManual(const char16* name, const FNPath* folder) {
    FNPath base =
        folder ? *folder
               : FNPath(u"documentation", UController::getApplicationFolder(), FPath::kFolder);
    String plain;
    plain.assignText16(name ? name : u"");
    const char* code = ULanguage::getCode(ULanguage::instance().getLanguage());
    String extension(".");
    extension.appendString(pdfFileType.getExtension());

    // Holds the last path looked at, which is the one the alert names. For "Guide" and the code
    // "de" these are "Guide_de.pdf" and then "Guide.pdf"; with the code "us", or none, the second
    // is the only one tried.
    FNPath tried(FPath::kFile);
    bool found = false;
    if (code && std::strcmp(code, "us") != 0) {
        String localised(plain);
        localised.appendText8("_").appendText8(code).appendString(extension);
        tried = FNPath(localised, base, FPath::kFile);
        found = fileExists(tried);
    }
    if (!found) {
        String unlocalised(plain);
        unlocalised.appendString(extension);
        tried = FNPath(unlocalised, base, FPath::kFile);
        found = fileExists(tried);
    }
    if (!found) {
        showManualNotFound(tried);
        return false;
    }
    if (!openDocumentWithApplication(nullptr, &tried)) {
        showAlert(TranslatedString::get(readerMissingText), 0);
        return false;
    }
    return true;
}

void UOnlineHelp::showManualNotFound(const FNPath& path) {
    String text(TranslatedString::get(manualNotFoundText));
    String full;
    path.getFullPath(full);
    text.appendString(full);
    text.widen(0);
    showAlert(text.chars16(), 0);
}

bool UOnlineHelp::terminate() {
    if (instance) {
        UOnlineHelp* going = instance;
        // Cleared before the reference is dropped, so code run by the destructor finds no
        // instance, and a second call does nothing. UHelpButton::helpShower can stay set because
        // its function tests the instance.
        instance = nullptr;
        if (UWindow::helpShower == &showHelpForWindow)
            UWindow::helpShower = nullptr;
        going->dropReference();
    }
    return true;
}

// --- The documentation index -----------------------------------------------------------

bool UOnlineHelp::loadDocumentation(const FNPath* indexFile, IDocumentationCondition* condition) {
    if (documents.getCount() != 0 || !indexFile)
        return false;
    FNPath file(*indexFile);
    int32 error = 0;
    Held<FStream> stream(FNFileSystem::instance()->openRead(&file, 0, &error));
    if (!stream)
        return false;
    FNPath folder(file);
    folder.ascend();
    folder.setKind(FPath::kFolder);
    // The handler works on the list itself, so entries may already be in it when the parse fails;
    // removeAll() takes them out again.
    UDocXmlHandler handler(documents, folder, condition);
    FXmlParser2 parser(&handler);
    if (!parser.parse(stream.get())) {
        documents.removeAll();
        return false;
    }
    return true;
}

UMenu* UOnlineHelp::createDocumentationMenu(const FNPath* indexFile,
                                            IDocumentationCondition* condition) {
    // The result is not needed: it is also false when the documents were loaded earlier, and the
    // menu is then built from those.
    loadDocumentation(indexFile, condition);
    if (documents.getCount() == 0)
        return nullptr;
    auto* menu = new UMenu(TranslatedString::get(documentationText), uint32(0));
    for (int32 i = 0; i < documents.getCount(); i++) {
        auto* entry = static_cast<UDocumentationEntry*>(documents.at(i));
        String title(entry->getTitle());
        title.widen(0);
        // The index is the tag that comes back in handleMessage(), so the documents must keep
        // their order while the menu is in use.
        menu->addCommandItem(title.chars16(), i, this);
    }
    return menu;
}

int32 UOnlineHelp::handleMessage(FMessage& message) {
    if (!message.isMessage("MenuSelect"))
        return 0;
    int64 tag = message.getInt("Tag");
    // Compared in 64 bits before the cast to int32, so a huge tag cannot be cut down to a valid
    // index. The message counts as handled even when no document fits.
    if (tag < 0 || tag >= documents.getCount())
        return 1;
    auto* entry = dynamic_cast<UDocumentationEntry*>(documents.at(int32(tag)));
    if (!entry || !entry->getFile())
        return 1;
    // A missing file and one that is no document of the index's folder
    // (a link out of it, a program, a launcher) are not opened alike.
    if (fileExists(*entry->getFile()) && entry->isOpenableDocument())
        openDocumentWithApplication(nullptr, entry->getFile());
    else
        showAlert(TranslatedString::get(manualNotFoundText), 0);
    return 1;
}

}  // namespace Kestrovan
