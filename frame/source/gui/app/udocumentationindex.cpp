/*
 * Turns the XML documentation index into UDocumentationEntry objects and decides which of their
 * files may be opened. As the parser reports elements, a doc starts an entry in current, a
 * translation for the application's language replaces its title and file, and the doc's end hands
 * it to the target array. File names are checked as text while reading; isOpenableDocument later
 * checks the file system itself, with links resolved.
 */
#include "gui/app/udocumentationindex.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "containers/cmarray.h"
#include "gui/app/uonlinehelp.h"
#include "gui/core/ulanguage.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

// The list alternates names and values and ends with a null. The result points into the parser's
// list, so text that must last has to be copied.
const char* attributeOf(const char** attributes, const char* name) {
    for (int32 i = 0; attributes && attributes[i] && attributes[i + 1]; i += 2)
        if (std::strcmp(attributes[i], name) == 0)
            return attributes[i + 1];
    return nullptr;
}

std::string posixOf(const FNPath& path) {
    char text[FNPath::kPosixBufferSize];
    return path.getPosixPath(text) ? std::string(text) : std::string();
}

// True for a folder too, as only the success of stat counts.
bool fileExists(const FNPath& path) {
    std::string text = posixOf(path);
    struct stat info;
    return !text.empty() && ::stat(text.c_str(), &info) == 0;
}

bool endsWith(const std::string& text, const char* tail) {
    size_t n = std::strlen(tail);
    // The length test comes first, because text.size() - n would wrap around for a text shorter
    // than the tail.
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

}  // namespace

// --- UDocumentationEntry ---------------------------------------------------------

UDocumentationEntry::UDocumentationEntry(const char16* text, FNPath* path,
                                         const FNPath& indexFolder)
    : file(path), folder(new FNPath(indexFolder)) {
    title.assignText16(text ? text : u"");
    if (file)
        file->addReference();
}

UDocumentationEntry::UDocumentationEntry(const UDocumentationEntry& other)
    : CmObject(), title(other.title), file(other.file), folder(other.folder) {
    // The copy shares both path objects, so each needs a reference of its own for the destructor
    // to drop.
    if (file)
        file->addReference();
    folder->addReference();
}

UDocumentationEntry::~UDocumentationEntry() {
    if (file)
        file->dropReference();
    folder->dropReference();
}

CmObject* UDocumentationEntry::clone() const {
    return new UDocumentationEntry(*this);
}

void UDocumentationEntry::setFile(FNPath* newFile) {
    // The new reference is taken before the old one is dropped, so setting the file already held
    // cannot destroy it.
    if (newFile)
        newFile->addReference();
    if (file)
        file->dropReference();
    file = newFile;
}

bool UDocumentationEntry::isOpenableDocument() const {
    if (!file)
        return false;
    std::string target = posixOf(*file);
    std::string base = posixOf(*folder);
    char resolvedTarget[PATH_MAX];
    char resolvedBase[PATH_MAX];
    // realpath follows links, removes ".." and fails for a missing file, so the comparison below
    // sees the real locations.
    if (target.empty() || base.empty() || !realpath(target.c_str(), resolvedTarget) ||
        !realpath(base.c_str(), resolvedBase))
        return false;
    std::string inside = resolvedBase;
    // The closing slash keeps a sibling folder out: with base "/docs", the target
    // "/docs-old/a.html" does not start with "/docs/". The root already ends in one.
    if (inside != "/")
        inside += '/';
    if (std::strncmp(resolvedTarget, inside.c_str(), inside.size()) != 0)
        return false;
    struct stat info;
    if (::stat(resolvedTarget, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // A program, or a launcher the desktop would run, is no document.
    if (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return false;
    // Tests the resolved name, so a link "guide.txt" that leads to "run.desktop" is refused as
    // well.
    return !endsWith(resolvedTarget, ".desktop");
}

// --- UDocXmlHandler --------------------------------------------------------------

UDocXmlHandler::UDocXmlHandler(CmArray& target, const FNPath& folder,
                               IDocumentationCondition* condition)
    : target(target), folder(folder), condition(condition) {}

UDocXmlHandler::~UDocXmlHandler() {
    // An entry is still held here when its doc element was never ended.
    if (current)
        current->dropReference();
}

FNPath* UDocXmlHandler::fileInFolder(const FNPath& folder, const char* name) {
    if (!name || !*name || name[0] == '/')
        return nullptr;
    // No part of the name may climb out of the folder.
    for (const char* part = name; *part;) {
        const char* end = std::strchr(part, '/');
        size_t length = end ? size_t(end - part) : std::strlen(part);
        // Only a part that is exactly ".." is refused: "a/../b" gives null, while "..a/b" passes.
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return nullptr;
        part += length;
        if (*part == '/')
            part++;
    }
    std::string base = posixOf(folder);
    if (base.empty())
        return nullptr;
    if (base.back() != '/')
        base += '/';
    auto* path = new FNPath(FPath::kFile);
    if (path->setFromPosixPath((base + name).c_str()))
        return path;
    path->dropReference();
    return nullptr;
}

void UDocXmlHandler::startElement(INewXmlParser*, const char* name, const char** attributes) {
    if (std::strcmp(name, "doc") == 0) {
        if (const char* test = attributeOf(attributes, "condition"))
            if (!condition || condition->testCondition(test) != 0)
                return;
        const char* file = attributeOf(attributes, "file");
        const char* title = attributeOf(attributes, "title");
        if (!file || !*file || !title || !*title)
            return;
        FNPath* path = fileInFolder(folder, file);
        if (!path)
            return;
        String text;
        text.assignUtf8(title);
        text.widen(0);
        // Releases an entry left over from a doc that had not ended when this one started.
        if (current)
            current->dropReference();
        current = new UDocumentationEntry(text.chars16(), path, folder);
        // The entry took its own reference, so the one from fileInFolder is given back.
        path->dropReference();
    } else if (std::strcmp(name, "translation") == 0 && attributes && attributes[0]) {
        const char* id = attributeOf(attributes, "id");
        if (!id || ULanguage::findCode(id) != ULanguage::instance().getLanguage())
            return;
        const char* file = attributeOf(attributes, "file");
        const char* title = attributeOf(attributes, "title");
        if (!file || !*file || !title || !*title)
            return;
        FNPath* path = fileInFolder(folder, file);
        if (!path)
            return;
        // A translation whose file is missing changes nothing, so the entry keeps its default
        // title and file.
        if (fileExists(*path)) {
            String text;
            text.assignUtf8(title);
            text.widen(0);
            if (current) {
                current->setTitle(text.chars16());
                current->setFile(path);
            } else {
                // A doc without a usable title or file of its own can still get its entry from the
                // translation.
                current = new UDocumentationEntry(text.chars16(), path, folder);
            }
        }
        path->dropReference();
    }
}

void UDocXmlHandler::endElement(INewXmlParser*, const char* name) {
    if (std::strcmp(name, "doc") != 0 || !current)
        return;
    // On success the array takes over the reference held in current; on failure it is dropped
    // here. Either way current is cleared, so the destructor does not drop it again.
    if (!target.add(current))
        current->dropReference();
    current = nullptr;
}

}  // namespace Kestrovan
