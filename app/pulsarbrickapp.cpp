#include "app/pulsarbrickapp.h"

#include "app/ppulsarbrickloadersetup.h"
#include "devices/pport.h"
#include "devices/pportregistry.h"
#include "devices/pstudio.h"
#include "gui/core/ucontroller.h"

namespace Kestrovan {

PulsarbrickApp::PulsarbrickApp() : UApplication(kStandAlone, kTitle) {
    // The studio becomes the process's studio as it is made.
    new PStudio;
}

PulsarbrickApp::~PulsarbrickApp() {
    if (PStudio* studio = PStudio::getStudio()) {
        studio->shutdown();
        studio->removeAllDevices();
        studio->dropReference();
    }
}

void PulsarbrickApp::onLaunched() {
    PPulsarbrickLoaderSetup::runDialog();
    if (UController* controller = UController::peekInstance())
        controller->quit(0);
}

bool PulsarbrickApp::initApplication() {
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
