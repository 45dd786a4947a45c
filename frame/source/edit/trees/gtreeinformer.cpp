/*
 * Supplies the drawing defaults of a tree and the base adapter between a tree, its data objects
 * and its viewers. The adapter's data hooks give simple default answers, so a subclass overrides
 * just the ones it needs. Changes go through refreshObject, which finds the entry, reloads or
 * re-sorts it in the tree and then tells the registered viewers. The drawing style resolves font
 * and brush in a fixed order: one set explicitly, then the scheme's, then a built-in fallback. The
 * informer holds a reference on its tree but does not own its viewers.
 */
#include "edit/trees/gtreeinformer.h"

#include <algorithm>

#include "containers/cmcontainer.h"
#include "edit/trees/gtree.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

// --- GTreeDrawStyle ------------------------------------------------------------------

bool GTreeDrawStyle::highlightedDrawing = false;

GTreeDrawStyle::GTreeDrawStyle() : scheme(UScheme::getCurrent(UScheme::mainScheme)) {
    initColors();
}

GTreeDrawStyle::~GTreeDrawStyle() {
    delete brush;
    delete font;
}

void GTreeDrawStyle::initColors() {
    if (scheme) {
        colors[kFocusFrame] = scheme->getColor(24);
        // A focus frame in the colour of the selection background would vanish on a selected row,
        // so named colour 12 replaces it.
        if (colors[kFocusFrame] == scheme->getColor(30))
            colors[kFocusFrame] = UColor(static_cast<int32>(12));
        colors[kSelectedBackground] = scheme->getColor(30);
        colors[kHighlightedText] = scheme->getColor(31);
    } else {
        colors[kFocusFrame] = UColor(static_cast<int32>(12));
        colors[kSelectedBackground] = UColor(static_cast<int32>(18));
        colors[kHighlightedText] = UColor(static_cast<int32>(1));
    }
    colors[kColor3] = UColor(static_cast<int32>(1));
    colors[kDropTargetBackground] = UColor(static_cast<int32>(9));
    colors[kFolderFill] = UColor(static_cast<int32>(24));
    colors[kExpandBox] = UColor(static_cast<int32>(7));
    colors[kColor7] = UColor(static_cast<int32>(1));
    colors[kGridLines] = UColor(static_cast<int32>(7));
}

UBrush* GTreeDrawStyle::getBrush() {
    if (brush)
        return brush;
    if (scheme)
        return &scheme->getBrush(28);
    static UBrush fallback(static_cast<int32>(1));
    return &fallback;
}

UFont* GTreeDrawStyle::getFont() {
    // One font object serves every style. Each call overwrites it, so a pointer from an earlier
    // call shows the font of the latest one; copy the font if it must last.
    static UFont shared;
    if (font)
        shared = *font;
    else if (scheme)
        shared = scheme->getFont(9);
    else
        shared = UFont();
    if (highlightedDrawing)
        shared.setColor(colors[kHighlightedText]);
    return &shared;
}

void GTreeDrawStyle::setFont(const UFont& newFont) {
    delete font;
    font = new UFont(newFont);
}

void GTreeDrawStyle::setBrush(int32 namedColor) {
    delete brush;
    brush = new UBrush(namedColor);
}

void GTreeDrawStyle::setBrush(const UBrush& newBrush) {
    delete brush;
    brush = new UBrush(newBrush);
}

void GTreeDrawStyle::reset() {
    delete brush;
    // The pointers must be null after the deletes, because getBrush and getFont test them and the
    // destructor deletes them again.
    brush = nullptr;
    delete font;
    font = nullptr;
    initColors();
}

// --- GTreeInformer ------------------------------------------------------------------

MetaClass GTreeInformer::metaClass("GTreeInformer", &GTreeInformer::create, nullptr,
                                   &CmObject::metaClass);

GTreeInformer::GTreeInformer() = default;

GTreeInformer::GTreeInformer(GTree* tree, uint32 flags) : tree(tree), flags(flags) {
    if (tree) {
        // A tree that already has an informer keeps it; the new one still takes its reference on
        // the tree.
        if (!tree->getInformer())
            tree->setInformer(this);
        tree->addReference();
    }
}

// The copy does not register itself with the tree and starts without viewers.
GTreeInformer::GTreeInformer(const GTreeInformer& other)
    : CmObject(), tree(other.tree), flags(other.flags) {
    if (tree)
        tree->addReference();
}

GTreeInformer::~GTreeInformer() {
    if (tree) {
        // The tree forgets its informer, whichever informer it was.
        tree->setInformer(nullptr);
        // This comes last because it may destroy the tree, which the call above still needs.
        tree->dropReference();
    }
}

GTreeInformer* GTreeInformer::clone() const {
    return new GTreeInformer(*this);
}

FObject* GTreeInformer::create() {
    return new GTreeInformer;
}

// --- The defaults of the data adapter ---------------------------------------------------

String GTreeInformer::getTitle(CmObject*) {
    return String();
}

bool GTreeInformer::rename(GTreeEntry*, const char16*) {
    return false;
}

