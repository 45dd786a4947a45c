/*
 * Backs framework menus, menu bars and their entries with native menus. A framework entry becomes
 * a native item that points back to it; later updates find the item by that pointer, and a user's
 * choice travels back through the item's select action. That action runs the entry at once or,
 * while a popup of its root menu is open, stores it for popup() to return. A menu bar adopts the
 * application's main menu and records its first two submenus in file-wide pointers, so it must
 * exist before a help menu that is to reuse the native one. Static initialisation installs the
 * factory that picks Cocoa or Carbon menus.
 */
#include "frame/mac/cocoaplatformmenu.h"

#include <cwctype>

#include "appkit/nsapplication.h"
#include "appkit/nsfont.h"
#include "appkit/nsimage.h"
#include "appkit/nspopupbuttoncell.h"
#include "appkit/nsscreen.h"
#include "appkit/nsstringobject.h"
#include "appkit/nswindow.h"
#include "corefoundation/cfbundle.h"
#include "coregraphics/cgimage.h"
#include "frame/mac/carbon/umacplatformmenu.h"
#include "frame/mac/cocoaconversions.h"
#include "frame/mac/cocoawindow.h"
#include "gui/graphics/ubitmap.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"
#include "gui/views/udesktop.h"
#include "gui/views/uview.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// Both pointers are borrowed from the main menu, with no reference taken, and stay null until a
// menu bar object has been made.
NSMenu* theApplicationMenu = nullptr;
NSMenu* theHelpMenu = nullptr;

// The entries that send a standard action to the first responder.
struct StandardAction {
    const char* name;
    SEL action;
};
const StandardAction standardActions[] = {
    {"kCloseMenuItem", "performClose:"},
    {"kSaveMenuItem", "saveDocument:"},
    {"kSaveAsMenuItem", "saveDocumentAs:"},
    {"kRevertMenuItem", "revertDocumentToSaved:"},
    {"kUndoMenuItem", "undo:"},
    {"kRedoMenuItem", "redo:"},
    {"kCutMenuItem", "cut:"},
    {"kCopyMenuItem", "copy:"},
    {"kPasteMenuItem", "paste:"},
    {"kDeleteMenuItem", "delete:"},
    {"kSelectAllMenuItem", "selectAll:"},
};

// The names whose native entries are always hidden.
bool isAlwaysHidden(const std::string& name) {
    return name == kQuitItemName || name == kPreferencesItemName || name == kAboutItemName ||
           name == kHelpItemName;
}

std::string utf8(const char16* text) {
    return text ? NSUTF8FromUTF16(text) : std::string();
}

// The outermost menu above the entry (null without a parent menu).
UMenu* rootMenuOf(UMenuItem* entry) {
    // The popup flag and the chosen entry live in the platform menu of the outermost menu, so
    // select() and validateMenuItem() have to climb there even from an entry deep in submenus.
    UMenu* root = entry ? entry->getParentUMenu() : nullptr;
    while (root && root->getParentUMenu()) root = root->getParentUMenu();
    return root;
}

CocoaPlatformMenu* cocoaOf(UMenu* menu) {
    return menu ? CocoaPlatformMenu::fromPlatformMenu(menu->getPlatformMenu()) : nullptr;
}

// The native entry of nativeMenu that carries the entry.
NSMenuItem* nativeItemOf(NSMenu* nativeMenu, UMenuItem* entry) {
    if (!nativeMenu)
        return nullptr;
    // The match is by identity, not by title or position. Separators are made by separatorItem()
    // and carry no entry, so the cast skips them and they are not found here.
    for (NSMenuItem* item : nativeMenu->itemArray())
        if (auto* own = dynamic_cast<DWQLCocoa1250611512_MenuItem*>(item))
            if (own->uMenuItem() == entry)
                return item;
    return nullptr;
}

