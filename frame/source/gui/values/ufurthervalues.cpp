/*
 * Implements further value kinds and defines the class entries that create them. The fraction,
 * seconds, date and colour kinds let the representation object handle text first and convert it
 * themselves only when it declines; text they can read is then set as a user edit. Fractions and
 * bitmaps each have one central setter that compares, stores and signals, and their AndPerform
 * forms call performed() afterwards even when nothing changed. GCommandValue reaches commands
 * through a function pointer that another library fills in.
 */
#include "gui/values/ufurthervalues.h"

#include <cstdlib>

#include "containers/cmdate.h"
#include "containers/cmtime.h"
#include "containers/translatedstring.h"
#include "gui/graphics/ucolor.h"
#include "gui/values/ustringvalue.h"

namespace Kestrovan {

namespace {

// A number read leniently after the last decimal comma became a point,
// truncated toward zero; fallback when none can be read.
int32 readPart(const ConstString& part, int32 fallback) {
    String copy(part);
    // The text is copied because the caller's string is const. "3,9" becomes "3.9" and yields 3.
    int32 comma = copy.searchBackwardChar16(-1, u',');
    if (comma >= 0)
        copy.setCharAt16(comma, u'.');
    double number = 0.0;
    if (!copy.readDoubleAt(&number, 0, true))
        return fallback;
    return truncateToInt32(number);
}

FObject* createPlainByID() {
    return new UValue;
}

FObject* createFloatDefByID() {
    return new UFloatDefValue(0.0f, 1.0f, 0.0f);
}

FObject* createStringByID() {
    return new UStringValue;
}

FObject* createStringListByID() {
    return new UStringListValue;
}

FObject* createIntDefByID() {
    UIntDefValue* value = new UIntDefValue(0, 1, 0);
    value->setStepped(true);
    return value;
}

FObject* createFloatTransformByID() {
    return new UFloatTransformValue(nullptr);
}

}  // namespace

namespace ValueClassIDs {
// The extern declarations in the header give these constants external linkage, which constexpr
// alone would not. Being constexpr, they hold their values before the class entries below are
// constructed with their bytes.
constexpr FUID kValue{0xD2D767F5, 0xA3B74B44, 0x8A8A83FD, 0x04C1B489};
constexpr FUID kFloatDefValue{0x6120B9B1, 0x7B6444D5, 0xA6FFFC83, 0xC0E7C1C7};
constexpr FUID kStringValue{0x96512EB9, 0x2DE84960, 0xB2684A13, 0x1CF7C5F8};
constexpr FUID kStringListValue{0x5730772A, 0x32DA4950, 0xBD57EC7C, 0x821EDC4E};
constexpr FUID kIntDefValue{0x037B1E33, 0xF3644539, 0x92F209B8, 0x2602C80B};
constexpr FUID kFloatTransformValue{0x8464205A, 0x8C3F40AD, 0xB1273E73, 0xE5E485B7};
}  // namespace ValueClassIDs

namespace {

// The six classes made by class ID only.
MetaClass gValueByID(nullptr, &createPlainByID, ValueClassIDs::kValue.bytes());
// Nothing refers to these entries by name, since they sit in an unnamed namespace; their effect
// lies in being constructed during static initialization.
MetaClass gFloatDefByID(nullptr, &createFloatDefByID, ValueClassIDs::kFloatDefValue.bytes());
MetaClass gStringByID(nullptr, &createStringByID, ValueClassIDs::kStringValue.bytes());
MetaClass gStringListByID(nullptr, &createStringListByID, ValueClassIDs::kStringListValue.bytes());
MetaClass gIntDefByID(nullptr, &createIntDefByID, ValueClassIDs::kIntDefValue.bytes());
MetaClass gFloatTransformByID(nullptr, &createFloatTransformByID,
                              ValueClassIDs::kFloatTransformValue.bytes());

}  // namespace

// The class name and the base entry given here agree with the CMCLASS line of the class, as they
// do for the entries that follow. Change both places together.
MetaClass URationalValue::metaClass("URationalValue", &URationalValue::create, nullptr,
                                    &UValue::metaClass);
MetaClass USecondsValue::metaClass("USecondsValue", &USecondsValue::create, nullptr,
                                   &UIntValue::metaClass);
MetaClass UDateValue::metaClass("UDateValue", &UDateValue::create, nullptr, &UIntValue::metaClass);
MetaClass UColorValue::metaClass("UColorValue", &UColorValue::create, nullptr,
                                 &UIntValue::metaClass);
MetaClass UBitmapValue::metaClass("UBitmapValue", &UBitmapValue::create, nullptr,
                                  &UValue::metaClass);
MetaClass GCommandValue::metaClass("GCommandValue", &GCommandValue::create, nullptr,
                                   &UValue::metaClass);

TranslatedString UYesNoValue::yesText{u"Yes", nullptr};
TranslatedString UYesNoValue::noText{u"No", nullptr};

// --- URationalValue ------------------------------------------------------------------

FObject* URationalValue::create() {
    return static_cast<UValue*>(new URationalValue);
}

URationalValue::URationalValue() : numerator(1), denominator(1) {
    setFlagWord(kNumericKind | kEnabled);
}

int32 URationalValue::getValue() const {
    // 3/4 packs to 3 * 65536 + 4 = 196612. The pair survives a round trip through setValue while
    // the numerator fits a signed 16-bit number and the denominator lies in 1 to 32767. The shift
    // is done unsigned so that negative numerators are well defined.
    return static_cast<int32>((static_cast<uint32>(numerator) << 16) |
                              static_cast<uint32>(denominator));
}

void URationalValue::setValue(int32 packed) {
    // Zero halves are repaired by setRational, so 0 gives 1/1 and a small plain number such as 5
    // gives 1/5, not 5/1.
    setRational(packed >> 16, packed & 0x7FFF);
}

void URationalValue::setNumerator(int32 number) {
    setRational(number, denominator);
}

void URationalValue::setDenominator(int32 number) {
    setRational(numerator, number);
}

void URationalValue::setRational(int32 newNumerator, int32 newDenominator) {
    // The constraint must run before the comparison: setting 0/4 on a value of 1/4 becomes 1/4 and
    // signals nothing. The parameters are local copies, so the caller's numbers stay as they were.
    constrainRational(newNumerator, newDenominator);
    if (newNumerator != numerator || newDenominator != denominator) {
        numerator = newNumerator;
        denominator = newDenominator;
        signalChange(kChanged);
    }
}

void URationalValue::getRational(int32& outNumerator, int32& outDenominator) const {
    outNumerator = numerator;
    outDenominator = denominator;
}

void URationalValue::setRationalAndPerform(int32 newNumerator, int32 newDenominator) {
    setRational(newNumerator, newDenominator);
    performed();
}

void URationalValue::constrainRational(int32& outNumerator, int32& outDenominator) const {
    // Only zeros are replaced; signs and common factors stay, so 2/4 is kept as 2/4. setRational
    // stores whatever this virtual method leaves behind, so an override can add limits of its own.
    if (outDenominator == 0)
        outDenominator = 1;
    if (outNumerator == 0)
        outNumerator = 1;
}

void URationalValue::decrement() {
    // From 1 the step gives 0, which the constraint turns back into 1, so repeated decrements stay
    // there. Subtracting in double avoids signed overflow at the smallest int32.
    setRationalAndPerform(truncateToInt32(static_cast<double>(numerator) - 1), denominator);
}

void URationalValue::increment() {
    // From -1 the step gives 0 and the constraint makes it 1, so zero is skipped.
    setRationalAndPerform(truncateToInt32(static_cast<double>(numerator) + 1), denominator);
}

void URationalValue::assignValue(UValue* other) {
    if (!other)
        return;
    // Another fraction is copied as two full numbers, so parts too large for the packed form are
    // kept. Other values arrive as one integer and are read in the packed layout.
    if (other->isOfClass(URationalValue::kClassName, true)) {
        URationalValue* rational = static_cast<URationalValue*>(other);
        setRationalAndPerform(rational->getNumerator(), rational->getDenominator());
    } else {
        setValueAndPerform(other->getValue());
    }
}

void URationalValue::toString(String& text) {
    if (representationToString(text))
        return;
    // Widening comes before taking the magnitude because the smallest int32 has no positive
    // counterpart in 32 bits.
    uint64 top = static_cast<uint64>(std::llabs(static_cast<long long>(numerator)));
    uint64 bottom = static_cast<uint64>(std::llabs(static_cast<long long>(denominator)));
    // Two negative parts cancel out, so -3/-4 is written "3/4".
    bool negative = (numerator < 0) != (denominator < 0);
    text.format16(negative ? u"-%lu/%lu" : u"%lu/%lu", static_cast<unsigned long>(top),
                  static_cast<unsigned long>(bottom));
}

void URationalValue::fromString(const char16* text) {
    if (representationFromString(text))
        return;
    String whole(text ? text : u"");
    int32 slash = whole.searchBackwardChar16(-1, u'/');
    String top;
    // A text without a slash is a whole number, so "6" becomes 6/1. An unreadable numerator falls
    // back to 0, which the constraint then makes 1.
    String bottom(u"1");
    if (slash >= 0) {
        whole.copySubstring(top, 0, slash);
        whole.copySubstring(bottom, slash + 1);
    } else {
        top.assignString(whole);
    }
    setRationalAndPerform(readPart(top, 0), readPart(bottom, 1));
}

// --- USecondsValue, UDateValue, UColorValue -----------------------------------------

FObject* USecondsValue::create() {
    return static_cast<UValue*>(new USecondsValue);
}

void USecondsValue::toString(String& text) {
    if (representationToString(text))
        return;
    CmTime time;
    time.setSeconds(static_cast<uint32>(value));
    time.toString(text, 1);
}

void USecondsValue::fromString(const char16* text) {
    if (representationFromString(text))
        return;
    CmTime time;
    // Unreadable text ends here without a user edit, unlike the date and time kind of
    // UFormatedValue, which performs with its old value.
    if (text && time.fromString(String(text)))
        setValueAndPerform(truncateToInt32(static_cast<double>(time.getSeconds())));
}

FObject* UDateValue::create() {
    return static_cast<UValue*>(new UDateValue(0));
}

UDateValue::UDateValue(int32 dateStyle)
    : UIntValue(static_cast<int32>(CmDate::julianFromDayMonthYear(1, 1, 1601)),
                static_cast<int32>(CmDate::julianFromDayMonthYear(31, 12, 32767))),
      dateStyle(dateStyle) {
    CmDate today;
    today.setToday();
    // The value is a day number, kept within the range passed to the base class in case the system
    // date lies outside it. It is stored directly, without going through a setter.
    value = constrain(static_cast<int32>(today.getDayNumber()));
    setStepped(true);
}

void UDateValue::toString(String& text) {
    if (representationToString(text))
        return;
    CmDate(value).toString(text, dateStyle);
}

void UDateValue::fromString(const char16* text) {
    if (representationFromString(text))
        return;
    CmDate date;
    if (!text || !date.fromString(text))
        return;
    int32 day = static_cast<int32>(date.getDayNumber());
    // A day number that turns negative as an int32 is replaced by the largest int32, so it counts
    // as a very late day and not as one before the range.
    setValueAndPerform(day < 0 ? 0x7FFFFFFF : day);
}

FObject* UColorValue::create() {
    return static_cast<UValue*>(new UColorValue);
}

void UColorValue::toString(String& text) {
    if (representationToString(text))
        return;
    // Zeros pad to six digits, so 255 is "#0000FF"; values above 0xFFFFFF print with more digits.
    text.format16(u"#%06X", static_cast<uint32>(value));
}

void UColorValue::fromString(const char16* text) {
    if (representationFromString(text))
        return;
    if (!text || !*text)
        return;
    int64 number = 0;
    bool read;
    if (text[0] == u'#') {
        // Hexadecimal digits after the mark, as far as they go.
        uint64 parsed = 0;
        read = false;
        for (const char16* p = text + 1; *p; p++) {
            int32 digit = *p >= u'0' && *p <= u'9'   ? *p - u'0'
                          : *p >= u'a' && *p <= u'f' ? *p - u'a' + 10
                          : *p >= u'A' && *p <= u'F' ? *p - u'A' + 10
                                                     : -1;
            if (digit < 0)
                break;
            // Each digit shifts in four bits: "#FF8000" gives 16744448, and "#12xyz" stops at x
            // with 18. The unsigned type lets surplus digits drop off the top without overflow. A
            // lone "#" leaves read false.
            parsed = (parsed << 4) | static_cast<uint64>(digit);
            read = true;
        }
        number = static_cast<int64>(parsed);
    } else {
        read = ConstString::readInt64Text16(text, &number, true);
    }
    // Only the low 32 bits count, so "#FFFFFFFF" and "-1" both arrive as -1 and are refused below.
    int32 low = static_cast<int32>(static_cast<uint32>(static_cast<uint64>(number)));
    if (read && low != -1)
        setValueAndPerform(low);
}

bool UColorValue::getColor(UColor& color) const {
    // Bits above the 24 colour bits are ignored here, although the value range allows them.
    color.setRGB(static_cast<uint32>(value) & 0xFFFFFF);
    return true;
}

void UColorValue::setColor(const UColor& color) {
    // Uses the plain setter, so a colour set by the program is not reported as a user edit.
    setValue(static_cast<int32>(color.getRGB() & 0xFFFFFF));
}

// --- UBitmapValue, UYesNoValue, GCommandValue ----------------------------------------

FObject* UBitmapValue::create() {
    return static_cast<UValue*>(new UBitmapValue);
}

UBitmapValue::UBitmapValue(const UBitmapValue& other) : UValue() {
    // The member starts as null through its initializer, so setBitmap has no old bitmap to drop,
    // and the copy takes a reference of its own.
    if (other.bitmap)
        setBitmap(other.bitmap);
}

UBitmapValue::~UBitmapValue() {
    if (bitmap)
        bitmap->dropReference();
}

void UBitmapValue::setBitmap(FUnknown* newBitmap) {
    if (newBitmap == bitmap)
        return;
    // Taken before the old one is dropped, in case the old bitmap holds the last reference to the
    // new.
    if (newBitmap)
        newBitmap->addReference();
    FUnknown* old = bitmap;
    bitmap = newBitmap;
    if (old)
        old->dropReference();
    // Signalled last, so a listener that calls getBitmap gets the new bitmap. Setting the same
    // pointer returned earlier and signals nothing.
    signalChange(kChanged);
}

void UBitmapValue::setBitmapAndPerform(FUnknown* newBitmap) {
    setBitmap(newBitmap);
    performed();
}

void UYesNoValue::toString(String& text) {
    // Any value other than 0 reads as Yes.
    text.assignText16(TranslatedString::get(getValue() ? yesText : noText));
}

FObject* GCommandValue::create() {
    return static_cast<UValue*>(new GCommandValue);
}

GCommandValue::GCommandValue(const char* category, const char* name) {
    // When no command is found, the value is left like a default constructed one, and getCommand
    // returns null unless a target is set later.
    if (CmObject* command = findCommand(category, name))
        setTarget(command, 0, false);
}

CmObject* GCommandValue::findCommand(const char* category, const char* name) {
    // The finder is null until the command library fills it in, so lookups before that return
    // null. A null category or name returns null without asking it.
    return commandFinder && category && name ? commandFinder(category, name) : nullptr;
}

CmObject* GCommandValue::getCommand() const {
    CmObject* told = getTarget();
    // The target can be set to other kinds of object, so its class is checked each time. Asking by
    // name needs no declaration of the command class here.
    return told && told->isOfClass("GCommand", true) ? told : nullptr;
}

}  // namespace Kestrovan
