// OffscreenWindows: while it lives, the window system draws offscreen and
// framework windows get their platform windows from the given maker
// (recording ones unless told otherwise); the maker before is put back and
// the backend taken away at the end. A fixture holds one as a member.
#pragma once

#include "appkit/nsbackend.h"
#include "appkit/nsoffscreenbackend.h"
#include "gui/views/iplatformwindow.h"
#include "support/recordingplatformwindow.h"

namespace KestrovanTest {

class OffscreenWindows {
public:
    explicit OffscreenWindows(Kestrovan::PlatformWindowMaker maker = &makeRecordingPlatformWindow)
        : previous(Kestrovan::getPlatformWindowMaker()) {
        NSSetWindowBackend(&backend);
        Kestrovan::setPlatformWindowMaker(maker);
    }
    ~OffscreenWindows() {
        Kestrovan::setPlatformWindowMaker(previous);
        NSSetWindowBackend(nullptr);
    }
    OffscreenWindows(const OffscreenWindows&) = delete;
    OffscreenWindows& operator=(const OffscreenWindows&) = delete;

    NSOffscreenBackend backend;

private:
    Kestrovan::PlatformWindowMaker previous;
};

}  // namespace KestrovanTest
