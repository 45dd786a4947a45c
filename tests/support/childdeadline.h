// A deadline for a test's child process whose fault would show as a hang (a
// quit, a signal's answer or an upload's end that never comes, a wait on a
// pipe or a lock that is never let go): the parent of a death test waits for
// its child without limit, so the child ends itself once the deadline has
// passed, saying on the standard error output what it waited for, with
// status kChildHung. The deadline runs on the real-time interval timer
// (SIGALRM), so it fires however the child's threads are held; the timer is
// not passed on to a child's own children.
#pragma once

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace KestrovanTest {

// The status of a child that ended by its deadline.
constexpr int kChildHung = 3;

namespace ChildDeadlineState {
// What the child waits for, as the handler writes it.
inline char waitedFor[512];
inline size_t waitedForLength = 0;
}  // namespace ChildDeadlineState

// Async-signal-safe: writes and _exit.
inline void onChildDeadline(int) {
    static const char head[] = "the child's deadline passed; it waited in vain for: ";
    ssize_t written = write(2, head, sizeof head - 1);
    written = write(2, ChildDeadlineState::waitedFor, ChildDeadlineState::waitedForLength);
    written = write(2, "\n", 1);
    (void)written;
    _exit(kChildHung);
}

// Stops the deadline.
inline void disarmChildDeadline() {
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
}

// Sets the deadline `seconds` from now for what the child waits for; a
// deadline set before gives way to it.
inline void armChildDeadline(const char* what, unsigned seconds) {
    disarmChildDeadline();
    const size_t length = std::min(std::strlen(what), sizeof ChildDeadlineState::waitedFor);
    std::memcpy(ChildDeadlineState::waitedFor, what, length);
    ChildDeadlineState::waitedForLength = length;
    struct sigaction action {};
    action.sa_handler = &onChildDeadline;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    itimerval once{};
    once.it_value.tv_sec = seconds;
    setitimer(ITIMER_REAL, &once, nullptr);
}

}  // namespace KestrovanTest
