// The tree viewer's construction, row model, focus, sizing, reaction to
// changes and edit commands.
#include "edit/treeviewer/gtreeviewerbase.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/cmlinkedlist.h"
#include "containers/translatedstring.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gactionprocessor.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreecommands.h"
#include "edit/trees/gtreeiterator.h"
#include "edit/treeviewer/gtreeselection.h"
#include "edit/treeviewer/gtreeviewerinput.h"
#include "edit/viewers/ieditunithost.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/uplatformcheckbox.h"
#include "gui/controls/uscrollview.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/ucolumnview.h"
#include "gui/values/idatasource.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustddatapackage.h"
#include "gui/views/udragpack.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

TranslatedString removeTitle{u"Remove", {}};
TranslatedString insertTitle{u"Insert", {}};

// A string without 8-bit characters matches nothing, not even an empty expected text.
bool textIs(const FString& text, const char* expected) {
    const char* chars = text.chars8();
    return chars && std::strcmp(chars, expected) == 0;
}

// Passes on changes that are still waiting in the update handler, so that code which measures next
// sees the current state. The handler is only looked up; without one nothing happens.
void deliverValueChanges(FObject* object) {
    if (UpdateHandler* handler = UpdateHandler::instance(false))
        handler->deliverDeferredChanges(object);
}

}  // namespace

// --- Construction ------------------------------------------------------------------------

GTreeViewerBase::GTreeViewerBase(const URect& frame, GTreeInformer* informer, int32 columnStyle)
    : GViewer(frame, nullptr), informer(informer) {
    // The viewer holds a reference to the informer and is registered twice, with the informer as a
    // viewer and with the tree as a dependent. The destructor undoes all three.
    if (informer) {
        informer->addReference();
        informer->addViewer(this);
        if (GTree* tree = informer->getTree())
            tree->attachDependent(this);
    }
    setWantsFocus(true);
    // The call is qualified because this class's own setSelection, which takes a container, hides
    // the inherited one. During construction a derived class's createSelection is not reached, so
    // the selection made here is a GTreeSelection.
    GViewer::setSelection(createSelection());
    auto* list = new UColumnList(3);
    // The list's first reference passes to columnList if the informer fills the list, and is
    // dropped otherwise. Going through setColumnList would add a second reference that nobody
    // releases.
    if (informer && informer->setupColumns(nullptr, list, columnStyle)) {
        columnList = list;
        list->attachDependent(this);
    } else {
        list->dropReference();
    }
}

GTreeViewerBase::~GTreeViewerBase() {
    // The edit control goes first, while informer and tree are still there. Posted messages are
    // cancelled next, since objectUpdated may have left a reset message addressed to this viewer.
    setEditControl(nullptr);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (informer) {
        if (GTree* tree = informer->getTree())
            tree->detachDependent(this);
        informer->removeViewer(this);
        // The drop target is shared by all viewers of the informer, so it is cleared only if the
        // running drag is over this one.
        if (informer->getDropTarget() && UDragPack::getCurrent() &&
            UDragPack::getCurrent()->getTarget() == this)
            informer->setDropTarget(nullptr);
        informer->dropReference();
        // From here on getTree gives null, so what setColumnList calls below finds no tree.
        informer = nullptr;
    }
    setColumnList(nullptr);
    if (keySelector)
        keySelector->dropReference();
    delete keyWalk;
    delete editContext;
}

GTree* GTreeViewerBase::getTree() const {
    return informer ? informer->getTree() : nullptr;
}

GSelection* GTreeViewerBase::createSelection() {
    return new GTreeSelection(this);
}

// Gives null when the current selection is of another class, so callers must test the result
// before use.
GTreeSelection* GTreeViewerBase::getTreeSelection() {
    GSelection* current = getSelection();
    if (current && current->isOfClass(GTreeSelection::kClassName, true))
        return static_cast<GTreeSelection*>(current);
    return nullptr;
}

// The style bit and the key selector go together: switching on twice keeps the existing selector,
// and switching off releases it.
void GTreeViewerBase::setTypeAhead(bool on) {
    if (on) {
        style |= kTypeAhead;
        if (!keySelector)
            keySelector = UKeySelector::create(this);
        return;
    }
    style &= ~uint32(kTypeAhead);
    if (keySelector) {
        keySelector->dropReference();
        keySelector = nullptr;
    }
}

// Each word is searched for anywhere in the text, in no set order or separator, and bits are only
// added, never cleared. The result is a style word, where the kShowLeaves bit hides leaves;
// GTreeViewer's constructor inverts it.
void GTreeViewerBase::parseStyleOptions(const char* text, uint32& styleWord) {
    if (!text)
        return;
    static const struct {
        const char* word;
        uint32 bit;
    } options[] = {{"transparent", kTransparent},
                   {"hideLeaves", kShowLeaves},
                   {"hideRoot", kHideRoot},
                   {"multiSelect", kMultiSelect},
                   {"rubberSelect", kRubberSelect}};
    for (const auto& option : options)
        if (std::strstr(text, option.word))
            styleWord |= option.bit;
}

// --- Rows --------------------------------------------------------------------------------

int32 GTreeViewerBase::countRows() {
    // Rows are not stored anywhere, so each count walks all of them. Callers that need the number
    // repeatedly should keep it.
    GTreeIterator* walk = newRowIterator();
    if (!walk)
        return 0;
    int32 rows = 0;
    while (!walk->isDone()) {
        walk->next();
        rows++;
    }
    delete walk;
    return rows;
}

