// The outline: its rows, focus and opened entry, the sibling rule of its
// selection and its reaction to refreshes of the informer.
#include "edit/treeviewer/gtreeviewer.h"

#include "base/updatehandler.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeiterator.h"
#include "edit/treeviewer/gtreeselection.h"
#include "edit/treeviewer/gtreeviewerinput.h"
#include "gui/graphics/ubrush.h"
#include "gui/views/udrawport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The opened entry that a refresh of one of its ancestors reloads: taken
// over again once the reload is done (one refresh at a time).
GTreeEntry* pendingEntry = nullptr;

// The parent of an entry for the sibling rule: none for the root.
CmObject* siblingParent(GTreeEntry* entry) {
    // The root and a null entry both give null, so selectRow, which compares these results, never
    // finds the root and one of its children to be siblings.
    return entry ? entry->getParentEntry() : nullptr;
}

}  // namespace

GTreeViewer::GTreeViewer(const URect& frame, GTreeInformer* informer, uint32 styleWord)
    : GTreeViewerBase(frame, informer, 0) {
    // Bits of the style word outside this mask are dropped here. The leaves bit and the type-ahead
    // bit are missing from it because both need special treatment below.
    constexpr uint32 copied = kHideRoot | kAlwaysExpanded | kMultiSelect | kLineMode |
                              kColumnLines | kRowLines | kLastColumnLine | kRubberSelect |
                              kReturnToWindow | 0xFF000;
    // The leaves bit has the opposite sense in the style word, so it is inverted on the way in: a
    // word of 0 gives a style with kShowLeaves set, and a word with that bit set gives a style
    // without it.
    style = (styleWord & copied) | ((styleWord & kShowLeaves) ? 0u : uint32(kShowLeaves));
    // setTypeAhead sets the style bit and also creates the key selector; copying the bit alone
    // would leave the viewer without one.
    if (styleWord & kTypeAhead)
        setTypeAhead(true);
    if ((style & kColumnLines) && (style & kRowLines))
        setMargins(0, 0);
    // Rows exist only below expanded entries, so at least the root is expanded here; otherwise the
    // outline would start with no row below it.
    if (GTree* tree = getTree()) {
        if (style & kAlwaysExpanded)
            tree->setAllExpanded(true);
        else if (tree->getRoot())
            tree->setExpanded(tree->getRoot(), true);
    }
}

// The one place that decides which entries become rows. Counting, locating and selecting rows all
// go through newRowIterator, which uses these flags, so row numbers agree as long as no other walk
// is used for them.
uint32 GTreeViewer::rowWalkFlags() const {
    return hasStyle(kShowLeaves) ? 0x39 : 0x3A;
}

// The caller owns the walk and must delete it; without a tree or a root there is none. With a
// hidden root the first entry is skipped at once, so row 0 is the entry after the root.
GTreeIterator* GTreeViewer::newRowIterator() {
    GTree* tree = getTree();
    if (!tree || !tree->getRoot())
        return nullptr;
    auto* walk = new GTreeIterator(tree, rowWalkFlags());
    if (hasStyle(kHideRoot) && !walk->isDone())
        walk->next();
    return walk;
}

GTreeEntry* GTreeViewer::getDropTargetEntry() {
    return informer ? informer->getDropTarget() : nullptr;
}

// --- Focus -------------------------------------------------------------------------------

void GTreeViewer::setFocusEntry(GTreeEntry* entry, bool collapseOthers, bool reveal, bool select) {
    // The order matters: the old opened entry is closed and the old focus's ancestors are
    // collapsed first, then the new entry is opened and its ancestors expanded. Ancestors shared
    // by both are thus open again at the end.
    GTree* tree = getTree();
    if (entry == focusEntry || !tree)
        return;
    if (!entry) {
        // Clearing the focus forgets the opened entry only when both are the same; an opened
        // parent of a focused leaf stays opened.
        if (focusEntry == openedEntry)
            openedEntry = nullptr;
        focusEntry = nullptr;
        return;
    }
    if (openedEntry)
        tree->setOpened(openedEntry, false);
    if (collapseOthers && focusEntry && !hasStyle(kAlwaysExpanded))
        collapseAncestors(focusEntry);
    focusEntry = entry;
    // An entry that may have children is opened itself; for any other its parent is opened.
    // Focusing a leaf inside a folder therefore opens that folder.
    if (entry->hasFlag(GTreeEntry::kMayHaveChildren)) {
        openedEntry = entry;
        tree->setOpened(entry, true);
    } else {
        openedEntry = entry->getParentEntry();
        if (openedEntry)
            tree->setOpened(openedEntry, true);
    }
    expandAncestors(entry);
    GTreeSelection* selection = getTreeSelection();
    // The notify state is saved and restored rather than simply switched on, so a caller that had
    // already silenced the selection keeps it silent. The deferred change below stands in for the
    // notifications held back here.
    const bool notified = selection && (selection->getFlags() & GSelection::kNotify);
    if (selection)
        selection->setNotify(false);
    if (select && selection) {
        selection->removeAll();
        selection->add(entry);
    } else {
        redraw();
    }
    deferChange(1);
    if (selection && notified)
        selection->setNotify(true);
    // The size is updated before scrolling because expanding and collapsing changed the number of
    // rows. The row is looked up last, as the entry has a row only once its ancestors are
    // expanded.
    if (isWindowOpen() && reveal) {
        updateSize(true, true);
        scrollToRow(rowOfEntry(entry));
        redraw();
    }
}

