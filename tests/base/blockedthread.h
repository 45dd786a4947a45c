// Waits until another thread of the process sleeps in the kernel: for the
// tests that check that something wakes a blocked call, or that a call
// blocks. The thread's state is read from /proc; the wait ends after 30 s,
// which only a thread that never blocks takes.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace KestrovanTest {

// The kernel's id of the calling thread.
inline pid_t currentThreadId() {
    return pid_t(syscall(SYS_gettid));
}

// The system call the thread sleeps in, or -1 while it runs (or sleeps
// outside one).
inline long sleepingSystemCall(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    std::string first;
    if (!(file >> first) || first.empty() || first == "running" || first[0] == '-')
        return -1;
    return std::stol(first);
}

// True once the thread (its id as it sets it, 0 until then) sleeps in a
// system call that the test accepts (accepts (long call) -> bool).
template <class Accepts>
bool waitUntilBlocked(const std::atomic<pid_t>& thread, Accepts&& accepts) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const long call = thread ? sleepingSystemCall(thread) : -1;
        if (call >= 0 && accepts(call))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Blocked on a lock or a condition.
inline bool waitUntilBlockedOnLock(const std::atomic<pid_t>& thread) {
    return waitUntilBlocked(thread, [](long call) { return call == SYS_futex; });
}

// Blocked waiting for a file or socket (any call but a lock's or a sleep).
inline bool waitUntilBlockedOnInput(const std::atomic<pid_t>& thread) {
    return waitUntilBlocked(thread, [](long call) {
        return call != SYS_futex && call != SYS_nanosleep && call != SYS_clock_nanosleep;
    });
}

}  // namespace KestrovanTest
