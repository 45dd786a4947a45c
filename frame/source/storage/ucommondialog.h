// The common dialogs as the libraries below the application core reach
// them: one-line questions (a text, a password, a choice from a list of
// names, a number) and the login with a name and a password, which the
// HTTP client runs on the main thread when a server asks for credentials.
//
// The dialogs themselves (UCommonDialog, gui/app) install their runners
// here when their library is loaded. Without a runner a question answers
// that the user cancelled and leaves the result strings as they were.
#pragma once

#include "base/fslotregistry.h"
#include "base/fstring.h"

namespace Kestrovan {

class UValue;

namespace CommonDialogGlobals {

// Answer 1 when the user confirmed (the result strings then hold the
// input), 0 when cancelled.
typedef int32 (*LoginRunner)(const char16* title, const char16* message, const char16* initialName,
                             const char16* initialPassword, String& name, String& password);
typedef int32 (*InputRunner)(const char16* title, const char16* prompt, const char16* initial,
                             String& result, bool password);
// choices: a value whose states (or menu entries) are the names offered.
typedef int32 (*ComboRunner)(const char16* title, const char16* label, const char16* initial,
                             String& result, UValue* choices);

// Inline, so one of each per process across the shared libraries.
inline LoginRunner loginRunner = nullptr;
inline const FSlot loginRunnerSlot{&loginRunner, "CommonDialogGlobals::loginRunner",
                                   "kestrovan_storage", FSlot::filledBy("kestrovan_gui_app")};
inline InputRunner inputRunner = nullptr;
inline const FSlot inputRunnerSlot{&inputRunner, "CommonDialogGlobals::inputRunner",
                                   "kestrovan_storage", FSlot::filledBy("kestrovan_gui_app")};
inline ComboRunner comboRunner = nullptr;
inline const FSlot comboRunnerSlot{&comboRunner, "CommonDialogGlobals::comboRunner",
                                   "kestrovan_storage", FSlot::filledBy("kestrovan_gui_app")};

inline int32 runLoginDialog(const char16* title, const char16* message, const char16* initialName,
                            const char16* initialPassword, String& name, String& password) {
    return loginRunner ? loginRunner(title, message, initialName, initialPassword, name, password)
                       : 0;
}

inline int32 runInputDialog(const char16* title, const char16* prompt, const char16* initial,
                            String& result, bool password) {
    return inputRunner ? inputRunner(title, prompt, initial, result, password) : 0;
}

inline int32 runComboDialog(const char16* title, const char16* label, const char16* initial,
                            String& result, UValue* choices) {
    return comboRunner ? comboRunner(title, label, initial, result, choices) : 0;
}

}  // namespace CommonDialogGlobals

}  // namespace Kestrovan
