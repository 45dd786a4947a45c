// The folder viewer's rows, selection, folder and reaction to changes.
#include "edit/treeviewer/gfolderviewer.h"

#include <algorithm>

#include "containers/cmlinkedlist.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeiterator.h"
#include "edit/treeviewer/gtreeselection.h"
#include "edit/treeviewer/gtreeviewerinput.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The refresh in progress (one at a time): what the reload should give
// back.
struct FolderRefresh {
    // These fields are shared by all folder viewers, not held per viewer. beforeRefresh fills them
    // and afterRefresh uses them up.
    CmLinkedList savedSelection;
    // The row number is the fallback for the focus, taken only when the informer gives no object
    // to find it by; -1 means none.
    int32 savedRow = -1;
    CmObject* savedFocusObject = nullptr;
    // A non-null folder also marks a refresh as under way: entryChanged then treats the next entry
    // message without the reloading flag as its end.
    GTreeEntry* savedFolder = nullptr;
} refresh;

}  // namespace

GFolderViewer::GFolderViewer(const URect& frame, GTreeViewerBase* master)
    : GTreeViewerBase(frame, master ? master->getInformer() : nullptr, 1), master(master) {
    if (master) {
        master->addReference();
        master->attachDependent(this);
    }
    init();
}

GFolderViewer::GFolderViewer(const URect& frame, GTreeInformer* informer)
    : GTreeViewerBase(frame, informer, 1) {
    init();
}

void GFolderViewer::init() {
    editColumn = -1;
    style |= kMultiSelect;
    viewerFlags |= kFullWidthHighlight;
}

GFolderViewer::~GFolderViewer() {
    // The shared record outlives the viewer. Left set, it would make the next entry message in
    // another folder viewer look like the end of a refresh.
    if (refresh.savedFolder && refresh.savedFolder == folder)
        refresh.savedFolder = nullptr;
    if (master) {
        master->detachDependent(this);
        master->dropReference();
        master = nullptr;
    }
}

GTreeEntry* GFolderViewer::getFolderEntry() const {
    // With a master, the folder member can lag behind this result until objectUpdated notices the
    // difference and calls setFolder.
    return master ? master->getOpenedEntry() : folder;
}

// --- Rows -------------------------------------------------------------------------------

GTreeIterator* GFolderViewer::newRowIterator() {
    // The caller owns the iterator and must delete it. Null means there is no folder or tree to
    // walk, so callers check before using it.
    GTreeEntry* shown = getFolderEntry();
    GTree* tree = getTree();
    if (!shown || !tree)
        return nullptr;
    return new GTreeIterator(tree, shown, kRowWalkFlags);
}

int32 GFolderViewer::countRows() {
    return getFolderEntry() ? GTreeViewerBase::countRows() : 0;
}

bool GFolderViewer::getRowRect(const GTreeRowInfo& info, URect& rect) {
    const int32 y = getRowTop(info.row);
    int32 left = 0, right = 0;
    // With a visible tree column the rectangle spans that column; otherwise it fits the icon and
    // the title, or the icon alone when there is no title to measure.
    if (columnList && informer &&
        columnList->getColumnExtent(informer->getTreeColumn(), left, right)) {
        rect = URect(left + leftMargin, y, right, y + rowHeight);
        return true;
    }
    left = leftMargin;
    const int32 icon = getIconWidth(info.entry);
    GTree* tree = getTree();
    String title = tree && info.entry ? tree->getEntryTitle(info.entry) : String();
    if (!title.chars16() || title.isEmpty() || !informer) {
        rect = URect(left, y, left + icon, y + rowHeight);
        return true;
    }
    const int32 width = measureStringWidth(*informer->getStyle().getFont(), title.chars16());
    // With a left margin of 2, an icon of 16 and a text of 60, the right edge is 2 + 4 + 16 + 60 =
    // 82. computeContentSize adds up the same parts, so the two must change together.
    rect = URect(left, y, left + 4 + icon + width, y + rowHeight);
    return true;
}

