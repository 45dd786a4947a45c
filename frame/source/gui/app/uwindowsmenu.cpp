/*
 * Builds the Windows menu of a menu bar, keeps one entry per open window in it and carries out its
 * commands. A single service object registers itself with UMenuBar and works on whichever bar is
 * passed in; the state lies in each bar's menu. That menu starts with fixedCount fixed items,
 * followed by a separator and the window entries; windows beyond kMaxWindowEntries wait in its
 * overflow list until a removal makes room. Commands arrive by name or by tag, and each way has a
 * query form that changes nothing. addWindowsMenu() has to come first, as the other calls find no
 * menu without it.
 */
#include "gui/app/uwindowsmenu.h"

#include <algorithm>
#include <cstring>

#include "components/fmessage.h"
#include "containers/translatedstring.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/app/uwindowmanager.h"
#include "gui/core/uapplication.h"
#include "gui/menus/umenubar.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

class WindowsMenuService;

namespace {

TranslatedString windowText{u"Window", nullptr};
TranslatedString minimizeText{u"Minimize", nullptr};
// Shown for the command named "Maximize". The command names stay untranslated because interpret()
// compares them.
TranslatedString zoomText{u"Zoom", nullptr};
TranslatedString closeAllText{u"Close All", nullptr};
TranslatedString minimizeAllText{u"Minimize All", nullptr};
TranslatedString restoreAllText{u"Restore All", nullptr};
TranslatedString browserText{u"Windows...", nullptr};

// The names here, in addWindowsMenu() and in interpret() must agree. The window browser is not
// among them; its item works by tag.
const GCommandManager::TableEntry commandTable[] = {
    {"Windows", "Minimize", 0, 0, 0},    {"Windows", "Maximize", 0, 0, 0},
    {"Windows", "Close All", 0, 0, 0},   {"Windows", "Minimize All", 0, 0, 0},
    {"Windows", "Restore All", 0, 0, 0},
};

// The class test comes before the cast, so null and objects of other classes both give null and
// callers need one check.
UWindow* windowOf(CmObject* object) {
    return object && object->isOfClass(UWindow::kClassName, true) ? static_cast<UWindow*>(object)
                                                                  : nullptr;
}

// The window's parent window, null for one whose parent is the desktop.
UWindow* realParent(UWindow* window) {
    UWindow* parent = window->getParentWindow();
    return parent && parent != UDesktop::peekInstance() ? parent : nullptr;
}

// A window entry carries its window as handler. The tag is tested first because other items have
// other handlers, such as the menu bar.
UWindow* entryWindow(UMenuItem* entry) {
    return entry && entry->getItemTag() == UWindowsMenu::kWindowTag ? windowOf(entry->getHandler())
                                                                    : nullptr;
}

// The search starts at the parent, so a window is not its own ancestor; a null window has none.
bool isAncestor(UWindow* ancestor, UWindow* window) {
    for (UWindow* up = window ? window->getParentWindow() : nullptr; up; up = up->getParentWindow())
        if (up == ancestor)
            return true;
    return false;
}

// Without an application the kind is 0, which makes isFlat() false and the entries indented.
int32 applicationKind() {
    UApplication* application = getApplication();
    return application ? application->getApplicationKind() : 0;
}

}  // namespace

// Holds no data of its own, so one object can serve every menu bar.
class WindowsMenuService : public IWindowsMenuService {
public:
    WindowsMenuService() { UMenuBar::windowsMenuService = this; }
    ~WindowsMenuService() {
        // Withdraws just its own registration; a service that has taken its place stays
        // registered.
        if (UMenuBar::windowsMenuService == this)
            UMenuBar::windowsMenuService = nullptr;
    }