// Fills in the missing half of the row info. If an entry is set it decides and the given row is
// ignored; if not, the row number is looked up. With entry null and row 2, the third entry of the
// walk is found. On failure the info is unchanged, as it is for an entry inside a collapsed part.
bool GTreeViewerBase::locateRow(GTreeRowInfo& info) {
    GTreeIterator* walk = newRowIterator();
    if (!walk)
        return false;
    bool found = false;
    for (int32 row = 0; !found && !walk->isDone(); row++) {
        GTreeEntry* entry = walk->next();
        if (info.entry ? entry == info.entry : row == info.row) {
            info.row = row;
            info.entry = entry;
            info.depth = entry->getDepth();
            found = true;
        }
    }
    delete walk;
    return found;
}

bool GTreeViewerBase::getEntryRowRect(GTreeRowInfo& info, URect& rect) {
    return locateRow(info) && getRowRect(info, rect);
}

// The result is -1 for null and for an entry that has no row at present.
int32 GTreeViewerBase::rowOfEntry(GTreeEntry* entry) {
    if (!entry)
        return -1;
    GTreeRowInfo info;
    info.entry = entry;
    return locateRow(info) ? info.row : -1;
}

bool GTreeViewerBase::locateRowAt(const UPoint& point, GTreeRowInfo& info) {
    // The entry is cleared because locateRow would otherwise search for a leftover entry instead
    // of the row under the point.
    info.entry = nullptr;
    info.row = getRowAt(point.v);
    return info.row >= 0 && locateRow(info);
}

// Either output pointer may be null; both are left untouched on a miss.
bool GTreeViewerBase::hitRow(const UPoint& point, int32* depth, int32* row) {
    GTreeRowInfo info;
    if (!locateRowAt(point, info))
        return false;
    if (depth)
        *depth = info.depth;
    if (row)
        *row = info.row;
    return true;
}

// --- Focus and reveal ------------------------------------------------------------------

void GTreeViewerBase::setFocusEntry(GTreeEntry* entry, bool collapseOthers, bool reveal,
                                    bool select) {
    // An entry without a row is ignored and the old focus stays, because this version does not
    // expand ancestors. GTreeViewer's override does.
    if (entry) {
        GTreeRowInfo info;
        info.entry = entry;
        if (locateRow(info))
            focusRow(info, reveal, select);
        return;
    }
    // This repaints the old focus entry, so it has to run while focusEntry is still set.
    if (isWindowOpen() && collapseOthers)
        onLooseFocus();
    focusEntry = nullptr;
}

void GTreeViewerBase::focusRow(const GTreeRowInfo& info, bool reveal, bool select) {
    // Painting is held back for the whole method, so scrolling and the new selection appear
    // together.
    UpdateDeferral deferral(static_cast<UView*>(this));
    if (isWindowOpen() && reveal)
        scrollToRow(info.row);
    // The rect is taken after the scroll. If the row has none, an empty rect is passed on, which
    // tells selectRow to change the selection without painting the row directly.
    URect rect;
    if (!getRowRect(info, rect))
        rect = URect();
    // Without select only the focus moves and the selection stays. With it, selectRow is called as
    // exclusive and sets the focus itself.
    if (!select) {
        focusEntry = info.entry;
        redraw();
    } else {
        selectRow(info, rect, true);
    }
    if (viewerFlags & kReportsSelection)
        sendEntrySelected(info.entry);
}

void GTreeViewerBase::redrawEntryRow(GTreeEntry* entry, int32 row) {
    if (!entry && row < 0)
        return;
    GTreeRowInfo info;
    info.entry = entry;
    info.row = row;
    // With both an entry and a row given, the tree walk is saved and the pair is taken as it
    // stands, so the caller must make sure they belong together. With only one, locateRow finds
    // the other.
    if (!entry || row < 0) {
        if (!locateRow(info))
            return;
    } else {
        info.depth = entry->getDepth();
    }
    redrawRow(info);
}

void GTreeViewerBase::redrawEntry(GTreeEntry* entry) {
    GTreeRowInfo info;
    info.entry = entry;
    URect rect;
    if (!entry || !getEntryRowRect(info, rect))
        return;
    // A negative inset makes the rect larger, so a frame drawn around the entry is repainted as
    // well.
    rect.inset(-1);
    redrawRect(rect);
}

bool GTreeViewerBase::scrollToRow(int32 row) {
    // A scroll position that was set but not yet reported would make the visible rect out of date,
    // so the scroll bar's waiting changes are delivered before it is read.
    if (UView* scroller = findScrollView())
        if (scroller->isOfClass(UScrollView::kClassName, true))
            if (UValue* vertical = static_cast<UScrollView*>(scroller)->getVerticalValue())
                deliverValueChanges(vertical);
    URect visible;
    getVisibleRect(visible);
    int32 top = getRowTop(row);
    int32 bottom = top + rowHeight;
    // Scrolls only if the row is not wholly visible: with 0 to 200 visible, a row from 190 to 210
    // scrolls, one from 180 to 200 does not. The band keeps the visible left and right edges, so
    // the view does not move sideways.
    if (top < visible.top || bottom > visible.bottom) {
        URect band = visible;
        band.top = top;
        band.bottom = bottom;
        scrollRectIntoView(band, false);
    }
    return true;
}

