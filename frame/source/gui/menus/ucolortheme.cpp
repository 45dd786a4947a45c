/*
 * Stores theme colours as float components, turns them into 16-bit channels on request, and saves
 * and loads them as attribute trees. A theme finds its items by a linear search on the id, which
 * reading, creating and loading all share. Items are reference counted: a theme holds one
 * reference to each item in its list, and clones of a theme share the items themselves.
 */
#include "gui/menus/ucolortheme.h"

#include <cmath>
#include <cstring>

#include "containers/fattributes.h"

namespace Kestrovan {

namespace {

uint16 channel(float value) {
    // Clamps first, then drops the fraction: 0.5 gives 127.5, so 127, and as a channel 127 * 256 =
    // 32512. The value 1.0 gives 255 * 256 = 65280, so the low byte stays 0.
    int32 v = value < 0.0f ? 0 : value > 1.0f ? 255 : int32(std::trunc(value * 255.0f)) & 0xFF;
    return uint16(v * 256);
}

}  // namespace

UColorThemeItem::UColorThemeItem(const char* id) : id(id ? id : "") {}

CmObject* UColorThemeItem::clone() const {
    auto* copy = new UColorThemeItem(id.chars8());
    copy->setComponents(red, green, blue);
    return copy;
}

void UColorThemeItem::getColor(UColor& out) const {
    out.setChannels(channel(red), channel(green), channel(blue));
}

UColor UColorThemeItem::getColor() const {
    UColor colour;
    getColor(colour);
    return colour;
}

bool UColorThemeItem::saveAttributes(FAttributes& attributes) {
    attributes.setFloat("red", red);
    attributes.setFloat("green", green);
    attributes.setFloat("blue", blue);
    return true;
}

bool UColorThemeItem::loadAttributes(FAttributes& attributes) {
    attributes.getFloat32("red", red);
    attributes.getFloat32("green", green);
    attributes.getFloat32("blue", blue);
    return true;
}

UColorTheme::UColorTheme(const char* name) : name(name ? name : "") {}

UColorTheme::~UColorTheme() {
    for (UColorThemeItem* item : items)
        item->dropReference();
}

CmObject* UColorTheme::clone() const {
    auto* copy = new UColorTheme(name.chars8());
    for (UColorThemeItem* item : items) {
        // The destructor drops one reference per item, so the copy needs its own. Since the item
        // is shared, a colour changed through one theme changes in the other too.
        item->addReference();
        copy->items.push_back(item);
    }
    return copy;
}

const UColorThemeItem* UColorTheme::findItem(const char* id) const {
    if (!id)
        return nullptr;
    for (UColorThemeItem* item : items)
        if (std::strcmp(item->getId(), id) == 0)
            return item;
    return nullptr;
}

UColorThemeItem* UColorTheme::getItem(const char* id, bool create) {
    if (const UColorThemeItem* found = findItem(id))
        return const_cast<UColorThemeItem*>(found);
    if (!create || !id)
        return nullptr;
    items.push_back(new UColorThemeItem(id));
    return items.back();
}

bool UColorTheme::getColor(const char* id, UColor& out) const {
    const UColorThemeItem* item = findItem(id);
    if (item)
        item->getColor(out);
    return item != nullptr;
}

UColor UColorTheme::getColor(const char* id) const {
    UColor colour;
    getColor(id, colour);
    return colour;
}

bool UColorTheme::removeItem(UColorThemeItem* item) {
    for (auto at = items.begin(); at != items.end(); ++at)
        if (*at == item) {
            // Taken out of the list before the reference is dropped, as that may delete the item.
            // The erase invalidates the iterator, hence the return at once.
            items.erase(at);
            item->dropReference();
            return true;
        }
    return false;
}

bool UColorTheme::saveAttributes(FAttributes& attributes) {
    for (UColorThemeItem* item : items) {
        FAttributes* tree = FAttributes::newTree();
        if (!tree)
            continue;
        tree->setString8("id", item->getId(), true);
        item->saveAttributes(*tree);
        // An appended tree passes to the attributes; one that was refused is still ours to
        // release.
        if (!attributes.appendSubAttributes("Items", tree))
            tree->dropReference();
    }
    return true;
}

bool UColorTheme::loadAttributes(FAttributes& attributes) {
    int32 count = attributes.getListCount("Items");
    // Rewinds the list, as the loop reads the sub-trees one after another and not by index.
    attributes.resetList("Items");
    for (int32 i = 0; i < count; ++i) {
        FAttributes* tree = attributes.getNextSubAttributes("Items");
        if (!tree)
            continue;
        String id;
        // The id is not empty and creation is on, so getItem returns an item here. Sub-trees with
        // the same id load into one item, and the later components win.
        if (tree->getStringObject("id", id) && !id.isEmpty())
            getItem(id.chars8(), true)->loadAttributes(*tree);
        tree->dropReference();
    }
    return true;
}

}  // namespace Kestrovan
