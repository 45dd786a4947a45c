// The application core: what the application object asks of the libraries
// above it (the start-up sequence, the default menus, schemes, skins, the
// event handler and the release of the core's globals), registered as the
// object's core operations (ApplicationGlobals::core).
#include "components/fmessage.h"
#include "components/fscriptbinding.h"
#include "containers/translatedstring.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/app/uaboutdialog.h"
#include "gui/app/uwindowmanager.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/core/ukeycode.h"
#include "gui/core/utranslator.h"
#include "gui/descriptions/fskinmanager.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiscriptcontext.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/menus/ucolorthememanager.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"
#include "gui/menus/umenuitem.h"
#include "gui/views/udesktop.h"
#include "gui/views/ueventhandler.h"
#include "gui/views/uscheme.h"
#include "storage/fdefaults.h"
#include "storage/ffilesystem.h"
#include "storage/imessenger.h"
#include "storage/nmessenger.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

// The pause between two looks at the mouse, the keys and the clock while run holds the splash
// window open.
const int32 kSplashStep = 20;
// Start-up procedures run in two stages: run takes them to level 99 before the menu bar exists,
// and waitForSkinLoad takes them to level 100 just before the event loop.
const int32 kStartupLevel = 99;
const int32 kLastStartupLevel = 100;
// The Delete item's shortcut has no character, so its UKeyCode carries this number in the second
// argument instead.
const int32 kDeleteKey = 22;
const uint8 kCommand = UKeyCode::kCommand;
const char* const kSkinGroup = "UApplication";
const char* const kLastSkinKey = "LastSkinfile";

// These texts are looked up through TranslatedString::get at the moment of use. A menu title or an
// alert therefore follows the translator as it is set up by then.
TranslatedString fileText{u"File", nullptr};
TranslatedString newText{u"New", nullptr};
TranslatedString openText{u"Open...", nullptr};
TranslatedString closeText{u"Close", nullptr};
TranslatedString saveText{u"Save", nullptr};
TranslatedString saveAsText{u"Save As...", nullptr};
TranslatedString revertText{u"Revert", nullptr};
TranslatedString quitText{u"Quit", nullptr};
TranslatedString editText{u"Edit", nullptr};
TranslatedString undoText{u"Undo", nullptr};
TranslatedString redoText{u"Redo", nullptr};
TranslatedString cutText{u"Cut", nullptr};
TranslatedString copyText{u"Copy", nullptr};
TranslatedString pasteText{u"Paste", nullptr};
TranslatedString deleteText{u"Delete", nullptr};
TranslatedString selectAllText{u"Select All", nullptr};
TranslatedString selectNoneText{u"Select None", nullptr};
TranslatedString initializingText{u"Initializing: ", nullptr};
TranslatedString skinNotFoundText{u"Skin file '%s' not found!", nullptr};
TranslatedString notASkinText{u"'%s' is not a valid skin file for this application!", nullptr};
TranslatedString parsingFailedText{u"Skin parsing failed", nullptr};

// One item of the default menus: its title, tag, command name and shortcut
// (a separator without title).
struct MenuEntry {
    // A pointer into the texts above, translated only when the menu is built. Null makes the entry
    // a separator, and the other fields are then not read.
    TranslatedString* title;
    int32 tag;
    // Becomes the item's name, not its visible title, so it stays untranslated.
    const char* command;
    UKeyCode key;
    // Set for undo and redo: the item is made with kFixedState and starts disabled.
    bool fixedAndDisabled;
};

// Tags 1 to 7 belong to this menu and 8 to 15 to the edit menu. getMenuItem picks the menu by
// these ranges, so a new entry needs its tag inside the right range, or the range widened there.
const MenuEntry fileEntries[] = {
    {&newText, 1, "kNewMenuItem", UKeyCode(u'N', 0, kCommand), false},
    {&openText, 2, "kOpenMenuItem", UKeyCode(u'O', 0, kCommand), false},
    {&closeText, 3, "kCloseMenuItem", UKeyCode(u'W', 0, kCommand), false},
    {nullptr, 0, nullptr, UKeyCode(), false},
    {&saveText, 4, "kSaveMenuItem", UKeyCode(u'S', 0, kCommand), false},
    {&saveAsText, 5, "kSaveAsMenuItem", UKeyCode(), false},
    {&revertText, 6, "kRevertMenuItem", UKeyCode(), false},
    {nullptr, 0, nullptr, UKeyCode(), false},
    {&quitText, 7, "quit item", UKeyCode(u'Q', 0, kCommand), false},
};