bool GTreeViewerBase::updateSize(bool force, bool withRows) {
    URect size = getLocalRect();
    // Forcing, or having no column list, measures the content afresh. Otherwise the width comes
    // from the columns and the height from the rows, or stays as it is without withRows: 10 rows
    // of height 18 with a top margin of 2 give 10 * 18 + 2 * 2 = 184.
    if (!columnList || force) {
        computeContentSize(size);
    } else {
        size = URect(0, 0, columnList->getVisibleWidth(),
                     withRows ? countRows() * rowHeight + 2 * topMargin : getHeight());
    }
    int32 width = size.getWidth(), height = size.getHeight();
    // The viewer is never smaller than its parent, so it also covers the area below the last row:
    // a content height of 184 in a parent 300 high gives 300.
    if (UView* above = getParent()) {
        width = std::max(width, above->getWidth());
        height = std::max(height, above->getHeight());
    }
    // A parent is asked to apply the new frame, so that it can adjust to it; the viewer sets its
    // own frame only when it has no parent.
    URect newFrame(frame.left, frame.top, frame.left + width, frame.top + height);
    if (UView* above = getParent())
        above->onChildSizeRequest(this, newFrame, true);
    else
        setFrame(newFrame, true);
    return true;
}

namespace {

// The entry ancestors of the entry, from its parent up to the root.
std::vector<GTreeEntry*> ancestorsOf(GTreeEntry* entry) {
    std::vector<GTreeEntry*> list;
    for (GTreeEntry* parent = entry ? entry->getParentEntry() : nullptr; parent;
         parent = parent->getParentEntry())
        list.push_back(parent);
    return list;
}

}  // namespace

// The entry itself and the root keep their state; collapsing the root would take all other rows
// away.
void GTreeViewerBase::collapseAncestors(GTreeEntry* entry) {
    GTree* tree = getTree();
    if (!tree)
        return;
    for (GTreeEntry* parent : ancestorsOf(entry))
        if (parent != tree->getRoot())
            tree->setExpanded(parent, false);
}

void GTreeViewerBase::expandAncestors(GTreeEntry* entry) {
    GTree* tree = getTree();
    if (!tree)
        return;
    std::vector<GTreeEntry*> list = ancestorsOf(entry);
    // The list starts at the nearest parent, so it is read backwards: the outermost ancestor is
    // expanded first and each one is already reachable when its turn comes.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (!(*it)->hasFlag(GTreeEntry::kExpanded))
            tree->setExpanded(*it, true);
}

// Makes the entry the opened one, the focus and the only selection. With keepOthers the former
// opened entry is neither closed nor its ancestors collapsed, and an entry that is already opened
// is revealed again.
void GTreeViewerBase::revealEntry(GTreeEntry* entry, bool keepOthers) {
    GTree* tree = getTree();
    if (!entry || !tree || (entry == openedEntry && !keepOthers))
        return;
    if (!keepOthers && openedEntry) {
        tree->setOpened(openedEntry, false);
        // Collapsing comes before expandAncestors, which opens again whatever ancestors the old
        // and the new entry share.
        collapseAncestors(openedEntry);
    }
    openedEntry = entry;
    tree->setOpened(entry, true);
    expandAncestors(entry);
    focusEntry = entry;
    if (GTreeSelection* selection = getTreeSelection()) {
        selection->removeAll();
        selection->add(entry);
    }
    deferChange(1);
    // Without an open window only the state changes. Otherwise the new size must be in place
    // before the row is scrolled to, because the expansion changed the rows.
    if (isWindowOpen()) {
        updateSize(true, true);
        scrollToRow(rowOfEntry(entry));
        redraw();
    }
}

void GTreeViewerBase::revealEntryWithChildren(GTreeEntry* entry, bool withChildren) {
    if (!entry)
        return;
    if (withChildren && isOfClass("GTreeViewer", false)) {
        UView* scroller = findScrollView();
        if (scroller && scroller->isOfClass(UScrollView::kClassName, true))
            deliverValueChanges(static_cast<UScrollView*>(scroller)->getVerticalValue());
        GTreeRowInfo info;
        info.entry = entry;
        URect rect;
        if (!getEntryRowRect(info, rect))
            return;
        // The rect is stretched over the rows below the entry: a row count of 3 at a row height of
        // 20 adds 60. A negative count adds nothing.
        rect.bottom += std::max<int32>(entry->getRowCount(), 0) * rowHeight;
        URect visible;
        getVisibleRect(visible);
        if (!(visible.contains(rect)))
            scrollRectIntoView(rect, false);
        return;
    }
    scrollToRow(rowOfEntry(entry));
}

// Leaves the tree expanded just as far as the matches need and selects them all. If nothing
// matches it returns false before anything is collapsed or deselected.
bool GTreeViewerBase::expandToMatches(GTreeFilter& filter) {
    GTree* tree = getTree();
    GTreeSelection* selection = getTreeSelection();
    if (!tree || !selection)
        return false;
    CmLinkedList matches;
    if (!tree->collectEntries(filter, matches) || matches.isEmpty())
        return false;
    // All entries are collapsed before the loop, so only ancestors of matches end up expanded.
    tree->setAllExpanded(false);
    selection->setNotify(false);
    selection->removeAll();
    CmIterator* walk = matches.newIterator();
    while (!walk->done()) {
        auto* match = static_cast<GTreeEntry*>(walk->next());
        if (!selection->holdsEntry(match))
            selection->add(match);
        expandAncestors(match);
    }
    delete walk;
    selection->setNotify(true);
    updateSize(true, true);
    // The first match takes the focus. The list is emptied only after this, as it is still read
    // here.
    focusEntry = static_cast<GTreeEntry*>(matches.at(0));
    redraw();
    scrollToRow(rowOfEntry(focusEntry));
    matches.removeAll();
    return true;
}