bool GTreeViewer::toggleFocusEntry() {
    GTree* tree = getTree();
    if (!tree || !focusEntry || hasStyle(kAlwaysExpanded) || focusEntry == tree->getRoot())
        return false;
    // The row count changes only if setExpanded reports success, so sizing and painting are
    // skipped otherwise; the method still returns true.
    if (tree->setExpanded(focusEntry, !focusEntry->hasFlag(GTreeEntry::kExpanded))) {
        updateSize(true, true);
        redraw();
    }
    return true;
}

// Returns true whenever there is a focus, even if the parent has no row, as under a hidden root;
// the focus then stays where it is.
bool GTreeViewer::selectParentEntry() {
    if (!focusEntry)
        return false;
    GTreeRowInfo info;
    info.entry = focusEntry->getParentEntry();
    if (info.entry && locateRow(info))
        focusRow(info, true, true);
    return true;
}

// Left collapses an expanded focus entry and otherwise moves to its parent. Right expands a
// collapsed entry that has children and otherwise acts as a press of the down arrow. The root is
// never collapsed this way, and its missing parent makes left do nothing there.
void GTreeViewer::stepIntoOrOut(bool left) {
    setEditControl(nullptr);
    GTree* tree = getTree();
    if (!focusEntry || !tree)
        return;
    if (left) {
        if (focusEntry->hasFlag(GTreeEntry::kExpanded) && !hasStyle(kAlwaysExpanded) &&
            focusEntry != tree->getRoot())
            toggleFocusEntry();
        else
            selectParentEntry();
        return;
    }
    if (!focusEntry->hasFlag(GTreeEntry::kExpanded) &&
        tree->hasChildren(focusEntry, !hasStyle(kShowLeaves)))
        toggleFocusEntry();
    else
        onKeyDown(UKeyCode(0, kDownArrowKey, 0));
}

// Unlike stepIntoOrOut this never moves the focus: an entry already in the wanted state, or one
// without children to expand, is left alone.
void GTreeViewer::expandOrCollapseFocus(bool expand) {
    setEditControl(nullptr);
    GTree* tree = getTree();
    if (!focusEntry || !tree)
        return;
    const bool expanded = focusEntry->hasFlag(GTreeEntry::kExpanded);
    if (expand && !expanded && tree->hasChildren(focusEntry, !hasStyle(kShowLeaves)))
        toggleFocusEntry();
    else if (!expand && expanded && !hasStyle(kAlwaysExpanded))
        toggleFocusEntry();
}

void GTreeViewer::redrawRow(const GTreeRowInfo& info) {
    URect visible;
    getVisibleRect(visible);
    int32 top = getRowTop(info.row);
    redrawRect(URect(visible.left, top, visible.right, top + rowHeight));
}

// --- Selection -----------------------------------------------------------------------------

