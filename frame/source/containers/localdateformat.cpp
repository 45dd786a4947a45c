/*
 * Converts between calendar dates and text in the user's current locale, reading the date in the
 * system time zone both ways. Each call builds its own formatter and releases it on return, so
 * nothing is cached between calls.
 */
#include "containers/localdateformat.h"

#include "corefoundation/cftimezone.h"

namespace Kestrovan {

namespace {

// A formatter of the current locale, released with the holder.
struct LocalFormatter {
    LocalFormatter(CFDateFormatterStyle dateStyle, CFDateFormatterStyle timeStyle) {
        CFLocaleRef locale = CFLocaleCopyCurrent();
        formatter = CFDateFormatterCreate(kCFAllocatorDefault, locale, dateStyle, timeStyle);
        CFRelease(locale);
    }
    ~LocalFormatter() { CFRelease(formatter); }

    // A copy would release the same formatter a second time.
    LocalFormatter(const LocalFormatter&) = delete;
    LocalFormatter& operator=(const LocalFormatter&) = delete;

    CFDateFormatterRef formatter;
};

}  // namespace

bool formatLocalDate(String& text, const CFGregorianDate& date, CFDateFormatterStyle dateStyle,
                     CFDateFormatterStyle timeStyle) {
    LocalFormatter local(dateStyle, timeStyle);
    // An absolute time counts seconds from the start of 2001 in GMT, so a date needs a zone: that
    // midnight one hour east of GMT is -3600.
    CFTimeZoneRef zone = CFTimeZoneCopySystem();
    CFStringRef formatted = nullptr;
    if (local.formatter && zone) {
        formatted = CFDateFormatterCreateStringWithAbsoluteTime(
            kCFAllocatorDefault, local.formatter, CFGregorianDateGetAbsoluteTime(date, zone));
    }
    CFRelease(zone);
    bool made = formatted && text.fromCFString(formatted);
    CFRelease(formatted);
    // On failure the caller gets empty text, not its previous content.
    if (!made)
        text.assignText16(u"");
    return made;
}

bool parseLocalDate(CFStringRef text, CFDateFormatterStyle dateStyle,
                    CFDateFormatterStyle timeStyle, CFGregorianDate& result) {
    LocalFormatter local(dateStyle, timeStyle);
    CFAbsoluteTime moment = 0;
    if (!local.formatter ||
        !CFDateFormatterGetAbsoluteTimeFromString(local.formatter, text, nullptr, &moment))
        return false;
    CFTimeZoneRef zone = CFTimeZoneCopySystem();
    if (!zone)
        return false;
    // Written only once everything has succeeded, so a failed parse leaves the caller's date
    // untouched.
    result = CFAbsoluteTimeGetGregorianDate(moment, zone);
    CFRelease(zone);
    return true;
}

}  // namespace Kestrovan