void GTreeViewerBase::setAllExpanded(bool expand) {
    if (GTree* tree = getTree()) {
        tree->setAllExpanded(expand);
        // The viewer is itself a dependent of the tree, so its new size and redraw come from this
        // signal through objectUpdated, as they do for other viewers of the same tree.
        tree->signalChange(1);
    }
}

// The viewer takes its own reference, so the caller keeps and releases the one it has. Null
// removes the current list. Returns false only if the list is already set.
bool GTreeViewerBase::setColumnList(UColumnList* list) {
    if (list == columnList)
        return false;
    if (columnList) {
        columnList->detachDependent(this);
        columnList->dropReference();
    }
    columnList = list;
    if (list) {
        list->addReference();
        list->attachDependent(this);
        // In the outline the first column is fixed in place, so the user cannot move it behind
        // another.
        if (isOfClass("GTreeViewer", false) && list->getCount() > 0)
            list->getColumnAt(0)->setFlag(UColumn::kMovable, false);
    }
    if (isWindowOpen()) {
        updateSize(true, false);
        redraw();
    }
    return true;
}

// --- Selection -----------------------------------------------------------------------------

void GTreeViewerBase::selectAll(bool select) {
    GTreeSelection* selection = getTreeSelection();
    if (!selection)
        return;
    // Notifications are held back so that dependents do not hear of each entry by itself. The walk
    // covers rows only, so entries inside collapsed parts are not selected.
    selection->setNotify(false);
    selection->removeAll();
    if (select)
        if (GTreeIterator* walk = newRowIterator()) {
            while (!walk->isDone()) selection->add(walk->next());
            delete walk;
        }
    selection->setNotify(true);
    URect visible;
    if (getVisibleRect(visible))
        redrawRect(visible);
}

void GTreeViewerBase::invertSelection() {
    GTreeSelection* selection = getTreeSelection();
    if (!selection)
        return;
    selection->setNotify(false);
    if (GTreeIterator* walk = newRowIterator()) {
        while (!walk->isDone()) {
            GTreeEntry* entry = walk->next();
            // An entry counts as selected if the selection holds it or contains an equal of its
            // data object; for an entry without data the entry itself is compared.
            CmObject* held = entry->getData() ? entry->getData() : entry;
            if (selection->holdsEntry(entry) || selection->containsEqual(held))
                selection->remove(entry);
            else
                selection->add(entry);
        }
        delete walk;
    }
    selection->setNotify(true);
    URect visible;
    if (getVisibleRect(visible))
        redrawRect(visible);
}

void GTreeViewerBase::setSelection(CmContainer& entries, bool scroll) {
    GTreeSelection* selection = getTreeSelection();
    // An empty container leaves the present selection as it is; to clear it, selectAll(false) is
    // the call to use.
    if (!selection || entries.isEmpty())
        return;
    auto* first = static_cast<GTreeEntry*>(entries.at(0));
    // A single entry goes through setFocusEntry, which in the outline also opens it and expands
    // its ancestors. Several entries only replace the selection, and those inside collapsed parts
    // stay out of sight.
    if (entries.getCount() == 1) {
        setFocusEntry(first, false, scroll, true);
        return;
    }
    focusEntry = first;
    selection->setNotify(false);
    selection->removeAll();
    CmIterator* walk = entries.newIterator();
    while (!walk->done()) {
        CmObject* entry = walk->next();
        if (!selection->holdsEntry(static_cast<GTreeEntry*>(entry)))
            selection->add(entry);
    }
    delete walk;
    if (scroll) {
        URect rows, visible;
        if (getSelectionRect(selection, rows) && !rows.isEmpty() && getVisibleRect(visible)) {
            // The rect takes over the visible left and right edges, so the view scrolls only up or
            // down.
            rows.left = visible.left;
            rows.right = visible.right;
            scrollRectIntoView(rows, false);
        }
    }
    selection->setNotify(true);
    redraw();
}

bool GTreeViewerBase::setRowSelected(int32 row, bool select) {
    GTreeRowInfo info;
    info.row = row;
    URect rect;
    if (row < 0 || !locateRow(info) || !getRowRect(info, rect))
        return false;
    // With multiple selection the row is added to the others, without it the row replaces them. A
    // row number that does not exist gives false and changes nothing.
    if (select)
        selectRow(info, rect, !hasStyle(kMultiSelect));
    else
        deselectRow(info, rect);
    return true;
}

