/*
 * Carbon menus are kept as plain records, and a window-system menu is built from them only while
 * one is popped up. Every menu made enters a live set, and a MenuRef passed in is looked up there
 * before it is read, so one not in the set gets an error, a zero or no action. Items count from 1;
 * in the enabling and attribute calls 0 means the menu as a whole. PopUpMenuSelect sends the
 * opening event, mirrors and tracks the menu, and turns the choice into menu ID and item number.
 * The shared lists are static and unlocked, so calls must not overlap between threads.
 */
#include "carbon/carbonmenus.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "appkit/nsmenu.h"
#include "appkit/nsmenuwindow.h"
#include "appkit/nsscreen.h"
#include "appkit/nsstringobject.h"
#include "carbon/carbonobjects.h"

// Copying a record does not retain its image, so a copy must not lead to a second release.
struct MenuItemRecord {
    std::u16string text;
    MenuItemAttributes attributes = 0;
    MenuCommand command = 0;
    bool enabled = true;
    bool checked = false;
    int16_t glyph = 0;
    uint16_t commandKey = 0;
    uint8_t modifiers = 0;
    // Holds one reference, given up when the image is replaced, the item deleted or the menu
    // disposed.
    CGImageRef image = nullptr;
    // Not owned: deleting the item leaves the submenu alive, and disposing the submenu clears this
    // field.
    MenuRef submenu = nullptr;
};

struct OpaqueMenuRef {
    MenuID id = 0;
    std::u16string title;
    MenuAttributes attributes = 0;
    // The attributes of item 0: those every item of the menu has.
    MenuItemAttributes allItems = 0;
    bool enabled = true;
    EventTargetRef target = nullptr;
    std::vector<MenuItemRecord> items;
    // The size found by the last CalcMenuSize, zero before the first; changing items does not
    // update it.
    int16_t width = 0;
    int16_t height = 0;
};

namespace {

// Membership here is what makes a MenuRef valid: makeMenu adds to it and DisposeMenu takes away.
std::set<MenuRef>& liveMenus() {
    static std::set<MenuRef> menus;
    return menus;
}

// The bar's menus in order. It does not own them: a menu taken off the bar stays alive.
std::vector<MenuRef>& menuBar() {
    static std::vector<MenuRef> bar;
    return bar;
}

int& screenUpdatesDisabled() {
    static int count = 0;
    return count;
}

int16_t& flashCount() {
    static int16_t count = 3;
    return count;
}

// The caller gets the string with one reference and must release it.
CFStringRef stringOf(const std::u16string& text) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                        CFIndex(text.size()));
}

// Compares the pointer only and never reads through it, so it can be asked about a menu already
// deleted.
bool valid(MenuRef menu) {
    return menu && liveMenus().count(menu) != 0;
}

// Null for an invalid menu, for item 0 and for numbers past the end. The pointer goes into the
// items vector, so it must not be used after an insertion or deletion.
MenuItemRecord* itemOf(MenuRef menu, MenuItemIndex item) {
    if (!valid(menu) || item < 1 || item > menu->items.size())
        return nullptr;
    return &menu->items[item - 1];
}

MenuRef makeMenu(MenuID id) {
    auto* menu = new OpaqueMenuRef;
    menu->id = id;
    menu->target = NewEventTarget();
    liveMenus().insert(menu);
    return menu;
}

}  // namespace

// --- Menus --------------------------------------------------------------------------------------

OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu) {
    if (!outMenu)
        return paramErr;
    *outMenu = makeMenu(menuID);
    (*outMenu)->attributes = attributes;
    return noErr;
}

MenuRef NewMenu(MenuID menuID, const unsigned char* title) {
    MenuRef menu = makeMenu(menuID);
    if (title) {
        // The title is a Pascal string: the first byte is the length and the text follows, so the
        // bytes 4, F, i, l, e give "File".
        std::string bytes(reinterpret_cast<const char*>(title + 1), title[0]);
        CFStringRef string =
            CFStringCreateWithCString(nullptr, bytes.c_str(), kCFStringEncodingMacRoman);
        menu->title = CarbonCharactersOf(string);
        // The string is null when it could not be created, and CFRelease must not be called with
        // null.
        if (string)
            CFRelease(string);
    }
    return menu;
}

