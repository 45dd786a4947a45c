// The Pulsarbrick Firmware Uploader.
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "app/pulsarbrickapp.h"
#include "appkit/nsbackend.h"
#include "gui/core/iplatformeventhandler.h"

int main(int argc, char** argv) {
    // The display first: a program that cannot show its window says which
    // display it tried and ends here, before it reads or writes any
    // settings.
    const std::string failure = NSGetWindowBackend()->failure();
    if (!failure.empty()) {
        std::fprintf(stderr, "%s: %s; start it on an X display, or under xvfb-run\n",
                     program_invocation_short_name, failure.c_str());
        return 1;
    }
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