bool GTreeViewerBase::getSelectionRect(GSelection* chosen, URect& rect) {
    // The rect is the union of all selected rows. A selection without any visible row still
    // returns true, with an empty rect, so callers must test the rect too.
    rect = URect();
    if (!chosen || !chosen->isOfClass(GTreeSelection::kClassName, true))
        return false;
    auto* selection = static_cast<GTreeSelection*>(chosen);
    bool any = false;
    GTreeIterator* walk = newRowIterator();
    if (!walk)
        return true;
    for (int32 row = 0; !walk->isDone(); row++) {
        GTreeEntry* entry = walk->next();
        if (!selection->holdsEntry(entry))
            continue;
        GTreeRowInfo info{row, entry->getDepth(), entry};
        URect rowRect;
        if (!getRowRect(info, rowRect))
            continue;
        // The first row's rect is assigned rather than joined, so the empty start value cannot
        // affect the union.
        if (any)
            rect.join(rowRect);
        else
            rect = rowRect;
        any = true;
    }
    delete walk;
    return true;
}

// Iterates over the entries themselves, while newSelectedObjectsIterator uses the selection's
// plain iterator. Both give null for an empty selection, and the caller deletes the iterator.
CmIterator* GTreeViewerBase::newSelectedEntriesIterator() {
    GTreeSelection* selection = getTreeSelection();
    return selection && selection->getCount() > 0 ? selection->newSelectionIterator() : nullptr;
}

CmIterator* GTreeViewerBase::newSelectedObjectsIterator() {
    GTreeSelection* selection = getTreeSelection();
    return selection && selection->getCount() > 0 ? selection->newIterator() : nullptr;
}

void GTreeViewerBase::sendEntrySelected(GTreeEntry* entry) {
    UWindow* window = getWindow();
    if (!entry || !window)
        return;
    // The window handles the message before this call returns and the message is dropped right
    // after, so the viewer and the entry are only lent to it.
    auto* message = new FMessage("Entry Selected");
    message->setObject("Viewer", this, FMessage::kBorrow);
    message->setObject("Entry", entry, FMessage::kBorrow);
    window->handleMessage(*message);
    message->dropReference();
}

void GTreeViewerBase::sendValueToWindow(int32 tag) {
    UWindow* window = getWindow();
    if (!window)
        return;
    // A temporary value serves as the carrier: the window is called directly with it and can tell
    // the sender by its tag. It is released at once, so a receiver must not keep the pointer.
    auto* value = new UIntValue(0, 1);
    value->setTag(tag);
    value->setValue(1);
    window->objectUpdated(value, 1);
    value->dropReference();
}

// --- Commands ------------------------------------------------------------------------------

GActionProcessorBase* GTreeViewerBase::getActionProcessor() {
    if (IEditUnitHost* controller = getEditController())
        if (GActionProcessorBase* processor = controller->getActionProcessor())
            return processor;
    return GActionProcessorBase::getGlobalProcessor();
}

void GTreeViewerBase::performCommands(GAction* action, const char16* title) {
    // The action still belongs to the caller, which drops it afterwards if it created it.
    if (GActionProcessorBase* processor = getActionProcessor()) {
        processor->performAction(action, title);
        return;
    }
    // Without a processor the edit is done, with nothing to undo it.
    action->setTitle(title);
    action->doAction();
}

// Returns 0 if there is nothing to act on and 1 otherwise, even when the deletion is refused
// later. A query stops before anything is touched.
int32 GTreeViewerBase::performDelete(GAction* action, bool query) {
    GTreeSelection* selection = getTreeSelection();
    GTree* tree = getTree();
    if (!selection || !tree || selection->getCount() == 0)
        return 0;
    if (query)
        return 1;
    // The first selected row is noted now, while the entries still have rows; the focus returns to
    // that position at the end.
    int32 firstRow = 0;
    if (GTreeIterator* walk = newRowIterator()) {
        for (int32 row = 0; !walk->isDone(); row++)
            if (selection->holdsEntry(walk->next())) {
                firstRow = row;
                break;
            }
        delete walk;
    }
    CmLinkedList list;
    CmObject* commonParent = nullptr;
    bool stoppedEarly = false;
    CmIterator* walk = selection->newSelectionIterator();
    while (!walk->done() && !stoppedEarly) {
        auto* entry = static_cast<GTreeEntry*>(walk->next());
        // The root is never deleted, even if it is selected.
        if (entry == tree->getRoot())
            continue;
        if (list.isEmpty())
            commonParent = entry->getParent();
        list.add(entry);
        CmObject* parent = entry->getParent();
        if (parent != commonParent) {
            auto loaded = [](CmObject* object) {
                return object && object->isOfClass(GTreeEntry::kClassName, true) &&
                       static_cast<GTreeEntry*>(object)->hasFlag(GTreeEntry::kLoaded);
            };
            // Entries of different parents are accepted only while none of those parents is
            // loaded, because loaded and other parents are edited in different ways below.
            if (loaded(parent) || loaded(commonParent))
                stoppedEarly = true;
        }
    }
    delete walk;
    if (list.isEmpty())
        return 1;
    setEditControl(nullptr);
    // The informer answers first: 0 leaves the deletion to the viewer, 1 goes straight on to
    // choosing a new focus, and any other answer stops here with tree and selection unchanged.
    int32 answer = informer ? informer->deleteEntries(list) : 0;
    if (answer != 0 && answer != 1) {
        list.removeAll();
        return 1;
    }
    // Entries the tree will not give up are taken off the list. The iterator is advanced only past
    // an entry that stays, since removal at the iterator already changes its position.
    if (answer == 0) {
        CmIterator* check = list.newIterator();
        while (!check->done()) {
            auto* entry = static_cast<GTreeEntry*>(check->current());
            if (!tree->canRemoveEntry(entry, false))
                list.removeAtIterator(check);
            else
                check->next();
        }
        delete check;
        if (stoppedEarly || list.isEmpty()) {
            list.removeAll();
            return 1;
        }
        GTreeEntry* parentEntry =
            commonParent && commonParent->isOfClass(GTreeEntry::kClassName, true)
                ? static_cast<GTreeEntry*>(commonParent)
                : nullptr;
        // Below a parent that is not loaded, each removal becomes a command of an action that the
        // processor can undo. Children of a loaded parent are removed directly, with no action
        // involved.
        if (!parentEntry || !parentEntry->hasFlag(GTreeEntry::kLoaded)) {
            GAction* own = action ? action : new GAction("Edit", "Delete");
            CmIterator* each = list.newIterator();
            while (!each->done())
                own->addTarget(
                    new GTreeRemoveCommand(tree, static_cast<GTreeEntry*>(each->next()), false),
                    false);
            delete each;
            performCommands(own, TranslatedString::get(removeTitle));
            if (own != action)
                own->dropReference();
        } else {
            tree->removeEntries(list);
            tree->deferChange(1);
        }
    }
    list.removeAll();
    // Waiting changes are delivered first, so that counting and locating rows below work on the
    // tree as it is after the deletion.
    deliverValueChanges(nullptr);
    selection->setNotify(false);
    selection->removeAll();
    focusEntry = nullptr;
    // The focus goes to the row that moved into the gap, or to the last one. With rows 0 to 9 and
    // 7 to 9 deleted, 7 rows remain and min(7, 6) gives row 6; deleting only row 2 gives row 2
    // again. An emptied outline gives -1 and no focus.
    int32 row = std::min(firstRow, countRows() - 1);
    GTreeRowInfo info;
    info.row = row;
    if (row >= 0 && locateRow(info))
        focusRow(info, true, true);
    selection->setNotify(true);
    return 1;
}

