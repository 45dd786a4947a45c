// The alerts of an upload as the tests see them: every alert box shown on
// the main thread is recorded with its kind (the worker's requests come
// there through UThreadUI as warnings, kind 0, and are answered with
// button 1), and an upload runs while the test's main thread serves those
// requests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/ftypes.h"
#include "components/fmessenger.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"

namespace KestrovanTest {

inline std::string narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// The main thread's alerts: text and kind.
inline std::vector<std::pair<std::string, int32>> mainAlerts;

inline int32 recordMainAlert(const char16* text, int32 kind, const char16*, const char16*,
                             const char16*, bool*) {
    mainAlerts.emplace_back(narrow(text), kind);
    return 1;
}

// Alerts are recorded from now on; nothing is recorded yet.
inline void catchAlerts() {
    mainAlerts.clear();
    KestrovanTest::standInForAlertBox(&recordMainAlert);
}

// Alerts go their usual way again; what was kept is dropped.
inline void releaseAlerts() {
    KestrovanTest::restoreAlertBox();
    mainAlerts.clear();
}

// The texts of the warnings recorded so far, taken out of the record.
inline std::vector<std::string> takeWarnings() {
    std::vector<std::string> texts;
    std::vector<std::pair<std::string, int32>> others;
    for (const auto& alert : mainAlerts) {
        if (alert.second == 0)
            texts.push_back(alert.first);
        else
            others.push_back(alert);
    }
    mainAlerts.swap(others);
    return texts;
}

// Waits for the loader's upload thread to end while this (the main) thread
// delivers what it posts, its alert requests among them; then delivers what
// is left.
template <class Loader>
bool finishUpload(Loader* loader) {
    Kestrovan::FMessenger* messenger = Kestrovan::FMessenger::instance();
    while (!loader->joinUploadThread(2)) messenger->dispatchPosted();
    messenger->dispatchPosted();
    return true;
}

}  // namespace KestrovanTest
