// The settings of a user-customisable view, as a description's
// 'customsettings' resource describes them: the view's name, title and
// style, the items the user may show, hide, group and reorder, and the
// variants among them. UIDescription::createCustomSettings makes them; the
// custom views that use them read them.
#pragma once

#include "base/fstring.h"
#include "containers/cmarray.h"

namespace Kestrovan {

class UCustomSettingsItem : public CmObject {
    FCLASS(UCustomSettingsItem, CmObject)

public:
    // A null title is kept as an empty one.
    UCustomSettingsItem(const char* name, const char16* title, const char* condition, uint16 style);
    const MetaClass* getMetaClass() const override { return nullptr; }

    void setControllerName(const char16* text) { controllerName.assignText16(text); }
    void setGroup(int16 value) { group = value; }
    void setAlternative(const String& text) { alternative = text; }

    String name;
    String title;
    String condition;
    uint16 style;
    String controllerName;
    int16 group = 0;
    String alternative;
};

class UCustomViewSettings : public CmObject {
    FCLASS(UCustomViewSettings, CmObject)

public:
    UCustomViewSettings(const char* name, const char16* title);
    const MetaClass* getMetaClass() const override { return nullptr; }

    void setStyle(uint16 value) { style = value; }
    uint16 getStyle() const { return style; }
    // Each takes over the caller's reference.
    void addItem(UCustomSettingsItem* item) { items.add(item); }
    void addVariant(UCustomSettingsItem* item) { variants.add(item); }
    // Ends the building: no item is added after it.
    void complete() { completed = true; }
    bool isComplete() const { return completed; }

    const CmArray& getItems() const { return items; }
    const CmArray& getVariants() const { return variants; }

    String name;
    String title;

private:
    uint16 style = 0;
    CmArray items;
    CmArray variants;
    bool completed = false;
};

}  // namespace Kestrovan
