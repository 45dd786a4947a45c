// The Menu Manager of the Carbon stand-in: menus with an ID, a title,
// attributes and an event target, holding items with text, attributes, a
// command ID, an enabled and a checked state, a key (character, glyph and
// modifiers), an icon and a hierarchical menu; the Carbon menu bar (the
// menus put into it, in order), the system Help menu, and popup menus,
// which the window-system stand-in's menu windows show and track. A menu is
// told of its opening (kEventMenuOpening) before it is shown.
//
// Item numbers count from 1; item 0 stands for the whole menu where the
// calls allow it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "carbon/carbonapplication.h"
#include "carbon/carbontextengine.h"
#include "coregraphics/cgimage.h"

typedef int16_t MenuID;
typedef uint16_t MenuItemIndex;
typedef UInt32 MenuAttributes;
typedef UInt32 MenuItemAttributes;

enum : MenuAttributes {
    kMenuAttrExcludesMarkColumn = 1u << 0,
    kMenuAttrAutoDisable = 1u << 2,
    kMenuAttrHidden = 1u << 4,
    kMenuAttrCondenseSeparators = 1u << 5,
    kMenuAttrDoNotUseUserCommandKeys = 1u << 7,
};
enum : MenuItemAttributes {
    kMenuItemAttrDisabled = 1u << 0,
    kMenuItemAttrHidden = 1u << 5,
    kMenuItemAttrSeparator = 1u << 6,
    kMenuItemAttrIgnoreMeta = 1u << 8,
};
enum : uint8_t {
    kMenuShiftModifier = 1,
    kMenuOptionModifier = 2,
    kMenuControlModifier = 4,
    kMenuNoCommandModifier = 8,
};
enum : uint8_t { kMenuCGImageRefType = 7 };
enum : MenuID { kHMHelpMenuID = -16490 };
enum : ResType { kMenuResourceType = CarbonFourCC("MENU") };
enum : MenuCommand {
    kHICommandQuit = CarbonFourCC("quit"),
    kHICommandAbout = CarbonFourCC("abou"),
};
enum : OSStatus { menuNotFoundErr = -5623 };

// A new menu with one reference; the ID need not be unique.
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu);
// The older maker: the title as a Pascal string (length byte first).
MenuRef NewMenu(MenuID menuID, const unsigned char* title);
void DisposeMenu(MenuRef menu);
bool CarbonIsValidMenu(MenuRef menu);
// An ID no menu has; for 'MENU' from 128 up.
int16_t Unique1ID(ResType type);
// The system Help menu and the first item after its own.
OSStatus HMGetHelpMenu(MenuRef* outMenu, MenuItemIndex* outFirstCustomItemIndex);

OSStatus ChangeMenuAttributes(MenuRef menu, MenuAttributes set, MenuAttributes clear);
MenuAttributes GetMenuAttributes(MenuRef menu);
OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title);
OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outTitle);
EventTargetRef GetMenuEventTarget(MenuRef menu);
UInt32 CountMenuItems(MenuRef menu);

// Inserts after the item (0: first); a null text gives an empty one.
OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand commandID);
void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
// Item 0: the attributes the menu gives all its items.
OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes set,
                                  MenuItemAttributes clear);
OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes* outAttributes);
OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text);
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText);
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID);
// The icon as a CGImageRef handle (kMenuCGImageRefType), retained.
OSStatus SetMenuItemIconHandle(MenuRef menu, MenuItemIndex item, uint8_t iconType, Handle icon);
CGImageRef CarbonGetMenuItemImage(MenuRef menu, MenuItemIndex item);
OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef submenu);
OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outSubmenu);
// Item 0: the whole menu.
void EnableMenuItem(MenuRef menu, MenuItemIndex item);
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
bool IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
void CheckMenuItem(MenuRef menu, MenuItemIndex item, bool checked);
bool CarbonIsMenuItemChecked(MenuRef menu, MenuItemIndex item);
OSStatus SetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, int16_t glyph);
OSStatus GetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, int16_t* outGlyph);
void SetItemCmd(MenuRef menu, MenuItemIndex item, uint16_t command);
void GetItemCmd(MenuRef menu, MenuItemIndex item, uint16_t* outCommand);
OSStatus SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, uint8_t modifiers);
OSStatus GetMenuItemModifiers(MenuRef menu, MenuItemIndex item, uint8_t* outModifiers);

// --- The menu bar -------------------------------------------------------------------------------
// Puts the menu into the bar before the menu of the ID (0 or an ID not in
// the bar: at the end); a menu already there stays where it is.
void InsertMenu(MenuRef menu, MenuID beforeID);
// Takes the menu of the ID out of the bar.
void DeleteMenu(MenuID menuID);
// The menu of the ID in the bar, or null.
MenuRef GetMenuHandle(MenuID menuID);
// The bar's menus in order.
std::vector<MenuRef> CarbonMenuBarMenus();

// --- Screen updates -----------------------------------------------------------------------------
void DisableScreenUpdates();
void EnableScreenUpdates();
// The nesting of DisableScreenUpdates not yet enabled again.
int CarbonScreenUpdatesDisabledCount();

// --- Popups -------------------------------------------------------------------------------------
void SetMenuFlashCount(int16_t count);
int16_t CarbonGetMenuFlashCount();
// The size of the menu as shown (from its visible items).
void CalcMenuSize(MenuRef menu);
int16_t GetMenuHeight(MenuRef menu);
int16_t GetMenuWidth(MenuRef menu);
// Shows the menu with its top-left at the global point (the popUpItem
// under the mouse) and answers the choice: the chosen menu's ID in the
// high 16 bits and the item in the low ones, 0 when nothing was chosen.
long PopUpMenuSelect(MenuRef menu, int16_t top, int16_t left, int16_t popUpItem);
// While set, popups answer this in place of a menu window (the menu and
// the global top-left point).
std::function<long(MenuRef, QDPoint)>& CarbonPopUpMenuScript();
