// The globals of the one application object (UApplication, declared by the
// user interface's core): the object itself, the application core's
// operations and the hooks and settings the application keeps for the
// process. They are here, in the storage library, so that the libraries
// below the user interface ask whether there is an application without
// linking it.
#pragma once

#include "base/fslotregistry.h"
#include "base/ftypes.h"

namespace Kestrovan {

class FNPath;
class IApplicationCore;
class UApplication;

namespace ApplicationGlobals {
// Inline, so one of each per process across the shared libraries.
inline UApplication* application = nullptr;
inline const FSlot applicationSlot{&application, "ApplicationGlobals::application",
                                   "kestrovan_storage",
                                   FSlot::setWhileStarting("kestrovan_gui_core")};
inline IApplicationCore* core = nullptr;
inline const FSlot coreSlot{&core, "ApplicationGlobals::core", "kestrovan_storage",
                            FSlot::filledBy("kestrovan_gui_app")};
// The application's skin loading (the skin's path, whether errors are
// shown); true when the skin was loaded. Set by the application core.
inline bool (*skinLoader)(FNPath* path, bool showErrors) = nullptr;
inline const FSlot skinLoaderSlot{&skinLoader, "ApplicationGlobals::skinLoader",
                                  "kestrovan_storage", FSlot::filledBy("kestrovan_gui_app")};
// Empties the platform clipboard; set by the clipboard's data package.
inline void (*clipboardEmptier)() = nullptr;
inline const FSlot clipboardEmptierSlot{&clipboardEmptier, "ApplicationGlobals::clipboardEmptier",
                                        "kestrovan_storage", FSlot::filledBy("kestrovan_mac")};
// Whether run loads the translations (run sets the translator up with the
// negation).
inline bool translationSwitch = true;
// Milliseconds for which a splash window is kept at least.
inline int32 splashMinimum = 8000;
// A word with a setter and a getter and no other use.
inline int32 applicationWord = -1;
}  // namespace ApplicationGlobals

// The application object, or null before it exists.
inline UApplication* getApplication() {
    return ApplicationGlobals::application;
}
// Set by the application object when it is made (null when it goes).
inline void setApplication(UApplication* application) {
    ApplicationGlobals::application = application;
}

}  // namespace Kestrovan
