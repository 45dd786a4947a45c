/*
 * Keeps an ordered list of bitmap pointers beside a second list, made, which records the bitmaps
 * that carry a reference to give back. Entries added plainly are only pointed to, so someone else
 * must keep them alive; resources created here and held entries are dropped in the destructor. The
 * skin variant passes its overridden calls on to the collection found for its name, and answers 0
 * or null until reload has found one.
 */
#include "gui/graphics/ubitmapcollection.h"

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubitmapresource.h"

namespace Kestrovan {

// --- UBitmapCollection ---------------------------------------------------------------------

UBitmapCollection::UBitmapCollection() = default;

UBitmapCollection::UBitmapCollection(UBitmap* first) {
    if (first)
        bitmaps.add(first);
    current = first;
}

UBitmapCollection::UBitmapCollection(const int32* resourceNumbers, intptr_t resourceFile) {
    // The first 0 ends the list, so 0 cannot serve as a resource number here; a null list adds
    // nothing.
    for (const int32* number = resourceNumbers; number && *number; number++)
        addResource(*number, resourceFile);
    // Null when nothing was added.
    current = at(0);
}

UBitmapCollection::UBitmapCollection(int32 firstResource, int32 count, intptr_t resourceFile) {
    for (int32 i = 0; i < count; i++) addResource(firstResource + i, resourceFile);
    current = at(0);
}

UBitmapCollection::~UBitmapCollection() {
    // Walks made, not bitmaps: plainly added entries carry no reference of this collection.
    for (UBitmap* bitmap : made) bitmap->dropReference();
}

CmObject* UBitmapCollection::clone() const {
    auto* copy = new UBitmapCollection;
    for (int32 i = 0; i < bitmaps.getCount(); i++) copy->bitmaps.add(bitmaps.at(i));
    copy->current = current;
    copy->made = made;
    // Both destructors drop everything in made, so the copy needs one more reference for each
    // element, counted twice for a bitmap held twice.
    for (UBitmap* bitmap : made) bitmap->addReference();
    return copy;
}

int32 UBitmapCollection::add(UBitmap* bitmap) {
    bitmaps.add(bitmap);
    return 1;
}

int32 UBitmapCollection::addResource(int32 number, intptr_t resourceFile) {
    auto* resource = new UBitmapResource(number, resourceFile);
    made.push_back(resource);
    bitmaps.add(resource);
    return 1;
}

int32 UBitmapCollection::addHeld(UBitmap* bitmap) {
    if (!bitmap)
        return 0;
    bitmap->addReference();
    made.push_back(bitmap);
    return add(bitmap);
}

int32 UBitmapCollection::select(int32 index) {
    // An index out of range clears the current entry, yet the result is still 1.
    current = at(index);
    return 1;
}

int32 UBitmapCollection::getCount() {
    return bitmaps.getCount();
}

UBitmap* UBitmapCollection::getCurrent() {
    return current;
}

UBitmap* UBitmapCollection::at(int32 index) {
    if (index < 0 || index >= bitmaps.getCount())
        return nullptr;
    return static_cast<UBitmap*>(bitmaps.at(index));
}

// --- USkinBitmapCollection -----------------------------------------------------------------

USkinBitmapCollection::USkinBitmapCollection(const char* name) : name(name) {}

USkinBitmapCollection::~USkinBitmapCollection() {
    if (resolved)
        resolved->dropReference();
}

CmObject* USkinBitmapCollection::clone() const {
    auto* copy = new USkinBitmapCollection(name);
    copy->resolved = resolved;
    if (resolved)
        resolved->addReference();
    return copy;
}

int32 USkinBitmapCollection::add(UBitmap* bitmap) {
    return resolved ? resolved->add(bitmap) : 0;
}

int32 USkinBitmapCollection::addResource(int32 number, intptr_t resourceFile) {
    return resolved ? resolved->addResource(number, resourceFile) : 0;
}

int32 USkinBitmapCollection::select(int32 index) {
    return resolved ? resolved->select(index) : 0;
}

int32 USkinBitmapCollection::getCount() {
    return resolved ? resolved->getCount() : 0;
}

UBitmap* USkinBitmapCollection::getCurrent() {
    return resolved ? resolved->getCurrent() : nullptr;
}

UBitmap* USkinBitmapCollection::at(int32 index) {
    return resolved ? resolved->at(index) : nullptr;
}

void USkinBitmapCollection::reload() {
    if (resolved)
        resolved->dropReference();
    // Cleared before the lookup, so a missing function or name leaves null and not the pointer
    // just dropped.
    resolved = nullptr;
    if (findSkinCollection && name)
        resolved = findSkinCollection(name);
    // The lookup adds no reference, so one is taken here to match the drop in the destructor and
    // in the next reload.
    if (resolved)
        resolved->addReference();
}

}  // namespace Kestrovan