void replaceApplicationName(NSMenu* menu, const std::string& name) {
    if (!menu)
        return;
    static const std::string placeholder = "NewApplication";
    for (NSMenuItem* item : menu->itemArray()) {
        std::string title = item->title();
        // The search goes on behind the inserted name, so a name that itself contains the
        // placeholder cannot make the loop endless. An empty name simply cuts the placeholder out.
        for (size_t at = title.find(placeholder); at != std::string::npos;
             at = title.find(placeholder, at + name.size()))
            title.replace(at, placeholder.size(), name);
        item->setTitle(title);
    }
}

}  // namespace

// Keys

std::u16string keyEquivalentOf(const UKeyCode& key) {
    // AppKit reads an upper-case key equivalent as one typed with Shift. Letters are therefore
    // lowered, and Shift comes solely from the modifier mask.
    auto lowered = [](char16 c) -> std::u16string {
        if (!c)
            return std::u16string();
        return std::u16string(1, char16(std::towlower(wint_t(c))));
    };
    uint8 vk = key.virtualKey;
    // Without a virtual key in 1 to 127 the character decides; with one, the character is ignored.
    if (vk == 0 || vk >= 128)
        return lowered(key.character);
    // Keys without a printable character are given to AppKit as its function-key characters, code
    // points from U+F700 upward; the others here use plain control characters or a space.
    switch (vk) {
        case 1:
            return u"\u0008";
        case 2:
            return u"\u0009";
        case 3:
            return u"\uF739";
        case 4:
            return u"\u000D";
        case 5:
            return u"\uF730";
        case 6:
            return u"\u001B";
        case 7:
            return u" ";
        case 8:
            return u"\uF740";
        case 9:
            return u"\uF72B";
        case 10:
            return u"\uF729";
        case 11:
            return u"\uF702";
        case 12:
            return u"\uF700";
        case 13:
            return u"\uF703";
        case 14:
            return u"\uF701";
        case 15:
            return u"\uF72C";
        case 16:
            return u"\uF72D";
        case 17:
            return u"\uF741";
        case 18:
            return u"\uF738";
        case 21:
            return u"\uF727";
        case 22:
            return u"\uF728";
        case 23:
            return u"\uF746";
        default:
            break;
    }
    // Twelve consecutive virtual keys map to consecutive code points, F1 to F12: 40 gives U+F704,
    // 43 gives U+F707 and 51 gives U+F70F.
    if (vk >= 40 && vk <= 51)
        return std::u16string(1, char16(0xF704 + (vk - 40)));
    // A virtual key with no case above, such as 19 or 30, yields an empty string and so no
    // shortcut; the character is not tried as a substitute.
    return std::u16string();
}

NSUInteger keyEquivalentMaskOf(const UKeyCode& key) {
    NSUInteger mask = 0;
    if (key.modifiers & UKeyCode::kShift)
        mask |= NSShiftKeyMask;
    if (key.modifiers & UKeyCode::kOption)
        mask |= NSAlternateKeyMask;
    if (key.modifiers & UKeyCode::kCommand)
        mask |= NSCommandKeyMask;
    if (key.modifiers & UKeyCode::kControl)
        mask |= NSControlKeyMask;
    return mask;
}

// The result tells whether the aspect is one this function knows, not whether the native item
// changed. Callers have to pass the native item that belongs to the entry, since that is not
// checked.
bool applyMenuItemAspect(NSMenuItem* native, UMenuItem* entry, int32 what) {
    if (!native || !entry)
        return false;
    switch (what) {
        case UMenuItem::kTitle:
            native->setTitle(utf8(entry->getTitle()));
            return true;
        case UMenuItem::kEnabledState:
            native->setEnabled(entry->isEnabled());
            return true;
        case UMenuItem::kCheckedState:
            native->setState(entry->isChecked() ? NSOnState : NSOffState);
            return true;
        case UMenuItem::kMnemonic:
            return true;
        case UMenuItem::kKey: {
            UKeyCode key;
            if (entry->getKey(key)) {
                native->setKeyEquivalent(keyEquivalentOf(key));
                native->setKeyEquivalentModifierMask(keyEquivalentMaskOf(key));
            } else {
                // An empty string takes away a shortcut set earlier. The modifier mask is left as
                // it was, because it means nothing without a key.
                native->setKeyEquivalent(std::u16string());
            }
            return true;
        }
        case UMenuItem::kHiddenState:
            // The name rule outranks the entry's own state: showing such an entry in the framework
            // still leaves its native item hidden.
            native->setHidden(isAlwaysHidden(entry->getName()) || entry->isHidden());
            return true;
        default:
            return false;
    }
}

