// The framework commands that the window system's standard actions fire: a
// temporary command (category, name) fired through the command system, which
// hands its action to the dispatcher as the message "Interpret" with the
// action as the object attribute "Action".
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

// Fires the command; true when it was performed.
bool fireFrameworkCommand(const char* category, const char* name);
// Whether the command could be fired now ("CanInterpret" finds a taker).
bool canFireFrameworkCommand(const char* category, const char* name);

}  // namespace Kestrovan
