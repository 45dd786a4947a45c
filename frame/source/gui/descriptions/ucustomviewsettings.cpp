#include "gui/descriptions/ucustomviewsettings.h"

namespace Kestrovan {

UCustomSettingsItem::UCustomSettingsItem(const char* itemName, const char16* itemTitle,
                                         const char* itemCondition, uint16 itemStyle)
    : style(itemStyle) {
    name.assignText8(itemName ? itemName : "");
    title.assignText16(itemTitle ? itemTitle : u"");
    condition.assignText8(itemCondition ? itemCondition : "");
}

UCustomViewSettings::UCustomViewSettings(const char* settingsName, const char16* settingsTitle)
    : items(0, 10), variants(0, 10) {
    name.assignText8(settingsName ? settingsName : "");
    title.assignText16(settingsTitle ? settingsTitle : u"");
    items.setOwnership(CmContainer::kOwns);
    variants.setOwnership(CmContainer::kOwns);
}

}  // namespace Kestrovan
