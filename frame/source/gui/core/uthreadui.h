// UThreadUI: the user interface as a worker thread reaches it. A worker that
// must tell the user something asks the main thread to show the alert and
// blocks until it is dismissed.
//
// Until the alert boxes and the main thread's request queue exist, the alert
// goes to the process's presenter of worker alerts when one is installed and
// otherwise to showAlert's presenter; either way the text is kept in a list
// that tests read. The application core completes the class in place.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "base/ftypes.h"
#include "gui/core/ualert.h"

namespace Kestrovan {

class UThreadUI {
public:
    // One alert as a worker asked for it.
    struct Shown {
        std::u16string text;
        int32 kind;
    };

    // Shows the alert (kind 0 warning, 1 question, 2 information) and answers
    // the button pressed, 0 when the alert was closed otherwise. Any thread.
    static int32 alert(const char16* text, int32 kind, const char16* button1 = nullptr,
                       const char16* button2 = nullptr, const char16* button3 = nullptr);

    // The alerts shown so far, oldest first; take empties the list.
    static std::vector<Shown> getShown();
    static std::vector<Shown> takeShown();

    // Where worker alerts go instead of showAlert's presenter; null for none.
    // Called on the worker thread.
    static void setPresenter(AlertPresenter presenter);

private:
    struct State {
        std::mutex lock;
        std::vector<Shown> shown;
        AlertPresenter presenter = nullptr;
    };
    // Inline, so one list per process across the shared libraries.
    static State& state() {
        static State instance;
        return instance;
    }
};

}  // namespace Kestrovan