bool GFolderViewer::computeContentSize(URect& rect) {
    if (!getFolderEntry())
        return false;
    const int32 rows = countRows();
    // Ten rows of 18 with a top margin of 2 give 10 * 18 + 2 * 2 = 184.
    const int32 height = rows * rowHeight + 2 * topMargin;
    // Several columns set the width themselves, which spares measuring each title; a single column
    // takes the widest row instead.
    if (columnList && columnList->getCount() > 1) {
        rect = URect(0, 0, columnList->getVisibleWidth(), height);
        return true;
    }
    int32 width = 0;
    const bool titled = informer && getTree();
    if (GTreeIterator* walk = newRowIterator()) {
        while (!walk->isDone()) {
            GTreeEntry* entry = walk->next();
            int32 extent = leftMargin + getIconWidth(entry);
            // A negative width means there is no title to count, and the gap of 4 after the icon
            // is then left out too.
            int32 text = titled ? measureTitle(entry) : -1;
            if (text >= 0)
                extent += 4 + text;
            width = std::max(width, extent);
        }
        delete walk;
    }
    rect = URect(0, 0, width, height);
    return true;
}

GTreeEntry* GFolderViewer::getDropTargetEntry() {
    GTree* tree = getTree();
    // The root does not count as a target of its own: a drop aimed at it goes to the folder the
    // master has opened, or nowhere without a master.
    if (informer && informer->getDropTarget() && tree &&
        informer->getDropTarget() != tree->getRoot())
        return informer->getDropTarget();
    return master ? master->getOpenedEntry() : nullptr;
}

bool GFolderViewer::selectParentEntry() {
    return master && master->selectParentEntry();
}

void GFolderViewer::redrawEntry(GTreeEntry* entry) {
    GTreeRowInfo info;
    info.entry = entry;
    // An entry that is not among the rows, for example one in another folder, is not located and
    // nothing is redrawn.
    if (entry && locateRow(info))
        redrawRow(info);
}

void GFolderViewer::redrawRow(const GTreeRowInfo& info) {
    URect visible;
    getVisibleRect(visible);
    const int32 top = getRowTop(info.row);
    // A row below the visible part is skipped, except while updates are deferred, when it is
    // marked regardless.
    if (top > visible.bottom && !isUpdateDeferred())
        return;
    invalidRect(URect(visible.left, top, visible.right, top + rowHeight));
    if (UWindow* window = getWindow())
        window->updateNow();
}

// --- Selection ----------------------------------------------------------------------------

void GFolderViewer::selectRow(const GTreeRowInfo& info, const URect&, bool exclusive) {
    GTreeSelection* selection = getTreeSelection();
    if (!selection || !info.entry)
        return;
    UWindow* window = getWindow();
    // The earlier state is put back at the end instead of plain false, so a caller that had
    // already deferred updates keeps them deferred.
    const bool wasDeferred = window && window->isUpdateDeferred();
    if (window)
        window->setUpdateDeferred(true);
    const bool open = isWindowOpen();
    bool add = !exclusive;
    if (exclusive) {
        // The focus can rest on an entry that is not selected. It is cleared before that row is
        // redrawn, so the row is drawn without it.
        if (focusEntry && !selection->holdsEntry(focusEntry)) {
            GTreeRowInfo old;
            old.entry = focusEntry;
            focusEntry = nullptr;
            if (open && locateRow(old))
                redrawRow(old);
        }
        // Only a row that is already the sole selection is left alone. With A and B selected, an
        // exclusive click on A finds a count of 2, empties the selection, moves the focus to A and
        // adds A again below.
        if (!selection->holdsEntry(info.entry) || selection->getCount() != 1) {
            focusEntry = nullptr;
            selection->removeAll();
            focusEntry = info.entry;
            redraw();
            add = true;
        } else if (open) {
            redrawRow(info);
        }
    }
    // This also serves the non-exclusive case, which leaves the focus where it is. The holdsEntry
    // test keeps an entry from being added twice.
    if (add && !selection->holdsEntry(info.entry) && selection->add(info.entry) && open)
        redrawRow(info);
    if (window)
        window->setUpdateDeferred(wasDeferred);
}

void GFolderViewer::deselectRow(const GTreeRowInfo& info, const URect&) {
    GTreeSelection* selection = getTreeSelection();
    if (selection && selection->remove(info.entry) && isWindowOpen())
        redrawRow(info);
}

