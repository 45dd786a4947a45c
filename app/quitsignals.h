// QuitSignals: the signals by which the system asks a program to end (an
// interrupt from the terminal, a termination request, the terminal closed
// or the session ended) become the program's own quit request. The handler
// only writes a byte into a pipe; the main thread takes the request from
// the pipe in its idle pass. A second signal, while the first is still
// being answered (or was refused), ends the process at once by the signal.
#pragma once

namespace Kestrovan {

namespace QuitSignals {

// Installs the handler of SIGINT, SIGTERM and SIGHUP (once per process);
// false when the pipe cannot be made.
bool install();
// Whether a signal came since the last call (main thread).
bool takeRequest();

}  // namespace QuitSignals

}  // namespace Kestrovan