// The native entries

DWQLCocoa1250611512_MenuItem::DWQLCocoa1250611512_MenuItem(const std::string& title)
    : NSMenuItem(title, "select:", std::u16string()) {}

NSMenuItem* DWQLCocoa1250611512_MenuItem::initWithUMenuItem(UMenuItem* entry) {
    if (!entry)
        return nullptr;
    if (entry->isSeparator())
        return NSMenuItem::separatorItem();
    auto* item = new DWQLCocoa1250611512_MenuItem(utf8(entry->getTitle()));
    // Being its own target, the item receives "select:" itself, through tryToPerform() and on to
    // select().
    item->setTarget(item);
    item->setTag(entry->getItemTag());
    item->entry = entry;
    for (const StandardAction& standard : standardActions) {
        if (entry->getName() == standard.name) {
            item->setAction(standard.action);
            // With no target AppKit looks for a receiver along the responder chain, so the focused
            // view can answer copy or paste. Such an item's click therefore does not come through
            // select().
            item->setTarget(nullptr);
            break;
        }
    }
    if (CmObject* icon = entry->getIcon(); icon && icon->isOfClass("UBitmap", true)) {
        if (CGImageRef image = static_cast<UBitmap*>(icon)->getCGImage()) {
            // A zero size makes AppKit use the image's pixel dimensions. The item keeps the
            // picture, so the creation reference is released below, as is the image reference that
            // getCGImage() handed over.
            auto* picture = new NSImage(image, {0, 0});
            item->setImage(picture);
            picture->release();
            CGImageRelease(image);
        }
    }
    // The caller gets no reference of its own: the item has to be put into a menu, as insertItem()
    // does, before the autorelease pool drains.
    item->autorelease();
    return item;
}

bool DWQLCocoa1250611512_MenuItem::respondsToSelector(SEL action) const {
    return NSEqualSelectors(action, "select:");
}

bool DWQLCocoa1250611512_MenuItem::tryToPerform(SEL action, NSObject* sender) {
    if (!respondsToSelector(action))
        return false;
    select(sender);
    return true;
}

void DWQLCocoa1250611512_MenuItem::select(NSObject*) {
    // The destructor of the platform menu clears this pointer, so an item that outlives its
    // framework entry does nothing when chosen.
    if (!entry)
        return;
    if (UMenu* root = rootMenuOf(entry)) {
        CocoaPlatformMenu* cocoa = cocoaOf(root);
        if (cocoa && (cocoa->getFlags() & CocoaPlatformMenu::kPopupShown)) {
            // While the popup is open the choice is only recorded. popup() returns it after the
            // menu has closed, and acting on it is left to its caller.
            cocoa->setChosenItem(entry);
            return;
        }
    }
    entry->select();
}

// AppKit asks this for items of auto-enabling menus before it shows them. A parent with fixed
// state, or an open popup, answers with the enabled state already stored. Otherwise canSelect()
// decides, and its answer is written back so that the framework entry and the native item agree.
// An item whose entry is gone counts as disabled.
bool DWQLCocoa1250611512_MenuItem::validateMenuItem(NSMenuItem* item) {
    if (!item || !entry)
        return false;
    UMenu* parent = entry->getParentUMenu();
    if (parent) {
        CocoaPlatformMenu* cocoa = cocoaOf(rootMenuOf(entry));
        if (parent->hasFixedState() ||
            (cocoa && (cocoa->getFlags() & CocoaPlatformMenu::kPopupShown)))
            return entry->isEnabled();
    }
    bool can = entry->canSelect();
    entry->setEnabled(can);
    return can;
}