int32 GTreeInformer::getIcon(CmObject*, bool, UBitmap*&) {
    return kAskEntry;
}

bool GTreeInformer::getEntryIcon(GTreeEntry*, bool, UBitmap*& icon) {
    icon = nullptr;
    return false;
}

bool GTreeInformer::drawCell(GTreeEntry*, UDrawPort&, const URect&, int32, int32) {
    return false;
}

bool GTreeInformer::setupColumns(CmObject*, UColumnList*, int32) {
    return false;
}

bool GTreeInformer::canSelect(int32) {
    return true;
}

bool GTreeInformer::onEntryClick(GTreeEntry*, const URect&, int32, ITreeViewer*, int32) {
    return false;
}

bool GTreeInformer::cellEdited(GTreeEntry*, int32, CmObject*, const URect&) {
    return false;
}

bool GTreeInformer::onKey(GTreeEntry*, ITreeViewer*, int32) {
    return false;
}

bool GTreeInformer::mayHaveChildren(CmObject*, GTreeEntry*) {
    return false;
}

bool GTreeInformer::filter(GTreeEntry*) {
    return true;
}

bool GTreeInformer::getChildren(CmObject*, CmContainer&, int32&) {
    return false;
}

bool GTreeInformer::getEntryChildren(GTreeEntry*, CmContainer&, int32&) {
    return false;
}

int32 GTreeInformer::hasChildren(CmObject*, bool) {
    return -1;
}

bool GTreeInformer::acceptObjects(CmContainer&, GTreeEntry*) {
    return false;
}

bool GTreeInformer::removeObjects(CmContainer&, CmObject*) {
    return true;
}

bool GTreeInformer::moveObjects(CmContainer&, CmObject*, CmObject*) {
    return true;
}

int32 GTreeInformer::deleteEntries(CmContainer&) {
    return 0;
}

bool GTreeInformer::dropEntries(CmContainer&, GTreeEntry*) {
    return false;
}

bool GTreeInformer::copyEntries(CmContainer&, GTreeEntry*) {
    return false;
}

bool GTreeInformer::dropObjects(CmContainer&, GTreeEntry*, CmObject*) {
    return false;
}

// Null elements are skipped, and an empty source still returns true. The iterator belongs to the
// caller of newIterator, so it is deleted here.
bool GTreeInformer::copyObjects(CmContainer& source, CmContainer& target) {
    CmIterator* iterator = source.newIterator();
    while (!iterator->done()) {
        if (CmObject* object = iterator->next())
            target.add(object);
    }
    delete iterator;
    return true;
}

bool GTreeInformer::canAccept(CmObject*, CmObject*) {
    return true;
}

bool GTreeInformer::canRemove(CmObject*, bool) {
    return true;
}

bool GTreeInformer::canRename(CmObject*) {
    return true;
}

int32 GTreeInformer::getTreeColumn() {
    return 0;
}

bool GTreeInformer::onExpandBoxClick(GTreeEntry*) {
    return false;
}

// Entries that may have children come first whatever their titles: a folder Zebra sorts before a
// leaf Apple. Only within one group do the titles decide. getTitle receives null for an entry
// without a data object, so an override used for sorting must cope with that.
int32 GTreeInformer::compareEntries(GTreeEntry* a, GTreeEntry* b) {
    bool aHas = a->mayHaveChildren();
    bool bHas = b->mayHaveChildren();
    if (aHas != bHas)
        return aHas ? -1 : 1;
    String aTitle = getTitle(a->getData());
    String bTitle = getTitle(b->getData());
    return aTitle.compareFrom(0, bTitle, -1, true);
}

void GTreeInformer::beforeFolderRefresh(CmContainer*, CmContainer*) {}

CmObject* GTreeInformer::folderRefreshObject(CmObject*) {
    return nullptr;
}

GTreeEntry* GTreeInformer::getFocusAfterRefresh(GTreeEntry*) {
    return nullptr;
}

void GTreeInformer::afterFolderRefresh(GTreeEntry*, CmContainer*) {}

void GTreeInformer::mouseOverCell(GTreeEntry*, int32, int32) {}

CmObject* GTreeInformer::getSelectionObject(CmObject* object) {
    return object;
}

GTree* GTreeInformer::getTree() {
    return tree;
}

void GTreeInformer::selectionChanged(ITreeViewer*) {}

// --- Viewers ------------------------------------------------------------------

void GTreeInformer::addViewer(ITreeViewer* viewer) {
    // Duplicates are not filtered: a viewer added twice is told twice and needs two removeViewer
    // calls, as each call erases a single registration.
    if (viewer)
        viewers.push_back(viewer);
}

void GTreeInformer::removeViewer(ITreeViewer* viewer) {
    auto found = std::find(viewers.begin(), viewers.end(), viewer);
    if (found != viewers.end())
        viewers.erase(found);
}

ITreeViewer* GTreeInformer::getViewer(int32 index) const {
    if (index < 0 || index >= countViewers())
        return nullptr;
    return viewers[static_cast<size_t>(index)];
}

