#include "storage/ualert.h"

#include <cstdio>
#include <vector>

#include "base/fstring.h"
#include "storage/fxmlarchive.h"

namespace Kestrovan {

int32 showAlert(const char16* text, int32 kind, const char16* button1, const char16* button2,
                const char16* button3, bool* dontAsk) {
    if (AlertGlobals::alertBox) {
        const int32 answer = AlertGlobals::alertBox(text, kind, button1, button2, button3, dontAsk);
        if (answer != kAlertNotShown)
            return answer;
    }
    if (!text)
        return 0;
    // A notice waits for the start's, to be shown whole with them; a
    // question cannot wait for its answer.
    if (!button2 && !button3 && !dontAsk && FXmlArchive::RefusedLoads::hold(text))
        return 0;
    int32 size = ConstString::convertToNarrow(nullptr, text, 0, 65001) + 1;
    std::vector<char> utf8(static_cast<size_t>(size), 0);
    if (ConstString::convertToNarrow(utf8.data(), text, size, 65001) > 0)
        std::fprintf(stderr, "%s\n", utf8.data());
    return 0;
}

// Notices about settings files show in the alert box; one it cannot show
// whole is on the standard error output already.
namespace {
const bool settingsNoticeInstalled = [] {
    gSettingsFileNotice = [](const char16* text) {
        if (AlertGlobals::alertBox)
            AlertGlobals::alertBox(text, 0, nullptr, nullptr, nullptr, nullptr);
    };
    return true;
}();
}  // namespace

}  // namespace Kestrovan
