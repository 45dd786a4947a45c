// The alert box's stand-in: tests that answer or record alerts put their
// function in the alert box's place (AlertGlobals::alertBox, which the
// dialogs' library fills in the programs) and give the program's box back.
#pragma once

#include "storage/ualert.h"

namespace KestrovanTest {

// The alert box the libraries installed (null where the dialogs' library is
// not linked), taken as the test program starts: the libraries' static
// initialisers have run, no test has run yet.
inline const Kestrovan::AlertPresenter programAlertBox = Kestrovan::AlertGlobals::alertBox;

// Alerts go to the stand-in until restoreAlertBox.
inline void standInForAlertBox(Kestrovan::AlertPresenter standIn) {
    Kestrovan::AlertGlobals::alertBox = standIn;
}

// Alerts go to the program's alert box again.
inline void restoreAlertBox() {
    Kestrovan::AlertGlobals::alertBox = programAlertBox;
}

}  // namespace KestrovanTest