// Submenus of the menu are not disposed with it; they stay live until disposed themselves.
void DisposeMenu(MenuRef menu) {
    if (!valid(menu))
        return;
    auto& bar = menuBar();
    bar.erase(std::remove(bar.begin(), bar.end(), menu), bar.end());
    for (MenuItemRecord& item : menu->items)
        if (item.image)
            CGImageRelease(item.image);
    // Items of other menus must forget this one. A menu made later at the same address would pass
    // valid() and show up as their submenu.
    for (MenuRef other : liveMenus())
        for (MenuItemRecord& item : other->items)
            if (item.submenu == menu)
                item.submenu = nullptr;
    // Taken from the set only after the loop above, which also goes over this menu's own items
    // while they still exist.
    liveMenus().erase(menu);
    DisposeEventTarget(menu->target);
    delete menu;
}

bool CarbonIsValidMenu(MenuRef menu) {
    return valid(menu);
}

int16_t GetMenuID(MenuRef menu) {
    return valid(menu) ? menu->id : 0;
}

// The lowest ID from 128 up that no live menu has, on the bar or not: with 128, 129 and 131 in use
// it gives 130. The resource type is ignored.
int16_t Unique1ID(ResType) {
    std::set<int16_t> taken;
    for (MenuRef menu : liveMenus()) taken.insert(menu->id);
    int16_t id = 128;
    while (taken.count(id) && id < INT16_MAX) ++id;
    return id;
}

OSStatus HMGetHelpMenu(MenuRef* outMenu, MenuItemIndex* outFirstCustomItemIndex) {
    static MenuRef help = nullptr;
    // Made on the first call, and again when the earlier one has been disposed. A help menu merely
    // taken off the bar is still valid and is not put back.
    if (!valid(help)) {
        help = makeMenu(kHMHelpMenuID);
        help->title = u"Help";
        MenuItemRecord search;
        search.text = u"Search";
        help->items.push_back(search);
        InsertMenu(help, 0);
    }
    if (outMenu)
        *outMenu = help;
    // Item 1 is the search entry, so a caller's own items begin at 2.
    if (outFirstCustomItemIndex)
        *outFirstCustomItemIndex = MenuItemIndex(2);
    return noErr;
}

OSStatus ChangeMenuAttributes(MenuRef menu, MenuAttributes set, MenuAttributes clear) {
    if (!valid(menu))
        return menuNotFoundErr;
    // Clearing comes after setting, so a bit given in both ends up clear.
    menu->attributes = (menu->attributes | set) & ~clear;
    return noErr;
}

MenuAttributes GetMenuAttributes(MenuRef menu) {
    return valid(menu) ? menu->attributes : 0;
}

OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title) {
    if (!valid(menu))
        return menuNotFoundErr;
    menu->title = CarbonCharactersOf(title);
    return noErr;
}

OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outTitle) {
    // The menu is judged before the out pointer, so a bad menu with a null pointer gives
    // menuNotFoundErr. The casts give both branches of the choice one type.
    if (!valid(menu) || !outTitle)
        return valid(menu) ? OSStatus(paramErr) : OSStatus(menuNotFoundErr);
    *outTitle = stringOf(menu->title);
    return noErr;
}

EventTargetRef GetMenuEventTarget(MenuRef menu) {
    return valid(menu) ? menu->target : nullptr;
}

UInt32 CountMenuItems(MenuRef menu) {
    return valid(menu) ? UInt32(menu->items.size()) : 0;
}

// --- Items
// --------------------------------------------------------------------------------------------

OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand commandID) {
    if (!valid(menu))
        return menuNotFoundErr;
    MenuItemRecord item;
    item.text = CarbonCharactersOf(text);
    item.attributes = attributes;
    item.command = commandID;
    // The attribute decides the enabled state only at insertion. Later changes go through
    // EnableMenuItem and DisableMenuItem; ChangeMenuItemAttributes leaves this flag alone.
    item.enabled = !(attributes & kMenuItemAttrDisabled);
    // As items count from 1, afterItem is also the index to insert at: 0 puts the item first, 1
    // makes it item 2, and a number past the end appends. Items behind it move up by one number.
    size_t at = std::min<size_t>(afterItem, menu->items.size());
    menu->items.insert(menu->items.begin() + long(at), item);
    return noErr;
}

void DeleteMenuItem(MenuRef menu, MenuItemIndex item) {
    MenuItemRecord* record = itemOf(menu, item);
    if (!record)
        return;
    // Must come before the erase, which destroys the record that holds the only pointer to the
    // image.
    if (record->image)
        CGImageRelease(record->image);
    menu->items.erase(menu->items.begin() + (item - 1));
}

OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes set,
                                  MenuItemAttributes clear) {
    // Item 0 is handled first because itemOf refuses it. These attributes are kept apart and are
    // not merged into those of single items.
    if (item == 0 && valid(menu)) {
        menu->allItems = (menu->allItems | set) & ~clear;
        return noErr;
    }
    MenuItemRecord* record = itemOf(menu, item);
    if (!record)
        return menuItemNotFoundErr;
    record->attributes = (record->attributes | set) & ~clear;
    return noErr;
}

OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item,
                               MenuItemAttributes* outAttributes) {
    if (item == 0 && valid(menu) && outAttributes) {
        *outAttributes = menu->allItems;
        return noErr;
    }
    MenuItemRecord* record = itemOf(menu, item);
    if (!record || !outAttributes)
        return record ? OSStatus(paramErr) : OSStatus(menuItemNotFoundErr);
    *outAttributes = record->attributes;
    return noErr;
}

OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text) {
    MenuItemRecord* record = itemOf(menu, item);
    if (!record)
        return menuItemNotFoundErr;
    record->text = CarbonCharactersOf(text);
    return noErr;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText) {
    MenuItemRecord* record = itemOf(menu, item);
    if (!record || !outText)
        return record ? OSStatus(paramErr) : OSStatus(menuItemNotFoundErr);
    *outText = stringOf(record->text);
    return noErr;
}

OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID) {
    MenuItemRecord* record = itemOf(menu, item);
    if (!record || !outCommandID)
        return record ? OSStatus(paramErr) : OSStatus(menuItemNotFoundErr);
    *outCommandID = record->command;
    return noErr;
}

OSStatus SetMenuItemIconHandle(MenuRef menu, MenuItemIndex item, uint8_t iconType, Handle icon) {
    MenuItemRecord* record = itemOf(menu, item);
    if (!record)
        return menuItemNotFoundErr;
    if (iconType != kMenuCGImageRefType)
        return paramErr;
    // The handle parameter carries the image reference itself for this icon type; null takes the
    // image away.
    auto image = reinterpret_cast<CGImageRef>(icon);
    // The new image is retained before the old one is released, so setting the same image again
    // cannot free it in between.
    if (image)
        CGImageRetain(image);
    if (record->image)
        CGImageRelease(record->image);
    record->image = image;
    return noErr;
}

// No reference is added; the image may go away once the item changes or is deleted.
CGImageRef CarbonGetMenuItemImage(MenuRef menu, MenuItemIndex item) {
    MenuItemRecord* record = itemOf(menu, item);
    return record ? record->image : nullptr;
}

// A null submenu detaches the present one. The submenu may contain this menu again; Mirror::build
// limits how deep it follows.
OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef submenu) {
    MenuItemRecord* record = itemOf(menu, item);
    if (!record)
        return menuItemNotFoundErr;
    if (submenu && !valid(submenu))
        return menuNotFoundErr;
    record->submenu = submenu;
    return noErr;
}

OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outSubmenu) {
    MenuItemRecord* record = itemOf(menu, item);
    if (!record || !outSubmenu)
        return record ? OSStatus(paramErr) : OSStatus(menuItemNotFoundErr);
    *outSubmenu = record->submenu;
    return noErr;
}

void EnableMenuItem(MenuRef menu, MenuItemIndex item) {
    if (item == 0 && valid(menu))
        menu->enabled = true;
    else if (MenuItemRecord* record = itemOf(menu, item))
        record->enabled = true;
}

void DisableMenuItem(MenuRef menu, MenuItemIndex item) {
    if (item == 0 && valid(menu))
        menu->enabled = false;
    else if (MenuItemRecord* record = itemOf(menu, item))
        record->enabled = false;
}

bool IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
    if (item == 0)
        return valid(menu) && menu->enabled;
    MenuItemRecord* record = itemOf(menu, item);
    // Both the item and its menu must be enabled. A record was found only if the menu is valid, so
    // reading the menu last is allowed.
    return record && record->enabled && menu->enabled;
}

void CheckMenuItem(MenuRef menu, MenuItemIndex item, bool checked) {
    if (MenuItemRecord* record = itemOf(menu, item))
        record->checked = checked;
}

bool CarbonIsMenuItemChecked(MenuRef menu, MenuItemIndex item) {
    MenuItemRecord* record = itemOf(menu, item);
    return record && record->checked;
}

OSStatus SetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, int16_t glyph) {
    MenuItemRecord* record = itemOf(menu, item);
    if (!record)
        return menuItemNotFoundErr;
    record->glyph = glyph;
    return noErr;
}

