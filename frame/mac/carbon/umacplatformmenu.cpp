/*
 * Carries framework menus over to the Carbon Menu Manager and brings the user's choice back.
 * createCarbonPlatformMenu picks the constructor by the owner's class; the flags set there steer
 * later calls, since a menu bar has no Carbon menu of its own here and the Help menu is shared
 * with the system. Item calls turn a framework index into a one-based Carbon item, shifted by
 * itemOffset. insertItem stores the entry's ID as the command ID, which popup reads back to find
 * the chosen entry. Menu IDs come from a process-wide set, except for a hosted framework and the
 * Help menu.
 */
#include "frame/mac/carbon/umacplatformmenu.h"

#include <algorithm>
#include <string>

#include "base/bitset.h"
#include "base/fstring.h"
#include "containers/translatedstring.h"
#include "frame/mac/carbon/ucarboneventhandler.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubitmap.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"
#include "gui/views/ucursor.h"
#include "gui/views/udesktop.h"

namespace Kestrovan {

namespace {

// The menu IDs this process hands out.
FIDSet& menuIDs() {
    static FIDSet set(UMacPlatformMenu::kFirstMenuID, UMacPlatformMenu::kMenuIDStep);
    return set;
}

// The first free item of the system Help menu, less one.
int16& helpFirstFree() {
    static int16 first = 0;
    return first;
}

TranslatedString aboutText{u"About %s...", {}};

constexpr MenuCommand kPreferencesCommand = kHICommandPreferences;
constexpr MenuCommand kApplicationCommands[] = {kHICommandPreferences, kHICommandQuit,
                                                kHICommandAbout};

// Null text becomes an empty string. The caller owns the result and releases it.
CFStringRef stringOf(const char16* text) {
    return String(text ? text : u"").toCFString();
}

// The menu's ID: the Menu Manager's for a hosted framework, else one of
// the process's set.
int32 takeMenuID(bool& fromSet) {
    UApplication* application = getApplication();
    // The destructor gives an ID back only when fromSet is true; one from Unique1ID never belonged
    // to the set. Without an application the set is used.
    fromSet = !(application && application->getModeWord() == 3);
    return fromSet ? menuIDs().allocateID() : Unique1ID(kMenuResourceType);
}

// With a null menu the Menu Manager looks the command up by its ID, so no menu reference is
// needed.
void setCommandsEnabled(bool enabled) {
    for (MenuCommand command : kApplicationCommands) {
        if (enabled)
            EnableMenuCommand(nullptr, command);
        else
            DisableMenuCommand(nullptr, command);
    }
}

}  // namespace

// --- Keys -------------------------------------------------------------------------------------

int16 UMacPlatformMenu::keyGlyphOf(const UKeyCode& key) {
    // A key with a character is shown by that character; 0 means no glyph, here and for virtual
    // keys without an entry below.
    if (key.character != 0)
        return 0;
    switch (key.virtualKey) {
        case 2:
            return 2;
        case 3:
            return 28;
        case 4:
            return 11;
        case 6:
            return 27;
        case 7:
            return 9;
        case 11:
            return 100;
        case 12:
            return 104;
        case 13:
            return 101;
        case 14:
            return 106;
        case 15:
            return 98;
        case 16:
            return 107;
        case 19:
            return 4;
        case 22:
            return 10;
        case 23:
            return 103;
        case 65:
        case 66:
        case 67:
            // Three consecutive keys map to consecutive glyphs: 66 gives 136.
            return int16(135 + (key.virtualKey - 65));
        default:
            break;
    }
    // Twelve consecutive keys map to glyphs 111 to 122: 45 gives 116.
    if (key.virtualKey >= 40 && key.virtualKey <= 51)
        return int16(111 + (key.virtualKey - 40));
    return 0;
}

uint8 UMacPlatformMenu::keyModifiersOf(const UKeyCode& key) {
    uint8 modifiers = 0;
    // The Menu Manager assumes the Command key unless told otherwise, so this test is inverted. A
    // key with Shift alone yields the no-Command and Shift bits, and one without modifiers still
    // yields the no-Command bit.
    if (!(key.modifiers & UKeyCode::kCommand))
        modifiers |= kMenuNoCommandModifier;
    if (key.modifiers & UKeyCode::kShift)
        modifiers |= kMenuShiftModifier;
    if (key.modifiers & UKeyCode::kOption)
        modifiers |= kMenuOptionModifier;
    if (key.modifiers & UKeyCode::kControl)
        modifiers |= kMenuControlModifier;
    return modifiers;
}

// --- Making and destroying
// ------------------------------------------------------------------------

UMacPlatformMenu::UMacPlatformMenu(UMenu* menu) {
    const char16* title = menu ? menu->getTitle() : nullptr;
    // An untitled menu, such as the one makeApplicationMenu creates, takes this path. kNewMenu
    // later keeps insertItem from installing the event handler on it.
    if (!title || !*title) {
        menuId = takeMenuID(idFromSet);
        const unsigned char empty[1] = {0};
        menuRef = NewMenu(MenuID(menuId), empty);
        flags = kOwnMenu | kNewMenu;
        return;
    }
    // The Help menu is borrowed from the system, so kOwnMenu stays unset and the destructor does
    // not dispose of it.
    if (menu->getName() == kHelpMenuName) {
        MenuItemIndex first = 0;
        if (HMGetHelpMenu(&menuRef, &first) == noErr && menuRef) {
            menuId = kHMHelpMenuID;
            flags |= kHelpMenu;
            // The count of items before the first free one: if that is item 4, the offset is 3 and
            // the entry at index 0 becomes item 4.
            helpFirstFree() = int16(first - 1);
            ChangeMenuAttributes(menuRef, kMenuAttrCondenseSeparators, 0);
        } else {
            // With a null menuRef, later item inserts and removals return false.
            menuRef = nullptr;
        }
        return;
    }
    menuId = takeMenuID(idFromSet);
    // On failure the ID stays taken until the destructor returns it; kOwnMenu is not set, so no
    // menu is disposed of.
    if (CreateNewMenu(MenuID(menuId), 0, &menuRef) != noErr || !menuRef) {
        menuRef = nullptr;
        return;
    }
    flags |= kOwnMenu;
    // Auto-disable dims the title when all items are disabled. The last attribute keeps key
    // equivalents the user defined in the system from replacing the framework's own.
    ChangeMenuAttributes(
        menuRef,
        kMenuAttrCondenseSeparators | kMenuAttrAutoDisable | kMenuAttrDoNotUseUserCommandKeys, 0);
    // Item 0 stands for the menu itself. Ignoring meta characters keeps signs such as a slash or
    // parenthesis in the title as plain text.
    ChangeMenuItemAttributes(menuRef, 0, kMenuItemAttrIgnoreMeta, 0);
    CFStringRef string = stringOf(title);
    SetMenuTitleWithCFString(menuRef, string);
    if (string)
        CFRelease(string);
}

UMacPlatformMenu::UMacPlatformMenu(UMenuBar* bar) {
    flags = kMenuBar;
    // Comes before the standard items are searched for, so the new menu is among those walked
    // below.
    if (bar && !bar->getApplicationMenu())
        makeApplicationMenu(bar);
    // All three commands start disabled; only those for which a menu holds the matching item are
    // enabled again below.
    setCommandsEnabled(false);
    if (!bar)
        return;
    static const struct {
        const char* name;
        MenuCommand command;
    } standard[] = {{kPreferencesItemName, kPreferencesCommand},
                    {kQuitItemName, kHICommandQuit},
                    {kAboutItemName, kHICommandAbout}};
    // Walks a copy of the list, so a change to the bar's own list during removal cannot invalidate
    // the loop.
    for (UMenu* menu : std::vector<UMenu*>(bar->getMenus())) {
        for (const auto& item : standard) {
            if (UMenuItem* found = menu->findItemByName(item.name)) {
                EnableMenuCommand(nullptr, item.command);
                // The item leaves the framework menu because the system's application menu already
                // offers the command.
                menu->removeItem(found);
            }
        }
    }
}

void UMacPlatformMenu::makeApplicationMenu(UMenuBar* bar) {
    auto* menu = new UMenu(u"");
    std::u16string about = TranslatedString::get(aboutText);
    UApplication* application = getApplication();
    String name;
    if (application)
        name = application->getApplicationName();
    // 65001 is the UTF-8 code page: the name is converted to UTF-16 to fit the text around it.
    name.widen(65001);
    const char16* chars = name.chars16();
    size_t at = about.find(u"%s");
    // A name of Demo gives "About Demo...". Without a name the placeholder becomes empty, and a
    // translation without placeholder stays as it is.
    if (at != std::u16string::npos)
        about.replace(at, 2, chars ? chars : u"");
    menu->addCommandItem(about.c_str(), UApplication::kAboutTag, application);
    menu->addSeparator();
    const std::vector<UMenu*>& menus = bar->getMenus();
    // Goes in front of the first menu; an empty bar has none to name, so null is passed.
    bar->insertMenu(menu, menus.empty() ? nullptr : menus.front());
    bar->setApplicationMenu(menu);
}

UMacPlatformMenu::~UMacPlatformMenu() {
    // The handler holds the framework menu as its data, so it must go before that pointer can
    // become stale.
    if (menuHandler)
        RemoveEventHandler(menuHandler);
    // Each deletion moves the following items up, so the same position is deleted again: with
    // offset 3 and two entries, item 4 goes twice.
    if (flags & kHelpMenu) {
        // The system Help menu stays: the items of this object's entries
        // leave it.
        for (; helpItems > 0; --helpItems) DeleteMenuItem(menuRef, MenuItemIndex(itemOffset() + 1));
        return;
    }
    if (flags & kMenuBar)
        return;
    if (flags & kOwnMenu) {
        // Takes the menu out of the current menu list by its ID while the reference is still
        // valid; disposing of it comes after.
        DeleteMenu(MenuID(menuId));
        // The Carbon menu goes with its object: nothing may reach the
        // framework menu through it any more.
        DisposeMenu(menuRef);
    }
    // The ID returns last, so a new menu cannot be given it while the old one is still listed.
    if (idFromSet)
        menuIDs().releaseID(menuId);
}

int32 UMacPlatformMenu::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IPlatformMenu>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

// Null for a null argument or an object of another class. The result is borrowed and lives only as
// long as its owner keeps it.
UMacPlatformMenu* UMacPlatformMenu::fromPlatformMenu(IPlatformMenu* platform) {
    FObject* object = platform ? FObject::unknownToObject(platform) : nullptr;
    if (!object)
        return nullptr;
    object->dropReference();  // its menu holds it
    return object->isOfClass("UMacPlatformMenu", true) ? static_cast<UMacPlatformMenu*>(object)
                                                       : nullptr;
}

// Framework index i is Carbon item i + offset + 1: in a Help menu with offset 3, index 2 is item
// 6. Other menus have offset 0.
int32 UMacPlatformMenu::itemOffset() const {
    return (flags & kHelpMenu) ? helpFirstFree() : 0;
}

// --- Items
// -------------------------------------------------------------------------------------------

void UMacPlatformMenu::applyItemAspect(MenuItemIndex item, UMenuItem* entry, int32 what) {
    switch (what) {
        case UMenuItem::kTitle:
            if (entry->isSeparator()) {
                ChangeMenuItemAttributes(menuRef, item, kMenuItemAttrSeparator, 0);
            } else {
                // Clears the separator attribute first, since the entry may have been a separator
                // until now.
                ChangeMenuItemAttributes(menuRef, item, 0, kMenuItemAttrSeparator);
                CFStringRef string = stringOf(entry->getTitle());
                SetMenuItemTextWithCFString(menuRef, item, string);
                if (string)
                    CFRelease(string);
            }
            break;
        case UMenuItem::kEnabledState:
            if (entry->isEnabled())
                EnableMenuItem(menuRef, item);
            else
                DisableMenuItem(menuRef, item);
            break;
        case UMenuItem::kCheckedState:
            CheckMenuItem(menuRef, item, entry->isChecked());
            break;
        case UMenuItem::kKey: {
            UKeyCode key;
            // An entry without a key gets an empty one, so an earlier glyph and character are
            // cleared rather than left in place.
            if (!entry->getKey(key))
                key = UKeyCode();
            const int16 glyph = keyGlyphOf(key);
            SetMenuItemKeyGlyph(menuRef, item, glyph);
            // Virtual key 45 without a character sends 116 to both calls; a key with the character
            // S sends glyph 0 and then S.
            SetItemCmd(menuRef, item, glyph ? uint16(glyph) : uint16(key.character));
            SetMenuItemModifiers(menuRef, item, keyModifiersOf(key));
            break;
        }
        case UMenuItem::kHiddenState:
            if (entry->isHidden())
                ChangeMenuItemAttributes(menuRef, item, kMenuItemAttrHidden, 0);
            else
                ChangeMenuItemAttributes(menuRef, item, 0, kMenuItemAttrHidden);
            break;
        default:
            break;
    }
}

// On a menu bar the entry stands for a whole menu and index is not used; elsewhere it becomes an
// item at index. A bar refuses an entry whose submenu has no Carbon menu.
bool UMacPlatformMenu::insertItem(UMenuItem* entry, int32 index, UMenu* before) {
    if (!entry)
        return false;
    if (flags & kMenuBar) {
        UMenu* menu = entry->getSubMenu();
        UMacPlatformMenu* sub = menu ? fromPlatformMenu(menu->getPlatformMenu()) : nullptr;
        if (!sub || !sub->menuRef)
            return false;
        // The menuHandler check keeps a menu inserted a second time from getting a second handler.
        if (!(sub->flags & (kNewMenu | kHelpMenu)) && !sub->menuHandler) {
            static const EventTypeSpec kinds[] = {{kEventClassMenu, kEventMenuMatchKey},
                                                  {kEventClassMenu, kEventMenuOpening}};
            InstallEventHandler(GetMenuEventTarget(sub->menuRef), menuEvents, 2, kinds, menu,
                                &sub->menuHandler);
        }
        // The system already shows its Help menu in the bar, so nothing is inserted.
        if (sub->flags & kHelpMenu)
            return true;
        // An ID of 0 puts the menu after those already in the bar.
        InsertMenu(sub->menuRef, MenuID(before ? before->getNativeMenu() : 0));
        return true;
    }
    if (!menuRef || index < 0)
        return false;
    // Carbon inserts after the given item, so index 0 with offset 0 means in front of the first
    // one.
    const MenuItemIndex after = MenuItemIndex(index + itemOffset());
    OSStatus status;
    if (entry->isSeparator()) {
        status = InsertMenuItemTextWithCFString(menuRef, nullptr, after, kMenuItemAttrSeparator, 0);
    } else {
        const char16* title = entry->getTitle();
        CFStringRef string = title && *title ? stringOf(title) : nullptr;
        // The item ID travels as the command ID; popup depends on it to get from a Carbon item
        // back to the entry.
        status = InsertMenuItemTextWithCFString(menuRef, string, after, kMenuItemAttrIgnoreMeta,
                                                MenuCommand(entry->getItemId()));
        if (string)
            CFRelease(string);
    }
    if (status != noErr)
        return false;
    // Counted only after a successful insert, because the destructor deletes exactly this many
    // items.
    if (flags & kHelpMenu)
        helpItems++;
    const MenuItemIndex item = MenuItemIndex(after + 1);
    if (CmObject* icon = entry->getIcon(); icon && icon->isOfClass("UBitmap", true)) {
        if (CGImageRef image = static_cast<UBitmap*>(icon)->getCGImage()) {
            // The call takes a Handle whatever the icon type, hence the casts; kMenuCGImageRefType
            // says what the pointer really is.
            SetMenuItemIconHandle(
                menuRef, item, kMenuCGImageRefType,
                reinterpret_cast<Handle>(const_cast<void*>(static_cast<const void*>(image))));
            CGImageRelease(image);
        }
    }
    if (UMenu* submenu = entry->getSubMenu())
        if (UMacPlatformMenu* sub = fromPlatformMenu(submenu->getPlatformMenu()))
            SetMenuItemHierarchicalMenu(menuRef, item, sub->menuRef);
    // The title is not in this list because the insert above has already set the text or the
    // separator.
    for (int32 what : {UMenuItem::kKey, UMenuItem::kEnabledState, UMenuItem::kCheckedState,
                       UMenuItem::kHiddenState})
        applyItemAspect(item, entry, what);
    return true;
}

bool UMacPlatformMenu::removeItem(UMenuItem* entry, int32 index) {
    if (flags & kMenuBar) {
        // The menu's own Carbon menu leaves the bar.
        UMenu* menu = entry ? entry->getSubMenu() : nullptr;
        UMacPlatformMenu* sub = menu ? fromPlatformMenu(menu->getPlatformMenu()) : nullptr;
        // The Help menu belongs to the system and stays in the bar; the call still returns true.
        if (sub && !(sub->flags & kHelpMenu))
            DeleteMenu(MenuID(sub->menuId));
        return true;
    }
    if (!menuRef || index < 0)
        return false;
    const MenuItemIndex item = MenuItemIndex(index + itemOffset() + 1);
    // An index past the last item must not lower the count, or the destructor would leave an entry
    // behind in the Help menu.
    if ((flags & kHelpMenu) && item <= CountMenuItems(menuRef) && helpItems > 0)
        helpItems--;
    DeleteMenuItem(menuRef, item);
    return true;
}

bool UMacPlatformMenu::updateItem(UMenuItem* entry, int32 what) {
    if (!entry)
        return false;
    // An entry with a submenu shows in two places: the submenu's own title and state change here,
    // then the item in the parent menu below, unless this is a bar.
    if (UMenu* submenu = entry->getSubMenu()) {
        if (UMacPlatformMenu* sub = fromPlatformMenu(submenu->getPlatformMenu());
            sub && sub->menuRef) {
            if (what == UMenuItem::kTitle) {
                CFStringRef string = stringOf(entry->getTitle());
                SetMenuTitleWithCFString(sub->menuRef, string);
                if (string)
                    CFRelease(string);
            } else if (what == UMenuItem::kEnabledState) {
                // Item 0 addresses the submenu as a whole.
                if (entry->isEnabled())
                    EnableMenuItem(sub->menuRef, 0);
                else
                    DisableMenuItem(sub->menuRef, 0);
            } else if (what == UMenuItem::kHiddenState) {
                const MenuAttributes hidden = kMenuAttrHidden;
                // The second argument sets attributes and the third clears them, so hiding and
                // showing swap the two.
                ChangeMenuAttributes(sub->menuRef, entry->isHidden() ? hidden : 0,
                                     entry->isHidden() ? 0 : hidden);
            }
        }
        if (flags & kMenuBar)
            return true;
    }
    if (flags & kMenuBar)
        return true;
    UMenu* parent = entry->getParentUMenu();
    if (!menuRef || !parent)
        return true;
    // A negative position means the entry has no Carbon item to change; the update then still
    // succeeds.
    const int32 position = parent->getNativePosition(entry);
    if (position >= 0)
        applyItemAspect(MenuItemIndex(position + itemOffset() + 1), entry, what);
    return true;
}

void UMacPlatformMenu::updateItemStates(UMenu* menu) {
    if (!menu)
        return;
    // The copy keeps the loop valid if a notification changes the menu's items.
    for (UMenuItem* entry : std::vector<UMenuItem*>(menu->getItemArray()))
        entry->notifyChanged(UMenuItem::kEnabledState);
}

// Carbon nests these calls, so each disable needs its enable or the screen stays frozen for a
// while.
void UMacPlatformMenu::enableUpdates(bool enable) {
    if (enable)
        EnableScreenUpdates();
    else
        DisableScreenUpdates();
}

bool UMacPlatformMenu::disableApplicationCommands(bool disable) {
    // Acts only on a bar, since the commands belong to the whole application; other menus just
    // return true.
    if (flags & kMenuBar)
        setCommandsEnabled(!disable);
    return true;
}

// --- Events and popups
// --------------------------------------------------------------------------------

OSStatus UMacPlatformMenu::menuEvents(EventHandlerCallRef, EventRef event, void* data) {
    auto* menu = static_cast<UMenu*>(data);
    UCarbonEventHandler* handler = UCarbonEventHandler::fromPlatform();
    // Saved and put back at the end, so an event handled inside another leaves the outer one
    // current again.
    EventRef previous = handler ? handler->getCurrentEvent() : nullptr;
    if (handler)
        handler->setCurrentEvent(event);
    OSStatus result = eventNotHandledErr;
    if (GetEventClass(event) == kEventClassMenu) {
        if (GetEventKind(event) == kEventMenuOpening) {
            UController* controller = UController::peekInstance();
            // Skipped while the popup flag is set. The result stays eventNotHandledErr, so Carbon
            // goes on opening the menu.
            if (menu && !(controller && controller->getPopupMenuFlag()))
                menu->canSelect();
        } else if (GetEventKind(event) == kEventMenuMatchKey) {
            // Tells the Menu Manager that no item matches, so Carbon does not choose an item by
            // its key equivalent.
            result = menuItemNotFoundErr;
        }
    }
    // The event is not kept past its handling.
    if (handler)
        handler->setCurrentEvent(previous);
    return result;
}

UMenuItem* UMacPlatformMenu::popup(UMenu* menu, const Point& where, UView*) {
    UMacPlatformMenu* shown = menu ? fromPlatformMenu(menu->getPlatformMenu()) : nullptr;
    if (!shown || !shown->menuRef)
        return nullptr;
    // A chosen item does not blink, so the call returns without that delay.
    SetMenuFlashCount(0);
    Point at = where;
    Rect screen(0, 0, 0, 0);
    if (UDesktop* desktop = UDesktop::peekInstance()) {
        // A point on no screen falls back to screen 0.
        int32 index = desktop->findScreenIndex(where);
        desktop->getScreenRect(index < 0 ? 0 : index, screen, false);
    }
    CalcMenuSize(shown->menuRef);
    const int32 height = GetMenuHeight(shown->menuRef);
    // Leaves room for the menu below the point: on a screen from 0 to 800 a menu 200 high lowers
    // the bottom to 594, so the point goes no further than 593. A menu too tall for the screen
    // just keeps 72 free.
    if (height + 6 < screen.bottom - screen.top)
        screen.bottom -= height + 6;
    else
        screen.bottom -= 72;
    // Without a desktop the rectangle is empty and the point is used as given; clamping needs a
    // valid range.
    if (screen.right > screen.left && screen.bottom > screen.top) {
        at.h = std::clamp(at.h, screen.left, screen.right - 1);
        at.v = std::clamp(at.v, screen.top, screen.bottom - 1);
    }
    // Takes top before left, and item 1 opens at the point.
    long chosen = PopUpMenuSelect(shown->menuRef, int16(at.v), int16(at.h), 1);
    UMenuItem* entry = nullptr;
    if (chosen) {
        // The high half is the menu ID and the low half the item: 0x00050003 is item 3 of menu 5.
        // Zero means nothing was chosen.
        const int16 id = int16(chosen >> 16);
        const MenuItemIndex item = MenuItemIndex(chosen & 0xFFFF);
        // The choice may come from a submenu, whose ID then differs from the shown menu's.
        UMenu* owner = int16(shown->menuId) == id ? menu : menu->findMenuByNativeMenu(id);
        UMacPlatformMenu* platform = owner ? fromPlatformMenu(owner->getPlatformMenu()) : nullptr;
        MenuCommand command = 0;
        if (platform && GetMenuItemCommandID(platform->menuRef, item, &command) == noErr)
            entry = owner->findItemById(int32(command));
    }
    if (UDesktop* desktop = UDesktop::peekInstance())
        desktop->getCurrentPlatformCursor();
    else
        UCursor::setCursorByName("arrow");
    if (UController* controller = UController::peekInstance())
        controller->setPopupMenuFlag(0);
    return entry;
}

// Returns a new object for a menu or a menu bar, and null for a null owner or one of another
// class.
IPlatformMenu* createCarbonPlatformMenu(CmObject* owner) {
    if (!owner)
        return nullptr;
    if (owner->isOfClass("UMenu", true))
        return new UMacPlatformMenu(static_cast<UMenu*>(owner));
    if (owner->isOfClass("UMenuBar", true))
        return new UMacPlatformMenu(static_cast<UMenuBar*>(owner));
    return nullptr;
}

}  // namespace Kestrovan
