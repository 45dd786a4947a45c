// The Pulsarbrick Firmware Uploader.
#include <sys/resource.h>

#include "app/pulsarbrickapp.h"
#include "appkit/nsbackend.h"
#include "gui/core/iplatformeventhandler.h"

int main(int argc, char** argv) {
    // The display first: a program that cannot show its window says so and
    // ends here, before it reads or writes any settings.
    NSGetWindowBackend();
    Kestrovan::ProcessArguments::count = argc;
    Kestrovan::ProcessArguments::vector = argv;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = 10240;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (getrlimit(RLIMIT_STACK, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_STACK, &limit);
    }
    // The platform's event handler, built on this first call, before the
    // application object.
    Kestrovan::getPlatformEventHandler();
    return Kestrovan::startApplication();
}
