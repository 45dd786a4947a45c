// The application's threads: the main thread's stand-in and the start-up
// skin's loader.
#include "gui/core/uapplicationthreads.h"

#include "gui/core/uapplication.h"

namespace Kestrovan {

FGUIThread::FGUIThread() : FThread("GUI"), handle(pthread_self()) {
    priority = 2;
    running = 1;
}

FGUIThread::~FGUIThread() {
    handle = pthread_t();
    running = 0;
}

SkinLoadThread::SkinLoadThread(UApplication* application)
    : FThread("FThread"), application(application) {}

SkinLoadThread::~SkinLoadThread() {
    // Waits here, while the members and the run of this class still exist; the base destructor
    // would be too late.
    join();
}

int32 SkinLoadThread::run() {
    application->setSkinStatus(UApplication::kSkinLoading);
    bool loaded = application->loadStartupSkin(false);
    // Stored last: the poll in finishSkinLoadThread ends on this value and must then find the load
    // complete.
    application->setSkinStatus(loaded ? UApplication::kSkinLoaded : UApplication::kSkinFailed);
    return 0;
}

}  // namespace Kestrovan