    bool addWindowsMenu(UMenuBar& bar) override;
    void addWindowEntry(UMenuBar& bar, CmObject* window) override;
    void updateWindowEntry(UMenuBar& bar, CmObject* window) override;
    void removeWindowEntry(UMenuBar& bar, CmObject* window) override;
    int32 handleMessage(UMenuBar& bar, FMessage& message) override;

private:
    static UWindowsMenu* menuOf(UMenuBar& bar) {
        // The cast is unchecked and relies on the bar's Windows menu being the one made by
        // addWindowsMenu(). A missing menu comes out as null.
        return static_cast<UWindowsMenu*>(bar.getWindowsMenu());
    }
    // The flat form: the application's kind 1 and no owner window that
    // lists its descendants.
    static bool isFlat(UMenuBar& bar) {
        UWindow* owner = windowOf(bar.getOwner());
        bool ownerLists = owner && (owner->getWindowState() & UWindow::kMenuListsDescendants);
        return applicationKind() == 1 && !ownerLists;
    }
    // Two spaces per parent window between the window and the desktop (or
    // the bar's owner), then the title.
    static String indentedTitle(UMenuBar& bar, UWindow* window) {
        UWindow* owner = windowOf(bar.getOwner());
        String title;
        // A window inside B, which is inside A on the desktop, gets four spaces; if A owns the bar
        // the walk stops there and it gets two.
        for (UWindow* up = realParent(window); up && up != owner; up = realParent(up))
            title.appendText8("  ");
        title.appendText16(window->getTitle() ? window->getTitle() : u"");
        return title;
    }
    // Counted from the tags each time, so there is no counter to keep in step. Windows in the
    // overflow list are not included.
    static int32 countWindowEntries(UWindowsMenu* menu) {
        int32 count = 0;
        for (UMenuItem* entry : menu->getItemArray())
            count += entry->getItemTag() == UWindowsMenu::kWindowTag ? 1 : 0;
        return count;
    }
    // The window goes in as the entry's handler, which is how entryWindow() and
    // removeWindowEntry() find it again.
    static void addEntryAt(UWindowsMenu* menu, UWindow* window, const String& title, int32 index) {
        if (UMenuItem* entry =
                menu->insertItemAt(index, title.chars16(), UWindowsMenu::kWindowTag, window))
            entry->changeFlags(UMenuItem::kFixedState, true);
    }
    // The windows of the entries, then those of the overflow list.
    static std::vector<UWindow*> collect(UWindowsMenu* menu) {
        // The result is a separate list, so a menu that changes while its windows are being
        // handled does not disturb the caller's loop.
        std::vector<UWindow*> windows;
        for (UMenuItem* entry : menu->getItemArray())
            if (UWindow* window = entryWindow(entry))
                windows.push_back(window);
        windows.insert(windows.end(), menu->overflow.begin(), menu->overflow.end());
        return windows;
    }
    static void closeAll(UWindowsMenu* menu) {
        int32 i = 0;
        // The count is read again on each pass, since closing shrinks the menu and
        // removeWindowEntry() may bring waiting windows into it. With windows at 9 and 10, closing
        // the one at 9 moves the other to 9, and i stays there to meet it.
        while (i < menu->getItemCount()) {
            UMenuItem* entry = menu->getItem(i);
            UWindow* window = entryWindow(entry);
            // A window that closed took its entry along: look at the same
            // place again; one that refused (or kept its entry) is passed.
            if (!window || !window->requestClose() || menu->getItem(i) == entry)
                i++;
        }
    }
    // Every listed and waiting window that can be minimised is minimised
    // (un-maximised first when asked) or restored.
    static void setAllMinimized(UWindowsMenu* menu, bool minimized, bool unmaximizeFirst) {
        std::vector<UWindow*> windows = collect(menu);
        // A pass of its own: all windows are un-maximised before the first one is minimised.
        // Restoring skips it.
        if (minimized && unmaximizeFirst)
            for (UWindow* window : windows)
                if (window->hasStyle(UWindow::kMinimize))
                    window->setMaximized(false);
        for (UWindow* window : windows)
            if (window->hasStyle(UWindow::kMinimize))
                window->setMinimized(minimized);
    }
    int32 interpret(UMenuBar& bar, FMessage& message, bool canOnly);
};

namespace {
// Its constructor does the registration while the program starts; without this object the menu
// bars would have no service from here.
WindowsMenuService gWindowsMenuService;
}

UWindowsMenu::UWindowsMenu(const char16* title) : UMenu(title) {}

