// Locales: which language and region texts are formatted for. A locale is
// named by its ICU identifier ("en_US", "de_DE").
#pragma once

#include "corefoundation/cfstring.h"

// The user's locale, read afresh on every call as the C library reads it for
// times: the first of LC_ALL, LC_TIME and LANG that is set, without its
// encoding and modifier ("de_DE.UTF-8@euro" is "de_DE"). The POSIX locale
// ("C", "POSIX" or nothing set) is "en_US_POSIX".
CFLocaleRef CFLocaleCopyCurrent();
// The locale of an identifier; null for a null identifier or one that does not
// convert to ASCII.
CFLocaleRef CFLocaleCreate(CFAllocatorRef allocator, CFStringRef localeIdentifier);
// The locale's identifier; the locale keeps it (not retained for the caller).
CFStringRef CFLocaleGetIdentifier(CFLocaleRef locale);
