/*
 * Keeps the selected objects of a viewer and passes changes on to it. Edits of the list call
 * reportChange, which defers a change while notification is on; once delivered, changeDelivered
 * hands it to the viewer. Code that rebuilds a selection puts its edits between setNotify(false)
 * and setNotify(true).
 */
#include "edit/viewers/gselection.h"

#include "edit/viewers/gviewer.h"

namespace Kestrovan {

MetaClass GSelection::metaClass("GSelection", nullptr, nullptr, &CmContainer::metaClass);
MetaClass GSelectionList::metaClass("GSelectionList", &GSelectionList::create, nullptr,
                                    &GSelection::metaClass);

GSelection::GSelection(GViewer* viewer) : viewer(viewer) {
    setOwnership(kPointsOnly);
}

GSelection::GSelection(const GSelection& other)
    : CmContainer(), viewer(other.viewer), flags(other.flags) {
    setOwnership(other.getOwnership());
}

void GSelection::setNotify(bool on) {
    // Calls do not nest: after two calls with false, a single true turns reporting on again.
    if (on == bool(flags & kNotify))
        return;
    if (!on) {
        flags &= ~uint32(kNotify);
        return;
    }
    flags |= kNotify;
    // Signalled even if nothing was edited meanwhile, because edits made while off leave no trace.
    signalChange(1);
}

void GSelection::reportChange() {
    if (flags & kNotify)
        deferChange(1);
}

void GSelection::changeDelivered() {
    if (viewer)
        viewer->objectUpdated(this, 1);
}

GSelectionList::GSelectionList(GViewer* viewer) : GSelection(viewer) {}

GSelectionList::GSelectionList(const GSelectionList& other) : GSelection(other) {
    // Copies the pointers only, so both selections refer to the same objects.
    list.appendAll(other.list);
}

GSelectionList::~GSelectionList() {
    list.removeAll();
}

FObject* GSelectionList::create() {
    return new GSelectionList(nullptr);
}

bool GSelectionList::add(CmObject* object) {
    if (!object || list.containsIdentical(object))
        return false;
    bool added = list.append(object);
    reportChange();
    return added;
}

bool GSelectionList::remove(CmObject* object) {
    bool removed = list.remove(object);
    // Reported whether or not the object was listed.
    reportChange();
    return removed;
}

bool GSelectionList::removeAtIterator(CmIterator* iterator) {
    bool removed = list.removeAtIterator(iterator);
    reportChange();
    return removed;
}

void GSelectionList::removeAll() {
    list.removeAll();
    reportChange();
}

GSelectionList* GSelectionList::clone() const {
    return new GSelectionList(*this);
}

}  // namespace Kestrovan