void GTreeViewer::selectAll(bool select) {
    GTreeSelection* selection = getTreeSelection();
    GTree* tree = getTree();
    // Clearing, and selecting under an informer that allows free selections, need no sibling rule,
    // so the base handles them over all rows.
    if (!select || !selection || !tree ||
        (informer && (informer->getFlags() & GTreeInformer::kFreeSelections))) {
        GTreeViewerBase::selectAll(select);
        return;
    }
    GTreeEntry* anchor = selection->getFirstEntry();
    if (!anchor)
        return;
    GTreeEntry* parent = nullptr;
    // An anchor without data is replaced by its children; one with data is joined by its siblings.
    // In the first case the anchor is expanded so that its children get rows, and the focus is
    // cleared for the loop to hand it to the first child.
    if (!anchor->getData()) {
        if (anchor->countDescendants(false) == 0)
            return;
        focusEntry = nullptr;
        selection->removeAll();
        if (!anchor->hasFlag(GTreeEntry::kExpanded)) {
            tree->setExpanded(anchor, true);
            updateSize(true, true);
        }
        parent = anchor;
    } else {
        parent = anchor->getParentEntry();
        if (!parent)
            return;
    }
    selection->setNotify(false);
    GTreeIterator walk(tree, parent, hasStyle(kShowLeaves) ? 0x31 : 0x33);
    while (!walk.isDone()) {
        GTreeEntry* child = walk.next();
        // In the sibling case the anchor is still selected when the walk reaches it, so this test
        // keeps it from being added twice.
        if (!selection->holdsEntry(child))
            selection->add(child);
        if (!focusEntry)
            focusEntry = child;
    }
    selection->setNotify(true);
    redraw();
}

void GTreeViewer::selectRow(const GTreeRowInfo& info, const URect& rect, bool exclusive) {
    GTreeSelection* selection = getTreeSelection();
    GTree* tree = getTree();
    GTreeEntry* entry = info.entry;
    if (!selection || !tree || !entry)
        return;
    const bool free = informer && (informer->getFlags() & GTreeInformer::kFreeSelections);
    // Entries of different parents may not be selected together unless the informer allows it.
    // Without a focus there is nothing to compare with, so the selection starts afresh as well.
    if (!focusEntry || (!free && siblingParent(entry) != siblingParent(focusEntry)))
        exclusive = true;
    if (!exclusive) {
        focusEntry = entry;
        if (!selection->holdsEntry(entry))
            selection->add(entry);
        // Only the added row is painted, since the others keep their look. An empty rect means the
        // caller has no place to paint, and with updates deferred the row is only marked for
        // later.
        if (!rect.isEmpty() && isWindowOpen()) {
            if (isUpdateDeferred()) {
                invalidRect(rect);
            } else {
                UDrawPort port(this);
                drawEntryTitle(port, rect, entry, false, true);
                GTreeDrawStyle::highlightedDrawing = false;
            }
        }
        return;
    }
    // The entry already has the focus, so nothing needs opening. At most the other selected
    // entries are dropped, and a sole selection is left without any redraw.
    if (entry == focusEntry && selection->holdsEntry(entry)) {
        if (selection->getCount() > 1) {
            selection->removeAll();
            selection->add(entry);
            redraw();
        }
        return;
    }
    // Window updates are held back until the selection, the opened entry and the focus agree, so
    // no half-changed state is painted. The earlier state is restored, and the window is updated
    // at once only if this call was the one that deferred it.
    UWindow* window = getWindow();
    const bool wasDeferred = window && window->isUpdateDeferred();
    if (window)
        window->setUpdateDeferred(true);
    selection->setNotify(false);
    selection->removeAll();
    // The focus stays empty while setOpened runs, so a tree change reported in that time ends at
    // the focus test in objectUpdated instead of moving the focus.
    focusEntry = nullptr;
    // An entry that cannot have children leaves the opened entry as it is, whereas setFocusEntry
    // would open its parent.
    if (entry->hasFlag(GTreeEntry::kMayHaveChildren)) {
        if (openedEntry)
            tree->setOpened(openedEntry, false);
        openedEntry = entry;
        TreeViewerInput::setWaitCursor(true);
        tree->setOpened(entry, true);
        TreeViewerInput::setWaitCursor(false);
    }
    focusEntry = entry;
    selection->add(entry);
    redraw();
    selection->setNotify(true);
    if (window) {
        window->setUpdateDeferred(wasDeferred);
        if (!wasDeferred)
            window->updateNow();
    }
}

void GTreeViewer::deselectRow(const GTreeRowInfo& info, const URect& rect) {
    GTreeSelection* selection = getTreeSelection();
    if (!selection || !selection->remove(info.entry) || rect.isEmpty() || !isWindowOpen())
        return;
    // The band is one unit wider than the row so that the column and row lines at its right edge
    // are repainted too.
    URect band = rect;
    band.right += 1;
    // A transparent viewer cannot simply paint the background brush over the row, so it goes
    // through a normal redraw. The direct path below erases the band, restores the lines and draws
    // the title last, on top of them.
    if (hasStyle(kTransparent) || isUpdateDeferred()) {
        redrawRect(band);
        return;
    }
    UDrawPort port(this);
    if (informer)
        port.setBrush(*informer->getStyle().getBrush());
    port.paintRect(band);
    drawColumnLines(band);
    drawRowLines(band);
    drawEntryTitle(port, rect, info.entry, true, true);
}

