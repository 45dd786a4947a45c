// showAlert: the one entry point for messages and short questions. Of the
// alert boxes, this header holds the entry point and the slot it goes
// through: the alert box, which the application core installs (tests put
// their stand-in there). Without it, or where it cannot show the alert
// whole, a notice (the OK alone) asked for during the start waits for the
// start's notices (FXmlArchive::RefusedLoads); anything else goes to the
// standard error output, and the answer is 0 (closed without a button).
// Kept in this header so that the code below the dialogs reports without
// them.
#pragma once

#include "base/fslotregistry.h"
#include "base/ftypes.h"

namespace Kestrovan {

// kind: 0 warning, 1 question, 2 information. Answers the number of the
// button pressed, 0 when the box was closed otherwise, or kAlertNotShown.
typedef int32 (*AlertPresenter)(const char16* text, int32 kind, const char16* button1,
                                const char16* button2, const char16* button3, bool* dontAsk);
// What an alert box answers when it cannot show the alert whole now (what
// it is built with is not made yet, early in the start, or gone): it shows
// nothing then, and showAlert goes on as without a box.
constexpr int32 kAlertNotShown = -1;

namespace AlertGlobals {
// Inline, so one per process across the shared libraries.
inline AlertPresenter alertBox = nullptr;
inline const FSlot alertBoxSlot{&alertBox, "AlertGlobals::alertBox", "kestrovan_storage",
                                FSlot::filledBy("kestrovan_gui_app")};
}  // namespace AlertGlobals

int32 showAlert(const char16* text, int32 kind = 0, const char16* button1 = nullptr,
                const char16* button2 = nullptr, const char16* button3 = nullptr,
                bool* dontAsk = nullptr);

}  // namespace Kestrovan
