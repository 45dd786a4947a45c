// UApplication: the application object. Of it, this header holds the one
// global pointer, null until the application object exists; code below the
// application core asks it whether the application is up.
//
// Kept in this header so that the lower libraries reach the pointer without
// linking the application core, which completes the class in place.
#pragma once

namespace Kestrovan {

class FNPath;
class UApplication;

namespace ApplicationGlobals {
// Inline, so one pointer per process across the shared libraries.
inline UApplication* application = nullptr;
// The application's skin loading (the skin's path, whether errors are
// shown); true when the skin was loaded. Set by the application core.
inline bool (*skinLoader)(FNPath* path, bool showErrors) = nullptr;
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
