// UApplication: the one application object of a process. It starts the
// user interface (translation, schemes, the start-up procedures, the menu
// bar, the splash window and the skin), hands control to the platform event
// loop through the platform-services controller, answers the default menus
// and, when it goes, destroys the framework's global singletons in order.
// A program derives from it and overrides a few hooks: onLaunched (the
// launching has finished), initApplication and createMenuBar.
//
// The class lives here, below the application core, so that the lower
// libraries reach the object through the global pointer and its virtual
// operations without linking the core. Whatever needs the libraries above
// (the event handler, schemes, menus, skins, the window manager) goes
// through the application core's operations (IApplicationCore), which the
// core (gui/app) registers when it is loaded; without it, the object starts
// and releases only the globals of the libraries below.
#pragma once

#include <atomic>
#include <string>

#include "base/fstring.h"
#include "base/onetimeprocedure.h"
#include "containers/cmcontainer.h"
#include "containers/cmobject.h"
#include "storage/fapplicationglobals.h"
#include "storage/fnpath.h"

namespace Kestrovan {

class FComponentDescription;
class FMessage;
class FTagNode;
class FThread;
class IController;
class UApplication;
class UMenu;
class UMenuBar;
class UMenuItem;
class UView;
class UWindow;

// What the application core adds to the application object; registered by
// the core (gui/app) when it is loaded.
class IApplicationCore {
public:
    // The global event handler, installed when the framework starts.
    virtual void installEventHandler() = 0;
    virtual int32 run(UApplication& application) = 0;
    virtual void waitForSkinLoad(UApplication& application) = 0;
    virtual int32 handleMessage(UApplication& application, FMessage& message) = 0;
    virtual UMenuBar* createMenuBar(UApplication& application) = 0;
    virtual UMenuItem* getMenuItem(UApplication& application, int32 tag) = 0;
    virtual int32 unregisterObject(CmObject* object) = 0;
    virtual int32 createSchemes() = 0;
    // initColors, then initFonts of each distinct scheme.
    virtual void initSchemes() = 0;
    // Loads the skin and makes it current; alerts only with showErrors.
    virtual bool loadSkin(UApplication& application, FNPath* path, bool showErrors) = 0;
    // The last skin, the default skin, else the first listed skin.
    virtual bool loadStartupSkin(UApplication& application, bool showErrors) = 0;
    virtual void closeSplash(UApplication& application) = 0;
    virtual void showStartupStatus(UApplication& application, const char16* text) = 0;
    virtual bool onKeyShortcut(UApplication& application, uint32 key) = 0;
    // The about box without a picture: an alert with the application's name.
    virtual int32 showNameAlert(UApplication& application) = 0;
    // The core's part of releasing the globals, in order: the event handler,
    // the messenger, the window manager, the skin manager, the description
    // wizard, the controller and the schemes.
    virtual void releaseGlobals(UApplication& application) = 0;

protected:
    ~IApplicationCore() = default;
};

class UApplication : public CmObject {
    FCLASS(UApplication, CmObject)

public:
    // Application kinds: a stand-alone application, and the framework
    // running inside another program.
    enum Kind : int32 { kStandAlone = 1, kHosted = 3 };
    // Skin status: no skin thread started, loading, done, failed.
    enum SkinStatus : int32 {
        kNoSkinThread = -2,
        kSkinLoading = 1,
        kSkinLoaded = 0,
        kSkinFailed = -1
    };
    // The menu tags of the default menus; 16 is the about item.
    enum MenuTag : int32 { kQuitTag = 7, kAboutTag = 16 };

    // Starts the framework: the update handler, the main thread's object
    // "GUI", the name (without one, the translated "Application"), the
    // global pointer, the platform-services controller and, unless that
    // quits at once, the global event handler.
    UApplication(int32 kind, const char* name);
    // Releases the framework's globals when this object started them.
    ~UApplication() override;

    UApplication(const UApplication&) = delete;
    UApplication& operator=(const UApplication&) = delete;
    // The application object is not copied.
    CmObject* clone() const override { return nullptr; }

    // "MenuSelect" with "Tag" 7 quits, with 16 shows the about box;
    // "MenuCanSelect" answers 1 for both; 0 for the rest.
    int32 handleMessage(FMessage& message) override {
        return ApplicationGlobals::core ? ApplicationGlobals::core->handleMessage(*this, message)
                                        : 0;
    }

    // --- The operations of an application, in their order ------------------