UWindowsMenu::~UWindowsMenu() {
    overflow.clear();
}

// A second call for the same bar changes nothing and still succeeds. With a command manager the
// items are tied to named commands; without one they carry tags aimed at the bar, and Minimize and
// Zoom are not offered.
bool WindowsMenuService::addWindowsMenu(UMenuBar& bar) {
    if (bar.getWindowsMenu())
        return true;
    auto* menu = new UWindowsMenu(TranslatedString::get(windowText));
    if (GCommandManager* manager = GCommandManager::instance()) {
        manager->registerCommandTable(commandTable, int32(std::size(commandTable)));
        menu->changeFlags(UMenuItem::kFixedState, false);
        menu->insertCommandItem("Windows", "Minimize", TranslatedString::get(minimizeText), -1,
                                UWindowsMenu::kMinimizeTag);
        menu->insertCommandItem("Windows", "Maximize", TranslatedString::get(zoomText), -1,
                                UWindowsMenu::kZoomTag);
        menu->addSeparator();
        menu->insertCommandItem("Windows", "Close All", TranslatedString::get(closeAllText), -1,
                                UWindowsMenu::kCloseAllTag);
        menu->insertCommandItem("Windows", "Minimize All", TranslatedString::get(minimizeAllText),
                                -1, UWindowsMenu::kMinimizeAllTag);
        menu->insertCommandItem("Windows", "Restore All", TranslatedString::get(restoreAllText), -1,
                                UWindowsMenu::kRestoreAllTag);
    } else {
        menu->changeFlags(UMenuItem::kFixedState, true);
        menu->addCommandItem(TranslatedString::get(closeAllText), UWindowsMenu::kCloseAllTag, &bar);
        menu->addCommandItem(TranslatedString::get(minimizeAllText), UWindowsMenu::kMinimizeAllTag,
                             &bar);
        menu->addCommandItem(TranslatedString::get(restoreAllText), UWindowsMenu::kRestoreAllTag,
                             &bar);
    }
    menu->addSeparator();
    // Any window factory makes a window manager; its workspaces are offered
    // only once the application has initialised it.
    if (UWindowManager::isInitialized())
        if (UWindowManager* manager = UWindowManager::peekInstance())
            if (UMenu* workspaces = manager->createWorkspacesMenu())
                menu->addItem(workspaces);
    // Aimed at the bar in both forms, so this choice is handled by its tag.
    menu->addCommandItem(TranslatedString::get(browserText), UWindowsMenu::kBrowserTag, &bar);
    // Taken after the last fixed item and before any window entry, because addWindowEntry()
    // measures positions from it. With the command manager and no workspaces menu it is 8: five
    // commands, two separators and the browser item.
    menu->fixedCount = menu->getItemCount();
    bar.setWindowsMenu(menu);
    bar.addMenu(menu);
    return true;
}

