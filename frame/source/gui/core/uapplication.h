// UApplication: the application object. Of it, this header holds the one
// global pointer, null until the application object exists, the two calls
// the lower libraries make on it while the program starts (the start-up
// status text and the word that the component registry added a component),
// the messages they hand to it, and what the platform-services controller
// asks of it (whether it may quit, its activation, the key shortcuts). Code
// below the application core asks the pointer whether the application is up.
//
// Kept in this header so that the lower libraries reach the object without
// linking the application core, which completes the class in place.
#pragma once

#include <string>

#include "base/ftypes.h"

namespace Kestrovan {

class FComponentDescription;
class FMessage;
class FNPath;
class FTagNode;
class IController;
class UView;

class UApplication {
public:
    // The mode word: 1 when every window has its own menu bar; 3 lets the
    // command dispatch ask child windows too.
    explicit UApplication(int32 mode = 0) : modeWord(mode) {}
    virtual ~UApplication() = default;

    UApplication(const UApplication&) = delete;
    UApplication& operator=(const UApplication&) = delete;

    // The text that start-up shows in the start-up window: until that window
    // exists the text is only kept (getStartupStatus).
    virtual void showStartupStatus(const char16* text) { startupStatus = text ? text : u""; }
    // Told of every description the component registry adds; nothing here.
    virtual void componentAdded(FComponentDescription* /*description*/) {}
    // A message handed to the application at once ("CreateAutomation" from a
    // device node whose writing was switched on); none is answered here.
    virtual int32 handleMessage(FMessage& /*message*/) { return 0; }

    // Asked by the quit protocol before any window: false keeps the
    // application running.
    virtual bool canQuit() { return true; }
    // The application came to the front (true) or went to the background.
    virtual void setActive(bool /*active*/) {}
    // A key that no window consumed; true when it was a shortcut of the
    // application.
    virtual bool onKeyShortcut(uint32 /*key*/) { return false; }

    // The application's main operation, run once the window system has
    // started (inside its loop); nothing here.
    virtual void runMain() {}
    // The about box: with 0 the application core shows the application's
    // name and answers the alert's answer; nothing here (0).
    virtual int32 showAboutBox(int32 /*kind*/) { return 0; }
    // Opens a document; the base application opens nothing.
    virtual bool openFile(FNPath* /*path*/, int32 /*flags*/) { return false; }
    // The control of a description's 'control' element that no control class
    // builds (one reference for the caller); the base application builds
    // none.
    virtual UView* createCustomControl(FTagNode* /*element*/, IController* /*controller*/) {
        return nullptr;
    }
    // Whether the application could open the file (a drop on the desktop);
    // the base application opens nothing.
    virtual bool canOpenFile(FNPath* /*path*/) { return false; }

    // Counts one use of a feature (two texts naming it); the base records
    // nothing, the editing application keeps the usage profile.
    virtual void recordUsage(const char* /*text1*/, const char* /*text2*/, int32 /*count*/) {}

    // The last start-up status text.
    const std::u16string& getStartupStatus() const { return startupStatus; }
    int32 getModeWord() const { return modeWord; }

private:
    std::u16string startupStatus;
    int32 modeWord = 0;
};

namespace ApplicationGlobals {
// Inline, so one pointer per process across the shared libraries.
inline UApplication* application = nullptr;
// The application's skin loading (the skin's path, whether errors are
// shown); true when the skin was loaded. Set by the application core.
inline bool (*skinLoader)(FNPath* path, bool showErrors) = nullptr;
}  // namespace ApplicationGlobals

// The application object, or null before it exists.
inline UApplication* getApplication() {
    return ApplicationGlobals::application;
}
// Set by the application object when it is made (null when it goes).
inline void setApplication(UApplication* application) {
    ApplicationGlobals::application = application;
}

// Shows the text as the start-up status when the application object exists.
inline void showStartupStatus(const char16* text) {
    if (UApplication* application = getApplication())
        application->showStartupStatus(text);
}

}  // namespace Kestrovan
