// Deadline: for a test whose fault would show as a hang (a read that waits
// for a writer that never comes). While one lives, a watcher waits for it to
// go; when it has not gone within its seconds, the process writes what it
// waited for on the standard error output and ends with status 124, so that
// the test fails in seconds, saying why, instead of at the test runner's
// time-out. In a child of a death test, the parent then reports the child's
// end and that line.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace KestrovanTest {

class Deadline {
public:
    Deadline(int seconds, std::string waitedFor)
        : what(std::move(waitedFor)), watcher([this, seconds] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return over; })) {
                  std::fprintf(stderr, "Deadline: %s did not end within %d seconds\n", what.c_str(),
                               seconds);
                  std::fflush(stderr);
                  std::_Exit(124);
              }
          }) {}
    ~Deadline() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            over = true;
        }
        ended.notify_all();
        watcher.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::string what;
    std::mutex mutex;
    std::condition_variable ended;
    bool over = false;
    std::thread watcher;
};

}  // namespace KestrovanTest