// Places a window either at the end or, in the indented form, below its ancestors, and decides
// between menu and overflow list when the menu is full.
void WindowsMenuService::addWindowEntry(UMenuBar& bar, CmObject* object) {
    UWindowsMenu* menu = menuOf(bar);
    UWindow* window = windowOf(object);
    if (!menu || !window)
        return;
    if (!menu->isEnabled())
        menu->setEnabled(true);
    int32 listed = countWindowEntries(menu);
    bool full = listed >= UWindowsMenu::kMaxWindowEntries;
    // The first window brings the separator that sets the entries off from the fixed items;
    // removeWindowEntry() takes it away with the last one. It must be added before the item count
    // is read below.
    if (listed == 0)
        menu->addSeparator();
    UWindow* parent = realParent(window);
    bool flat = isFlat(bar);
    String title =
        flat ? String(window->getTitle() ? window->getTitle() : u"") : indentedTitle(bar, window);
    int32 end = menu->getItemCount();
    int32 at = end;
    if (!flat && parent) {
        // After the nearest listed ancestor and the entries below it.
        UWindow* anchor = nullptr;
        // With A, B inside A, and C listed, a new child of A goes after B: A becomes the anchor, B
        // lies below it and moves the place on, C does not. A child of B takes A first and then B
        // as anchor, since a later match replaces an earlier one; this finds the nearest ancestor
        // because parents stand before their children.
        for (int32 i = 0; i < end; i++) {
            UWindow* listedWindow = entryWindow(menu->getItem(i));
            if (listedWindow && isAncestor(listedWindow, window)) {
                anchor = listedWindow;
                at = i + 1;
            } else if (anchor && listedWindow && isAncestor(anchor, listedWindow)) {
                at = i + 1;
            }
        }
        if (!anchor)
            at = end;
    }
    // Flat lists, windows without a parent and those whose place is last end up here. When the
    // menu is full they queue at the back, which keeps their order of arrival.
    if (at >= end) {
        if (full)
            menu->overflow.push_back(window);
        else
            addEntryAt(menu, window, title, end);
        return;
    }
    if (!full) {
        addEntryAt(menu, window, title, at);
        return;
    }
    if (at > menu->fixedCount + 9) {
        // The place is limited to the list's size, so the iterator cannot pass the end: a
        // difference of 12 with 3 windows waiting inserts at 3. The difference is positive here,
        // so the cast to size_t cannot wrap.
        size_t place = std::min(size_t(at - menu->fixedCount), menu->overflow.size());
        menu->overflow.insert(menu->overflow.begin() + long(place), window);
        return;
    }
    // The menu is full and the new window belongs inside it, so the last entry gives way. Its
    // window goes to the front of the overflow list and is thus the first to return. As the place
    // lies before the old end, it is still valid after the removal.
    UMenuItem* last = menu->getItem(menu->getItemCount() - 1);
    if (UWindow* displaced = entryWindow(last)) {
        menu->overflow.insert(menu->overflow.begin(), displaced);
        menu->removeItem(last);
    }
    addEntryAt(menu, window, title, at);
}

// Makes the title by the same rule as addWindowEntry() and leaves the entry where it is. A waiting
// window has no entry to change; its title is read when it moves into the menu.
void WindowsMenuService::updateWindowEntry(UMenuBar& bar, CmObject* object) {
    UWindowsMenu* menu = menuOf(bar);
    UWindow* window = windowOf(object);
    if (!menu || !window)
        return;
    for (UMenuItem* entry : menu->getItemArray())
        if (entryWindow(entry) == window) {
            String title = isFlat(bar) ? String(window->getTitle() ? window->getTitle() : u"")
                                       : indentedTitle(bar, window);
            entry->setTitle(title.chars16());
            return;
        }
}

// The object is matched by address alone, without the class test used when adding, so nothing is
// called on it here.
void WindowsMenuService::removeWindowEntry(UMenuBar& bar, CmObject* object) {
    UWindowsMenu* menu = menuOf(bar);
    if (!menu || !object)
        return;
    auto waiting = std::find(menu->overflow.begin(), menu->overflow.end(), object);
    // A waiting window takes no room in the menu, so nothing can move up and the work ends here.
    if (waiting != menu->overflow.end()) {
        menu->overflow.erase(waiting);
        return;
    }
    for (UMenuItem* entry : menu->getItemArray())
        if (entry->getItemTag() == UWindowsMenu::kWindowTag && entry->getHandler() == object) {
            // The loop must end right after this, because the removal changes the array it runs
            // over.
            menu->removeItem(entry);
            break;
        }
    if (!menu->overflow.empty()) {
        // Taken off the list before it is added, since addWindowEntry() may itself put windows on
        // that list and would otherwise enter this one twice.
        UWindow* next = menu->overflow.front();
        menu->overflow.erase(menu->overflow.begin());
        addWindowEntry(bar, next);
    }
    // With the last window gone, the separator that came with the first one is now the final item.
    // Left in place, it would be doubled when the next window arrives.
    if (countWindowEntries(menu) == 0 && menu->getItemCount() > 0) {
        UMenuItem* last = menu->getItem(menu->getItemCount() - 1);
        if (last->isSeparator())
            menu->removeItem(last);
    }
}