void GTreeInformer::tellViewers(GTreeEntry* entry, int32 message) {
    // A viewer may detach itself while it is told: the list is copied.
    std::vector<ITreeViewer*> told = viewers;
    for (ITreeViewer* viewer : told) viewer->treeEntryUpdated(entry, message);
}

// Takes an entry or a data object, which is looked up in the tree; an object without an entry
// there is ignored. With reload set, a loaded entry has its children reloaded; otherwise, in a
// sorted tree, the entry is put in its right place among its siblings, so a rename can move it.
// The viewers get the refresh message last, when the tree has its new shape.
void GTreeInformer::refreshObject(CmObject* objectOrEntry, bool deep, bool reload) {
    GTree* served = getTree();
    if (!objectOrEntry || !served)
        return;
    GTreeEntry* entry = nullptr;
    if (objectOrEntry->isOfClass(GTreeEntry::kClassName, true))
        entry = static_cast<GTreeEntry*>(objectOrEntry);
    else
        entry = served->findEntryByData(objectOrEntry);
    if (!entry)
        return;
    if (reload && entry->hasFlag(GTreeEntry::kLoaded)) {
        // Viewers get message 0 while kReloading is set and before reloadChildren runs, so they
        // can still see the old children. The flag is cleared again before the reload itself.
        entry->changeFlag(GTreeEntry::kReloading, true);
        tellViewers(entry, 0);
        entry->changeFlag(GTreeEntry::kReloading, false);
        served->reloadChildren(entry);
        if (entry == served->getRoot() && !viewers.empty() &&
            !entry->hasFlag(GTreeEntry::kExpanded))
            served->setExpanded(entry, true);
    } else if (served->hasFlag(GTree::kSorted)) {
        GTreeEntry* parent = entry->getParentEntry();
        if (parent && parent->hasFlag(GTreeEntry::kKeepSorted)) {
            GTreeEntry* next = entry->getNextSibling();
            GTreeEntry* previous = entry->getPreviousSibling();
            parent->resortChild(served, entry);
            // A changed neighbour on either side means that the entry moved. With A, B, C in title
            // order, renaming B to D gives A, C, D: its next sibling was C and is now null, so
            // viewers find kMovedByRefresh set when they are told below.
            if (entry->getNextSibling() != next || entry->getPreviousSibling() != previous)
                entry->changeFlag(GTreeEntry::kMovedByRefresh, true);
        }
    }
    UWindow* window = nullptr;
    bool wasDeferred = false;
    if (deep) {
        for (ITreeViewer* viewer : viewers) {
            window = viewer->getViewerWindow();
            if (window)
                break;
        }
        if (window) {
            // Keeps the earlier state so that an update already deferred by a caller stays
            // deferred. Only when it was off does this call turn deferral off again and repaint.
            // Just the first window found among the viewers is held back.
            wasDeferred = window->isUpdateDeferred();
            window->setUpdateDeferred(true);
        }
    }
    tellViewers(entry, (deep ? kRefreshDeep : 0) | (reload ? kRefreshReload : 0));
    if (window && !wasDeferred) {
        window->setUpdateDeferred(false);
        window->updateNow();
    }
    entry->changeFlag(GTreeEntry::kMovedByRefresh, false);
}

// Gathers from the given viewer, or from all registered ones when it is null. Objects are compared
// by identity, so one selected in two viewers is added once. True means that something new
// arrived: if the container already held the whole selection, the result is false.
bool GTreeInformer::collectSelection(CmContainer& container, bool otherObjects,
                                     ITreeViewer* viewer) {
    int32 before = container.getCount();
    std::vector<ITreeViewer*> asked;
    if (viewer)
        asked.push_back(viewer);
    else
        asked = viewers;
    for (ITreeViewer* each : asked) {
        CmIterator* iterator =
            otherObjects ? each->newSelectedObjectsIterator() : each->newSelectedEntriesIterator();
        if (!iterator)
            continue;
        while (!iterator->done()) {
            CmObject* object = iterator->next();
            if (!object || container.containsIdentical(object))
                continue;
            if (otherObjects && object->isOfClass(GTreeEntry::kClassName, true))
                continue;
            container.add(object);
        }
        delete iterator;
    }
    return container.getCount() > before;
}

CmObject* GTreeInformer::findAncestorData(GTreeEntry* entry, const char* className) {
    // Starts with the entry itself, so its own data object wins over an ancestor's when the class
    // fits. Entries without data are passed over.
    for (GTreeEntry* up = entry; up; up = up->getParentEntry()) {
        if (up->getData() && up->getData()->isOfClass(className, true))
            return up->getData();
    }
    return nullptr;
}

CmObject* GTreeInformer::findAncestorDataOf(CmObject* object, const char* className) {
    GTree* served = getTree();
    GTreeEntry* parent = served ? served->findParentEntryMatching(object) : nullptr;
    // The search includes the data of the parent entry found above; without a tree or such an
    // entry the result is null.
    return parent ? findAncestorData(parent, className) : nullptr;
}

}  // namespace Kestrovan
