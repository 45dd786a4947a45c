#include "app/pulsarbrickapp.h"

#include "app/ppulsarbrickloadersetup.h"
#include "devices/pport.h"
#include "devices/pportregistry.h"
#include "devices/pstudio.h"
#include "gui/core/ucontroller.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

PulsarbrickApp::PulsarbrickApp() : UApplication(kStandAlone, kTitle) {
    // The studio becomes the process's studio as it is made.
    new PStudio;
}

PulsarbrickApp::~PulsarbrickApp() {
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

int32 startApplication() {
    auto* application = new PulsarbrickApp;
    application->run();
    application->dropReference();
    return 0;
}

}  // namespace Kestrovan