const MenuEntry editEntries[] = {
    {&undoText, 8, "kUndoMenuItem", UKeyCode(u'Z', 0, kCommand), true},
    {&redoText, 9, "kRedoMenuItem", UKeyCode(u'Y', 0, kCommand), true},
    {nullptr, 0, nullptr, UKeyCode(), false},
    {&cutText, 10, "kCutMenuItem", UKeyCode(u'X', 0, kCommand), false},
    {&copyText, 11, "kCopyMenuItem", UKeyCode(u'C', 0, kCommand), false},
    {&pasteText, 12, "kPasteMenuItem", UKeyCode(u'V', 0, kCommand), false},
    {&deleteText, 13, "kDeleteMenuItem", UKeyCode(0, kDeleteKey, 0), false},
    {nullptr, 0, nullptr, UKeyCode(), false},
    {&selectAllText, 14, "kSelectAllMenuItem", UKeyCode(u'A', 0, kCommand), false},
    {&selectNoneText, 15, "kSelectNoneMenuItem", UKeyCode(), false},
};

const uint32 kEditMenuFlags = 0x80;

// N is deduced from the table, so a table can grow without a count to keep in step. The caller
// receives the menu with the reference from its creation.
template <size_t N>
UMenu* makeMenu(TranslatedString& title, const MenuEntry (&entries)[N], uint32 flags,
                UApplication& application) {
    auto* menu = new UMenu(TranslatedString::get(title), flags);
    for (const MenuEntry& entry : entries) {
        if (!entry.title) {
            menu->addSeparator();
            continue;
        }
        // The application is passed as the target of each item, and handleMessage answers for the
        // ones the core itself handles.
        UMenuItem* item = menu->addCommandItem(
            TranslatedString::get(*entry.title), entry.tag, &application, nullptr,
            entry.fixedAndDisabled ? uint32(UMenuItem::kFixedState) : 0u);
        if (!item)
            continue;
        item->setName(entry.command);
        if (!entry.key.isEmpty())
            item->setKey(entry.key);
        if (entry.fixedAndDisabled)
            item->setEnabled(false);
    }
    return menu;
}

// The error text of a skin whose description did not parse.
void reportParsingFailure(const String& error, const String& context) {
    String text;
    text.assignText16(TranslatedString::get(parsingFailedText));
    if (!error.isEmpty()) {
        text.appendText8(": ");
        text.appendString(error);
    }
    if (!context.isEmpty()) {
        text.appendText8("\nContext: ");
        text.appendString(context);
    }
    showAlert(text.chars16(), 0);
}

// The format is used with exactly one argument, a 16-bit string, so a translation of either text
// must keep its single %s.
void reportPath(TranslatedString& format, const String& text) {
    String message;
    message.format16(TranslatedString::get(format), text.chars16());
    showAlert(message.chars16(), 0);
}

class ApplicationCore : public IApplicationCore {
public:
    // Never left registered once gone (the library's unloading).
    ~ApplicationCore() {
        // The comparison leaves a core that was registered in this one's place untouched.
        if (ApplicationGlobals::core == this)
            ApplicationGlobals::core = nullptr;
    }

