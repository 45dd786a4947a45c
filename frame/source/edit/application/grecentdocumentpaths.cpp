/*
 * Keeps copies of recently used document paths, newest first, and builds the application's menus
 * from them. A new path goes through addRecentDocument to addPath, and a changed list has its
 * menus rebuilt with each entry's position as its tag. Choosing an entry sends that tag back to
 * the list's handleMessage, which asks the application to open the path, so setApplication must
 * have been called before a choice has any effect. Because tags are positions, the menus have to
 * be rebuilt after each change of the list.
 */
#include "edit/application/grecentdocumentpaths.h"

#include <memory>

#include "base/onetimeprocedure.h"
#include "components/fmessage.h"
#include "containers/cmlinkedlist.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "edit/application/gapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/menus/umenu.h"
#include "storage/fdefaults.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"

namespace Kestrovan {

MetaClass GRecentDocumentPaths::metaClass("GRecentDocumentPaths", &GRecentDocumentPaths::create,
                                          nullptr, &CmObject::metaClass);

namespace {

// The list lives from first use to the end of the process.
struct ListHolder {
    GRecentDocumentPaths* list = new GRecentDocumentPaths;
    // Gives up the holder's own reference instead of deleting, since the list is a counted object
    // that others may still hold.
    ~ListHolder() { list->dropReference(); }
};

ListHolder& holder() {
    static ListHolder made;
    return made;
}

// With the platform controller up, the defaults pool keeps the list.
OneTimeProcedure startProcedure(
    true,
    [](OneTimeProcedure*) {
        // Both the controller and the pool must exist at this point of the startup; otherwise the
        // list works for this run but is not registered for saving.
        if (UController::peekInstance())
            if (FDefaultPool* pool = FDefaultPool::instance())
                pool->addAutoSaver(&GRecentDocumentPaths::instance());
        return true;
    },
    "GApplication", 50);

// No file system counts as no file, so a list read at such a time comes out empty.
bool fileExists(FNPath* path) {
    FNFileSystem* fileSystem = FNFileSystem::instance();
    return fileSystem && fileSystem->exists(path);
}

// A text longer than this is shown by its ends.
constexpr int32 kLongestShown = 95;
// Two ends of 46 characters and the three dots between them make 95, which is kLongestShown.
// Change the two constants together.
constexpr int32 kShownEnd = 46;

}  // namespace

GRecentDocumentPaths& GRecentDocumentPaths::instance() {
    return *holder().list;
}

GRecentDocumentPaths::~GRecentDocumentPaths() {
    removeAll();
}

void GRecentDocumentPaths::removeAll() {
    for (FNPath* path : paths) path->dropReference();
    paths.clear();
}

// The pointer is borrowed and stays valid until the list drops that path; add a reference or clone
// it to keep it longer.
FNPath* GRecentDocumentPaths::getPath(int32 index) const {
    return index >= 0 && index < getCount() ? paths[size_t(index)] : nullptr;
}

bool GRecentDocumentPaths::addPath(FNPath* path) {
    if (!path)
        return false;
    bool changed = false;
    // Makes room before the search. With the default maximum of 10 the list is cut to at most 8
    // paths, so a new one in front makes 9.
    while (!paths.empty() && getCount() >= maximum - 1) {
        paths.back()->dropReference();
        paths.pop_back();
        changed = true;
    }
    for (size_t i = 0; i < paths.size(); i++) {
        if (!paths[i]->isEqual(path))
            continue;
        // Already in front, so the order stays; the result is true just when the trimming above
        // dropped something.
        if (i == 0)
            return changed;
        FNPath* found = paths[i];
        // The same pointer is moved to the front, so its reference count stays as it is.
        paths.erase(paths.begin() + long(i));
        paths.insert(paths.begin(), found);
        return true;
    }
    // The list keeps its own clone, so later changes to the caller's path do not reach it. A
    // maximum of 1 or less leaves the list empty.
    if (maximum > 1)
        paths.insert(paths.begin(), static_cast<FNPath*>(path->clone()));
    return true;
}

void GRecentDocumentPaths::setMaximum(int32 newMaximum) {
    maximum = newMaximum;
    // A maximum of 10 leaves 9 paths at most, and 0 or less empties the list, where the test for
    // empty ends the loop. The menus are not rebuilt here.
    while (!paths.empty() && getCount() >= maximum) {
        paths.back()->dropReference();
        paths.pop_back();
    }
}

CmObject* GRecentDocumentPaths::clone() const {
    auto* copy = new GRecentDocumentPaths;
    for (FNPath* path : paths) copy->paths.push_back(static_cast<FNPath*>(path->clone()));
    copy->maximum = maximum;
    copy->application = application;
    return copy;
}

int32 GRecentDocumentPaths::handleMessage(FMessage& message) {
    if (message.isMessage("MenuCanSelect"))
        return 1;
    if (!message.isMessage("MenuSelect"))
        return 0;
    // Starting at -1 makes a message without a tag fail the range test; getInt answers 0 when it
    // found the number.
    int64 tag = -1;
    if (application && message.getInt("Tag", tag) == 0 && tag >= 0 && tag < getCount()) {
        // Opening a document can change this list, which may drop or move the entry, so the
        // application gets a copy that outlives such a change.
        Held<FNPath> copy(static_cast<FNPath*>(paths[size_t(tag)]->clone()));
        application->openDocument(copy.get(), 0);
    }
    return 1;
}

bool GRecentDocumentPaths::saveAttributes(FAttributes& attributes) {
    for (FNPath* path : paths)
        if (path->isOfClass("FNPath", true))
            attributes.appendObjectAttributes("Paths", path, false);
    return true;
}

bool GRecentDocumentPaths::loadAttributes(FAttributes& attributes) {
    removeAll();
    for (;;) {
        // Each round reads into a fresh path, whose first reference either goes to the list or is
        // dropped. Reading goes on after the list is full, until no entry is left; as the newest
        // come first, the surplus is the oldest.
        auto* path = new FNPath(FPath::kFile);
        if (!attributes.loadNextObject("Paths", path)) {
            path->dropReference();
            return true;
        }
        if (fileExists(path) && getCount() < maximum - 1)
            paths.push_back(path);
        else
            path->dropReference();
    }
}

bool GRecentDocumentPaths::save(FArchive& archive) {
    CmLinkedList list;
    list.setOwnership(CmContainer::kOwns);
    for (FNPath* path : paths) {
        // The temporary container owns its elements and releases them at the end, so each path
        // needs an extra reference or this list would lose its own.
        path->addReference();
        list.append(path);
    }
    return list.save(archive);
}

bool GRecentDocumentPaths::load(FArchive& archive) {
    // The container releases what it read; the list takes references of its
    // own to the paths it keeps.
    CmLinkedList read;
    if (!read.load(archive))
        return false;
    removeAll();
    std::unique_ptr<CmIterator> each(read.newIterator());
    while (!each->done()) {
        CmObject* object = each->next();
        if (!object || !object->isOfClass("FNPath", true))
            continue;
        auto* path = static_cast<FNPath*>(object);
        if (fileExists(path) && getCount() < maximum - 1) {
            path->addReference();
            paths.push_back(path);
        }
    }
    return true;
}

// --- The application's recent-documents menus -----------------------------------------

UMenu* GApplication::createRecentDocumentsMenu(const char16* title) {
    auto* menu = new UMenu(title);
    menu->changeFlags(UMenuItem::kKeepSeparators, true);
    recentMenus.push_back(menu);
    // For an application kind other than 0 the menu is filled at once and the caller places it.
    // For kind 0 it goes into the File menu and is filled by a later update, such as the one in
    // waitForSkinLoad.
    if (getApplicationKind() != 0) {
        updateRecentDocumentsMenus(menu);
        return menu;
    }
    if (UMenu* file = getFileMenu()) {
        UMenuItem* quit = getMenuItem(kQuitTag);
        int32 at = quit ? file->indexOfItem(quit) : -1;
        if (at > 0) {
            // Goes in front of the item before Quit. With Quit at 7 the menu is inserted at 6,
            // then the separator at 6 pushes the menu to 7, and Quit ends at 9. Quit at 0 or
            // missing leads to the end of the menu instead.
            file->insertItem(menu, at - 1);
            file->insertItemAt(at - 1, kSeparatorTitle);
        } else {
            file->addSeparator();
            file->addItem(menu);
        }
        // The File menu holds the menu now; the application keeps a pointer.
    }
    return menu;
}

bool GApplication::addRecentDocument(FNPath* path) {
    if (path && GRecentDocumentPaths::instance().addPath(path))
        updateRecentDocumentsMenus(nullptr);
    return true;
}

void GApplication::updateRecentDocumentsMenus(UMenu* only) {
    GRecentDocumentPaths& list = GRecentDocumentPaths::instance();
    // Null stands for all the menus that createRecentDocumentsMenu has made.
    std::vector<UMenu*> menus = only ? std::vector<UMenu*>{only} : recentMenus;
    int32 count = list.getCount();
    for (UMenu* menu : menus) {
        while (menu->getItemCount() > 0) menu->removeItem(menu->getItem(0));
        for (int32 i = 0; i < count; i++) {
            FNPath* path = list.getPath(i);
            String shown(path->getName());
            bool shared = false;
            // A negative mismatch position means the names are equal. Two documents named "Song"
            // in different folders therefore both show their folder.
            for (int32 k = 0; k < count && !shared; k++)
                shared = k != i && list.getPath(k)->getName().findMismatch(path->getName()) < 0;
            if (shared) {
                // The folder tells documents of one name apart.
                String folder(path->getFolder());
                if (folder.length() > kLongestShown) {
                    String cut(folder, kShownEnd);
                    cut.appendText8("...");
                    String tail(folder);
                    // Of a folder text with 120 characters the first 74 are erased, which leaves
                    // the last 46 for the tail.
                    tail.eraseRange(0, folder.length() - kShownEnd);
                    cut.appendString(tail);
                    folder = cut;
                }
                shown.appendText8(" (");
                shown.appendString(folder);
                shown.appendText8(")");
            }
            String title;
            // The user sees numbers from 1, while the tag counts from 0 to match getPath and
            // handleMessage.
            title.format16(u"%d %s", i + 1, shown.chars16());
            menu->addCommandItem(title.chars16(), i, &list);
        }
        // Gives the entries the digits from '1' on. The default maximum keeps 9 paths at most, so
        // they end at '9'; a larger maximum would run past the digits.
        for (int32 i = 0; i < menu->getItemCount(); i++)
            menu->getItem(i)->setMnemonic(char16(u'1' + i));
        menu->setEnabled(count > 0);
    }
}

}  // namespace Kestrovan
