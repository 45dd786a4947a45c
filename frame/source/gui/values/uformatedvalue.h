// UFormatedValue: an integer value whose text is one of a few display
// formats (sample rates, channel counts, bit depths, bit rates, byte sizes,
// points in time, durations), and the text operations that these formats and
// the float value use. The duration in words is inline in this header: the
// points in time of the containers library write it too, without linking the
// values.
#pragma once

#include "base/fstring.h"
#include "containers/cmtime.h"
#include "containers/translatedstring.h"
#include "gui/values/unumericvalue.h"

namespace Kestrovan {

class UFormatedValue : public UIntValue {
    CMCLASS(UFormatedValue, UIntValue)

public:
    // The format kinds.
    enum Kind : int32 {
        kPlainNumber = -1,
        kSampleRate = 0,
        kChannels = 1,
        kBitDepth = 2,
        kBitRate = 3,
        kByteSize = 4,
        kDateTime = 5,
        kDuration = 6
    };

    // A UIntValue (min, max); a point in time takes the whole int32 range.
    UFormatedValue(int32 kind, int32 min, int32 max);
    UFormatedValue(const UFormatedValue& other) = default;

    int32 getFormatKind() const { return kind; }

    // The text of the kind; the representation object is not asked.
    void toString(String& text) override;
    // A point in time parses a time text (the current value when it fails);
    // every other kind the relative integer text. A user edit either way.
    void fromString(const char16* text) override;
    UFormatedValue* clone() const override { return new UFormatedValue(*this); }
    static FObject* create();

private:
    int32 kind;
};

// The text of a value in a format kind; an unknown kind leaves the text as it
// was.
void formatByKind(String& text, int64 value, int32 kind);
// The date in style 0, a blank and the time of day in style 1.
void formatDateTimeText(String& text, int32 seconds);
// "%.2d:%.2d:%.2d" or "%d:%.2d:%.2d" of hours, minutes and seconds.
void formatClockTime(String& text, uint32 seconds, bool twoDigitHours);
// The shortest clock form (h:mm:ss, m:ss or s), with the unit of the leading
// number when unitStyle is not 0 (2: the translated word, else h, m or s).
void formatClockDuration(String& text, uint32 seconds, bool twoDigits, int32 unitStyle);
// The number with the decimals; below 0 decimals two, with trailing zeros
// dropped.
void formatFloatText(String& text, double value, int32 decimals);
// Appends the translation of "Copy", or counts up the number after it.
void makeCopyName(String& name);
// Kind 4 a byte size, kind 5 a date and time, any other a 64-bit integer.
bool parseByKind(const char16* text, int64& value, int32 kind);
// "1.5 K" is 1536; false when no number can be read.
bool parseByteSize(const char16* text, int64& value);
// A date, a blank and a time; false unless both parse.
bool parseDateTime(const char16* text, int64& value);

// The translation of a printf format, or the format itself when the
// translation does not carry the same conversions in the same order.
const char16* translatedFormat(TranslatedString& format);

}  // namespace Kestrovan