    // The global pointer holds the handler until releaseGlobals clears it and deletes the handler.
    void installEventHandler() override { UEventHandler::setGlobal(new UEventHandler); }
    int32 run(UApplication& application) override;
    void waitForSkinLoad(UApplication& application) override;
    int32 handleMessage(UApplication& application, FMessage& message) override;
    UMenuBar* createMenuBar(UApplication& application) override;
    UMenuItem* getMenuItem(UApplication& application, int32 tag) override;
    // A menu that goes away leaves the window manager's workspaces menus.
    int32 unregisterObject(CmObject* object) override {
        // The answer is 1 only when a UMenu was passed on to an existing window manager. Other
        // objects give 0.
        UWindowManager* manager = UWindowManager::peekInstance();
        if (!manager || !object || !object->isOfClass("UMenu", true))
            return 0;
        manager->removeWorkspaceMenu(static_cast<UMenu*>(object));
        return 1;
    }
    int32 createSchemes() override;
    void initSchemes() override;
    bool loadSkin(UApplication& application, FNPath* path, bool showErrors) override;
    bool loadStartupSkin(UApplication& application, bool showErrors) override;
    void closeSplash(UApplication& application) override;
    void showStartupStatus(UApplication& application, const char16* text) override;
    bool onKeyShortcut(UApplication& application, uint32 key) override;
    int32 showNameAlert(UApplication& application) override {
        return showAlert(application.getApplicationName().chars16(), 0);
    }
    void releaseGlobals(UApplication& application) override;
};

ApplicationCore gCore;
// Registration happens as a side effect of initialising this constant. It follows gCore in the
// same source, so the object it points to is defined first.
const bool applicationCoreRegistered = [] {
    ApplicationGlobals::core = &gCore;
    return true;
}();

// Adapts the application's method to the plain function pointer of ApplicationGlobals::skinLoader.
// Without an application the answer is false.
bool loadSkinThroughApplication(FNPath* path, bool showErrors) {
    UApplication* application = getApplication();
    return application && application->loadSkin(path, showErrors);
}

const bool skinLoaderRegistered = [] {
    ApplicationGlobals::skinLoader = &loadSkinThroughApplication;
    return true;
}();

// --- The core operations ------------------------------------------------------------

int32 ApplicationCore::run(UApplication& application) {
    UController* controller = UController::peekInstance();
    if (!controller || controller->isQuitting()) {
        application.setQuitFlag(1);
        return 0;
    }
    // Comes before the splash window and the menus, whose texts are fetched through the translator
    // when they are made.
    if (UTranslator* translator = UTranslator::getGlobal())
        translator->setup(!ApplicationGlobals::translationSwitch);
    application.activateSchemes();
    // Taken before the splash window opens, so the time spent in initApplication and the start-up
    // procedures counts towards the minimum display time. A slow start adds no further wait.
    uint32 start = controller->getTicks();
    application.showAboutBox(1);
    application.initApplication();
    // initApplication can ask for the end by setting the quit flag. The splash window and the
    // procedure lists are then cleaned up here, because the event loop is never reached.
    if (application.getQuitFlag()) {
        application.closeSplash();
        OneTimeProcedure::deleteLists();
        return 0;
    }
    // A failed procedure ends the start in the same way, but the quit flag has to be set here
    // since nobody else has done so.
    if (!OneTimeProcedure::initializeAll(kStartupLevel)) {
        application.closeSplash();
        OneTimeProcedure::deleteLists();
        application.setQuitFlag(1);
        return 0;
    }
    if (UMenuBar* bar = application.createMenuBar()) {
        controller->installMenuBar(bar);
        // Gives up the reference from createMenuBar once the controller has the bar.
        bar->dropReference();
    }
    // Holds the splash window until its minimum time is over, or until a mouse button or modifier
    // key is down. Without a splash window the loop is skipped. The tick difference is taken
    // before the cast to int32, so a wrap of the counter during the wait does no harm.
    while (application.getSplashWindow()) {
        controller->refreshKeyModifiers();
        if (controller->getCurrentMouseButtons() != 0 || UController::getKeyModifiers() != 0 ||
            int32(controller->getTicks() - start) > ApplicationGlobals::splashMinimum)
            break;
        controller->sleep(kSplashStep);
    }
    if (controller->isQuitting())
        return 0;
    // Must precede the event loop: it finishes the last start-up level and the skin thread and
    // closes the splash window.
    application.waitForSkinLoad();
    controller->run(&application);
    return 0;
}