// The platform menus

NSMenu* CocoaPlatformMenu::applicationMenu() {
    return theApplicationMenu;
}

NSMenu* CocoaPlatformMenu::helpMenu() {
    return theHelpMenu;
}

std::string CocoaPlatformMenu::applicationName() {
    // This platform's bundles carry no information list: the bundle's name
    // is absent, and its executable's name answers.
    std::string name;
    if (CFBundleRef bundle = CFBundleGetMainBundle()) {
        if (CFURLRef url = CFBundleCopyBundleURL(bundle)) {
            UInt8 path[4096];
            // The name is the last component of the bundle path: "/apps/Tool" gives "Tool", and a
            // path without a slash is taken whole. If the bundle, its URL or a path fitting the
            // buffer cannot be had, the name stays empty.
            if (CFURLGetFileSystemRepresentation(url, true, path, sizeof path)) {
                std::string full(reinterpret_cast<const char*>(path));
                size_t slash = full.rfind('/');
                name = slash == std::string::npos ? full : full.substr(slash + 1);
            }
            CFRelease(url);
        }
    }
    return name;
}

CocoaPlatformMenu::CocoaPlatformMenu(UMenuItem* menu, bool bar) {
    if (bar) {
        flags = kMenuBar;
        // The main menu belongs to the application, so ownsMenu is not set and the destructor does
        // not release it. Item 0 is taken to hold the application submenu and item 1 the Help
        // submenu.
        nativeMenu = NSApp->mainMenu();
        NSMenuItem* first = NSSend(nativeMenu, &NSMenu::itemAtIndex, NSInteger(0));
        NSMenuItem* second = NSSend(nativeMenu, &NSMenu::itemAtIndex, NSInteger(1));
        theApplicationMenu = NSSend(first, &NSMenuItem::submenu);
        theHelpMenu = NSSend(second, &NSMenuItem::submenu);
        std::string name = applicationName();
        replaceApplicationName(theApplicationMenu, name);
        replaceApplicationName(theHelpMenu, name);
        return;
    }
    // The native Help menu is reused only if the bar has already been made. A help menu created
    // earlier finds the pointer null and falls through to a menu of its own, without the kHelpMenu
    // flag.
    if (menu && menu->getName() == kHelpMenuName && theHelpMenu) {
        nativeMenu = theHelpMenu;
        flags |= kHelpMenu;
        theHelpMenu->setAutoenablesItems(true);
        return;
    }
    nativeMenu = new NSMenu(menu ? utf8(menu->getTitle()) : std::string());
    // Auto-enabling makes AppKit call validateMenuItem() on the items' targets, so an enabled
    // state set on an item is refreshed when the menu is used.
    nativeMenu->setAutoenablesItems(true);
    ownsMenu = true;
}

CocoaPlatformMenu::~CocoaPlatformMenu() {
    // The native entries must not outlive the framework's: the main menu
    // and the nib's Help menu stay, so the entries this object put there
    // leave them (else a later validation or key equivalent would reach a
    // destroyed entry, and installing again would show them twice); those of
    // an own menu forget their entries.
    if (nativeMenu) {
        bool shared = (flags & (kMenuBar | kHelpMenu)) != 0;
        // The loop runs over a copy because removeItem() changes the menu's own array.
        for (NSMenuItem* item : std::vector<NSMenuItem*>(nativeMenu->itemArray())) {
            auto* own = dynamic_cast<DWQLCocoa1250611512_MenuItem*>(item);
            if (!own || !own->uMenuItem())
                continue;
            // The pointer is cleared before the removal, so the item can no longer reach its entry
            // even if taking it out fails.
            own->setUMenuItem(nullptr);
            if (shared)
                guardCocoaCall([&] { nativeMenu->removeItem(item); });
        }
        // Removing entries can leave separators next to each other or at the end of the surviving
        // Help menu, and these get hidden.
        if (flags & kHelpMenu)
            updateSeparators();
    }
    if (ownsMenu && nativeMenu)
        nativeMenu->release();
}

