/*
 * Translates between an integer and an entry of a shared menu, for showing, parsing and stepping.
 * The number is a leaf index or, with kTagMode set, the entry's tag, and each conversion reads
 * that flag afresh. The limits are computed by updateRange, which the constructor calls once;
 * setTagMode changes only the flag, so updateRange must run after it to make the limits fit.
 */
#include "gui/menus/umenuvalue.h"

#include <climits>

namespace Kestrovan {

namespace {
const uint8 menuValueClassID[16] = {0x71, 0x2A, 0x80, 0x53, 0xD7, 0x33, 0x4F, 0xEE,
                                    0xB1, 0xA3, 0x5C, 0xBD, 0xC1, 0x7D, 0x05, 0x32};
}  // namespace

MetaClass UMenuValue::metaClass("UMenuValue", &UMenuValue::create, menuValueClassID,
                                &UIntValue::metaClass);

FObject* UMenuValue::create() {
    return new UMenuValue;
}

UMenuValue::UMenuValue(UMenu* newMenu, bool tagMode) : UIntValue(0, 1), menu(newMenu) {
    // A given menu gets an extra reference, while a new one already has its first. Either way the
    // value holds one reference, which the destructor drops, and menu is not null afterwards.
    if (menu)
        menu->addReference();
    else
        menu = new UMenu;
    if (tagMode)
        optionFlags |= kTagMode;
    menu->changeFlags(UMenuItem::kFixedMnemonic, true);
    updateRange();
}

UMenuValue::UMenuValue(const UMenuValue& other)
    : UIntValue(other), menu(other.menu), optionFlags(other.optionFlags) {
    // Both values point to the same menu, so each needs its own reference.
    menu->addReference();
}

UMenuValue::~UMenuValue() {
    menu->dropReference();
}

int32 UMenuValue::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IOptionMenu>(this, iid, obj))
        return kResultOk;
    return UIntValue::getInterface(iid, obj);
}

void UMenuValue::setTagMode(bool on) {
    optionFlags = on ? optionFlags | kTagMode : optionFlags & ~kTagMode;
}

namespace {

// The smallest and largest tag of the leaves; an empty menu, also an empty
// submenu met on the way, sets both to 0.
void scanTags(const UMenu& menu, int32& low, int32& high) {
    if (menu.getItemCount() == 0) {
        low = high = 0;
        return;
    }
    for (UMenuItem* entry : menu.getItemArray()) {
        if (UMenu* sub = entry->getSubMenu()) {
            scanTags(*sub, low, high);
            continue;
        }
        // Separators count like other leaves: tags 3 and 7 with a separator of tag 0 give a range
        // of 0 to 7.
        low = std::min(low, entry->getItemTag());
        high = std::max(high, entry->getItemTag());
    }
}

}  // namespace

void UMenuValue::updateRange() {
    if (isTagMode()) {
        // Starting from the opposite extremes lets the first leaf replace both limits.
        int32 low = INT_MAX;
        int32 high = INT_MIN;
        scanTags(*menu, low, high);
        setMin(low);
        setMax(high);
        return;
    }
    setMin(0);
    // An empty menu gives a maximum of -1, on which fromString gives up.
    setMax(menu->countLeafItems() - 1);
}

void UMenuValue::updateMenuState() {
    if ((optionFlags & kRefreshStates) && menu)
        menu->canSelect();
}

void UMenuValue::toString(String& text) {
    if (representationToString(text))
        return;
    // A value that matches no entry, or that lands on a separator, is shown as a dash.
    UMenuItem* entry =
        isTagMode() ? menu->findItemByTag(getValue()) : menu->getLeafItem(getValue());
    if (entry && !entry->isSeparator())
        text.assignText16(entry->getTitle());
    else
        text.assignText16(u" - ");
}

// The whole title must match exactly, and the first of several equal titles wins. With Low and
// High tagged 10 and 20, "High" sets 1 in index mode and 20 in tag mode. Without a match the value
// stays.
void UMenuValue::fromString(const char16* text) {
    if (representationFromString(text))
        return;
    if (getMax() == -1 || !text)
        return;
    int32 count = menu->countLeafItems();
    for (int32 i = 0; i < count; i++) {
        UMenuItem* leaf = menu->getLeafItem(i);
        if (leaf && leaf->getTitleText() == text) {
            setValueAndPerform(isTagMode() ? leaf->getItemTag() : i);
            return;
        }
    }
}

// Steps by leaf index in both modes, since tags need not be in order; a tag is turned into its
// index first, and an unknown tag ends the step. From leaf 0 with a separator at 1, step(1) sets
// leaf 2. Running out of leaves keeps the old value.
void UMenuValue::step(int32 direction) {
    int32 position = getValue();
    if (isTagMode()) {
        UMenuItem* entry = menu->findItemByTag(getValue());
        if (!entry)
            return;
        position = menu->getLeafIndex(entry);
    }
    UMenuItem* leaf = nullptr;
    do {
        position += direction;
        leaf = menu->getLeafItem(position);
        if (!leaf)
            return;
    } while (leaf->isSeparator());
    setValueAndPerform(isTagMode() ? leaf->getItemTag() : position);
}

void UMenuValue::increment() {
    step(1);
}

void UMenuValue::decrement() {
    step(-1);
}

}  // namespace Kestrovan
