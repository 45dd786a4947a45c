// The alerts of an upload as the tests see them: the main thread's alerts
// are recorded with their kind, the worker's are dismissed at once (UThreadUI
// keeps their texts).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/ftypes.h"
#include "gui/core/ualert.h"
#include "gui/core/uthreadui.h"

namespace KestrovanTest {

inline std::string narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// The main thread's alerts: text and kind.
inline std::vector<std::pair<std::string, int32>> mainAlerts;

inline int32 recordAlert(const char16* text, int32 kind, const char16*, const char16*,
                         const char16*, bool*) {
    mainAlerts.emplace_back(narrow(text), kind);
    return 1;
}

inline int32 dismiss(const char16*, int32, const char16*, const char16*, const char16*, bool*) {
    return 0;
}

// Main-thread alerts are recorded and worker alerts dismissed from now on;
// nothing is recorded yet.
inline void catchAlerts() {
    Kestrovan::UThreadUI::takeShown();
    mainAlerts.clear();
    Kestrovan::AlertGlobals::presenter = &recordAlert;
    Kestrovan::UThreadUI::setPresenter(&dismiss);
}

// Alerts go their usual way again; what was kept is dropped.
inline void releaseAlerts() {
    Kestrovan::AlertGlobals::presenter = nullptr;
    Kestrovan::UThreadUI::setPresenter(nullptr);
    Kestrovan::UThreadUI::takeShown();
}

}  // namespace KestrovanTest