int32 CocoaPlatformMenu::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IPlatformMenu>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

CocoaPlatformMenu* CocoaPlatformMenu::fromPlatformMenu(IPlatformMenu* platform) {
    FObject* object = platform ? FObject::unknownToObject(platform) : nullptr;
    if (!object)
        return nullptr;
    // unknownToObject() returns a counted reference, which is given back at once. The result is
    // thus borrowed: callers may use it only while the menu keeps its platform menu. A platform
    // menu of another class, such as a Carbon one, gives null.
    object->dropReference();  // its menu holds it
    return object->isOfClass("CocoaPlatformMenu", true) ? static_cast<CocoaPlatformMenu*>(object)
                                                        : nullptr;
}

bool CocoaPlatformMenu::insertItem(UMenuItem* entry, int32 index, UMenu*) {
    if (!entry || !nativeMenu)
        return false;
    if (flags & kMenuBar) {
        UMenu* menu = entry->getSubMenu();
        CocoaPlatformMenu* cocoa = cocoaOf(menu);
        if (!cocoa)
            return false;
        // The Help menu already hangs in the main menu, so there is nothing to insert and the call
        // counts as done.
        if (cocoa->flags & kHelpMenu)
            return true;
        NSMenuItem* item = DWQLCocoa1250611512_MenuItem::initWithUMenuItem(entry);
        if (!item)
            return false;
        bool done = false;
        guardCocoaCall([&] {
            // The application menu holds native position 0, so framework positions are shifted by
            // one: index 0 goes to native position 1. The count caps the result; with two native
            // items, index 3 gives min(4, 2) = 2 and appends.
            nativeMenu->insertItem(item,
                                   std::min<NSInteger>(index + 1, nativeMenu->numberOfItems()));
            item->setSubmenu(cocoa->nativeMenu);
            done = true;
        });
        return done;
    }
    NSMenuItem* item = DWQLCocoa1250611512_MenuItem::initWithUMenuItem(entry);
    if (!item)
        return false;
    bool done = false;
    guardCocoaCall([&] {
        // A negative index appends and one that is too large is capped. With four items, -1 and 9
        // both give 4, while 2 stays 2.
        NSInteger at = index < 0 ? nativeMenu->numberOfItems()
                                 : std::min<NSInteger>(index, nativeMenu->numberOfItems());
        nativeMenu->insertItem(item, at);
        // Set behind the insertion, so it is true only if that call came back normally.
        done = true;
    });
    if (!done)
        return false;
    // The title was set when the item was made, so only the remaining aspects are copied. A
    // separator has neither key nor check mark, and just its hidden state matters.
    if (!item->isSeparatorItem()) {
        applyMenuItemAspect(item, entry, UMenuItem::kKey);
        applyMenuItemAspect(item, entry, UMenuItem::kEnabledState);
        applyMenuItemAspect(item, entry, UMenuItem::kCheckedState);
        applyMenuItemAspect(item, entry, UMenuItem::kHiddenState);
    } else if (entry->isHidden()) {
        item->setHidden(true);
    }
    // A submenu without a Cocoa platform menu is simply not attached and the insertion still
    // succeeds, unlike in the menu bar, which refuses such an entry.
    if (CocoaPlatformMenu* cocoa = cocoaOf(entry->getSubMenu()))
        guardCocoaCall([&] { item->setSubmenu(cocoa->nativeMenu); });
    return true;
}

