// Date formatters: absolute times as localised texts in the styles of a
// locale, and such texts read back, on ICU date formats. A formatter works in
// the system time zone as it was when the formatter was made.
#pragma once

#include "corefoundation/cfdate.h"
#include "corefoundation/cflocale.h"
#include "corefoundation/cfstring.h"

struct CFDateFormatterObject;
typedef CFDateFormatterObject* CFDateFormatterRef;

typedef CFIndex CFDateFormatterStyle;
enum : CFDateFormatterStyle {
    kCFDateFormatterNoStyle = 0,
    kCFDateFormatterShortStyle = 1,
    kCFDateFormatterMediumStyle = 2,
    kCFDateFormatterLongStyle = 3,
    kCFDateFormatterFullStyle = 4
};

// A formatter of the locale (a null locale is the POSIX locale) with a date
// part and a time part in the given styles; without either part its format
// is empty. Null for an unknown style or when ICU has no format for the
// locale.
CFDateFormatterRef CFDateFormatterCreate(CFAllocatorRef allocator, CFLocaleRef locale,
                                         CFDateFormatterStyle dateStyle,
                                         CFDateFormatterStyle timeStyle);
// The pattern of the format ("M/d/yy"); the formatter keeps it.
CFStringRef CFDateFormatterGetFormat(CFDateFormatterRef formatter);

// The text of the moment; null when the formatter is null or ICU fails.
CFStringRef CFDateFormatterCreateStringWithAbsoluteTime(CFAllocatorRef allocator,
                                                        CFDateFormatterRef formatter,
                                                        CFAbsoluteTime at);
// Reads a moment from the text. With rangep null the whole text must be read;
// otherwise the read starts at rangep->location, may stop before the range's
// end, and rangep->length receives the number of characters read. Fields the
// format lacks are those of 1 January 1970 00:00:00 in the formatter's zone.
// Impossible dates (30 February) are refused. Blanks in the text and in the
// format match whatever their kind (space, no-break space, narrow no-break
// space). False, with *atp untouched, when nothing could be read.
Boolean CFDateFormatterGetAbsoluteTimeFromString(CFDateFormatterRef formatter, CFStringRef string,
                                                 CFRange* rangep, CFAbsoluteTime* atp);