void ApplicationCore::waitForSkinLoad(UApplication& application) {
    OneTimeProcedure::initializeAll(kLastStartupLevel);
    gFileSystem->setCurrentFolder(&UController::getApplicationFolder());
    // Only when a skin thread was started is there a result to collect. If the skin could not be
    // loaded, the controller is told to quit, so the loop that run enters next has nothing to go
    // on with.
    if (application.getSkinStatus() != UApplication::kNoSkinThread) {
        if (!application.finishSkinLoadThread())
            if (UController* controller = UController::peekInstance())
                controller->quit();
    }
    application.closeSplash();
}

int32 ApplicationCore::handleMessage(UApplication& application, FMessage& message) {
    bool select = message.isMessage("MenuSelect");
    if (!select && !message.isMessage("MenuCanSelect"))
        return 0;
    int64 tag = message.getInt("Tag");
    // Refuses a tag that does not fit 32 bits. For example 4294967303 would become 7 in the cast,
    // which differs from the original value.
    if (tag != int64(int32(tag)))
        return 0;
    if (tag != UApplication::kQuitTag && tag != UApplication::kAboutTag)
        return 0;
    // MenuCanSelect only asks whether the item can be chosen, so the answer is 1 without any
    // action. MenuSelect goes on to carry it out.
    if (!select)
        return 1;
    if (tag == UApplication::kQuitTag) {
        if (UController* controller = UController::peekInstance())
            controller->quit();
    } else {
        // 0 asks for the about box, where run passes 1 for the splash window.
        application.showAboutBox(0);
    }
    return 1;
}

UMenuBar* ApplicationCore::createMenuBar(UApplication& application) {
    auto* bar = new UMenuBar;
    UMenu* file = makeMenu(fileText, fileEntries, 0, application);
    UMenu* edit = makeMenu(editText, editEntries, kEditMenuFlags, application);
    bar->addMenu(file);
    bar->addMenu(edit);
    // The application keeps the two menus so that getMenuItem can search them later by tag.
    application.setMenus(file, edit);
    return bar;
}

UMenuItem* ApplicationCore::getMenuItem(UApplication& application, int32 tag) {
    UMenu* menu = nullptr;
    if (tag >= 1 && tag <= 7)
        menu = application.getFileMenu();
    else if (tag >= 8 && tag <= 15)
        menu = application.getEditMenu();
    else if (tag == UApplication::kAboutTag) {
        UController* controller = UController::peekInstance();
        UMenuBar* bar = controller ? controller->getMenuBar() : nullptr;
        menu = bar ? bar->getApplicationMenu() : nullptr;
    }
    return menu ? menu->findItemByTag(tag) : nullptr;
}

// Each global pointer owns one reference. The main and dialog pointers share one scheme, which
// therefore carries two: one from its creation and one added here. A second call drops both from
// the old scheme, one through each pointer.
int32 ApplicationCore::createSchemes() {
    auto* scheme = new UScheme;
    if (UScheme::mainScheme)
        UScheme::mainScheme->dropReference();
    if (UScheme::dialogScheme)
        UScheme::dialogScheme->dropReference();
    if (UScheme::systemScheme)
        UScheme::systemScheme->dropReference();
    UScheme::mainScheme = scheme;
    scheme->addReference();
    UScheme::dialogScheme = scheme;
    UScheme::systemScheme = new USystemScheme;
    return 1;
}

void ApplicationCore::initSchemes() {
    UScheme* main = UScheme::mainScheme;
    UScheme* dialog = UScheme::dialogScheme;
    UScheme* system = UScheme::systemScheme;
    // A scheme held by several pointers is initialised once. After createSchemes the list is the
    // shared scheme, null and the system scheme, so two schemes are set up.
    for (UScheme* scheme : {main, dialog != main ? dialog : nullptr,
                            system != main && system != dialog ? system : nullptr}) {
        if (!scheme)
            continue;
        scheme->initColors();
        scheme->initFonts();
    }
}

