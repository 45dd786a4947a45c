#include "appkit/nsthread.h"

#include <thread>

namespace {

// The library is loaded, and its statics made, on the process's main thread.
const std::thread::id mainThread = std::this_thread::get_id();

}  // namespace

bool NSThread::isMainThread() {
    return std::this_thread::get_id() == mainThread;
}