int32 GTreeViewerBase::paste(GAction* action, bool query) {
    GTree* tree = getTree();
    IDataSource* data = getClipboardData();
    if (!tree || !focusEntry || !data)
        return 0;
    CmLinkedList accepted;
    // The objects are read from last to first, so accepted holds them in reverse order. A query
    // returns at the first one that the focus entry would take.
    for (int32 i = data->countObjects() - 1; i >= 0; i--) {
        FUnknown* item = data->getObject(i);
        FObject* found = item ? FObject::unknownToObject(item) : nullptr;
        auto* object = found && found->isOfClass(CmObject::kClassName, true)
                           ? static_cast<CmObject*>(found)
                           : nullptr;
        if (found)
            found->dropReference();  // the clipboard's data keep the object
        if (!object || !tree->canDropObject(focusEntry, object))
            continue;
        if (query)
            return 1;
        accepted.add(object);
    }
    if (query || accepted.isEmpty())
        return 0;
    CmLinkedList made;
    made.setOwnership(CmContainer::kShares);
    // The informer makes the copies, so the clipboard's objects never enter the tree themselves.
    // If it made none, its answer alone decides the result.
    bool copied = informer && informer->copyObjects(accepted, made);
    accepted.removeAll();
    if (made.isEmpty())
        return copied ? 1 : 0;
    // The same split as in performDelete: inserting below an entry that is not loaded goes through
    // an action, inserting below a loaded one is done directly.
    if (!focusEntry->hasFlag(GTreeEntry::kLoaded)) {
        GAction* own = action ? action : new GAction("Edit", "Paste");
        CmIterator* each = made.newIterator();
        while (!each->done())
            own->addTarget(new GTreeInsertCommand(tree, focusEntry, each->next(), nullptr, false),
                           false);
        delete each;
        performCommands(own, TranslatedString::get(insertTitle));
        if (own != action)
            own->dropReference();
    } else {
        tree->insertObjects(focusEntry, made);
        tree->deferChange(1);
    }
    return 1;
}