// The result covers full-width bands from the topmost to the lowest selected row, unselected rows
// between them included: rows 1 and 3 at a height of 18 give 18 to 72. It is true even with
// nothing selected, and the rectangle is then empty.
bool GFolderViewer::getSelectionRect(GSelection* chosen, URect& rect) {
    rect = URect();
    if (!chosen || chosen->getCount() == 0)
        return true;
    bool first = true;
    CmIterator* each = chosen->newSelectionIterator();
    while (!each->done()) {
        CmObject* object = each->next();
        if (!object || !object->isOfClass(GTreeEntry::kClassName, true))
            continue;
        GTreeRowInfo info;
        info.entry = static_cast<GTreeEntry*>(object);
        if (!locateRow(info))
            continue;
        const int32 top = getRowTop(info.row);
        URect band(0, top, getWidth(), top + rowHeight);
        // The first band is assigned and not joined, so the empty starting rectangle has no part
        // in the result.
        if (first)
            rect = band;
        else
            rect.join(band);
        first = false;
    }
    delete each;
    return true;
}

void GFolderViewer::onSizeChanged(const URect& oldBounds) {
    if (oldBounds.getWidth() != getWidth())
        invalidate();
    GTreeViewerBase::onSizeChanged(oldBounds);
}

// --- The folder ------------------------------------------------------------------------------

bool GFolderViewer::applySortKey(GTreeEntry* entry) {
    if (!columnList || !columnList->hasFlag(UColumnList::kSort))
        return false;
    // The 1 added to the column leaves room for a sign, which column 0 could not carry: column 0
    // gives 1 or -1, and column 2 downward gives -3.
    int32 key = columnList->getSortingColumn() + 1;
    if (columnList->hasFlag(UColumnList::kDescending))
        key = -key;
    // The key stored on the entry tells how its children were last sorted, so an unchanged column
    // and direction cost no new sort.
    if (entry->getSortKey() == key)
        return false;
    // sortChildren is handed only the tree, so the key has to be on the entry before the call.
    entry->setSortKey(int16(key));
    TreeViewerInput::setWaitCursor(true);
    entry->sortChildren(getTree());
    TreeViewerInput::setWaitCursor(false);
    return true;
}

void GFolderViewer::setFolder(GTreeEntry* entry) {
    // The selected entries belong to the folder being left, so they go before the new one is taken
    // over. A null entry passes through here as well and leaves the viewer with no folder, focus
    // or selection.
    if (GSelection* selection = getSelection())
        selection->removeAll();
    folder = entry;
    editColumn = 0;
    focusEntry = nullptr;
    bool rebuilt = false;
    GTree* tree = getTree();
    if (entry && tree) {
        tree->setOpened(entry, true);
        focusEntry = entry->getFirstChild();
        if (columnList && informer) {
            // The columns are set up for the folder's data, or for the entry itself when it has
            // none. Sorting comes after, since the sort column is read from the list just set up.
            rebuilt =
                informer->setupColumns(entry->getData() ? entry->getData() : entry, columnList, 1);
            applySortKey(entry);
            if (rebuilt)
                columnList->signalChange(1);
        }
    }
    if (isWindowOpen()) {
        updateSize(true, true);
        if (!rebuilt)
            redraw();
    }
    // Dependents learn of the new folder here; the title bar rebuilds its path on this signal.
    signalChange(1);
}

// --- Changes ---------------------------------------------------------------------------------

void GFolderViewer::objectUpdated(CmObject* changed, int32 message) {
    if (!changed)
        return;
    if (changed == getSelection()) {
        if (informer)
            informer->selectionChanged(this);
        return;
    }
    if (master && changed == master) {
        // The master signals other changes too. Without this comparison each of them would clear
        // the selection and reset the focus.
        if (master->getOpenedEntry() != folder)
            setFolder(master->getOpenedEntry());
        return;
    }
    if (changed->isOfClass(GTreeEntry::kClassName, true)) {
        entryChanged(static_cast<GTreeEntry*>(changed), message);
        return;
    }
    if (columnList && changed == columnList && columnList->hasFlag(UColumnList::kSortingChanged)) {
        if (GTreeEntry* shown = getFolderEntry()) {
            // When only the direction has changed, reversing the order already present replaces a
            // full sort. As the key is negated with it, say from 3 to -3, a later applySortKey
            // finds it matching and does not sort again.
            if (columnList->hasFlag(UColumnList::kDirectionToggled))
                shown->reverseChildren();  // negates the sort key too
            else
                applySortKey(shown);
            redraw();
            if (master)
                master->redraw();
        }
        return;
    }
    GTreeViewerBase::objectUpdated(changed, message);
}

