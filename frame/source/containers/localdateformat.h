// The user's locale's date formats in the system time zone: how dates and
// times write and read their localised texts.
#pragma once

#include "base/fstring.h"
#include "corefoundation/cfdateformatter.h"

namespace Kestrovan {

// The wall-clock date and time of the system time zone as text in the locale's
// styles (kCFDateFormatterNoStyle leaves a part out). False, with the text
// emptied, when the locale has no such format or formatting fails.
bool formatLocalDate(String& text, const CFGregorianDate& date, CFDateFormatterStyle dateStyle,
                     CFDateFormatterStyle timeStyle);

// Reads the whole text in the locale's styles and breaks the moment down in the
// system time zone; fields the styles lack are those of 1 January 1970. False,
// with the result untouched, when the text cannot be read so.
bool parseLocalDate(CFStringRef text, CFDateFormatterStyle dateStyle,
                    CFDateFormatterStyle timeStyle, CFGregorianDate& result);

}  // namespace Kestrovan
