// Threads of the window-system stand-in, as far as views ask: whether the
// caller runs on the main thread (the thread that loaded the window system).
#pragma once

class NSThread {
public:
    static bool isMainThread();
};
