/*
 * Turns integers into display text and reads such text back, with a kind number choosing the form.
 * UFormatedValue hands its stored value and kind to formatByKind, which picks a text routine; the
 * routines also work without a value object. Translated formats pass through translatedFormat
 * before arguments are applied, while plain words are looked up directly. User edits take their
 * own path: fromString uses CmTime for points in time and the base class for the rest.
 * parseByteSize and parseDateTime leave their output untouched when they fail.
 */
#include "gui/values/uformatedvalue.h"

#include <cmath>
#include <limits>

#include "containers/cmdate.h"

namespace Kestrovan {

namespace {

TranslatedString kbText{u"KB", nullptr};
TranslatedString mbText{u"MB", nullptr};
TranslatedString gbText{u"GB", nullptr};
TranslatedString bytesText{u"Bytes", nullptr};
TranslatedString monoText{u"Mono", nullptr};
TranslatedString stereoText{u"Stereo", nullptr};
TranslatedString channelsText{u"Channels", nullptr};
TranslatedString copyText{u"Copy{{Noun}}", nullptr};
TranslatedString sampleRateFormat{u"%.3f kHz", nullptr};
TranslatedString bitRateFormat{u"%ld kBit/s", nullptr};
TranslatedString clockTwoDigitsHours{u"%.2d:%.2d:%.2d", nullptr};
TranslatedString clockTwoDigitsMinutes{u"%.2d:%.2d", nullptr};
TranslatedString clockTwoDigitsSeconds{u"%.2d", nullptr};
TranslatedString clockHours{u"%d:%.2d:%.2d", nullptr};
TranslatedString clockMinutes{u"%d:%.2d", nullptr};
TranslatedString clockSeconds{u"%d", nullptr};

// The conversions of a printf format in order: each one's length modifiers
// and conversion character; "%%" is none.
String conversionsOf(const char16* format) {
    // Flags, width and precision are skipped, so "%.3f kHz" gives "f;" and "%.2d:%.2d" gives
    // "d;d;". A translation may thus change the number of decimals, but not the type or order of
    // the arguments.
    String found;
    for (const char16* p = format; p && *p; p++) {
        if (*p != u'%')
            continue;
        p++;
        if (*p == u'%')
            continue;
        while (*p && (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0' ||
                      *p == u'.' || *p == u'*' || (*p >= u'1' && *p <= u'9')))
            p++;
        while (*p == u'l' || *p == u'h' || *p == u'q' || *p == u'L' || *p == u'z' || *p == u'j' ||
               *p == u't') {
            found.appendChar16(*p);
            p++;
        }
        // A format that ends inside a conversion stops here; otherwise the loop's own step would
        // carry p past the terminating zero.
        if (!*p)
            break;
        found.appendChar16(*p);
        found.appendChar16(u';');
    }
    return found;
}

// The translation of a key without the context after "{{" ("Copy{{Noun}}").
String withoutContext(const char16* text) {
    String result(text);
    int32 context = result.searchForward(0, String(u"{{"));
    if (context >= 0)
        result.eraseRange(context);
    return result;
}

const char16* translated(TranslatedString& holder) {
    return TranslatedString::get(holder);
}

void formatChannels(String& text, int32 channels) {
    if (channels == 1)
        text.assignText16(translated(monoText));
    else if (channels == 2)
        text.assignText16(translated(stereoText));
    else
        text.format16(u"%d %s", channels, translated(channelsText));
}

void formatByteSize(String& text, double bytes) {
    // The limit is inclusive here and in the loop below: 1024 stays "1024 Bytes" and 1048576 shows
    // as "1024.00 KB". Negative counts also take this branch.
    if (bytes <= 1024.0) {
        text.format16(u"%d %s", truncateToInt32(bytes), translated(bytesText));
        return;
    }
    TranslatedString* units[3] = {&kbText, &mbText, &gbText};
    double size = bytes;
    int32 unit = 0;
    for (; unit < 3; unit++) {
        size /= 1024.0;
        if (size <= 1024.0)
            break;
    }
    // All three divisions are done by now, so size is already in GB and only the index has to
    // return into the array: 2 to the power 41 bytes give "2048.00 GB".
    if (unit == 3)
        unit = 2;
    text.format16(u"%.2f %s", size, translated(*units[unit]));
}

int64 saturatedInt64(double value) {
    if (std::isnan(value))
        return 0;
    // The largest int64 has no exact double, and this literal rounds up to 2 to the power 63. The
    // test must include equality, because casting that double to int64 is undefined.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<int64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64>::min();
    return static_cast<int64>(value);
}

const char16* unitWord(uint32 count, TranslatedString& one, TranslatedString& many) {
    return translated(count == 1 ? one : many);
}

}  // namespace

const char16* translatedFormat(TranslatedString& format) {
    const char16* translation = TranslatedString::get(format);
    if (!format.key || translation == format.key)
        return translation;
    // The arguments are matched to the format only at run time, so different conversions would
    // make the formatter read them with the wrong type. The key then serves as the format.
    if (conversionsOf(translation).compareFrom(0, conversionsOf(format.key)) != 0)
        return format.key;
    return translation;
}

// --- UFormatedValue --------------------------------------------------------------

MetaClass UFormatedValue::metaClass("UFormatedValue", &UFormatedValue::create, nullptr,
                                    &UIntValue::metaClass);

FObject* UFormatedValue::create() {
    return static_cast<UValue*>(new UFormatedValue(kPlainNumber, 0, 1));
}

UFormatedValue::UFormatedValue(int32 kind, int32 min, int32 max) : UIntValue(min, max), kind(kind) {
    // The given limits are dropped because a point in time uses all 32 bits of the stored number,
    // with the later times appearing as negative values.
    if (kind == kDateTime) {
        this->min = std::numeric_limits<int32>::min();
        this->max = std::numeric_limits<int32>::max();
    }
}

void UFormatedValue::toString(String& text) {
    formatByKind(text, value, kind);
}

void UFormatedValue::fromString(const char16* text) {
    if (kind != kDateTime) {
        UIntValue::fromString(text);
        return;
    }
    // Starting from the current value means that null or unreadable text still runs
    // setValueAndPerform, with nothing new to set.
    int32 number = value;
    CmTime time;
    if (text && time.fromString(String(text)))
        number = static_cast<int32>(time.getSeconds());
    setValueAndPerform(number);
}

// --- Formatting --------------------------------------------------------------------

void formatByKind(String& text, int64 value, int32 kind) {
    switch (kind) {
        case UFormatedValue::kPlainNumber:
            text.format16(u"%lld", static_cast<long long>(value));
            break;
        case UFormatedValue::kSampleRate:
            text.format16(translatedFormat(sampleRateFormat), static_cast<double>(value) / 1000.0);
            break;
        case UFormatedValue::kChannels:
            formatChannels(text, static_cast<int32>(value));
            break;
        case UFormatedValue::kBitDepth:
            if (value == 32)
                text.assignText16(u"32 bit float");
            else
                text.format16(u"%d bit", static_cast<int32>(value));
            break;
        case UFormatedValue::kBitRate:
            // Integer division drops the remainder, so 128900 shows as 128. The cast to long
            // matches the "l" in the format.
            text.format16(translatedFormat(bitRateFormat), static_cast<long>(value / 1000));
            break;
        case UFormatedValue::kByteSize:
            formatByteSize(text, static_cast<double>(value));
            break;
        case UFormatedValue::kDateTime:
            formatDateTimeText(text, static_cast<int32>(value));
            break;
        case UFormatedValue::kDuration:
            formatDurationText(text, static_cast<uint32>(value), true);
            break;
        default:
            break;
    }
}

void formatDateTimeText(String& text, int32 seconds) {
    CmTime time;
    // The cast to unsigned undoes the narrowing in UFormatedValue::fromString: a stored -1 is
    // second 4294967295.
    time.setSeconds(static_cast<uint32>(seconds));
    String date;
    time.getDate().toString(date, 0);
    String clock;
    time.toString(clock, 1);
    text.assignString(date);
    text.appendChar16(u' ');
    text.appendString(clock);
}

// 3725 splits into 1, 125 / 60 = 2 and 5, which gives "1:02:05". Hours do not wrap after a day, so
// 90000 is "25:00:00".
void formatClockTime(String& text, uint32 seconds, bool twoDigitHours) {
    text.format16(translatedFormat(twoDigitHours ? clockTwoDigitsHours : clockHours),
                  static_cast<int32>(seconds / 3600), static_cast<int32>(seconds % 3600 / 60),
                  static_cast<int32>(seconds % 60));
}

void formatClockDuration(String& text, uint32 seconds, bool twoDigits, int32 unitStyle) {
    uint32 hours = seconds / 3600;
    uint32 minutes = seconds % 3600 / 60;
    uint32 rest = seconds % 60;
    // The number shown first, kept because the unit word agrees with it: 90 seconds is "1:30" with
    // the singular minute word, and 0 is "0" with the plural second word.
    uint32 leading;
    if (hours > 0) {
        formatClockTime(text, seconds, twoDigits);
        leading = hours;
    } else if (minutes > 0) {
        text.format16(translatedFormat(twoDigits ? clockTwoDigitsMinutes : clockMinutes),
                      static_cast<int32>(minutes), static_cast<int32>(rest));
        leading = minutes;
    } else {
        text.format16(translatedFormat(twoDigits ? clockTwoDigitsSeconds : clockSeconds),
                      static_cast<int32>(rest));
        leading = rest;
    }
    if (unitStyle == 0)
        return;
    text.appendChar16(u' ');
    if (unitStyle == 2) {
        if (hours > 0)
            text.appendText16(unitWord(leading, CmTime::hourText, CmTime::hoursText));
        else if (minutes > 0)
            text.appendText16(unitWord(leading, CmTime::minuteText, CmTime::minutesText));
        else
            text.appendText16(unitWord(leading, CmTime::secondText, CmTime::secondsText));
    } else {
        // The letters are not translated: 125 seconds in style 1 without two digits gives "2:05
        // m".
        text.appendChar16(hours > 0 ? u'h' : minutes > 0 ? u'm' : u's');
    }
}

void formatFloatText(String& text, double value, int32 decimals) {
    if (decimals < 0) {
        text.format16(u"%.2lf", value);
        int32 length = text.length();
        if (length >= 2 && text.charAt16(length - 1) == u'0' && text.charAt16(length - 2) == u'0')
            text.eraseRange(length - 2);
        else if (length >= 1 && text.charAt16(length - 1) == u'0')
            text.eraseRange(length - 1);
        return;
    }
    // A negative number that would round to zero loses its sign here. With 2 decimals, -0.004
    // scales to 0.4 and prints as "0.00" instead of "-0.00".
    if (value < 0 && std::fabs(value) * std::pow(10.0, decimals) < 0.5)
        value = 0.0;
    String format;
    // The doubled percent sign comes out single, so 3 decimals build the format "%.3lf".
    format.format16(u"%%.%dlf", decimals);
    text.format16(format.chars16(), value);
}

void makeCopyName(String& name) {
    String copy = withoutContext(translated(copyText));
    // The word counts wherever it stands in the name. Untranslated, "Bass" becomes "Bass Copy",
    // and the next call goes to the number suffix instead of adding the word again.
    if (name.searchForward(0, copy) < 0) {
        name.appendChar16(u' ');
        name.appendString(copy);
        return;
    }
    name.incrementNumberSuffix(0, u' ', 2);
}

bool parseByKind(const char16* text, int64& value, int32 kind) {
    if (kind == UFormatedValue::kByteSize)
        return parseByteSize(text, value);
    if (kind == UFormatedValue::kDateTime)
        return parseDateTime(text, value);
    // Sample and bit rates are read as the stored number too, with no factor of 1000 applied.
    return ConstString::readInt64Text16(text, &value, true);
}

bool parseByteSize(const char16* text, int64& value) {
    String upper(text ? text : u"");
    upper.makeUpper();
    struct Unit {
        char16 letter;
        double factor;
    };
    const Unit units[3] = {{u'K', 1024.0}, {u'M', 1048576.0}, {u'G', 1073741824.0}};
    double factor = 1.0;
    // Position of the earliest unit letter so far, so that the order of the table does not decide:
    // in "2 GB KEY" the loop meets K first, but G stands earlier in the text and takes over.
    int32 first = -1;
    for (const Unit& unit : units) {
        int32 at = upper.searchForwardChar16(0, unit.letter);
        if (at >= 0 && (first < 0 || at < first)) {
            first = at;
            factor = unit.factor;
        }
    }
    double number = 0.0;
    if (!upper.readDoubleAt(&number, 0, true))
        return false;
    // An entry such as "99999999999 G" is held at the int64 maximum. Without a unit letter the
    // factor is still 1 and the number counts bytes.
    value = saturatedInt64(number * factor);
    return true;
}

bool parseDateTime(const char16* text, int64& value) {
    String whole(text ? text : u"");
    int32 blank = whole.searchForwardChar16(0, u' ');
    String datePart;
    // A text without a blank is a date alone and means midnight. Only the first blank splits, so
    // everything after it must be readable as a time.
    String timePart(u"0:00:00");
    if (blank >= 0) {
        whole.copySubstring(datePart, 0, blank);
        whole.copySubstring(timePart, blank + 1);
    } else {
        datePart.assignString(whole);
    }
    CmDate date;
    CmTime timeOfDay;
    if (!date.fromString(datePart.chars16()) || !timeOfDay.fromString(timePart))
        return false;
    value = CmTime(date, timeOfDay).getSeconds();
    return true;
}

}  // namespace Kestrovan
