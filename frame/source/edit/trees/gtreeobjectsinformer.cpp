/*
 * Most questions go through anyMember, which asks the members in the order they were added and
 * stops at the first that answers, so earlier members take precedence. getChildren is the
 * exception: it asks every member and gathers all their children in one list. Operations not
 * overridden here, such as compareEntries, onKey and dropEntries, stay with the base and do not
 * reach the members. The member list owns its informers, and a copy gets clones of them.
 */
#include "edit/trees/gtreeobjectsinformer.h"

#include "edit/trees/gtreeentry.h"

namespace Kestrovan {

MetaClass GTreeObjectsInformer::metaClass("GTreeObjectsInformer", &GTreeObjectsInformer::create,
                                          nullptr, &GTreeInformer::metaClass);

GTreeObjectsInformer::GTreeObjectsInformer() {
    members.setOwnership(CmContainer::kOwns);
}

GTreeObjectsInformer::GTreeObjectsInformer(GTree* tree, uint32 flags) : GTreeInformer(tree, flags) {
    members.setOwnership(CmContainer::kOwns);
}

GTreeObjectsInformer::GTreeObjectsInformer(const GTreeObjectsInformer& other)
    : GTreeInformer(other) {
    members.setOwnership(CmContainer::kOwns);
    // The clones keep the order of the originals and with it their precedence. A member that
    // yields no clone is left out, so the copy may have fewer members.
    for (int32 i = 0; i < other.members.getCount(); i++) {
        CmObject* member = other.members.at(i);
        if (CmObject* copy = member ? member->clone() : nullptr)
            members.add(copy);
    }
}

GTreeObjectsInformer::~GTreeObjectsInformer() {
    members.removeAll();
}

GTreeObjectsInformer* GTreeObjectsInformer::clone() const {
    return new GTreeObjectsInformer(*this);
}

FObject* GTreeObjectsInformer::create() {
    return new GTreeObjectsInformer;
}

// The place in the list decides who is asked first, so an informer for a special kind of data must
// be added before one that answers for nearly everything.
bool GTreeObjectsInformer::addInformer(GTreeInformer* informer) {
    return informer && members.add(informer);
}

// The test may leave its result in captured variables; as the loop ends at the first true, no
// later member can overwrite it. The cast relies on the list holding informers only, which
// addInformer and the copy constructor ensure.
template <class Test>
bool GTreeObjectsInformer::anyMember(Test test) const {
    for (int32 i = 0; i < members.getCount(); i++) {
        if (test(static_cast<GTreeInformer*>(members.at(i))))
            return true;
    }
    return false;
}

String GTreeObjectsInformer::getTitle(CmObject* object) {
    String title;
    if (!object)
        return title;
    // An empty title counts as no answer. If the members give "", "Disk" and "Item" in turn, the
    // result is "Disk" and the third is not asked.
    anyMember([&](GTreeInformer* member) {
        title = member->getTitle(object);
        return !title.isEmpty();
    });
    return title;
}

bool GTreeObjectsInformer::rename(GTreeEntry* entry, const char16* text) {
    if (!entry || !text)
        return false;
    return anyMember([&](GTreeInformer* member) { return member->rename(entry, text); });
}

int32 GTreeObjectsInformer::getIcon(CmObject* object, bool opened, UBitmap*& icon) {
    int32 answer = kAskEntry;
    if (!object)
        return answer;
    // Only a positive answer ends the search. A member's kNoIcon (-1) is passed over like
    // kAskEntry, so without a positive answer the result is kAskEntry.
    anyMember([&](GTreeInformer* member) {
        int32 given = member->getIcon(object, opened, icon);
        if (given > 0)
            answer = given;
        return given > 0;
    });
    return answer;
}

bool GTreeObjectsInformer::getEntryIcon(GTreeEntry* entry, bool opened, UBitmap*& icon) {
    if (entry &&
        anyMember([&](GTreeInformer* member) { return member->getEntryIcon(entry, opened, icon); }))
        return true;
    // A member that declined may still have written to icon, so it is cleared before answering
    // false.
    icon = nullptr;
    return false;
}

bool GTreeObjectsInformer::drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell,
                                    int32 column, int32 row) {
    if (!entry)
        return false;
    return anyMember(
        [&](GTreeInformer* member) { return member->drawCell(entry, port, cell, column, row); });
}

bool GTreeObjectsInformer::setupColumns(CmObject* object, UColumnList* columns, int32 style) {
    return anyMember(
        [&](GTreeInformer* member) { return member->setupColumns(object, columns, style); });
}

bool GTreeObjectsInformer::onEntryClick(GTreeEntry* entry, const URect& cell, int32 column,
                                        ITreeViewer* viewer, int32 flags) {
    if (!entry || !viewer)
        return false;
    return anyMember([&](GTreeInformer* member) {
        return member->onEntryClick(entry, cell, column, viewer, flags);
    });
}

bool GTreeObjectsInformer::cellEdited(GTreeEntry* entry, int32 column, CmObject* value,
                                      const URect& rect) {
    if (!entry)
        return false;
    return anyMember(
        [&](GTreeInformer* member) { return member->cellEdited(entry, column, value, rect); });
}

bool GTreeObjectsInformer::mayHaveChildren(CmObject* object, GTreeEntry* parent) {
    if (!object)
        return false;
    return anyMember(
        [&](GTreeInformer* member) { return member->mayHaveChildren(object, parent); });
}

bool GTreeObjectsInformer::filter(GTreeEntry* entry) {
    // Without members the composite answers as its base.
    if (members.isEmpty())
        return GTreeInformer::filter(entry);
    // One accepting member is enough. With an empty list this would reject every entry, and a
    // filtered walk would visit nothing, hence the base's answer above.
    return anyMember([&](GTreeInformer* member) { return member->filter(entry); });
}

// There is no early stop, since several members may each contribute children of the same object.
// They share one options value, so bits set by one member are seen by the next and by the caller.
bool GTreeObjectsInformer::getChildren(CmObject* object, CmContainer& list, int32& options) {
    bool any = false;
    for (int32 i = 0; i < members.getCount(); i++) {
        if (static_cast<GTreeInformer*>(members.at(i))->getChildren(object, list, options))
            any = true;
    }
    return any;
}

// Counts are reduced to 1 or 0: a member answering 5 gives 1, while 0 and -1 both let the next
// member be asked.
int32 GTreeObjectsInformer::hasChildren(CmObject* object, bool foldersOnly) {
    return anyMember(
               [&](GTreeInformer* member) { return member->hasChildren(object, foldersOnly) > 0; })
               ? 1
               : 0;
}

bool GTreeObjectsInformer::canRename(CmObject* object) {
    if (members.isEmpty())
        return GTreeInformer::canRename(object);
    return anyMember([&](GTreeInformer* member) { return member->canRename(object); });
}

}  // namespace Kestrovan