void GFolderViewer::entryChanged(GTreeEntry* entry, int32 message) {
    // A reload arrives as two messages: one while the entry carries the reloading flag, to save
    // the state, and a later one without it, to restore. These tests come first so that neither is
    // handled as an ordinary change.
    if (entry->hasFlag(GTreeEntry::kReloading)) {
        beforeRefresh(entry);
        return;
    }
    if (refresh.savedFolder) {
        afterRefresh(message);
        return;
    }
    GTreeEntry* shown = getFolderEntry();
    if (!shown)
        return;
    if (entry == shown) {
        // A reload may have replaced the children, so neither the selection nor the focus may go
        // on pointing at the old ones.
        if (message & GTreeInformer::kRefreshReload) {
            if (GSelection* selection = getSelection())
                selection->removeAll();
            focusEntry = nullptr;
        }
        updateSize(true, true);
        if (message & GTreeInformer::kRefreshDeep)
            redraw();
        return;
    }
    GTreeRowInfo info;
    info.entry = entry;
    if (!locateRow(info))
        return;
    // The change concerns a row and not the folder itself. A reloaded row can alter the size, and
    // a reloaded or moved one calls for a full redraw; otherwise the single row is enough.
    const bool reloaded =
        entry->hasFlag(GTreeEntry::kLoaded) && (message & GTreeInformer::kRefreshReload);
    if (reloaded)
        updateSize(true, true);
    if (message & GTreeInformer::kRefreshDeep) {
        if (reloaded || entry->hasFlag(GTreeEntry::kMovedByRefresh))
            redraw();
        else
            redrawRow(info);
    }
}

void GFolderViewer::beforeRefresh(GTreeEntry* entry) {
    refresh.savedSelection.removeAll();
    GTreeSelection* selection = getTreeSelection();
    if (selection && selection->getCount() > 0) {
        // The informer has to see the selection before it is emptied, since what it puts in the
        // saved list is all that remains of it.
        if (informer)
            informer->beforeFolderRefresh(selection, &refresh.savedSelection);
        selection->removeAll();
    }
    setEditControl(nullptr);
    // With no folder shown this stays null, so entryChanged never starts afterRefresh.
    refresh.savedFolder = getFolderEntry();
    refresh.savedRow = -1;
    refresh.savedFocusObject = nullptr;
    if (!focusEntry)
        return;
    if (informer)
        refresh.savedFocusObject = informer->folderRefreshObject(focusEntry);
    // The row has to be looked up now, while the old entries are still in place.
    if (!refresh.savedFocusObject)
        refresh.savedRow = rowOfEntry(focusEntry);
    // A focus below the reloading entry could point at an entry that the reload removes.
    if (entry->isDescendant(focusEntry, true))
        focusEntry = nullptr;
}

void GFolderViewer::afterRefresh(int32 message) {
    GTreeEntry* saved = refresh.savedFolder;
    // It is cleared before anything else, so that entry messages set off by the steps below are
    // not taken for the end of a second refresh.
    refresh.savedFolder = nullptr;
    // If the viewer has moved to another folder meanwhile, the saved state does not fit it and
    // nothing is restored.
    if (getFolderEntry() != saved) {
        if (master)
            master->deferChange(1);
        return;
    }
    GTreeSelection* selection = getTreeSelection();
    if (selection)
        selection->removeAll();
    updateSize(true, true);
    focusEntry = nullptr;
    // The saved object only tells that the informer can find the focus again; the entry itself
    // comes from the informer. Otherwise the focus goes to whatever now stands on the old row: row
    // 4 before, row 4 after, and none if that row no longer exists.
    if (refresh.savedFocusObject && informer) {
        focusEntry = informer->getFocusAfterRefresh(saved);
    } else if (refresh.savedRow >= 0) {
        GTreeRowInfo info;
        info.row = refresh.savedRow;
        if (locateRow(info))
            focusEntry = info.entry;
    }
    refresh.savedFocusObject = nullptr;
    if (!refresh.savedSelection.isEmpty() && informer && selection)
        informer->afterFolderRefresh(saved, selection);
    refresh.savedSelection.removeAll();
    if (focusEntry) {
        // If nothing could be selected again, the focused entry is selected, even when the
        // selection was empty before the reload.
        if (selection && selection->getCount() == 0)
            selection->add(focusEntry);
        scrollToRow(rowOfEntry(focusEntry));
    }
    if (message & GTreeInformer::kRefreshDeep)
        redraw();
}

}  // namespace Kestrovan
