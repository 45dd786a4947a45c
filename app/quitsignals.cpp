#include "app/quitsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <initializer_list>

#include "mach/platformclock.h"
#include "storage/fsafesave.h"

namespace Kestrovan {

namespace {

// How long the first request waits before any quit signal ends the process.
constexpr int64_t kPatience = 3'000'000'000;  // nanoseconds

int pipeEnds[2] = {-1, -1};
// The number of the first quit signal (0 until one came), and when it came
// (CLOCK_MONOTONIC): set by the handler.
std::atomic<int> firstSignal{0};
std::atomic<int64_t> firstSignalTime{0};
// Set by the main thread once the request has waited kPatience on the
// platform clock.
std::atomic<bool> patienceOver{false};
// The platform clock when the main thread first took the request.
uint64_t requestTaken = 0;
bool requestSeen = false;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the signal handler reads and writes these");

int64_t monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Async-signal-safe: atomics, the monotonic clock, a write, and for a
// signal that ends the process the default action again.
void onSignal(int signalNumber) {
    const int saved = errno;
    int first = 0;
    if (firstSignal.compare_exchange_strong(first, signalNumber)) {
        firstSignalTime.store(monotonicNow());
        const char byte = 1;
        ssize_t written = write(pipeEnds[1], &byte, 1);
        (void)written;
        errno = saved;
        return;
    }
    // A second Ctrl+C (or termination request) insists; another kind right
    // after the first (a session manager sends SIGTERM and SIGHUP at logout)
    // is the same request, answered as the first is. A first signal whose
    // time is not stored yet came just now.
    int64_t firstTime = 0;
    if (signalNumber == first || patienceOver.load() ||
        ((firstTime = firstSignalTime.load()) != 0 && monotonicNow() - firstTime >= kPatience)) {
        // A settings file being saved is finished first (a few
        // milliseconds); what would follow it is not.
        if (!SafeSave::endAfterSaves(signalNumber)) {
            signal(signalNumber, SIG_DFL);
            raise(signalNumber);
        }
    }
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
    if (firstSignal.load() != 0) {
        const uint64_t now = PlatformClock::now();
        if (!requestSeen) {
            requestSeen = true;
            requestTaken = now;
        } else if (now - requestTaken >= static_cast<uint64_t>(kPatience)) {
            patienceOver.store(true);
        }
    }
    return any;
}

bool QuitSignals::anySignalEndsAtOnce() {
    return patienceOver.load();
}

}  // namespace Kestrovan
