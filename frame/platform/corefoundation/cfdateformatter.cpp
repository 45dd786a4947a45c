/*
 * Turns absolute times into text and text back into times with ICU, in the system time zone as it
 * was when the formatter was created. Each formatter keeps two ICU formats: one writes with the
 * locale's own blanks, the other reads with plain spaces, and input text gets the same replacement
 * before it is parsed. Both pass through prepare, so they agree on calendar, zone and strictness.
 * Times are shifted between the 2001 epoch in seconds used here and ICU's 1970 epoch in
 * milliseconds.
 */
#include "corefoundation/cfdateformatter.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>

#include <memory>
#include <string>

#include "corefoundation/cflocaleobject.h"
#include "corefoundation/cftimezoneobject.h"

struct CFDateFormatterObject : CFTypeObject {
    ~CFDateFormatterObject() override {
        if (pattern)
            CFRelease(pattern);
    }

    // Formats as ICU gives them for the locale.
    std::unique_ptr<icu::SimpleDateFormat> format;
    // The same format with plain spaces for every kind of blank, for reading.
    std::unique_ptr<icu::SimpleDateFormat> reader;
    // Owned by the formatter. CFDateFormatterGetFormat hands it out without a new reference, so a
    // caller who needs it longer than the formatter must retain it.
    CFStringRef pattern = nullptr;
};

namespace {

const double kMillisecondsPerSecond = 1000.0;

CFStringRef toCFString(const icu::UnicodeString& text) {
    return CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.getBuffer()), text.length());
}

// ICU's style for ours: kNone for no part, -2 for a style that does not exist.
int32_t icuStyle(CFDateFormatterStyle style) {
    switch (style) {
        case kCFDateFormatterNoStyle:
            return icu::DateFormat::kNone;
        case kCFDateFormatterShortStyle:
            return icu::DateFormat::kShort;
        case kCFDateFormatterMediumStyle:
            return icu::DateFormat::kMedium;
        case kCFDateFormatterLongStyle:
            return icu::DateFormat::kLong;
        case kCFDateFormatterFullStyle:
            return icu::DateFormat::kFull;
        default:
            // ICU's kNone is -1, so -2 cannot be mistaken for a part that is left out.
            return -2;
    }
}

// Space for the no-break space and the narrow no-break space, which some
// locales put in their formats (before "PM") and which users do not type.
icu::UnicodeString withPlainBlanks(icu::UnicodeString text) {
    // Each replacement swaps one UTF-16 unit for one other, so positions in the changed text still
    // fit the caller's string. CFDateFormatterGetAbsoluteTimeFromString relies on this when it
    // reports the length read.
    text.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x00A0)), icu::UnicodeString(u' '));
    text.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x202F)), icu::UnicodeString(u' '));
    return text;
}

// The Gregorian calendar for every year, as CFGregorianDate counts them (ICU
// counts Julian years before 1582). Impossible dates are refused; blanks and
// punctuation are still read leniently.
void prepare(icu::SimpleDateFormat& format, const icu::TimeZone& zone) {
    // getCalendar gives only const access, so a copy is changed and then handed back;
    // adoptCalendar takes ownership of it.
    icu::Calendar* calendar = format.getCalendar()->clone();
    if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(calendar)) {
        UErrorCode error = U_ZERO_ERROR;
        // Moves the change from the Julian to the Gregorian calendar to the earliest date ICU
        // knows, so that no date falls before it.
        gregorian->setGregorianChange(U_DATE_MIN, error);
    }
    format.adoptCalendar(calendar);
    // Zone and leniency are stored in the format's calendar, so both must be set after the new
    // calendar is in place.
    format.setTimeZone(zone);
    format.setCalendarLenient(false);
}

}  // namespace