    // Launching has finished (the platform calls it once); nothing here.
    virtual void onLaunched() {}
    // The start-up sequence, then the event loop; returns when the loop has
    // ended or start-up failed.
    virtual int32 run() {
        return ApplicationGlobals::core ? ApplicationGlobals::core->run(*this) : 0;
    }
    // The start-up procedures up to level 100, the application folder as
    // the current folder, the skin thread awaited, the splash closed.
    virtual void waitForSkinLoad() {
        if (ApplicationGlobals::core)
            ApplicationGlobals::core->waitForSkinLoad(*this);
    }
    // The start-up procedures up to level 0; their result.
    virtual bool initApplication() { return OneTimeProcedure::initializeAll(0); }
    virtual bool setActive(bool isActive) {
        active = isActive ? 1 : 0;
        return isActive;
    }
    virtual bool isActive() { return active != 0; }
    // The default menu bar (File and Edit), or null.
    virtual UMenuBar* createMenuBar() {
        return ApplicationGlobals::core ? ApplicationGlobals::core->createMenuBar(*this) : nullptr;
    }
    // The default menu item of a tag: 1 to 7 in the File menu, 8 to 15 in
    // the Edit menu, 16 in the application menu; else null.
    virtual UMenuItem* getMenuItem(int32 tag) {
        return ApplicationGlobals::core ? ApplicationGlobals::core->getMenuItem(*this, tag)
                                        : nullptr;
    }
    virtual UMenu* getFileMenu() { return fileMenu; }
    virtual UMenu* getEditMenu() { return editMenu; }
    // Removes the object from the window manager's objects; 0 without one.
    virtual int32 unregisterObject(CmObject* object) {
        return ApplicationGlobals::core ? ApplicationGlobals::core->unregisterObject(object) : 0;
    }
    // One scheme as main and dialog scheme, one system scheme; 1.
    virtual int32 createSchemes() {
        return ApplicationGlobals::core ? ApplicationGlobals::core->createSchemes() : 0;
    }
    // Asked after a skin was loaded; false makes the load count as failed.
    virtual bool skinChanged() { return true; }
    // Asked by the quit protocol before any window: false keeps the
    // application running.
    virtual bool canQuit() { return true; }
    // The window system's display is gone and the process ends when this
    // returns, without quitting: the settings (the defaults pool with its
    // save hooks) are saved, every notice going to the log instead of an
    // alert box.
    virtual void onDisplayLost();
    virtual const String& getApplicationName() { return applicationName(); }
    // The name and the version text also name the program in its presence on
    // the network.
    virtual void setApplicationName(const char16* name);
    virtual const String& getTitle() { return getApplicationName(); }
    virtual const String& getApplicationVersion() { return applicationVersion(); }
    virtual const String& getApplicationInfoText() { return applicationInfoText(); }
    virtual void setApplicationStrings(const char16* version, const char16* infoText);
    virtual void setApplicationWord(int32 value) { ApplicationGlobals::applicationWord = value; }
    virtual int32 getApplicationWord() { return ApplicationGlobals::applicationWord; }
    // '????'.
    virtual uint32 getCreatorCode() { return 0x3F3F3F3F; }
    // The splash window (nothing here, 0); otherwise an alert box with the
    // application's name, answering its button.
    virtual int32 showAboutBox(int32 splash) {
        return splash || !ApplicationGlobals::core ? 0
                                                   : ApplicationGlobals::core->showNameAlert(*this);
    }
    // Closes the splash window when there is one and forgets it; 0.
    virtual int32 closeSplash() {
        if (ApplicationGlobals::core)
            ApplicationGlobals::core->closeSplash(*this);
        return 0;
    }
    // A start-up status for the splash window (kept for getStartupStatus).
    virtual void showStartupStatus(const char16* text) {
        startupStatus = text ? text : u"";
        if (ApplicationGlobals::core)
            ApplicationGlobals::core->showStartupStatus(*this, text);
    }
    // Opens a document; the base application opens nothing.
    virtual bool openFile(FNPath* /*path*/, int32 /*flags*/) { return false; }
    // The control of a description's 'control' element that no control class
    // builds (one reference for the caller); the base application builds
    // none.
    virtual UView* createCustomControl(FTagNode* /*element*/, IController* /*controller*/) {
        return nullptr;
    }
    // Offers each path of the container (FNPath objects) to openFile; true
    // when one was opened.
    virtual bool openFiles(CmContainer* paths);
    // Whether the application could open the file; the base opens nothing.
    virtual bool canOpenFile(FNPath* /*path*/) { return false; }
    // A key that no window consumed: the menu bar's shortcuts, then the key
    // commands; true when taken.
    virtual bool onKeyShortcut(uint32 key) {
        return ApplicationGlobals::core && ApplicationGlobals::core->onKeyShortcut(*this, key);
    }
    // Counts one use of a feature (two texts naming it); the base records
    // nothing, the editing application keeps the usage profile.
    virtual void recordUsage(const char* /*category*/, const char* /*action*/, int32 /*count*/) {}
    virtual void setUsageProfiling(bool /*on*/) {}
    virtual bool isUsageProfiling() { return false; }
    virtual CmObject* getUsageProfiler() { return nullptr; }
    // The component registry registered a component; nothing here.
    virtual void onComponentRegistered(FComponentDescription* /*description*/) {}
    // What the registry calls: onComponentRegistered.
    virtual void componentAdded(FComponentDescription* description) {
        onComponentRegistered(description);
    }

