// FThread: a named thread that starts suspended, gets its priority level and
// only then runs.
#pragma once

#include <pthread.h>

#include <memory>

#include "base/fstring.h"
#include "base/ftypes.h"

namespace Kestrovan {

class FThread {
public:
    // The scheduling a priority level stands for.
    struct Scheduling {
        int32 priority;
        int32 policy;  // SCHED_OTHER or SCHED_RR
    };

    // Level 2, no affinity, not running. The name (8-bit text, may be null)
    // names the thread for debuggers; the platform keeps its first 15 bytes.
    explicit FThread(const char* name = nullptr);
    // Waits for a thread that still runs to end, so that run never outlives
    // its object. A subclass whose run uses its own members must make run
    // end, and join, in its own destructor.
    virtual ~FThread();

    FThread(const FThread&) = delete;
    FThread& operator=(const FThread&) = delete;

    // Stores the level and, once the thread exists, asks the platform for its
    // scheduling. True when there is a thread, whether or not the platform
    // accepted the change.
    virtual bool setPriority(int32 level);
    // The thread's body; its result is the thread's exit value.
    virtual int32 run();

    // Creates the thread, applies the stored level, then lets it run. A
    // failed creation leaves the object not running.
    void start();
    // Stores the tag and sets the affinity policy of the calling thread (not
    // necessarily this object's) to tag + 1. True on success.
    bool setAffinity(int32 tag);
    // Waits until the thread has ended; true at once when it does not run.
    // A time-out of 0 or more milliseconds bounds the wait: false when the
    // thread still runs then (the caller may cancel it).
    bool join(int32 milliseconds = -1);
    // Asks the platform to cancel the thread.
    void cancel();

    // Blocks the calling thread; a negative value blocks without limit.
    static void sleep(int32 milliseconds);

    // Level 0 and every level not listed: 15, SCHED_OTHER; 1: 27; 2: 31,
    // SCHED_OTHER; 3: 35, 4: 39, 5: 48, SCHED_RR.
    static Scheduling schedulingForLevel(int32 level);

    int32 getPriority() const { return priority; }
    int32 getAffinity() const { return affinity; }
    bool isRunning() const { return running != 0; }
    const String& getName() const { return name; }

protected:
    int32 priority;
    int32 affinity;  // -1: none
    int32 running;
    String name;

private:
    // What the object and its thread share: the start gate and the end mark.
    // The thread holds it to its very end, also when its object is gone.
    struct Life;
    static void* entry(void* argument);

    std::shared_ptr<Life> life;
    pthread_t thread;
    bool hasThread;
};

}  // namespace Kestrovan