OSStatus GetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, int16_t* outGlyph) {
    MenuItemRecord* record = itemOf(menu, item);
    if (!record || !outGlyph)
        return record ? OSStatus(paramErr) : OSStatus(menuItemNotFoundErr);
    *outGlyph = record->glyph;
    return noErr;
}

void SetItemCmd(MenuRef menu, MenuItemIndex item, uint16_t command) {
    if (MenuItemRecord* record = itemOf(menu, item))
        record->commandKey = command;
}

// The result is written even when the item does not exist, as 0, the same as for an item without a
// key.
void GetItemCmd(MenuRef menu, MenuItemIndex item, uint16_t* outCommand) {
    MenuItemRecord* record = itemOf(menu, item);
    if (outCommand)
        *outCommand = record ? record->commandKey : 0;
}

OSStatus SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, uint8_t modifiers) {
    MenuItemRecord* record = itemOf(menu, item);
    if (!record)
        return menuItemNotFoundErr;
    record->modifiers = modifiers;
    return noErr;
}

OSStatus GetMenuItemModifiers(MenuRef menu, MenuItemIndex item, uint8_t* outModifiers) {
    MenuItemRecord* record = itemOf(menu, item);
    if (!record || !outModifiers)
        return record ? OSStatus(paramErr) : OSStatus(menuItemNotFoundErr);
    *outModifiers = record->modifiers;
    return noErr;
}

// --- The menu bar
// ---------------------------------------------------------------------------------

void InsertMenu(MenuRef menu, MenuID beforeID) {
    auto& bar = menuBar();
    // A menu is on the bar at most once; inserting it again does not move it.
    if (!valid(menu) || std::find(bar.begin(), bar.end(), menu) != bar.end())
        return;
    // With beforeID 0 or an ID not on the bar the search gives the end, so the menu is appended.
    // On a bar of 1, 2, 3, inserting before 2 gives 1, new, 2, 3.
    auto before = std::find_if(bar.begin(), bar.end(),
                               [&](MenuRef m) { return beforeID != 0 && m->id == beforeID; });
    bar.insert(before, menu);
}

// Takes every menu with this ID off the bar, but disposes none of them.
void DeleteMenu(MenuID menuID) {
    auto& bar = menuBar();
    bar.erase(std::remove_if(bar.begin(), bar.end(), [&](MenuRef m) { return m->id == menuID; }),
              bar.end());
}

// Searches the bar only, so a live menu that was never inserted is not found. The first of several
// with the same ID is given.
MenuRef GetMenuHandle(MenuID menuID) {
    for (MenuRef menu : menuBar())
        if (menu->id == menuID)
            return menu;
    return nullptr;
}

std::vector<MenuRef> CarbonMenuBarMenus() {
    return menuBar();
}

// --- Screen updates ------------------------------------------------------------------------------

void DisableScreenUpdates() {
    ++screenUpdatesDisabled();
}

void EnableScreenUpdates() {
    // Disabling nests, and an enable without a matching disable is ignored, so the count never
    // goes below zero.
    if (screenUpdatesDisabled() > 0)
        --screenUpdatesDisabled();
}

int CarbonScreenUpdatesDisabledCount() {
    return screenUpdatesDisabled();
}

// --- Popups --------------------------------------------------------------------------------------

namespace {

bool shown(const MenuItemRecord& item) {
    return !(item.attributes & kMenuItemAttrHidden);
}

bool separator(const MenuItemRecord& item) {
    return (item.attributes & kMenuItemAttrSeparator) != 0;
}

// The window-system menu that shows the Carbon menu; chosen entries map
// back to their menu and item.
struct Mirror {
    // The keys are not retained; they belong to the built menu, which must outlive their use as
    // entries.
    std::map<NSMenuItem*, std::pair<MenuRef, MenuItemIndex>> entries;

