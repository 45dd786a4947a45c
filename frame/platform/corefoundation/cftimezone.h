// Time zones: the rules that turn absolute times into local wall-clock times.
#pragma once

#include "corefoundation/cfdate.h"
#include "corefoundation/cfstring.h"

// The zone the C library uses for local time, read afresh on every call: the
// zone named by TZ (after tzset), else the one the system is set to.
CFTimeZoneRef CFTimeZoneCopySystem();
// The zone's name ("America/New_York"); the zone keeps it (not retained for the
// caller).
CFStringRef CFTimeZoneGetName(CFTimeZoneRef zone);