// Tries up to three skins in order: the one stored by the last successful loadSkin, the manager's
// default, and the manager's first. Paths that failed are remembered, so no skin is loaded, and no
// error shown, twice. If the stored skin A fails and is also the default, the second step is
// skipped and the first skin B is next.
bool ApplicationCore::loadStartupSkin(UApplication& application, bool showErrors) {
    std::vector<String> tried;
    auto wasTried = [&tried](FNPath& path) {
        String full;
        path.getFullPath(full);
        for (const String& other : tried)
            if (other.compareFrom(0, full) == 0)
                return true;
        return false;
    };
    auto remember = [&tried](FNPath& path) {
        String full;
        path.getFullPath(full);
        tried.push_back(full);
    };
    FSkinManager* manager = FSkinManager::getInstance();
    if (FDefaultPool* pool = FDefaultPool::instance()) {
        CmObject* stored = pool->getObject(kSkinGroup, kLastSkinKey, FNPath::kClassName, 0);
        if (stored && stored->isOfClass(FNPath::kClassName, true)) {
            auto* last = static_cast<FNPath*>(stored);
            // A stored path the manager no longer lists is passed over silently and is not counted
            // as tried.
            if (manager && manager->containsSkin(last)) {
                if (application.loadSkin(last, showErrors))
                    return true;
                remember(*last);
            }
        }
    }
    if (!manager)
        return false;
    FNPath fallback(manager->getDefaultSkinPath());
    String defaultPath;
    fallback.getFullPath(defaultPath);
    if (!defaultPath.isEmpty() && !wasTried(fallback)) {
        if (application.loadSkin(&fallback, showErrors))
            return true;
        remember(fallback);
    }
    // Only the first skin of the list is tried, not each one in turn. It needs no remembering, as
    // no candidate follows.
    if (manager->countSkins() > 0) {
        FSkinPack* first = manager->getSkin(0);
        FPath* location = first ? first->getPath() : nullptr;
        if (location && location->isOfClass(FNPath::kClassName, true)) {
            auto* path = static_cast<FNPath*>(location);
            if (!wasTried(*path) && application.loadSkin(path, showErrors))
                return true;
        }
    }
    return false;
}

// Loads in stages, and a failure at any of them returns false before the skin is recorded. With
// showErrors the missing file, the unsuitable skin and the parsing error are each reported in an
// alert.
bool ApplicationCore::loadSkin(UApplication& application, FNPath* path, bool showErrors) {
    String full;
    if (path)
        path->getFullPath(full);
    if (!path || !gFileSystem->exists(path)) {
        if (showErrors)
            reportPath(skinNotFoundText, full);
        return false;
    }
    FSkinManager* manager = FSkinManager::getInstance();
    // Without a skin manager this check is skipped and the file goes straight to the parser.
    if (manager && (!manager->validateSkin(path, showErrors) || !manager->containsSkin(path))) {
        if (showErrors) {
            reportPath(notASkinText, path->getName());
        }
        return false;
    }
    UIWizard* wizard = UIWizard::getDefault();
    if (!wizard->loadSkin(*path)) {
        if (showErrors)
            reportParsingFailure(wizard->getLoadError(), wizard->getLoadErrorLine());
        return false;
    }
    UIDescription* description = wizard->getDescription();
    // Keeps the description alive through the notifications below, which run other code. Each
    // return after this point has to drop the reference.
    description->addReference();
    // The skin's colour theme is the one of its name, else the default one.
    String skinName;
    description->getHeaderInfo("Skin-Name", skinName);
    UColorThemeManager::instance()->setTheme(skinName.isEmpty() ? "" : skinName.chars8());
    // Resources are resolved before the dependents and the application are told, so what they read
    // is already the new skin's.
    description->resolveResources();
    wizard->notifySkinDependents();
    // The application can refuse the skin. Neither the manager nor the stored defaults then learn
    // of it, so the next start does not pick it as the last skin.
    if (!application.skinChanged()) {
        description->dropReference();
        return false;
    }
    if (manager)
        manager->addSkin(path, description);
    description->dropReference();
    // The path can be the pool's own stored object, passed in by loadStartupSkin, or a local
    // variable there. The pool therefore gets a fresh copy, and path is not read afterwards.
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->setObject(kSkinGroup, kLastSkinKey, new FNPath(*path), 0);
    return true;
}

