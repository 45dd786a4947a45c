/*
 * Implements the cursor shared by the attribute lists and the storage behind the text, object and
 * sub-tree lists. A text list's ownership flag decides whether adding stores a copy or the
 * caller's pointer, and destruction, copying and takeCopies go by the same flag. The object and
 * sub-tree lists leave ownership to their array, whose mode is set before anything is added.
 */
#include "containers/fattrlist.h"

#include <algorithm>

#include "containers/fattributes.h"

namespace Kestrovan {

// A cursor set out of range counts as the end. With two items, successive calls give 0, 1, -1 and
// then 0 again.
int32 FAttrList::takeIndex() {
    if (cursor < 0 || cursor >= getCount()) {
        cursor = 0;
        return -1;
    }
    return cursor++;
}

// --- FStringList ---------------------------------------------------------------

FStringList::~FStringList() {
    if (!ownsTexts)
        return;
    for (int32 i = 0; i < items.getCount(); i++) delete[] * items.at(i);
}

char16* FStringList::copyText(const char16* text) {
    size_t length = 0;
    while (text[length]) length++;
    auto* copy = new char16[length + 1];
    std::copy(text, text + length + 1, copy);
    return copy;
}

bool FStringList::add(const char16* text) {
    if (!text)
        return false;
    if (!ownsTexts)
        return items.add(text);
    char16* copy = copyText(text);
    if (items.add(copy))
        return true;
    delete[] copy;
    return false;
}

const char16* FStringList::at(int32 index) const {
    if (index < 0 || index >= items.getCount())
        return nullptr;
    return *const_cast<TArray<const char16*>&>(items).at(index);
}

void FStringList::takeCopies() {
    if (ownsTexts)
        return;
    for (int32 i = 0; i < items.getCount(); i++) {
        const char16** slot = items.at(i);
        if (*slot)
            *slot = copyText(*slot);
    }
    // Set after the loop, when each non-null slot holds a new[] copy that the destructor may free.
    ownsTexts = true;
}

FStringList* FStringList::clone() const {
    auto* copy = new FStringList(ownsTexts);
    copy->cursor = cursor;
    for (int32 i = 0; i < items.getCount(); i++) copy->add(at(i));
    return copy;
}

// --- FObjectList, FSubList -----------------------------------------------------

FObjectList::FObjectList(bool owns) : items(0, 10) {
    items.setOwnership(owns ? CmContainer::kOwns : CmContainer::kPointsOnly);
}

FSubList::FSubList() : items(0, 10) {
    items.setOwnership(CmContainer::kOwns);
}

bool FSubList::add(FAttributes* tree) {
    return items.add(tree);
}

FAttributes* FSubList::at(int32 index) const {
    return static_cast<FAttributes*>(items.at(index));
}

}  // namespace Kestrovan
