// Linked into every fuzz target: a reader that finds a damaged file may tell
// the user in an alert box, and a modal box would wait for ever for a click
// that never comes. From the start every alert is closed at once; a target
// that wants another answer sets it itself.
#include "quietalerts.h"

namespace {

const bool answered = (KestrovanFuzz::answerAlertsAtOnce(), true);

}  // namespace