int32 GTreeViewerBase::handleMessage(FMessage& message) {
    // Each command arrives in two forms: "CanInterpret" only asks whether it is possible,
    // "Interpret" carries it out. No branch below may change anything while perform is false.
    const bool perform = message.isMessage("Interpret");
    if (perform || message.isMessage("CanInterpret")) {
        CmObject* object = message.getObject("Action");
        if (!object || !object->isOfClass(GAction::kClassName, true))
            return GViewer::handleMessage(message);
        auto* action = static_cast<GAction*>(object);
        const FString& category = action->getCategory();
        const FString& name = action->getName();
        GTreeSelection* selection = getTreeSelection();
        const uint32 informerFlags = informer ? informer->getFlags() : 0;
        if (textIs(category, "Navigate") && textIs(name, "Toggle Selection")) {
            if (!hasStyle(kMultiSelect))
                return 0;
            if (!perform)
                return 1;
            GTreeRowInfo info;
            info.entry = focusEntry;
            URect rect;
            // Works on the focus row alone and leaves the rest of the selection to selectRow,
            // which may still replace it if the sibling rule demands.
            if (focusEntry && selection && locateRow(info) && getRowRect(info, rect)) {
                if (selection->holdsEntry(focusEntry))
                    deselectRow(info, rect);
                else
                    selectRow(info, rect, false);
            }
            return 2;
        }
        if (!textIs(category, "Edit"))
            return GViewer::handleMessage(message);
        if (textIs(name, "Delete"))
            return performDelete(action, !perform);
        if (textIs(name, "Select All") || textIs(name, "Invert Selection")) {
            if (!hasStyle(kMultiSelect))
                return 0;
            if (!perform)
                return 1;
            if (textIs(name, "Select All"))
                selectAll(true);
            else
                invertSelection();
            return 2;
        }
        if (textIs(name, "Select None")) {
            if (!perform)
                return selection && selection->getCount() > 0 ? 1 : 0;
            selectAll(false);
            return 1;
        }
        if (textIs(name, "Copy")) {
            if (!selection || !(informerFlags & GTreeInformer::kCopyAndPaste))
                return -1;
            if (selection->getCount() == 0)
                return 0;
            // A query needs no package and stops at the first object that could be copied.
            IDataPackage* package = perform ? newDataPackage() : nullptr;
            bool any = false;
            CmIterator* walk = selection->newIterator();
            while (!walk->done()) {
                CmObject* object = walk->next();
                if (!object || !object->isOfClass(CmObject::kClassName, true))
                    continue;
                any = true;
                if (!package)
                    break;
                package->addObject(object);
            }
            delete walk;
            if (!perform)
                return any ? 1 : 0;
            if (package)
                setClipboardData(package);
            return 1;
        }
        if (textIs(name, "Paste")) {
            if (!selection || !(informerFlags & GTreeInformer::kCopyAndPaste) || !focusEntry)
                return -1;
            return paste(action, !perform);
        }
        if (textIs(name, "Open")) {
            if (!focusEntry || (informerFlags & GTreeInformer::kNoCellEditing))
                return 0;
            if (!perform)
                return 1;
            int32 treeColumn = informer->getTreeColumn();
            // The edit state is set before the informer is called, so an editor it opens in
            // response already finds its entry and column.
            editEntry = focusEntry;
            editColumn = treeColumn;
            editMode = -1;
            GTreeRowInfo info;
            info.entry = focusEntry;
            URect cell;
            getEntryRowRect(info, cell);
            int32 left = 0, right = 0;
            // The cell is narrowed to the tree column; without a column list it keeps the width of
            // the row.
            if (columnList && columnList->getColumnExtent(treeColumn, left, right))
                cell.left = left, cell.right = right;
            informer->onEntryClick(focusEntry, cell, treeColumn, this, 4);
            return 1;
        }
        if (textIs(name, "Rename")) {
            if (!focusEntry || (informerFlags & GTreeInformer::kNoRenaming))
                return perform ? GViewer::handleMessage(message) : 0;
            if (!perform)
                return 1;
            GTreeRowInfo info;
            info.entry = focusEntry;
            URect rect;
            getEntryRowRect(info, rect);
            return startRename(focusEntry, rect) ? 1 : 0;
        }
        return perform ? GViewer::handleMessage(message) : 0;
    }
    if (message.isMessage("ResetEditControl")) {
        // The message was posted and may arrive late. The tag shows whether it still means the
        // current editor; if another one has opened since, that one is kept.
        if (!editControl || !editControl->getValue() ||
            message.getInt("Tag") != editControl->getValue()->getTag())
            return 1;
        // A disabled value marks the edit as cancelled, so this must happen before the control is
        // removed.
        if (message.getInt("Canceled") > 0)
            editControl->getValue()->setEnabled(false);
        setEditControl(nullptr);
        if (TreeViewerInput::heldButtons() == 0)
            pendingClickRow = -1;
        return 1;
    }
    if (message.isMessage("ContextMenu")) {
        if (TreeViewerInput::eventButtons() != 4)
            return GViewer::handleMessage(message);
        takeFocus();
        CmObject* where = message.getObject("Where");
        if (where && where->isOfClass(UPoint::kClassName, true)) {
            UPoint point(static_cast<UPoint*>(where)->h, static_cast<UPoint*>(where)->v);
            GTreeRowInfo info;
            GTreeSelection* selection = getTreeSelection();
            // A click on a row outside the selection selects that row first; on a selected row the
            // selection is kept, so the menu applies to all of it.
            if (locateRowAt(point, info) && selection && !selection->holdsEntry(info.entry))
                selectClickAt(point);
        }
        return 0;
    }
    return GViewer::handleMessage(message);
}

// --- Changes -------------------------------------------------------------------------------

void GTreeViewerBase::objectUpdated(CmObject* changed, int32 message) {
    if (!changed)
        return;
    if (changed == getTree()) {
        treeChanged();
        return;
    }
    if (columnList && changed == columnList) {
        columnListChanged();
        return;
    }
    if (editControl && changed == editControl) {
        if (hasStyle(kMovingEditor) || message == 2)
            return;
        UValue* value = editControl->getValue();
        // The control is still in the middle of reporting its change, so it is not removed here.
        // The posted message does that later in handleMessage, and the tag tells it which editor
        // was meant.
        auto* reset = new FMessage("ResetEditControl");
        reset->setInt("Tag", value ? value->getTag() : 0);
        if (value && !value->isEnabled())
            reset->setInt("Canceled", 1);
        // Without a messenger nothing takes the message over, so it is released here.
        if (FMessenger* messenger = FMessenger::instance())
            messenger->post(this, reset);
        else
            reset->dropReference();
        return;
    }
    if (editControl && changed == editControl->getValue()) {
        if (message != 2)
            editValueChanged(static_cast<UValue*>(changed));
        return;
    }
    GViewer::objectUpdated(changed, message);
}

