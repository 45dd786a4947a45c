// The translated texts of the Edit History dialog, its list and its
// questions, each translated on first use.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {
namespace EditHistoryTexts {

const char16* editHistory();
const char16* action();
const char16* details();
const char16* time();
const char16* state();
const char16* executed();
const char16* undone();
const char16* goOn();
const char16* removeQuestion();
const char16* cancel();

}  // namespace EditHistoryTexts
}  // namespace Kestrovan
