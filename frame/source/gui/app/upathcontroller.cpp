/*
 * Ties paths to values that controls can show and change. UPathController keeps one path and its
 * text in step: typed text goes through applyText() into the path, while updateText() brings the
 * path back into the text. UPathListController shows a path list as rows of a string list value
 * and adds or removes folders in both, relying on row n standing for path n. In both classes value
 * changes arrive in objectUpdated(), where the tag picks the action.
 */
#include "gui/app/upathcontroller.h"

#include "gui/values/ustringvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/ufileselector.h"

namespace Kestrovan {

namespace {

String fullTextOf(const FPath* path) {
    String text;
    if (path)
        path->getFullPath(text);
    return text;
}

int16 pathKind(int32 kind) {
    return kind == 0 ? FPath::kFile : FPath::kFolder;
}

bool existsAs(FNPath* path, int32 kind) {
    FNFileSystem* files = FNFileSystem::instance();
    return kind == 0 ? files->fileExists(path) : files->folderExists(path);
}

}  // namespace

// --- UPathController -----------------------------------------------------------------

UPathController::UPathController(int32 kind) : kind(kind) {
    initValues(nullptr);
}

// The kind 1 (folder) holds when the given path is null; otherwise initValues() takes the kind
// from the path.
UPathController::UPathController(FNPath* given) : kind(1) {
    initValues(given);
}

// The unused int keeps this apart from the copy constructor. Both controllers then refer to the
// same path object, so a change made through one is seen by the other.
UPathController::UPathController(const UPathController& source, int)
    : UValueContainer(), path(source.path), kind(source.kind), options(source.options) {
    if (path)
        path->addReference();
}

UPathController::~UPathController() {
    if (path)
        path->dropReference();
}

UPathController* UPathController::clone() const {
    return new UPathController(*this, 0);
}

void UPathController::initValues(FNPath* given) {
    pathString = static_cast<UStringValue*>(addStringValue(this, kPathStringTag, "pathString"));
    addBoolValue(this, kBrowseTag, "browse");
    // A given path gets an extra reference, a new one already has that of its creation; in both
    // cases the destructor has exactly one to drop.
    if (given) {
        path = given;
        path->addReference();
        kind = path->isFolder() ? 1 : 0;
    } else {
        path = new FNPath(pathKind(kind));
    }
    updateText();
}

// Setting the same object again is useful after it was changed in place, since the text is
// refreshed. A null path leaves the shown text and the kind as they were.
void UPathController::setPath(FNPath* newPath) {
    if (newPath != path) {
        if (path)
            path->dropReference();
        path = newPath;
        if (!path)
            return;
        path->addReference();
        kind = path->isFolder() ? 1 : 0;
    }
    updateText();
}

void UPathController::updateText() {
    if (!pathString)
        return;
    String text = fullTextOf(path);
    String shown = pathString->getString();
    // Whole texts compared: two empty ones are equal.
    if (shown.isEmpty() != text.isEmpty() || (!text.isEmpty() && shown.compareFrom(0, text) != 0))
        pathString->fromString(text.chars16());
}

void UPathController::applyText() {
    if (!pathString)
        return;
    String text = pathString->getString();
    auto* typed = new FNPath(text, pathKind(kind));
    // A path that has to exist but does not is thrown away, and the text goes back to the current
    // path.
    if ((options & kMustExist) && !existsAs(typed, kind)) {
        typed->dropReference();
        updateText();
        return;
    }
    // The new content is copied into the existing object, so others that hold this path see it
    // too. Without a path the typed one is kept: its count goes from 1 to 2 here and back to 1
    // with the dropReference() below.
    if (path)
        *path = *typed;
    else
        (path = typed)->addReference();
    typed->dropReference();
    if (path)
        path->signalChange(1);
}

void UPathController::objectUpdated(CmObject* changed, int32 message) {
    (void)message;
    if (!changed || !changed->isOfClass("UValue", true))
        return;
    auto* value = static_cast<UValue*>(changed);
    if (value->getTag() == kPathStringTag) {
        applyText();
        if (path)
            path->signalChange(1);
    } else if (value->getTag() == kBrowseTag && value->getValue() != 0) {
        // Takes over text typed so far, so the selector is given the path as the user sees it.
        applyText();
        // Keeps the controller alive while the selector runs, during which its other holders may
        // let go. The matching dropReference() may destroy the object and must therefore stay the
        // last step.
        addReference();
        UFileSelector selector(kind == 0 ? UFileSelector::kOpenFile : UFileSelector::kChooseFolder,
                               u"", path);
        if (UDesktop* desktop = UDesktop::peekInstance())
            selector.focusWindow = desktop->findWindowByController(this);
        if (selector.run() > 0)
            if (FNPath* chosen = selector.getPath(0);
                chosen && (!(options & kMustExist) || existsAs(chosen, kind))) {
                if (path)
                    *path = *chosen;
                else
                    (path = chosen)->addReference();
            }
        // Done after a cancelled or refused choice as well; the text then simply matches the
        // unchanged path.
        updateText();
        if (path)
            path->signalChange(1);
        dropReference();
    }
}

// --- UPathListController -------------------------------------------------------------

UPathListController::UPathListController() {
    values.addBoolValue(this, kAddPathTag, "addPath");
    values.addBoolValue(this, kRemovePathTag, "removePath");
    values.addStringListValue(this, kPathListTag, "pathList");
}

UPathListController::UPathListController(IPathList* list) : pathList(list) {
    if (pathList)
        pathList->addReference();
}

UPathListController::~UPathListController() {
    if (pathList)
        pathList->dropReference();
}

UPathListController* UPathListController::clone() const {
    return new UPathListController(pathList);
}

UValue* UPathListController::getValue(const char* name) {
    return values.getValue(name);
}

void UPathListController::setPathList(IPathList* list) {
    if (list == pathList)
        return;
    if (list)
        list->addReference();
    if (pathList)
        pathList->dropReference();
    pathList = list;
    UValue* shown = values.getValueByTag(kPathListTag);
    if (!shown || !shown->isOfClass("UStringListValue", true))
        return;
    auto* strings = static_cast<UStringListValue*>(shown);
    // Notification is off during the refill, so listeners get one change at the end instead of one
    // for each row.
    strings->enableNotification(false);
    strings->removeAll();
    int32 count = pathList ? pathList->countPaths() : 0;
    for (int32 i = 0; i < count; i++) {
        String text;
        if (FObject* element = FObject::unknownToObject(pathList->getPathAt(i))) {
            if (element->isOfClass("FPath", true))
                static_cast<FPath*>(element)->getFullPath(text);
            element->dropReference();
        }
        // An element that is no FPath still gets a row, an empty one, because removal uses the row
        // number as the index into the path list.
        strings->addString(text.chars16());
    }
    strings->enableNotification(true);
    strings->signalChange(1);
}

bool UPathListController::containsPath(const FPath* path) const {
    if (!pathList || !path)
        return false;
    bool found = false;
    for (int32 i = 0; i < pathList->countPaths() && !found; i++)
        if (FObject* element = FObject::unknownToObject(pathList->getPathAt(i))) {
            found =
                element->isOfClass("FPath", true) && static_cast<FPath*>(element)->isEqual(path);
            // Released before the loop tests found, so a match does not leave a reference behind.
            element->dropReference();
        }
    return found;
}

void UPathListController::objectUpdated(CmObject* changed, int32) {
    if (!changed || !changed->isOfClass("UValue", true))
        return;
    auto* value = static_cast<UValue*>(changed);
    UValue* shown = values.getValueByTag(kPathListTag);
    auto* strings = shown && shown->isOfClass("UStringListValue", true)
                        ? static_cast<UStringListValue*>(shown)
                        : nullptr;
    if (value->getTag() == kAddPathTag && value->getValue() != 0) {
        // The folder dialog starts where it was left last.
        FNPath* folder = FNFileSystem::instance()->selectFolder(u"", nullptr);
        if (!folder)
            return;
        // A folder already in the list is dropped without a message. With no path list there is
        // nothing to compare with, and the same folder can be shown twice.
        if (!containsPath(folder)) {
            if (pathList)
                pathList->addPath(static_cast<CmObject*>(folder));
            if (strings)
                strings->addString(fullTextOf(folder).chars16());
        }
        folder->dropReference();
    } else if (value->getTag() == kRemovePathTag && value->getValue() != 0 && strings) {
        // The value counts from its minimum: with a minimum of 1 and a value of 3 the index is 2.
        // The same index is then used for the row and for the path, so both lists must have the
        // same order.
        int32 index = strings->getValue() - strings->getMin();
        strings->removeAt(index);
        if (pathList)
            if (FUnknown* element = pathList->getPathAt(index))
                pathList->removePath(element);
    }
}

}  // namespace Kestrovan
