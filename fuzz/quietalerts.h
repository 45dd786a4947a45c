// Alerts in a fuzz target: nobody is there to answer a box, and a modal one
// would wait for ever, so every alert is answered at once with the button
// given (0: closed without a button). support/quietalerts.cpp answers 0 in
// every target from its start.
#pragma once

#include "base/ftypes.h"
#include "storage/ualert.h"

namespace KestrovanFuzz {

template <int32 Button>
int32 answerAlert(const char16*, int32, const char16*, const char16*, const char16*, bool*) {
    return Button;
}

template <int32 Button = 0>
void answerAlertsAtOnce() {
    Kestrovan::AlertGlobals::alertBox = &answerAlert<Button>;
}

}  // namespace KestrovanFuzz