void GTreeViewerBase::treeChanged() {
    GTree* tree = getTree();
    if (!tree)
        return;
    // Entries that left the tree may be gone already: their addresses are only
    // compared, never converted or used.
    std::unordered_set<const void*> entries, objects;
    // The walk covers every entry and not just the rows, so a focus or selection inside a
    // collapsed part is still found.
    GTreeIterator walk(tree, GTreeIterator::kAll);
    while (!walk.isDone()) {
        GTreeEntry* entry = walk.next();
        entries.insert(entry);
        // Two sets are needed because the address of an object can differ between its GTreeEntry
        // and its CmObject part. The focus is compared as the first type, the selected objects as
        // the second.
        objects.insert(static_cast<const CmObject*>(entry));
    }
    if (focusEntry && !entries.count(static_cast<const void*>(focusEntry)))
        focusEntry = nullptr;
    if (GTreeSelection* selection = getTreeSelection()) {
        bool gone = false;
        CmIterator* each = selection->newSelectionIterator();
        // One missing entry is enough to empty the whole selection; the remaining entries are not
        // kept.
        while (!gone && !each->done())
            gone = !objects.count(static_cast<const void*>(each->next()));
        delete each;
        if (gone)
            selection->removeAll();
    }
    updateSize(true, true);
    redraw();
}

void GTreeViewerBase::columnListChanged() {
    GTree* tree = getTree();
    if (columnList->hasFlag(UColumnList::kSortingChanged) && tree && tree->getRoot()) {
        // The key is the column number plus one, with its sign as the direction: column 2 gives 3,
        // or -3 when descending. Without the offset column 0 could not show a direction, as -0
        // equals 0.
        int32 key = columnList->getSortingColumn() + 1;
        if (columnList->hasFlag(UColumnList::kDescending))
            key = -key;
        tree->getRoot()->setSortKey(int16(key));
        tree->applyRootSortKey();
        redraw();
        return;
    }
    // Only the columns changed, so the rows are not counted again and the present height is kept.
    updateSize(false, false);
    redraw();
}

void GTreeViewerBase::editValueChanged(UValue* value) {
    GTree* tree = getTree();
    // Reacts only to a rename in the tree column; editors in other cells do not change the title.
    if (editMode != kRenameMode || !informer || !tree || !editEntry ||
        editColumn != informer->getTreeColumn())
        return;
    // The mode is reset first, so a second report from the same editor, for instance while it
    // closes, does not rename again.
    editMode = -1;
    String text;
    value->toString(text);
    GTreeEntry* entry = editEntry;
    String title = tree->getEntryTitle(entry);
    // An empty text or an unchanged title ends the edit without asking the informer.
    if (text.isEmpty() || (title.chars16() && text.compareFrom(0, title) == 0))
        return;
    // For an entry with data the informer must agree, and a refusal leaves the old title. An entry
    // without data is renamed directly.
    if (entry->getData() && !informer->rename(entry, text.chars16()))
        return;
    entry->setName(text.chars16());
    bool resorted = false;
    GTreeEntry* parent = entry->getParentEntry();
    if (tree->hasFlag(GTree::kSorted) && parent) {
        // The neighbours are noted before sorting, because comparing them afterwards shows whether
        // the entry really moved.
        GTreeEntry* next = entry->getNextSibling();
        GTreeEntry* previous = entry->getPreviousSibling();
        parent->resortChild(tree, entry);
        resorted = entry->getNextSibling() != next || entry->getPreviousSibling() != previous;
    }
    const bool loaded = entry->hasFlag(GTreeEntry::kLoaded);
    updateSize(true, true);
    // If the entry kept its place and is not loaded, only its own row looks different and is
    // marked for painting. Otherwise the whole view is redrawn at the end.
    if (!loaded && !resorted) {
        GTreeRowInfo info;
        info.entry = entry;
        if (locateRow(info)) {
            URect visible;
            getVisibleRect(visible);
            int32 top = getRowTop(info.row);
            invalidRect(URect(visible.left, top, visible.right, top + rowHeight));
        }
    }
    // The other tree viewers of the informer show the new title too.
    for (int32 i = 0; i < informer->countViewers(); i++) {
        auto* other = dynamic_cast<GTreeViewerBase*>(informer->getViewer(i));
        if (other && other != this)
            other->redraw();
    }
    if (resorted || loaded)
        redraw();
}

// Goes through the virtual objectUpdated, so in the outline the report reaches entryRefreshed.
void GTreeViewerBase::treeEntryUpdated(GTreeEntry* entry, int32 message) {
    if (entry)
        objectUpdated(entry, message);
}

// --- Focus and attachment --------------------------------------------------------------

void GTreeViewerBase::onFocus() {
    // Only the focus row looks different with the keyboard focus, so only it is redrawn. While an
    // editor is being moved the focus change is passing and nothing is painted.
    if (!hasStyle(kMovingEditor) && !isUpdateDeferred() && focusEntry)
        redrawEntry(focusEntry);
    GViewer::onFocus();
}

void GTreeViewerBase::onLooseFocus() {
    if (hasStyle(kMovingEditor) || !isOpen() || !focusEntry)
        return;
    redrawEntry(focusEntry);
}

void GTreeViewerBase::attached(UView* parentView) {
    // The size depends on the parent's, so it is computed again as soon as the viewer is put into
    // one.
    updateSize(true, true);
    GViewer::attached(parentView);
}

}  // namespace Kestrovan