    // --- Start-up and release -------------------------------------------------

    // initColors, then initFonts of each distinct scheme after createSchemes;
    // false when createSchemes fails.
    bool activateSchemes();
    // The framework's globals, destroyed in order (the destructor's work):
    // the clipboard emptied, the core's globals, the components, the
    // start-up procedures, the main thread's object.
    void releaseGlobals();
    // Loads the skin and makes it current; alerts only with showErrors.
    bool loadSkin(FNPath* path, bool showErrors);
    // The last skin, the default skin, else the first listed skin.
    bool loadStartupSkin(bool showErrors);
    // Loads the start-up skin on a thread of its own beside start-up.
    void startSkinLoadThread();
    // Waits (100 ms polls) while the skin thread loads and ends it; false
    // when it failed.
    bool finishSkinLoadThread();
    // A process-wide unique number from the time.
    static uint32 makeUniqueTimeId();

    // --- State ----------------------------------------------------------------

    String getDisplayName() { return String(getApplicationName()); }
    int32 getApplicationKind() const { return kind; }
    // The kind, by its older name.
    int32 getModeWord() const { return kind; }
    int32 getQuitFlag() const { return quitFlag; }
    void setQuitFlag(int32 flag) { quitFlag = flag; }
    int32 getSkinStatus() const { return skinStatus.load(); }
    void setSkinStatus(int32 status) { skinStatus.store(status); }
    FNPath& getPath() { return path; }
    UWindow* getSplashWindow() const { return splashWindow; }
    void setSplashWindow(UWindow* window) { splashWindow = window; }
    void setMenus(UMenu* file, UMenu* edit) {
        fileMenu = file;
        editMenu = edit;
    }
    FThread* getGuiThread() const { return guiThread; }
    // The last start-up status text.
    const std::u16string& getStartupStatus() const { return startupStatus; }
    bool hasStartedFramework() const { return startedFramework; }

    // The process-wide texts; they start as "Uninitialized" (the info text
    // empty).
    // Hands the name and version text to the network messenger.
    static void publishApplicationTexts();
    static String& applicationName() {
        static String text("Uninitialized");
        return text;
    }
    static String& applicationVersion() {
        static String text("Uninitialized");
        return text;
    }
    static String& applicationInfoText() {
        static String text;
        return text;
    }

protected:
    // An application object that joins a framework started by its host (or
    // by a test): it starts and releases none of the globals and does not
    // set the global pointer.
    explicit UApplication(int32 kind = 0) : kind(kind) {}

private:
    int32 kind = 0;
    int32 active = 0;
    int32 quitFlag = 0;
    std::atomic<int32> skinStatus{kNoSkinThread};
    FNPath path{FPath::kFolder};
    UMenu* fileMenu = nullptr;
    UMenu* editMenu = nullptr;
    UWindow* splashWindow = nullptr;
    FThread* guiThread = nullptr;
    FThread* skinThread = nullptr;
    bool startedFramework = false;
    std::u16string startupStatus;
};

// Shows the text as the start-up status when the application object exists.
inline void showStartupStatus(const char16* text) {
    if (UApplication* application = getApplication())
        application->showStartupStatus(text);
}

inline bool UApplication::openFiles(CmContainer* paths) {
    bool opened = false;
    if (!paths)
        return false;
    CmIterator* elements = paths->newIterator();
    while (!elements->done()) {
        CmObject* element = elements->next();
        if (element && element->isOfClass("FNPath", true) &&
            openFile(static_cast<FNPath*>(element), 0))
            opened = true;
    }
    delete elements;
    return opened;
}

}  // namespace Kestrovan