bool CocoaPlatformMenu::removeItem(UMenuItem* entry, int32 index) {
    // The Help menu belongs to the main menu and must stay there, so its removal is turned down.
    if (!nativeMenu || !entry || entry->getName() == kHelpMenuName)
        return false;
    // The same shift as in insertItem(): framework index 0 is native position 1, behind the
    // application menu.
    if (flags & kMenuBar)
        index += 1;
    bool done = false;
    guardCocoaCall([&] {
        nativeMenu->removeItemAtIndex(index);
        done = true;
    });
    return done;
}

bool CocoaPlatformMenu::updateItem(UMenuItem* entry, int32 what) {
    if (!entry)
        return false;
    // For an entry with a submenu the title goes to the native submenu itself. Of the other
    // aspects the hidden state is answered with false and the rest with true, all without a native
    // change.
    if (UMenu* menu = entry->getSubMenu()) {
        CocoaPlatformMenu* cocoa = cocoaOf(menu);
        if (!cocoa)
            return false;
        if (what == UMenuItem::kTitle) {
            cocoa->nativeMenu->setTitle(utf8(entry->getTitle()));
            return true;
        }
        return what != UMenuItem::kHiddenState;
    }
    if (what == UMenuItem::kMnemonic)
        return false;
    // The native entry that carries this entry: positions in the parent
    // count hidden entries that have no native entry.
    NSMenuItem* native = nativeItemOf(nativeMenu, entry);
    if (!native)
        return false;
    return applyMenuItemAspect(native, entry, what);
}

void CocoaPlatformMenu::updateSeparators() {
    if (!nativeMenu)
        return;
    // Holds the last visible item, so separators on both sides of a hidden item count as
    // neighbours. A, separator, separator, B, separator ends up as A, separator, B. Items are only
    // hidden here and not shown again, so a separator that is needed later must be made visible
    // elsewhere.
    NSMenuItem* previous = nullptr;
    for (NSMenuItem* item : std::vector<NSMenuItem*>(nativeMenu->itemArray())) {
        guardCocoaCall([&] {
            if (item->isSeparatorItem() && previous && previous->isSeparatorItem())
                item->setHidden(true);
            if (!item->isHidden())
                previous = item;
        });
    }
    if (previous && previous->isSeparatorItem())
        guardCocoaCall([&] { previous->setHidden(true); });
}

void CocoaPlatformMenu::markSelectionPath(UMenuItem* entry, int32 index) {
    // The index is remembered for every call, while the bold title below is given only to an entry
    // that has both a parent and a submenu.
    markedIndex = index;
    if (!entry || !entry->getParentUMenu() || !entry->getSubMenu() || !nativeMenu)
        return;
    guardCocoaCall([&] {
        NSMenuItem* item = nativeMenu->itemAtIndex(index);
        if (!item)
            return;
        // A size of -1.0 asks for the default menu font size. If no bold variant can be had, the
        // title is set without bold.
        NSFont* font = NSFontManager::sharedFontManager()->convertFont(NSFont::menuFontOfSize(-1.0),
                                                                       NSBoldFontMask);
        item->setAttributedTitle(item->title(), font && font->isBold());
    });
}