void ApplicationCore::closeSplash(UApplication& application) {
    UWindow* splash = application.getSplashWindow();
    if (!splash)
        return;
    // Cleared before the window closes, so code that runs during closing finds no splash window. A
    // repeated call returns at once, which lets several places in the start-up call this freely.
    application.setSplashWindow(nullptr);
    splash->closeWindow();
}

void ApplicationCore::showStartupStatus(UApplication& application, const char16* text) {
    UWindow* window = application.getSplashWindow();
    // The class check guards the cast below: a splash window of another class shows no status.
    if (!window || !window->isOfClass(UAboutDialog::kClassName, true))
        return;
    auto* dialog = static_cast<UAboutDialog*>(window);
    String status;
    // A splash window given "Fonts" shows "Initializing: Fonts", and given null shows the prefix
    // alone. An about box shows the text unchanged and keeps its old line when the text is null or
    // empty.
    if (dialog->isSplash()) {
        status.assignText16(TranslatedString::get(initializingText));
        if (text)
            status.appendText16(text);
    } else {
        if (!text || !*text)
            return;
        status.assignText16(text);
    }
    dialog->setText(status.chars16());
    // Lets the window system catch up while start-up keeps the main thread busy. Event handlers
    // can run inside this call, so the dialog is not touched after it.
    if (UController* controller = UController::peekInstance())
        controller->processPendingEvents();
}

bool ApplicationCore::onKeyShortcut(UApplication&, uint32 value) {
    // The value packs the character in bits 0 to 15, the key number in bits 16 to 23 and the
    // modifiers in bits 24 to 31. For example 0x00160000 is key 22 with no character and no
    // modifiers.
    UKeyCode key(char16(value & 0xFFFF), uint8(value >> 16), uint8(value >> 24));
    UController* controller = UController::peekInstance();
    // The menu bar is asked first and wins over the command table. A key without a character skips
    // it and goes straight to the table.
    if (value & 0xFFFF) {
        if (UMenuBar* bar = controller ? controller->getMenuBar() : nullptr)
            if (bar->handleShortcut(key))
                return true;
    }
    // The key-command table fires the command bound to the key (a modifier
    // key pressed alone is bound to none).
    GCommandManager* commands = GCommandManager::instance();
    return commands && commands->fireKeyCommand(key);
}

void ApplicationCore::releaseGlobals(UApplication&) {
    if (UEventHandler* handler = UEventHandler::getGlobal()) {
        // The global is cleared before the deletion, so nothing can reach the handler while it is
        // being destroyed. The skin manager below is released the same way.
        UEventHandler::setGlobal(nullptr);
        delete handler;
    }
    // The messenger is stopped while its pointer is still set, and only then is the pointer
    // cleared.
    if (NMessenger* messenger = NMessenger::instance())
        messenger->stop();
    // Nothing below the application posts to the messenger any more.
    MessengerGlobals::messenger = nullptr;
    UWindowManager::releaseInstance();
    if (FSkinManager* manager = FSkinManager::getInstance()) {
        FSkinManager::setInstance(nullptr);
        delete manager;
    }
    UIWizard::releaseDefault();
    // The script binding of the descriptions and the engines it loaded,
    // whatever holds them still.
    delete UIScriptContext::defaultContext;
    delete FScriptEngineList::instance();
    if (UController* controller = UController::peekInstance())
        delete controller;
    // The desktop and the schemes that start-up made go with the controller.
    UDesktop::releaseInstance();
    // The pointers are copied and cleared before any reference is dropped, so code run by a
    // scheme's destruction sees no half-released scheme. A scheme listed twice, as the shared main
    // and dialog one is, gets two drops to match its two references.
    UScheme* schemes[] = {UScheme::mainScheme, UScheme::dialogScheme, UScheme::toolPanelScheme,
                          UScheme::systemScheme};
    UScheme::mainScheme = UScheme::dialogScheme = UScheme::toolPanelScheme = UScheme::systemScheme =
        nullptr;
    for (UScheme* scheme : schemes)
        if (scheme)
            scheme->dropReference();
}

}  // namespace

}  // namespace Kestrovan
