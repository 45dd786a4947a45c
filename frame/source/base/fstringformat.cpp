// Formatted text, numbers in text and the exchange of a string's text with
// value holders and attribute trees.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "base/fliteralcache.h"
#include "base/fstring.h"
#include "base/iattributes.h"
#include "base/variantvalue.h"
#include "corefoundation/cfstring.h"

namespace Kestrovan {

namespace {

// What 8-bit formatting keeps: 4095 characters and the terminator.
constexpr int32 kFormat8Size = 4096;
// What 16-bit formatting keeps, without the terminator.
constexpr int32 kFormat16Length = 4096;
// Room for any "%lf" output: 8200 bytes, or 4100 16-bit units.
constexpr int32 kDoubleSize = 8200;
constexpr int32 kMaxSuffixWidth = 32;

// One value of type V at the start of text, after white space, as sscanf
// reads it with the format ("%x", "%lld", "%llu" or "%lf"), but through the C
// library's number readers, which do not measure the rest of the text first.
template <class V>
bool readValue(const char* text, V& value) {
    char* end = nullptr;
    if constexpr (std::is_same_v<V, double>)
        value = std::strtod(text, &end);
    else if constexpr (std::is_same_v<V, long long>)
        value = std::strtoll(text, &end, 10);
    else if constexpr (std::is_same_v<V, unsigned long long>)
        value = std::strtoull(text, &end, 10);
    else
        value = static_cast<V>(std::strtoul(text, &end, 16));
    return end != text;
}

// One value of type V stored in result as R; with scanToEnd tried again from
// every following character until one reads. A start within white space
// reads from the character after it, so a failed start moves past both:
// every character is read once.
template <class V, class R>
bool scanText(const char* text, R* result, bool scanToEnd) {
    if (!text || !*text)
        return false;
    V value{};
    for (const char* at = text; *at;) {
        if (readValue(at, value)) {
            *result = static_cast<R>(value);
            return true;
        }
        if (!scanToEnd)
            break;
        while (std::isspace(static_cast<unsigned char>(*at))) at++;
        if (*at)
            at++;
    }
    return false;
}

// The 16-bit text narrowed with code page 0, then scanned.
template <class V, class R>
bool scanText16(const char16* text, R* result, bool scanToEnd) {
    if (!text || !*text)
        return false;
    String narrowed(text);
    narrowed.narrow(0);
    return scanText<V>(narrowed.chars8(), result, scanToEnd);
}

// A string from offset on, in its own width.
template <class V, class R>
bool scanAt(const ConstString& string, int32 offset, R* result, bool scanToEnd) {
    if (!string.getBuffer() || string.length() == 0 || offset < 0 || offset >= string.length())
        return false;
    return string.isWideText() ? scanText16<V>(string.chars16() + offset, result, scanToEnd)
                               : scanText<V>(string.chars8() + offset, result, scanToEnd);
}

// Drops the trailing zeros of a "%lf" text, keeping one digit after the point.
template <class T>
void trimTrailingZeros(T* text, T point) {
    size_t length = std::char_traits<T>::length(text);
    size_t dot = length;
    for (size_t i = length; i-- > 0;) {
        if (text[i] == point) {
            dot = i;
            break;
        }
    }
    if (dot == length || length - dot < 3 || text[length - 1] != '0')
        return;
    while (length > dot + 2 && text[length - 1] == '0') text[--length] = 0;
}

// The 16-bit forms of the format strings.
const char16* wideLiteral(const char* literal) {
    return WideLiteralCache::instance()->fromLiteral(literal);
}

}  // namespace

// Formatting

String& String::format8(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatV8(format, args);
    va_end(args);
    return *this;
}

String& String::formatV8(const char* format, va_list args) {
    char text[kFormat8Size];
    text[0] = 0;
    if (format)
        std::vsnprintf(text, sizeof(text), format, args);
    return assignText8(text);
}

String& String::format16(const char16* format, ...) {
    va_list args;
    va_start(args, format);
    formatV16(format, args);
    va_end(args);
    return *this;
}

namespace {

// The formatter's result for a 16-bit format in which every "%s" reads 16-bit
// text; null when it refuses the format.
CFStringRef createFormatted16(const char16* format, va_list args) {
    CFStringRef formatString = ConstString(format).toCFString(ConstString::kWidthEncoding, true);
    if (!formatString)
        return nullptr;
    CFStringRef find = CFStringCreateWithCString(kCFAllocatorDefault, "%s", kCFStringEncodingASCII);
    CFStringRef replace =
        CFStringCreateWithCString(kCFAllocatorDefault, "%S", kCFStringEncodingASCII);
    CFStringFindAndReplace(const_cast<CFMutableStringRef>(formatString), find, replace,
                           CFRangeMake(0, CFStringGetLength(formatString)), 0);
    CFRelease(find);
    CFRelease(replace);
    CFStringRef result =
        CFStringCreateWithFormatAndArguments(kCFAllocatorDefault, nullptr, formatString, args);
    CFRelease(formatString);
    return result;
}

}  // namespace

String& String::formatV16(const char16* format, va_list args) {
    char16 text[kFormat16Length + 1];
    text[0] = 0;
    if (CFStringRef result = createFormatted16(format, args)) {
        CFIndex length = CFStringGetLength(result);
        if (length > kFormat16Length)
            length = kFormat16Length;
        CFStringGetCharacters(result, CFRangeMake(0, length), text);
        text[length] = 0;
        CFRelease(result);
    }
    return assignText16(text);
}

int32 String::sprintf16(char16* dest, const char16* format, ...) {
    va_list args;
    va_start(args, format);
    CFStringRef result = createFormatted16(format, args);
    va_end(args);
    if (!result)
        return 1;
    CFIndex length = CFStringGetLength(result);
    if (dest) {
        CFStringGetCharacters(result, CFRangeMake(0, length), dest);
        dest[length] = 0;
    }
    CFRelease(result);
    return 0;
}

String& String::assignInt64(int64 value) {
    if (isWide)
        return format16(wideLiteral("%lld"), static_cast<long long>(value));
    return format8("%lld", static_cast<long long>(value));
}

String& String::formatDouble(double value) {
    if (isWide) {
        char16 text[kDoubleSize / 2];
        text[0] = 0;
        sprintf16(text, wideLiteral("%lf"), value);
        trimTrailingZeros(text, WideLiteralCache::instance()->fromChar('.'));
        return assignText16(text);
    }
    char text[kDoubleSize];
    std::snprintf(text, sizeof(text), "%lf", value);
    trimTrailingZeros(text, '.');
    return assignText8(text);
}

// Numbers in text

bool ConstString::readHexByteText(const char* text, uint8* result, bool scanToEnd) {
    return scanText<unsigned>(text, result, scanToEnd);
}

bool ConstString::readHexByteText16(const char16* text, uint8* result, bool scanToEnd) {
    return scanText16<unsigned>(text, result, scanToEnd);
}

bool ConstString::readHexByteAt(uint8* result, int32 offset, bool scanToEnd) const {
    return scanAt<unsigned>(*this, offset, result, scanToEnd);
}

bool ConstString::readInt64Text(const char* text, int64* result, bool scanToEnd) {
    return scanText<long long>(text, result, scanToEnd);
}

bool ConstString::readInt64Text16(const char16* text, int64* result, bool scanToEnd) {
    return scanText16<long long>(text, result, scanToEnd);
}

bool ConstString::readInt64At(int64* result, int32 offset, bool scanToEnd) const {
    return scanAt<long long>(*this, offset, result, scanToEnd);
}

bool ConstString::readUInt64Text(const char* text, uint64* result, bool scanToEnd) {
    return scanText<unsigned long long>(text, result, scanToEnd);
}

bool ConstString::readUInt64Text16(const char16* text, uint64* result, bool scanToEnd) {
    return scanText16<unsigned long long>(text, result, scanToEnd);
}

bool ConstString::readUInt64At(uint64* result, int32 offset, bool scanToEnd) const {
    return scanAt<unsigned long long>(*this, offset, result, scanToEnd);
}

bool ConstString::readDoubleAt(double* result, int32 offset, bool scanToEnd) const {
    if (!buffer || len == 0 || offset < 0 || offset >= static_cast<int32>(len))
        return false;
    // A decimal comma counts as a point: only the first one from the offset.
    String copy(*this);
    WideLiteralCache* literals = WideLiteralCache::instance();
    int32 comma = copy.searchForwardChar16(offset, literals->fromChar(','));
    if (comma >= 0)
        copy.setCharAt16(comma, literals->fromChar('.'));
    if (copy.isWideText() && !copy.narrow(0))
        return false;
    // Narrowing into a multi-byte code page may shorten the text.
    if (offset >= copy.length())
        return false;
    return scanText<double>(copy.chars8() + offset, result, scanToEnd);
}

// Counters

bool String::incrementNumberSuffix(uint32 width, char16 separator, uint32 minimum) {
    if (width > kMaxSuffixWidth)
        return false;
    int64 value = 1;
    // The separator as an 8-bit string holds it ("?" when code page 0 cannot).
    char8 separator8 = '?';
    bool separatorFits8 = separator != 0 && narrowChar(separator, separator8);
    int32 end = len;
    int32 start = end;
    if (isWide) {
        while (start > 0 && buffer16[start - 1] >= '0' && buffer16[start - 1] <= '9') start--;
    } else {
        while (start > 0 && buffer8[start - 1] >= '0' && buffer8[start - 1] <= '9') start--;
    }
    if (start < end) {
        int64 read = 0;
        // The run ends the text, so it is terminated.
        bool parsed = isWide ? readInt64Text16(buffer16 + start, &read, true)
                             : readInt64Text(buffer8 + start, &read, true);
        // Past the largest number the count wraps, and the minimum takes over.
        if (parsed)
            value = static_cast<int64>(static_cast<uint64>(read) + 1);
        bool separatorBefore =
            separator != 0 && start > 0 &&
            (isWide ? buffer16[start - 1] == separator
                    : separatorFits8 && buffer8[start - 1] == static_cast<char>(separator8));
        if (separatorBefore)
            start--;
        eraseRange(start, end - start);
    }
    if (value < 0 || value < static_cast<int64>(minimum))
        value = minimum;
    bool withSeparator = separator != 0 && len > 0;
    uint32 number = static_cast<uint32>(value);
    if (isWide) {
        // The formatter's %c is an 8-bit character: the separator goes in as it is.
        char16 format[16];
        char16 digits[48];
        if (sprintf16(format, wideLiteral("%%0%uu"), width) != 0 ||
            sprintf16(digits, format, number) != 0)
            return false;
        if (withSeparator)
            appendChar16(separator);
        appendText16(digits);
    } else {
        char format[16];
        char suffix[48];
        std::snprintf(format, sizeof(format), withSeparator ? "%%c%%0%uu" : "%%0%uu", width);
        if (withSeparator)
            std::snprintf(suffix, sizeof(suffix), format, static_cast<unsigned char>(separator8),
                          number);
        else
            std::snprintf(suffix, sizeof(suffix), format, number);
        appendText8(suffix);
    }
    return true;
}

// Value exchange

void ConstString::storeInValue(VariantValue& value) const {
    value.empty();
    if (isWide)
        value.setString16(buffer16);
    else
        value.setString8(buffer8);
}

bool ConstString::storeInAttributes(IAttributes* attributes, const char* key) const {
    if (!attributes)
        return false;
    VariantValue value;
    storeInValue(value);
    bool stored = attributes->set(key, value) == kResultOk;
    value.empty();
    return stored;
}

void String::moveToValue(VariantValue& value) {
    value.empty();
    if (isWide) {
        value.type = VariantValue::kString16 | VariantValue::kOwner;
        value.string16 = buffer16;
    } else {
        value.type = VariantValue::kString8 | VariantValue::kOwner;
        value.string8 = buffer8;
    }
    buffer = nullptr;
    len = 0;
}

bool String::setFromValue(const VariantValue& value) {
    switch (value.kind()) {
        case VariantValue::kInteger:
            assignInt64(value.intValue);
            return true;
        case VariantValue::kFloat:
            formatDouble(value.floatValue);
            return true;
        case VariantValue::kString8:
            assignText8(value.string8);
            return true;
        case VariantValue::kString16:
            assignText16(value.string16);
            return true;
        default:
            eraseRange(0);
            return false;
    }
}

String::String(const VariantValue& value) : ConstString(nullptr, 0, true) {
    setFromValue(value);
}

bool String::loadFromAttributes(IAttributes* attributes, const char* key) {
    if (!attributes)
        return false;
    VariantValue value;
    bool loaded = attributes->get(key, value) == kResultOk && setFromValue(value);
    value.empty();
    return loaded;
}

}  // namespace Kestrovan