UMenuItem* CocoaPlatformMenu::popup(UMenu* menu, const Point& where, UView* view) {
    CocoaPlatformMenu* shown = cocoaOf(menu);
    if (!shown)
        return nullptr;
    // Under the view, or at the point in the window the mouse was last in.
    UWindow* window = view ? view->getWindow() : UDesktop::instance()->getMouseWindow();
    if (!window)
        return nullptr;
    // Cleared first so that a menu closed without a choice returns null and not the entry of an
    // earlier popup.
    shown->chosenItem = nullptr;
    // The frame clicked in, in window coordinates: the view's, or the
    // point's.
    Point corner = where;
    NSSize size{0, 0};
    if (view) {
        corner = Point(0, 0);
        view->localToWindowPoint(corner);
        size = {CGFloat(view->getWidth()), CGFloat(view->getHeight())};
    } else {
        window->screenToLocalPoint(corner);
    }
    // With a view the cell is a pull-down, without one a popup. It is autoreleased at once and
    // lives until the pool drains, beyond the click below.
    auto* cell = new NSPopUpButtonCell(std::string(), view != nullptr);
    cell->autorelease();
    cell->setAltersStateOfSelectedItem(false);
    cell->setAutoenablesItems(false);
    cell->setUsesItemFromMenu(true);
    cell->setMenu(shown->nativeMenu);
    // A pull-down cell takes item 0 as its own title and keeps it out of the open menu. Here it is
    // an ordinary entry, so it is made visible again.
    if (view)
        if (NSMenuItem* first = cell->itemAtIndex(0))
            first->setHidden(false);
    // The flag must be up for the whole click: performClickWithFrame() returns only after the menu
    // has closed, and select() runs meanwhile and checks the flag to store the entry. Taking it
    // down afterwards lets entries of this menu run directly again.
    shown->flags |= kPopupShown;
    CocoaWindow* cocoa = CocoaWindow::ofWindow(window);
    if (NSView* content = cocoa ? cocoa->getContentView() : nullptr) {
        // A view over the frame in the window's content view, clicked in.
        auto* place = new NSView(CGRectMake(corner.h, corner.v, size.width, size.height));
        content->addSubview(place);
        guardCocoaCall(
            [&] { cell->performClickWithFrame(CGRectMake(0, 0, size.width, size.height), place); });
        place->removeFromSuperviewWithoutNeedingDisplay();
        place->release();
    } else {
        // A borderless window over the place on the screen (Cocoa's y up)
        // that the cell clicks in.
        Point origin = where;
        NSSize area{1, 1};
        if (view) {
            origin = Point(0, 0);
            view->localToScreenPoint(origin);
            // Each side is at least 1, so a view without width or height still gives the cell a
            // window to click in.
            area = {std::max<CGFloat>(size.width, 1), std::max<CGFloat>(size.height, 1)};
        }
        // Cocoa measures from the bottom of the primary screen to the window's lower edge. With a
        // screen height of 900, a top at 100 and a height of 20, y is 900 - 100 - 20 = 780.
        CGFloat y = NSScreen::primaryHeight() - origin.v - area.height;
        auto* borderless =
            new NSWindow(CGRectMake(origin.h, y, area.width, area.height), NSBorderlessWindowMask);
        borderless->setHasShadow(false);
        borderless->setOpaque(false);
        borderless->setIgnoresMouseEvents(true);
        borderless->orderFront();
        guardCocoaCall([&] {
            NSView* content = borderless->contentView();
            cell->performClickWithFrame(content->bounds(), content);
        });
        borderless->orderOut();
        borderless->release();
    }
    shown->flags &= ~kPopupShown;
    // The menu showed its own pointer while it was open: the one the views
    // asked for comes back.
    if (UDesktop* desktop = UDesktop::peekInstance())
        desktop->restoreCursor();
    return shown->chosenItem;
}

IPlatformMenu* createCocoaPlatformMenu(CmObject* owner) {
    if (!owner)
        return nullptr;
    if (owner->isOfClass("UMenu", true))
        return new CocoaPlatformMenu(static_cast<UMenu*>(owner), false);
    // A bar has no entry of its own, so null is passed; the constructor does not look at it for a
    // bar.
    if (owner->isOfClass("UMenuBar", true))
        return new CocoaPlatformMenu(nullptr, true);
    return nullptr;
}

IPlatformMenu* createMacPlatformMenu(CmObject* owner) {
    // The choice is read anew for each menu, so changing it affects only menus made afterwards.
    return PlatformChoice::cocoaMenus ? createCocoaPlatformMenu(owner)
                                      : createCarbonPlatformMenu(owner);
}

namespace {
// The menus are made by the platform choice (the Cocoa ones here).
const bool installed = (PlatformMenus::factory = &createMacPlatformMenu, true);
}  // namespace

}  // namespace Kestrovan