// --- Changes -------------------------------------------------------------------------------

void GTreeViewer::objectUpdated(CmObject* changed, int32 message) {
    GTree* tree = getTree();
    if (changed && changed == getSelection()) {
        if (informer)
            informer->selectionChanged(this);
        signalChange(1);
        return;
    }
    if (changed && tree && changed == tree) {
        // This must come before the base handles the change, so that the opened entry is no longer
        // referred to once it has left the tree.
        if (openedEntry && tree->indexOfEntry(openedEntry, GTreeIterator::kAll) < 0)
            openedEntry = nullptr;
        GTreeViewerBase::objectUpdated(changed, message);
        if (!focusEntry)
            return;
        // The focus inside a collapsed part moves to the topmost collapsed
        // ancestor below an expanded one.
        GTreeEntry* target = nullptr;
        // The loop runs on to the root and the last match wins: with B and C collapsed in A > B >
        // C > D and the focus on D, the target becomes C, then B, whose row is visible.
        for (GTreeEntry* parent = focusEntry->getParentEntry(); parent;
             parent = parent->getParentEntry())
            if (!parent->hasFlag(GTreeEntry::kExpanded))
                target = parent;
        if (!target)
            return;
        GTreeRowInfo info;
        info.entry = target;
        if (locateRow(info))
            focusRow(info, true, true);
        else
            focusEntry = nullptr;
        return;
    }
    if (changed && changed->isOfClass(GTreeEntry::kClassName, true)) {
        entryRefreshed(static_cast<GTreeEntry*>(changed), message);
        return;
    }
    GTreeViewerBase::objectUpdated(changed, message);
}

void GTreeViewer::entryRefreshed(GTreeEntry* entry, int32 message) {
    GTree* tree = getTree();
    GTreeSelection* selection = getTreeSelection();
    if (!tree)
        return;
    // A reload is reported twice. While the entry is reloading, references to what lies below it
    // are dropped, as those entries may not survive; the later report without the flag takes the
    // pending entry back as focus, opened entry and only selection.
    if (entry->hasFlag(GTreeEntry::kReloading)) {
        setEditControl(nullptr);
        if (openedEntry && (openedEntry == entry || entry->isDescendant(openedEntry, true)))
            pendingEntry = entry;
        if (focusEntry && entry->isDescendant(focusEntry, true))
            focusEntry = nullptr;
        if (selection && selection->getCount() > 0) {
            // The entries to drop are gathered first and removed after the iterator is deleted, so
            // the selection does not change under its own iterator.
            CmLinkedList gone;
            CmIterator* each = selection->newSelectionIterator();
            while (!each->done()) {
                auto* selected = static_cast<GTreeEntry*>(each->next());
                if (entry->isDescendant(selected, true))
                    gone.add(selected);
            }
            delete each;
            selection->removeAllOf(gone);
            gone.removeAll();
        }
    } else if (pendingEntry) {
        focusEntry = pendingEntry;
        openedEntry = pendingEntry;
        if (selection) {
            selection->removeAll();
            selection->add(pendingEntry);
        }
        pendingEntry = nullptr;
    }
    if (!(message & (GTreeInformer::kRefreshDeep | GTreeInformer::kRefreshReload)))
        return;
    // A hidden root has no row to locate, so its refresh always concerns the whole view.
    if (hasStyle(kHideRoot) && entry == tree->getRoot()) {
        updateSize(true, true);
        if (message & GTreeInformer::kRefreshDeep)
            redraw();
        return;
    }
    // An entry inside a collapsed part has no row, so its refresh changes nothing on screen.
    GTreeRowInfo info;
    info.entry = entry;
    if (!locateRow(info))
        return;
    const bool loaded = entry->hasFlag(GTreeEntry::kLoaded);
    if (loaded && (message & GTreeInformer::kRefreshReload))
        updateSize(true, true);
    if (message & GTreeInformer::kRefreshDeep) {
        // The whole view is redrawn when rows below the entry may have shifted, that is after a
        // reload of a loaded entry or when the entry itself moved; otherwise its own row is
        // enough.
        if ((loaded && (message & GTreeInformer::kRefreshReload)) ||
            entry->hasFlag(GTreeEntry::kMovedByRefresh))
            redraw();
        else
            redrawRow(info);
    }
}

}  // namespace Kestrovan
