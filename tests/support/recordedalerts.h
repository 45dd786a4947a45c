// Alerts recorded in place of showing them: recordAlerts() puts a stand-in
// in the alert box's place (support/alertboxstandin.h; restoreAlertBox()
// gives the program's box back) that notes each alert's text (as UTF-16 and as UTF-8), kind and
// buttons and answers with the button the test chose, and forgets what earlier tests
// recorded.
#pragma once

#include <string>
#include <vector>

#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/nativepaths.h"

namespace KestrovanTest {

inline std::vector<std::u16string> gAlerts;  // the texts, in order
inline std::vector<std::string> gAlerts8;    // the same texts as UTF-8
inline std::vector<int32> gAlertKinds;       // the kind of each
// The buttons of each, up to the first one not given.
inline std::vector<std::vector<std::u16string>> gAlertButtons;
inline int32 gAlertAnswer = 1;               // the button every alert answers with

inline int32 recordAlert(const char16* text, int32 kind, const char16* button1,
                         const char16* button2, const char16* button3, bool*) {
    std::vector<std::u16string> buttons;
    for (const char16* button : {button1, button2, button3}) {
        if (!button)
            break;
        buttons.emplace_back(button);
    }
    gAlertButtons.push_back(std::move(buttons));
    gAlerts.emplace_back(text ? text : u"");
    Kestrovan::String copy;
    copy.assignText16(text);
    gAlerts8.push_back(text8(copy));
    gAlertKinds.push_back(kind);
    return gAlertAnswer;
}

inline void recordAlerts(int32 answer = 1) {
    gAlerts.clear();
    gAlerts8.clear();
    gAlertKinds.clear();
    gAlertButtons.clear();
    gAlertAnswer = answer;
    KestrovanTest::standInForAlertBox(&recordAlert);
}

}  // namespace KestrovanTest
