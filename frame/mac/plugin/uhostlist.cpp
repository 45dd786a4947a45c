/*
 * Keeps an ordered list of interface pointers in which add takes a reference, and remove or the
 * destructor gives it back. The copying constructor and clone fill their lists through add, so the
 * same counting applies to them.
 */
#include "frame/mac/plugin/uhostlist.h"

namespace Kestrovan {

MetaClass UHostList::metaClass("UHostList", &UHostList::create, nullptr, &CmObject::metaClass);

UHostList::UHostList() : elements(0, 10) {}

UHostList::UHostList(IList* source) : UHostList() {
    if (!source)
        return;
    const int32 count = source->getCount();
    for (int32 i = 0; i < count; i++) add(source->at(i));
}

UHostList::~UHostList() {
    for (int32 i = 0; i < elements.getCount(); i++) (*elements.at(i))->dropReference();
    elements.removeAll();
}

int32 UHostList::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IList>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

int32 UHostList::getCount() {
    return elements.getCount();
}

FUnknown* UHostList::at(int32 index) {
    if (index < 0 || index >= elements.getCount())
        return nullptr;
    return *elements.at(index);
}

void UHostList::add(FUnknown* object) {
    if (!object)
        return;
    // The reference is taken only once the array has accepted the pointer, so a failed add leaves
    // the object's count unchanged.
    if (!elements.add(object))
        return;
    object->addReference();
}

void UHostList::remove(FUnknown* object) {
    if (!object)
        return;
    for (int32 i = 0; i < elements.getCount(); i++) {
        // Matching is by pointer and stops at the first hit: removing A from A, B, A leaves B, A,
        // with one reference to A still held.
        if (*elements.at(i) == object) {
            elements.removeAt(i);
            object->dropReference();
            return;
        }
    }
}

CmObject* UHostList::clone() const {
    auto* copy = new UHostList;
    for (int32 i = 0; i < elements.getCount(); i++) copy->add(*elements.at(i));
    return copy;
}

FObject* UHostList::create() {
    return static_cast<CmObject*>(new UHostList);
}

}  // namespace Kestrovan
