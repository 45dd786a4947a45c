#include "app/quitsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace Kestrovan {

namespace {

int pipeEnds[2] = {-1, -1};
volatile sig_atomic_t received = 0;

// Async-signal-safe: a flag, a write, and for the second signal the default
// action again.
void onSignal(int signalNumber) {
    if (received) {
        signal(signalNumber, SIG_DFL);
        raise(signalNumber);
        return;
    }
    received = 1;
    const int saved = errno;
    const char byte = 1;
    ssize_t written = write(pipeEnds[1], &byte, 1);
    (void)written;
    errno = saved;
}

}  // namespace

bool QuitSignals::install() {
    if (pipeEnds[0] >= 0)
        return true;
    if (pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // The handler runs on whatever thread the signal lands on; the other
    // quit signals wait meanwhile.
    for (int each : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, each);
    for (int each : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the program was started ignoring (nohup, a job started in
        // the background) stays ignored.
        struct sigaction before {};
        if (sigaction(each, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(each, &action, nullptr);
    }
    return true;
}

bool QuitSignals::takeRequest() {
    if (pipeEnds[0] < 0)
        return false;
    bool any = false;
    char bytes[16];
    while (read(pipeEnds[0], bytes, sizeof bytes) > 0) any = true;
    return any;
}

}  // namespace Kestrovan
