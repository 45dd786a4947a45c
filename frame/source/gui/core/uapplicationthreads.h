// The application's threads: FGUIThread stands for the main thread, which
// already runs (it is never started, joined or detached); SkinLoadThread
// loads the start-up skin beside start-up and reports through the
// application's skin status.
#pragma once

#include <pthread.h>

#include "base/fthread.h"

namespace Kestrovan {

class UApplication;

class FGUIThread : public FThread {
public:
    // Level 2, marked running, the calling thread's handle.
    FGUIThread();
    // Forgets the handle first, so that the main thread is never waited for.
    ~FGUIThread() override;

    pthread_t getHandle() const { return handle; }

private:
    pthread_t handle;
};

class SkinLoadThread : public FThread {
public:
    explicit SkinLoadThread(UApplication* application);
    ~SkinLoadThread() override;

    // Status 1, the start-up skin without alerts, then 0 on success or -1.
    int32 run() override;

private:
    UApplication* application;
};

}  // namespace Kestrovan