    // Returns the menu with one reference for the caller.
    NSMenu* build(MenuRef menu, int depth) {
        auto* ns = new NSMenu(NSUTF8FromUTF16(menu->title));
        // Otherwise NSMenu would decide the enabled state from targets and actions, overriding the
        // one set below.
        ns->setAutoenablesItems(false);
        // Stops submenus that contain each other from recursing without end: a menu at depth 17 is
        // built empty.
        if (depth > 16)
            return ns;
        for (size_t i = 0; i < menu->items.size(); ++i) {
            const MenuItemRecord& item = menu->items[i];
            NSMenuItem* entry =
                separator(item) ? NSMenuItem::separatorItem()
                                : ns->addItemWithTitle(NSUTF8FromUTF16(item.text), nullptr, u"");
            // addItemWithTitle has already added an ordinary entry, while a separator is only
            // created and still has to be added.
            if (separator(item))
                ns->addItem(entry);
            entry->setHidden(!shown(item));
            entry->setEnabled(item.enabled && menu->enabled);
            entry->setState(item.checked ? NSOnState : NSOffState);
            if (item.submenu && valid(item.submenu)) {
                NSMenu* sub = build(item.submenu, depth + 1);
                entry->setSubmenu(sub);
                // The entry holds the submenu from here on, so the reference that build returned
                // is given up.
                sub->release();
            }
            entries[entry] = {menu, MenuItemIndex(i + 1)};
        }
        return ns;
    }
};

// The event's direct object is the MenuRef itself. Handlers run before this returns and may change
// or dispose the menu, so it is not touched after the send.
void sendOpening(MenuRef menu) {
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassMenu, kEventMenuOpening, GetCurrentEventTime(), 0,
                    &event) != noErr)
        return;
    SetEventParameter(event, kEventParamDirectObject, CarbonFourCC("menu"), sizeof menu, &menu);
    SendEventToEventTarget(event, menu->target);
    ReleaseEvent(event);
}

}  // namespace

void SetMenuFlashCount(int16_t count) {
    flashCount() = count;
}

int16_t CarbonGetMenuFlashCount() {
    return flashCount();
}

void CalcMenuSize(MenuRef menu) {
    if (!valid(menu))
        return;
    // 8 is the height without rows. The width is 40 plus 8 for each UTF-16 unit of the longest
    // shown text, but at least 100: 10 units give 120, while 5 give 80 and so 100.
    int height = 8, width = 0;
    for (const MenuItemRecord& item : menu->items) {
        if (!shown(item))
            continue;
        height += separator(item) ? NSMenuWindow::kSeparatorHeight : NSMenuWindow::kRowHeight;
        width = std::max<int>(width, 40 + 8 * int(item.text.size()));
    }
    // Limited before the cast, so a very long menu does not wrap to a negative size.
    menu->height = int16_t(std::min(height, int(INT16_MAX)));
    menu->width = int16_t(std::min(std::max(width, 100), int(INT16_MAX)));
}

int16_t GetMenuHeight(MenuRef menu) {
    return valid(menu) ? menu->height : 0;
}

int16_t GetMenuWidth(MenuRef menu) {
    return valid(menu) ? menu->width : 0;
}

// When a function is set here, PopUpMenuSelect returns its answer in place of tracking the mouse;
// assigning an empty one brings tracking back.
std::function<long(MenuRef, QDPoint)>& CarbonPopUpMenuScript() {
    static std::function<long(MenuRef, QDPoint)> script;
    return script;
}

// Gives the menu ID in the upper 16 bits and the item number in the lower, or 0 when nothing was
// chosen. The last argument is ignored.
long PopUpMenuSelect(MenuRef menu, int16_t top, int16_t left, int16_t) {
    if (!valid(menu))
        return 0;
    sendOpening(menu);
    // An opening handler may have disposed the menu, so it is checked again before it is read.
    if (!valid(menu))
        return 0;
    if (CarbonPopUpMenuScript())
        return CarbonPopUpMenuScript()(menu, QDPoint{top, left});
    // Built after the opening event, so changes its handlers made to the items are shown.
    Mirror mirror;
    NSMenu* ns = mirror.build(menu, 0);
    // Carbon's top counts down from the top of the screen and NSPoint's y counts up from the
    // bottom: on a screen 900 high, top 100 becomes y 800.
    NSMenuItem* chosen =
        NSMenuTracking::track(ns, NSPoint{CGFloat(left), NSScreen::primaryHeight() - CGFloat(top)});
    long answer = 0;
    auto found = chosen ? mirror.entries.find(chosen) : mirror.entries.end();
    // The choice may lie in a submenu, whose own ID is then given, and that menu may have been
    // disposed during tracking. Item 3 of menu 128 gives 128 * 65536 + 3 = 8388611; the cast to
    // uint16_t keeps a negative ID from spreading its sign into the higher bits.
    if (found != mirror.entries.end() && valid(found->second.first))
        answer = long(uint16_t(found->second.first->id)) << 16 | found->second.second;
    ns->release();
    return answer;
}