CFDateFormatterRef CFDateFormatterCreate(CFAllocatorRef, CFLocaleRef locale,
                                         CFDateFormatterStyle dateStyle,
                                         CFDateFormatterStyle timeStyle) {
    int32_t date = icuStyle(dateStyle);
    int32_t time = icuStyle(timeStyle);
    if (date == -2 || time == -2)
        return nullptr;
    icu::Locale icuLocale(locale ? locale->identifier.c_str() : "en_US_POSIX");
    std::unique_ptr<icu::SimpleDateFormat> format;
    UErrorCode error = U_ZERO_ERROR;
    if (date == icu::DateFormat::kNone && time == icu::DateFormat::kNone) {
        // ICU falls back to a full pattern here; without either part the
        // format is empty.
        format.reset(new icu::SimpleDateFormat(icu::UnicodeString(), icuLocale, error));
    } else {
        icu::DateFormat* made = icu::DateFormat::createDateTimeInstance(
            static_cast<icu::DateFormat::EStyle>(date), static_cast<icu::DateFormat::EStyle>(time),
            icuLocale);
        // Only a SimpleDateFormat can give its pattern. If ICU made another kind, the cast yields
        // null and the object, still owned through made, is deleted below.
        format.reset(dynamic_cast<icu::SimpleDateFormat*>(made));
        if (!format)
            delete made;
    }
    if (!format || U_FAILURE(error))
        return nullptr;
    CFTimeZoneRef zone = CFTimeZoneCopySystem();
    if (!zone)
        return nullptr;
    prepare(*format, *zone->zone);
    icu::UnicodeString pattern;
    format->toPattern(pattern);
    std::unique_ptr<icu::SimpleDateFormat> reader(format->clone());
    if (reader) {
        reader->applyPattern(withPlainBlanks(pattern));
        prepare(*reader, *zone->zone);
    }
    // Released only after both prepare calls, which read the ICU zone inside it; setTimeZone gives
    // each format its own copy.
    CFRelease(zone);
    if (!reader)
        return nullptr;
    auto* formatter = new CFDateFormatterObject;
    formatter->format = std::move(format);
    formatter->reader = std::move(reader);
    // Built from the pattern before its blanks were replaced, so callers see the locale's own
    // form.
    formatter->pattern = toCFString(pattern);
    return formatter;
}

CFStringRef CFDateFormatterGetFormat(CFDateFormatterRef formatter) {
    return formatter ? formatter->pattern : nullptr;
}

CFStringRef CFDateFormatterCreateStringWithAbsoluteTime(CFAllocatorRef,
                                                        CFDateFormatterRef formatter,
                                                        CFAbsoluteTime at) {
    if (!formatter)
        return nullptr;
    icu::UnicodeString text;
    // Time 0 becomes 978307200 * 1000 milliseconds, which ICU shows as 1 January 2001 00:00 GMT.
    formatter->format->format((at + kCFAbsoluteTimeIntervalSince1970) * kMillisecondsPerSecond,
                              text);
    if (text.isBogus())
        return nullptr;
    return toCFString(text);
}

Boolean CFDateFormatterGetAbsoluteTimeFromString(CFDateFormatterRef formatter, CFStringRef string,
                                                 CFRange* rangep, CFAbsoluteTime* atp) {
    if (!formatter || !string)
        return false;
    CFIndex length = CFStringGetLength(string);
    CFRange range = rangep ? *rangep : CFRangeMake(0, length);
    // The location is checked first, so length - range.location cannot be negative; adding
    // location and length instead could overflow for huge values.
    if (range.location < 0 || range.length < 0 || range.location > length ||
        range.length > length - range.location)
        return false;
    std::u16string units(static_cast<size_t>(range.length), u'\0');
    CFStringGetCharacters(string, range, units.data());
    icu::UnicodeString text =
        withPlainBlanks(icu::UnicodeString(units.data(), static_cast<int32_t>(units.size())));

    icu::ParsePosition position(0);
    UDate moment = formatter->reader->parse(text, position);
    // Parsing starts at 0 of the extracted piece, so this index is the number of units read,
    // counted from range.location.
    int32_t read = position.getIndex();
    if (position.getErrorIndex() >= 0 || read == 0)
        return false;
    // With a range, text after the date is allowed and the caller learns how much was used;
    // without one, the whole string has to be read. If 7 of 13 units are read, the first caller
    // gets length 7 and true, the second gets false.
    if (rangep)
        rangep->length = read;
    else if (read != text.length())
        return false;
    if (atp)
        *atp = moment / kMillisecondsPerSecond - kCFAbsoluteTimeIntervalSince1970;
    return true;
}
