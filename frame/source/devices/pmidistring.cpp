/*
 * Implements an event that carries further events in an ordered list it owns. The list hangs on
 * the event part's extra pointer, so the constructors that set it, the destructor that releases it
 * and getList, which casts it, must agree that it is a CmLinkedList.
 */
#include "devices/pmidistring.h"

#include "containers/cmlinkedlist.h"

using namespace Kestrovan;

// No create function is given here because the class is abstract; only PMidiString can be made by
// name.
MetaClass PMidiStringBase::metaClass("PMidiStringBase", nullptr, nullptr, &PMidiEvent::metaClass);
MetaClass PMidiString::metaClass("PMidiString", &PMidiString::create, nullptr,
                                 &PMidiStringBase::metaClass);

// --- PMidiStringBase ------------------------------------------------------------

PMidiStringBase::PMidiStringBase() = default;

PMidiStringBase::PMidiStringBase(const PMidiStringBase& other) : PMidiEvent(other) {}

PMidiStringBase::~PMidiStringBase() = default;

// --- PMidiString ----------------------------------------------------------------

PMidiString::PMidiString() {
    auto* list = new CmLinkedList;
    list->setOwnership(CmContainer::kOwns);
    extra = list;
}

PMidiString::PMidiString(const PMidiString& other) : PMidiStringBase(other) {
    // The event part copied the other's list pointer; this string has its own.
    auto* list = new CmLinkedList;
    list->setOwnership(CmContainer::kOwns);
    extra = list;
    // Each clone's reference passes to the list. An event whose clone is null is left out, so the
    // copy can be shorter than the original.
    for (int32 i = 0, count = other.countEvents(); i < count; i++) {
        if (CmObject* copy = other.getEvent(i)->clone())
            list->append(copy);
    }
}

// The base destructors run after this one, so extra is cleared and they find no pointer to the
// released list.
PMidiString::~PMidiString() {
    CmLinkedList* list = getList();
    list->setOwnership(CmContainer::kOwns);
    list->removeAll();
    list->dropReference();
    extra = nullptr;
}

PMidiString* PMidiString::clone() const {
    return new PMidiString(*this);
}

FObject* PMidiString::create() {
    return new PMidiString;
}

CmLinkedList* PMidiString::getList() const {
    return static_cast<CmLinkedList*>(extra);
}

int32 PMidiString::countEvents() const {
    return getList()->getCount();
}

PEvent* PMidiString::getEvent(int32 index) const {
    return static_cast<PEvent*>(getList()->at(index));
}

bool PMidiString::addEvent(PEvent* event) {
    return event && getList()->append(event);
}

PEvent* PMidiString::takeEvent(int32 index) {
    PEvent* event = getEvent(index);
    if (!event)
        return nullptr;
    // The list releases what it removes: the caller gets the reference added
    // here in place of the list's.
    event->addReference();
    getList()->removeAt(index);
    return event;
}
