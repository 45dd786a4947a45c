// QuitSignals: the signals by which the system asks a program to end (an
// interrupt from the terminal, a termination request, the terminal closed
// or the session ended) become the program's own quit request. The handler
// only writes a byte into a pipe; the main thread takes the request from
// the pipe in its idle pass. While the first request is being answered (or
// was refused), a second signal of the same kind (a second Ctrl+C) ends the
// process at once by the signal; one of another kind (a session manager
// sends SIGTERM and SIGHUP together at logout) is the same request, until
// the request has waited three seconds: then any quit signal ends the
// process at once, or, while a settings file is being saved, as soon as
// that save is over (a further signal meanwhile ends it at once).
#pragma once

namespace Kestrovan {

namespace QuitSignals {

// Installs the handler of SIGINT, SIGTERM and SIGHUP (once per process);
// false when the pipe cannot be made.
bool install();
// Whether a signal came since the last call (main thread, at each idle
// pass, where it also measures the wait of the request on the platform
// clock).
bool takeRequest();
// Whether the request has waited long enough that any quit signal ends the
// process at once.
bool anySignalEndsAtOnce();

}  // namespace QuitSignals

}  // namespace Kestrovan