// Carries out a named command, or with canOnly just tells whether it could. Returns 1 for yes or
// done, 0 for a category or name not handled here, and -1 when there is no action, no menu or no
// suitable active window.
int32 WindowsMenuService::interpret(UMenuBar& bar, FMessage& message, bool canOnly) {
    FUnknown* unknown = message.getUnknown("Action");
    CmObject* object = unknown ? queryInterface<CmObject>(unknown) : nullptr;
    // The reference gained by the query is given back at once, yet the pointer is used further
    // down, so the message must keep the action alive during this call.
    if (object)
        object->dropReference();
    if (!object || !object->isOfClass("GAction", true))
        return -1;
    auto* action = static_cast<GAction*>(object);
    if (std::strcmp(action->getCategory().chars8(), "Windows") != 0)
        return 0;
    UWindowsMenu* menu = menuOf(bar);
    if (!menu)
        return -1;
    std::string name = action->getName().chars8();
    UWindow* active = UDesktop::instance()->getActiveWindow();
    if (name == "Minimize" || name == "Maximize") {
        uint32 style = name == "Minimize" ? UWindow::kMinimize : UWindow::kSizable;
        if (!active || !active->hasStyle(style))
            return -1;
        if (!canOnly) {
            if (name == "Minimize")
                active->setMinimized(true);
            else
                active->setMaximized(!active->isMaximized());
        }
        return 1;
    }
    if (name == "Close All") {
        // Answers 1 even when no window is listed; there is then simply nothing to close.
        if (!canOnly)
            closeAll(menu);
        return 1;
    }
    if (name == "Minimize All" || name == "Restore All") {
        if (!canOnly)
            setAllMinimized(menu, name == "Minimize All", false);
        return 1;
    }
    return 0;
}

// Sorts the messages into two pairs, by name and by tag, each with a query form that changes
// nothing. Other messages get 0.
int32 WindowsMenuService::handleMessage(UMenuBar& bar, FMessage& message) {
    bool canInterpret = message.isMessage("CanInterpret");
    if (canInterpret || message.isMessage("Interpret"))
        return interpret(bar, message, canInterpret);
    bool canSelect = message.isMessage("MenuCanSelect");
    if (!canSelect && !message.isMessage("MenuSelect"))
        return 0;
    UWindowsMenu* menu = menuOf(bar);
    if (!menu)
        return -1;
    int64 tag = 0;
    message.getInt("Tag", tag);
    UDesktop* desktop = UDesktop::instance();
    if (canSelect) {
        std::vector<UWindow*> open = desktop->getWindows();
        UWindow* front = open.empty() ? nullptr : open.front();
        switch (tag) {
            case UWindowsMenu::kBrowserTag:
                return 1;
            case UWindowsMenu::kMinimizeTag:
                return front && front->hasStyle(UWindow::kMinimize) ? 1 : 0;
            case UWindowsMenu::kZoomTag:
                return front && front->hasStyle(UWindow::kMaximize) ? 1 : 0;
            default:
                // The remaining choices need just some window on the desktop.
                return front ? 1 : 0;
        }
    }
    UWindow* active = desktop->getActiveWindow();
    switch (tag) {
        case UWindowsMenu::kBrowserTag:
            // The opener is an optional hook; without one the choice has no effect but still
            // counts as handled.
            if (UWindowsMenu::browserOpener)
                UWindowsMenu::browserOpener(applicationKind());
            break;
        case UWindowsMenu::kCloseAllTag:
            closeAll(menu);
            break;
        case UWindowsMenu::kMinimizeTag:
            if (active) {
                // Un-maximised before it is minimised, the same order setAllMinimized() keeps
                // below.
                active->setMaximized(false);
                active->setMinimized(true);
            }
            break;
        case UWindowsMenu::kZoomTag:
            if (active)
                active->setMaximized(!active->isMaximized());
            break;
        case UWindowsMenu::kMinimizeAllTag:
            // Un-maximises first, which the command of the same name in interpret() does not ask
            // for.
            setAllMinimized(menu, true, true);
            break;
        case UWindowsMenu::kRestoreAllTag:
            setAllMinimized(menu, false, false);
            break;
        default:
            break;
    }
    // Each tag counts as handled, also an unknown one or a choice that found no active window.
    return 1;
}

}  // namespace Kestrovan
