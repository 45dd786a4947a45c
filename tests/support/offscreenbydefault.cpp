// Compiled into every test program of the libraries (kestrovan_tests) and
// into the benchmark programs that draw offscreen (bench/): their windows
// are drawn offscreen, whatever display the shell names or whether there is
// one, since the window system's stand-in opens no offscreen back end unless
// asked. A run that sets KESTROVAN_WINDOW_BACKEND itself keeps its choice.
// The X11 tests (tests/gui/x11/) are built apart and open their display
// themselves.
#include <stdlib.h>

namespace {

const bool offscreenAsked = [] {
    setenv("KESTROVAN_WINDOW_BACKEND", "offscreen", 0);
    return true;
}();

}  // namespace
