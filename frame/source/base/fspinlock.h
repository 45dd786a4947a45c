// FSpinLock: a lock for a few instructions of work on shared lists. Taking it
// free costs one atomic exchange and no system call; a thread that finds it
// taken yields until it is free.
#pragma once

#include <atomic>
#include <thread>

namespace Kestrovan {

class FSpinLock {
public:
    FSpinLock() = default;
    FSpinLock(const FSpinLock&) = delete;
    FSpinLock& operator=(const FSpinLock&) = delete;

    void lock() {
        while (locked.exchange(true, std::memory_order_acquire)) {
            while (locked.load(std::memory_order_relaxed)) std::this_thread::yield();
        }
    }
    void unlock() { locked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked{false};
};

}  // namespace Kestrovan
