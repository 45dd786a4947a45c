// Alerts recorded in place of showing them: recordAlerts() puts a stand-in
// in the alert box's place (support/alertboxstandin.h; restoreAlertBox()
// gives the program's box back) that notes each alert's text (as UTF-16 and as UTF-8) and kind
// and answers with the button the test chose, and forgets what earlier tests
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
inline int32 gAlertAnswer = 1;               // the button every alert answers with

inline int32 recordAlert(const char16* text, int32 kind, const char16*, const char16*,
                         const char16*, bool*) {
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
    gAlertAnswer = answer;
    KestrovanTest::standInForAlertBox(&recordAlert);
}

}  // namespace KestrovanTest
