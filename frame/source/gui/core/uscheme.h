// UScheme: the colours, fonts and sizes the views draw with. Of it, this
// header holds what a skin's scheme section does to the global scheme: it is
// reset to its defaults, then the section's entries are taken over. Until the
// schemes exist the two go to hooks that the application may set.
#pragma once

namespace Kestrovan {

class FTagNode;

class UScheme {
public:
    typedef void (*ResetHook)();
    typedef void (*LoadHook)(FTagNode* schemeNode);

    // Forgets a skin's entries and reloads the defaults.
    static void resetToDefaults() {
        if (resetHook)
            resetHook();
    }
    // Takes size, colour and font entries from a skin's scheme node.
    static void loadFromDescription(FTagNode* schemeNode) {
        if (loadHook)
            loadHook(schemeNode);
    }

    // Inline, so one pair per process across the shared libraries.
    static inline ResetHook resetHook = nullptr;
    static inline LoadHook loadHook = nullptr;
};

}  // namespace Kestrovan
