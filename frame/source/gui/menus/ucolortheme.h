// Colour themes: a theme is a named list of items, each an id and a colour
// (float components 0.0 to 1.0). Items "scheme.<colour name>" replace that
// colour of the scheme; every other id names a group of theme bitmaps.
#pragma once

#include <vector>

#include "containers/cmstring.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

class UColorThemeItem : public CmObject {
    FCLASS(UColorThemeItem, CmObject)

public:
    explicit UColorThemeItem(const char* id);
    CmObject* clone() const override;

    // A component below 0 gives 0, above 1 gives 255, else trunc(x * 255).
    void getColor(UColor& out) const;
    UColor getColor() const;
    const char* getId() const { return id.chars8(); }
    const FString& getIdString() const { return id; }
    void setComponents(float r, float g, float b) {
        red = r;
        green = g;
        blue = b;
    }

    // "red", "green", "blue" (floats); a missing key keeps its component.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

    FString id;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

class UColorTheme : public CmObject {
    FCLASS(UColorTheme, CmObject)

public:
    explicit UColorTheme(const char* name);
    UColorTheme(const UColorTheme&) = delete;
    UColorTheme& operator=(const UColorTheme&) = delete;
    ~UColorTheme() override;
    // The name and the same items (each with a reference of its own).
    CmObject* clone() const override;

    const FString& getName() const { return name; }
    // The first item of the id (exact); made black and appended when missing
    // and create is set; else null.
    UColorThemeItem* getItem(const char* id, bool create);
    // The item's colour; false (out unchanged) when there is no such item.
    bool getColor(const char* id, UColor& out) const;
    // Black when there is no such item.
    UColor getColor(const char* id) const;
    bool removeItem(UColorThemeItem* item);

    // The items in order of creation, as the scheme takes them.
    struct Items {
        const std::vector<UColorThemeItem*>& list;
        struct Iterator {
            std::vector<UColorThemeItem*>::const_iterator at;
            const UColorThemeItem& operator*() const { return **at; }
            Iterator& operator++() {
                ++at;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return at != other.at; }
        };
        Iterator begin() const { return {list.begin()}; }
        Iterator end() const { return {list.end()}; }
        int32 size() const { return int32(list.size()); }
    };
    Items getItems() const { return {items}; }
    UColorThemeItem* getItemAt(int32 index) const {
        return index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : nullptr;
    }

    // A list "Items" of sub-trees with "id" and the item's components.
    // Loading skips sub-trees without an id and keeps items not named.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

private:
    const UColorThemeItem* findItem(const char* id) const;

    FString name;
    std::vector<UColorThemeItem*> items;
};

}  // namespace Kestrovan
