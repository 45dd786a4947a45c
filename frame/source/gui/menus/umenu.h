// UMenu: a menu of command items, each with a title, a tag, a check mark and
// the object its "MenuSelect" message goes to. Of the menus subsystem this
// header holds a menu's items and its construction from a list value; the
// platform menus, the menu bar and drawing arrive with that subsystem, which
// completes the class in place.
#pragma once

#include <vector>

#include "base/fobject.h"
#include "base/fstring.h"
#include "gui/values/ustringvalue.h"

namespace Kestrovan {

class CmObject;

class UMenu : public FObject {
    FCLASS(UMenu, FObject)

public:
    struct Item {
        String title;
        int32 tag = 0;
        bool checked = false;
        CmObject* handler = nullptr;
        // A text the item carries for its handler, e.g. a class ID.
        String text;
    };

    explicit UMenu(const char16* title = nullptr) {
        if (title)
            this->title.assignText16(title);
    }

    void addCommandItem(const char16* itemTitle, int32 tag, CmObject* handler, bool checked,
                        const char* text = nullptr) {
        Item item;
        item.title.assignText16(itemTitle ? itemTitle : u"");
        item.tag = tag;
        item.checked = checked;
        item.handler = handler;
        if (text)
            item.text.assignText8(text);
        items.push_back(item);
    }
    // One item per string of the value, tag = index, the current one checked.
    static UMenu* createFromValue(UStringListValue* value, CmObject* handler, const char16* title) {
        auto* menu = new UMenu(title);
        for (int32 i = 0; value && i < value->getCount(); i++)
            menu->addCommandItem(value->getString(i), i, handler, value->getValue() == i);
        return menu;
    }

    const String& getTitle() const { return title; }
    int32 countItems() const { return static_cast<int32>(items.size()); }
    const Item& getItem(int32 index) const { return items[static_cast<size_t>(index)]; }

private:
    String title;
    std::vector<Item> items;
};

}  // namespace Kestrovan
