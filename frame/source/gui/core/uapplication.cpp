// The application object: starting and releasing the framework, the skin
// thread and the unique time numbers. What needs the libraries above (the
// event handler, the schemes, the window manager, skins) goes through the
// application core's operations, which gui/app registers.
#include "gui/core/uapplication.h"

#include <ctime>
#include <string>

#include "base/fobject.h"
#include "base/updatehandler.h"
#include "components/fapplicationhooks.h"
#include "components/fcomponentregistry.h"
#include "containers/translatedstring.h"
#include "gui/core/uapplicationthreads.h"
#include "gui/core/ucontroller.h"
#include "storage/fdefaults.h"
#include "storage/nmessenger.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

// The components library tells the application object of the start-up
// status and of the components its registry registers.
const bool applicationHooksRegistered = [] {
    // Both hooks ask for the application object at each call, so a status or a component reported
    // while there is none is dropped.
    FApplicationHooks::showStartupStatus = [](const char16* text) { showStartupStatus(text); };
    FApplicationHooks::componentAdded = [](FComponentDescription* description) {
        if (UApplication* application = getApplication())
            application->componentAdded(description);
    };
    return true;
}();

const int32 kSkinPoll = 100;

TranslatedString applicationText{u"Application", nullptr};

}  // namespace

UApplication::UApplication(int32 kind, const char* name) : kind(kind), startedFramework(true) {
    if (!FObject::isTerminating())
        UpdateHandler::instance(true);
    guiThread = new FGUIThread;
    if (name && *name) {
        applicationName().assignText8(name);
        FNPath::setApplicationName(name);
    } else {
        applicationName().assignText16(TranslatedString::get(applicationText));
    }
    publishApplicationTexts();
    setApplication(this);
    // The pointer is not kept: the controller's constructor makes itself the current one. When it
    // cannot locate the application folders it comes back already quitting, and the quit flag
    // passes that on through getQuitFlag.
    auto* controller = new UController(kind);
    if (controller->isQuitting()) {
        quitFlag = 1;
        return;
    }
    if (ApplicationGlobals::core)
        ApplicationGlobals::core->installEventHandler();
}

void UApplication::setApplicationName(const char16* name) {
    applicationName().assignText16(name);
    publishApplicationTexts();
}

void UApplication::setApplicationStrings(const char16* version, const char16* infoText) {
    applicationVersion().assignText16(version);
    applicationInfoText().assignText16(infoText);
    publishApplicationTexts();
}

// Works on a copy, so the global texts keep their wide form. 65001 is the code page number of
// UTF-8. A null character pointer becomes the empty text, because a std::string must not be built
// from null.
void UApplication::publishApplicationTexts() {
    auto utf8 = [](const String& text) {
        String copy(text);
        if (copy.isWideText())
            copy.narrow(65001);
        return std::string(copy.chars8() ? copy.chars8() : "");
    };
    NMessenger::setApplicationTexts(utf8(applicationName()), utf8(applicationVersion()));
}

// The globals go while the global pointer is still set, so code that runs during the release can
// reach this object. An object that joined a host's framework skips the release, and the
// comparison leaves the host's pointer alone.
UApplication::~UApplication() {
    if (startedFramework)
        releaseGlobals();
    if (ApplicationGlobals::application == this)
        ApplicationGlobals::application = nullptr;
}

void UApplication::onDisplayLost() {
    // An alert box would need the display: the notices of a failed save go
    // to the log alone.
    AlertGlobals::alertBox = nullptr;
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->save(true);
}

// Without the core, the default createSchemes answers 0 and this fails, unless a program overrides
// it.
bool UApplication::activateSchemes() {
    if (!createSchemes())
        return false;
    if (ApplicationGlobals::core)
        ApplicationGlobals::core->initSchemes();
    return true;
}

void UApplication::releaseGlobals() {
    if (ApplicationGlobals::clipboardEmptier)
        ApplicationGlobals::clipboardEmptier();
    if (ApplicationGlobals::core)
        ApplicationGlobals::core->releaseGlobals(*this);
    if (FComponentRegistry* registry = FComponentRegistry::instance())
        registry->removeAllComponents();
    OneTimeProcedure::deleteLists();
    delete guiThread;
    guiThread = nullptr;
    // Keeps the destructor from releasing a second time when a program has called this itself.
    startedFramework = false;
}

bool UApplication::loadSkin(FNPath* path, bool showErrors) {
    return ApplicationGlobals::core && ApplicationGlobals::core->loadSkin(*this, path, showErrors);
}

bool UApplication::loadStartupSkin(bool showErrors) {
    return ApplicationGlobals::core && ApplicationGlobals::core->loadStartupSkin(*this, showErrors);
}

void UApplication::startSkinLoadThread() {
    if (skinThread)
        return;
    // Set here as well as in the thread, so that the status reads as loading even before the new
    // thread has run.
    setSkinStatus(kSkinLoading);
    skinThread = new SkinLoadThread(this);
    skinThread->start();
}

bool UApplication::finishSkinLoadThread() {
    while (getSkinStatus() == kSkinLoading) FThread::sleep(kSkinPoll);
    // Deleting joins the thread, so the object does not go while its run is still returning. The
    // null pointer then lets startSkinLoadThread start another. If no thread was ever started, the
    // status is kNoSkinThread: there is no wait and the answer is true.
    delete skinThread;
    skinThread = nullptr;
    return getSkinStatus() != kSkinFailed;
}

uint32 UApplication::makeUniqueTimeId() {
    static uint32 last = 0;
    // The product wraps at 2^32, and the milliseconds come from a separate clock that does not
    // turn over with the second, so t can fall behind the last number. The next line then counts
    // on by one: with last 5000 and t 4990 the answer is 5001.
    uint32 t = uint32(std::time(nullptr)) * 1000u + UController::readTicks() % 1000u;
    last = t > last ? t : last + 1;
    return last;
}

}  // namespace Kestrovan
