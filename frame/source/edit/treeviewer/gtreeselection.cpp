/*
 * Keeps a list of selected entries with a count beside it, and shows the list in two ways: as
 * entries to selection code, as data objects to whoever takes newIterator. add, remove and
 * removeAll change list and count together and then call reportChange; new code that changes one
 * must change the other. The iterator wraps one over the raw list and translates an element when
 * it is read, through the viewer's informer where there is one.
 */
#include "edit/treeviewer/gtreeselection.h"

#include "edit/trees/gtreeentry.h"
#include "edit/treeviewer/gtreeviewerbase.h"

namespace Kestrovan {

MetaClass GTreeSelection::metaClass("GTreeSelection", &GTreeSelection::create, nullptr,
                                    &GSelection::metaClass);

GTreeSelection::GTreeSelection(GViewer* viewer) : GSelection(viewer) {
    // The list merely points at its entries and frees none of them, so an entry has to leave the
    // selection before it is deleted.
    entries.setOwnership(kPointsOnly);
}

GTreeSelection::GTreeSelection(const GTreeSelection& other)
    : GSelection(other), count(other.count) {
    entries.setOwnership(kPointsOnly);
    entries.appendAll(other.entries);
}

GTreeSelection::~GTreeSelection() {
    entries.removeAll();
}

FObject* GTreeSelection::create() {
    return new GTreeSelection(nullptr);
}

GTreeSelection* GTreeSelection::clone() const {
    return new GTreeSelection(*this);
}

bool GTreeSelection::add(CmObject* object) {
    if (!object)
        return false;
    if ((flags & kNotify) && containsEqual(object))
        return false;
    if (!entries.append(object))
        return false;
    count++;
    reportChange();
    return true;
}

bool GTreeSelection::remove(CmObject* object) {
    if (!object || !entries.remove(object))
        return false;
    count--;
    reportChange();
    return true;
}

bool GTreeSelection::removeAtIterator(CmIterator* iterator) {
    return iterator && remove(iterator->current());
}

// Clearing an empty selection reports no change.
void GTreeSelection::removeAll() {
    if (count <= 0)
        return;
    entries.removeAll();
    count = 0;
    reportChange();
}

bool GTreeSelection::containsEqual(const CmObject* object) const {
    if (!object)
        return false;
    // Walks the raw list, because the translating iterator would hide the entries themselves. The
    // cost grows with the size of the selection.
    CmIterator* iterator = entries.newIterator();
    bool found = false;
    while (!found && !iterator->done()) {
        CmObject* element = iterator->next();
        if (element == object)
            found = true;
        else if (element && element->isOfClass(GTreeEntry::kClassName, true))
            found = static_cast<GTreeEntry*>(element)->getData() == object;
    }
    delete iterator;
    return found;
}

CmIterator* GTreeSelection::newIterator() const {
    return new GTreeSelectionIterator(this);
}

GTreeEntry* GTreeSelection::getFirstEntry() const {
    return static_cast<GTreeEntry*>(entries.at(0));
}

// The count guards the index, which would be -1 for an empty selection.
GTreeEntry* GTreeSelection::getLastEntry() const {
    return count > 0 ? static_cast<GTreeEntry*>(entries.at(count - 1)) : nullptr;
}

GTreeSelectionIterator::GTreeSelectionIterator(const GTreeSelection* selection)
    : selection(selection), inner(selection->getEntries().newIterator()) {}

GTreeSelectionIterator::~GTreeSelectionIterator() {
    delete inner;
}

// Reads before it advances, so the caller gets the element the iterator stood on, not the one it
// moves to.
CmObject* GTreeSelectionIterator::next() {
    CmObject* result = current();
    inner->next();
    return result;
}

CmObject* GTreeSelectionIterator::previous() {
    CmObject* result = current();
    inner->previous();
    return result;
}

CmObject* GTreeSelectionIterator::current() const {
    CmObject* element = inner->current();
    if (!element || !element->isOfClass(GTreeEntry::kClassName, true))
        return element;
    CmObject* data = static_cast<GTreeEntry*>(element)->getData();
    if (!data)
        return element;
    GViewer* viewer = selection->getViewer();
    if (viewer && viewer->isOfClass(GTreeViewerBase::kClassName, true))
        if (GTreeInformer* informer = static_cast<GTreeViewerBase*>(viewer)->getInformer())
            if (CmObject* mapped = informer->getSelectionObject(data))
                return mapped;
    return data;
}

}  // namespace Kestrovan
