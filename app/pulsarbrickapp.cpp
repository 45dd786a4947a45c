#include "app/pulsarbrickapp.h"

#include "app/ppulsarbrickloadersetup.h"
#include "app/quitsignals.h"
#include "appkit/nsapplication.h"
#include "appkit/nsmenuwindow.h"
#include "components/fmessage.h"
#include "devices/pport.h"
#include "devices/pportregistry.h"
#include "devices/pstudio.h"
#include "gui/core/ucontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

PulsarbrickApp::PulsarbrickApp() : UApplication(kStandAlone, kTitle) {
    // The studio becomes the process's studio as it is made.
    new PStudio;
}

PulsarbrickApp::~PulsarbrickApp() {
    if (receivingIdle)
        if (UController* controller = UController::peekInstance())
            controller->removeIdleReceiver(this);
    // The settings go to disk while the devices and their ports are still
    // there for the save hooks to store.
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->save(true);
    if (PStudio* studio = PStudio::getStudio()) {
        studio->shutdown();
        studio->removeAllDevices();
        studio->dropReference();
    }
}

void PulsarbrickApp::onLaunched() {
    // Every start-up procedure has run: the auto savers and load hooks they
    // registered get their stored state now. Only from here on does the
    // pool save, so a start that fails never overwrites the stored file.
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->applyLoadedData();
    PPulsarbrickLoaderSetup::runDialog();
    if (UController* controller = UController::peekInstance())
        controller->quit(0);
}

bool PulsarbrickApp::initApplication() {
    if (UController* controller = UController::peekInstance(); controller && !receivingIdle) {
        QuitSignals::install();
        controller->addIdleReceiver(this);
        receivingIdle = true;
    }
    // The stored settings, before the devices are made: the loader connects
    // to the MIDI ports chosen in an earlier run as the studio starts it.
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->load();
    if (PStudio* studio = PStudio::getStudio())
        studio->detectDevices();
    if (PPortRegistry* registry = PPortRegistry::peekInstance()) {
        for (int32 i = 0; i < registry->getPortCount(); i++)
            if (PPort* port = registry->getPort(i))
                port->setVisible(true);
    }
    return true;
}

int32 PulsarbrickApp::handleMessage(FMessage& message) {
    if (message.isMessage("Idle")) {
        if (QuitSignals::takeRequest())
            quitPending = true;
        if (quitPending)
            answerQuitRequest();
        return 0;
    }
    return UApplication::handleMessage(message);
}

void PulsarbrickApp::answerQuitRequest() {
    UDesktop* desktop = UDesktop::peekInstance();
    UWindow* window =
        desktop ? desktop->findWindowByControllerId("PPulsarbrickLoaderSetup") : nullptr;
    if (!window || !window->isOpen()) {
        quitPending = false;
        if (UController* controller = UController::peekInstance())
            controller->quit(0);
        return;
    }
    // Not while an alert, the file dialog or a menu is open over the window:
    // the request waits until the user has answered it.
    if (NSApplication::sharedApplication()->modalWindow() != window->getNativeWindow() ||
        !NSMenuTracking::openWindows().empty())
        return;
    auto* setup = dynamic_cast<PPulsarbrickLoaderSetup*>(window->getController());
    // During an upload the window refuses, and the request waits for its end.
    if (setup && setup->quitUnlessBusy())
        quitPending = false;
}

int32 startApplication() {
    auto* application = new PulsarbrickApp;
    application->run();
    application->dropReference();
    return 0;
}

}  // namespace Kestrovan
