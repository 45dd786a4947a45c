// The framework commands that the window system's standard actions fire:
// an action (category, name) handed to the command handlers as the message
// "Interpret" with the action as the object attribute "Action". The command
// system completes this with its own command objects (the action processor,
// the usage profile).
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

// Fires the command; true when a handler took it.
bool fireFrameworkCommand(const char* category, const char* name);
// Whether the command could be fired now: a handler is there to take it.
bool canFireFrameworkCommand(const char* category, const char* name);

}  // namespace Kestrovan
