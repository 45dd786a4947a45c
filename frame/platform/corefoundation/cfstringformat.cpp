// The string formatter: printf-style formats over UTF-16 text. Numbers are
// printed by the C library's snprintf, one conversion at a time; text
// arguments are converted here.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "corefoundation/cfstring.h"
#include "corefoundation/cfstringobject.h"

namespace {

// One conversion of a format, as parsed.
struct Conversion {
    // Flags are kept in the order written, repeats included, and cFormat hands them on as they
    // stand.
    std::string flags;
    // After a successful parse this is -1 or the count to pad to; a negative '*' argument has
    // become a '-' flag by then.
    int width = -1;      // -1: none
    int precision = -1;  // -1: none
    std::string length;  // hh, h, l, ll, q, L, z, t, j
    char kind = 0;
};

// '0' counts as a flag, so the flag loop takes leading zeros before the width is read: "%05d"
// gives flags "0" and width 5.
bool isFlag(UniChar c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\'';
}

bool isDigit(UniChar c) {
    return c >= '0' && c <= '9';
}

// Reads a decimal number or a '*' (taken from the arguments); false when it
// overflows.
bool readCount(const UniChar* format, CFIndex size, CFIndex& at, va_list& args, int& count) {
    // The '*' takes an int from args at once, so counts must be read in format order, width, then
    // precision, before the value they apply to.
    if (at < size && format[at] == '*') {
        count = va_arg(args, int);
        at++;
        return true;
    }
    // Without digits the count is 0, which is how "%.f" gets precision 0 and not "none".
    long value = 0;
    while (at < size && isDigit(format[at])) {
        value = value * 10 + (format[at] - '0');
        // Tested after each digit, so value never passes 1000009 and cannot overflow: 100000 is
        // accepted, 100001 is refused. A '*' count skips this limit.
        if (value > 100000)
            return false;
        at++;
    }
    count = static_cast<int>(value);
    return true;
}

// Parses the conversion after a '%' at format[at]; false for a malformed or
// unsupported one (positional arguments among them).
bool parseConversion(const UniChar* format, CFIndex size, CFIndex& at, va_list& args,
                     Conversion& conversion) {
    while (at < size && isFlag(format[at])) conversion.flags += static_cast<char>(format[at++]);
    if (at < size && (isDigit(format[at]) || format[at] == '*')) {
        if (!readCount(format, size, at, args, conversion.width))
            return false;
        if (conversion.width < 0) {  // a negative '*' width means left-justified
            conversion.flags += '-';
            conversion.width = -conversion.width;
        }
        // In "%1$d" the 1 has just been read as a width; the '$' shows that it was an argument
        // position.
        if (at < size && format[at] == '$')
            return false;
    }
    if (at < size && format[at] == '.') {
        at++;
        if (!readCount(format, size, at, args, conversion.precision))
            return false;
        // A negative '*' precision counts as not given, as in printf.
        if (conversion.precision < 0)
            conversion.precision = -1;
    }
    // The doubled letters must come before the single ones: otherwise "%hhd" would match "h" and
    // leave the second 'h' to be taken as the kind.
    static const char* const kLengths[] = {"hh", "ll", "h", "l", "q", "L", "z", "t", "j"};
    for (const char* length : kLengths) {
        size_t n = std::strlen(length);
        // The size test comes first so that the comparison never reads past the end of the format,
        // which has no terminator to rely on.
        if (at + static_cast<CFIndex>(n) <= size &&
            std::equal(length, length + n, format + at,
                       [](char a, UniChar b) { return static_cast<UniChar>(a) == b; })) {
            conversion.length = length;
            at += static_cast<CFIndex>(n);
            break;
        }
    }
    // A format that ends inside a conversion, such as a lone '%' at the end, fails here. The 127
    // limit lets the kind fit a char unchanged; whether the letter is known is left to
    // appendConversion.
    if (at >= size || format[at] > 127)
        return false;
    conversion.kind = static_cast<char>(format[at++]);
    return true;
}

// The conversion as a format of the C library, widths and precision resolved.
std::string cFormat(const Conversion& conversion, const char* length, char kind) {
    // Built by appending: GCC 12 at -O3 reports a false overlap (-Wrestrict)
    // when a literal is inserted in front of a temporary string.
    std::string spec(1, '%');
    // Flags "-", width 8, precision 3, length "l" and kind 'd' give "%-8.3ld". No '*' is left, so
    // snprintf needs just the one value.
    spec.append(conversion.flags);
    if (conversion.width >= 0)
        spec.append(std::to_string(conversion.width));
    if (conversion.precision >= 0)
        spec.append(1, '.').append(std::to_string(conversion.precision));
    spec.append(length).push_back(kind);
    return spec;
}

// T must be exactly the type that spec names, since snprintf cannot check its variadic argument.
// The callers pair each length with its va_arg type for this reason.
template <class T>
void appendPrinted(std::u16string& out, const std::string& spec, T value) {
    // The first call only measures. A negative size is an error and 0 is empty output, as "%.0d"
    // gives for 0; neither appends anything.
    int size = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (size <= 0)
        return;
    // The extra byte holds the terminator that snprintf writes; the loop below leaves it out.
    std::string printed(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(printed.data(), printed.size(), spec.c_str(), value);
    for (int i = 0; i < size; i++)
        out += static_cast<UniChar>(static_cast<unsigned char>(printed[static_cast<size_t>(i)]));
}

// Text padded to the width; the precision limits the units taken.
void appendText(std::u16string& out, const Conversion& conversion, const UniChar* text,
                CFIndex units) {
    // Cut before padding: "abc" with width 6 and precision 2 becomes four spaces and "ab". Padding
    // is always spaces, even with the '0' flag.
    if (conversion.precision >= 0 && units > conversion.precision)
        units = conversion.precision;
    CFIndex pad = conversion.width > units ? conversion.width - units : 0;
    bool left = conversion.flags.find('-') != std::string::npos;
    if (!left)
        out.append(static_cast<size_t>(pad), u' ');
    out.append(text, text + units);
    if (left)
        out.append(static_cast<size_t>(pad), u' ');
}

// An integer conversion; Int is int or unsigned, and the length picks the
// argument's type of the same signedness.
template <class Int>
bool appendInteger(std::u16string& out, const Conversion& c, va_list& args) {
    constexpr bool isSigned = std::is_signed_v<Int>;
    using Short = std::conditional_t<isSigned, short, unsigned short>;
    using Char = std::conditional_t<isSigned, signed char, unsigned char>;
    using Long = std::conditional_t<isSigned, long, unsigned long>;
    using LongLong = std::conditional_t<isSigned, long long, unsigned long long>;
    using Size = std::conditional_t<isSigned, ssize_t, size_t>;
    using Difference = std::conditional_t<isSigned, ptrdiff_t, std::make_unsigned_t<ptrdiff_t>>;
    using Max = std::conditional_t<isSigned, intmax_t, uintmax_t>;
    const std::string& l = c.length;
    if (l.empty() || l == "h" || l == "hh") {
        // Variadic calls promote short and char to int, so these lengths must be read as Int and
        // narrowed afterwards.
        Int value = va_arg(args, Int);
        // The length is left out of the C format, so the narrowing happens here: 300 under "%hhd"
        // prints as 44.
        if (l == "h")
            value = static_cast<Short>(value);
        else if (l == "hh")
            value = static_cast<Char>(value);
        appendPrinted(out, cFormat(c, "", c.kind), value);
    } else if (l == "l") {
        appendPrinted(out, cFormat(c, "l", c.kind), va_arg(args, Long));
    } else if (l == "ll" || l == "q") {
        appendPrinted(out, cFormat(c, "ll", c.kind), va_arg(args, LongLong));
    } else if (l == "z") {
        appendPrinted(out, cFormat(c, "z", c.kind), va_arg(args, Size));
    } else if (l == "t") {
        appendPrinted(out, cFormat(c, "t", c.kind), va_arg(args, Difference));
    } else if (l == "j") {
        appendPrinted(out, cFormat(c, "j", c.kind), va_arg(args, Max));
    } else {
        // Of the lengths the parser accepts, only "L" gets here, so "%Ld" fails the whole format.
        return false;
    }
    return true;
}

// args is a reference because each va_arg must move the position the next conversion reads from.
// False makes the caller drop the whole result.
bool appendConversion(std::u16string& out, const Conversion& c, va_list& args) {
    switch (c.kind) {
        case 'd':
        case 'i':
            return appendInteger<int>(out, c, args);
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            return appendInteger<unsigned>(out, c, args);
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            // A float argument arrives as a double, so lengths other than "L" make no difference:
            // "%lf" and "%f" read the same type.
            if (c.length == "L")
                appendPrinted(out, cFormat(c, "L", c.kind), va_arg(args, long double));
            else
                appendPrinted(out, cFormat(c, "", c.kind), va_arg(args, double));
            return true;
        case 'p':
            appendPrinted(out, cFormat(c, "", 'p'), va_arg(args, void*));
            return true;
        case 'c': {
            // An 8-bit character, read as ISO 8859-1 (%lc: a 16-bit one).
            int value = va_arg(args, int);
            UniChar unit = c.length == "l"
                               ? static_cast<UniChar>(value)
                               : static_cast<UniChar>(static_cast<unsigned char>(value));
            appendText(out, c, &unit, 1);
            return true;
        }
        case 'C': {
            UniChar unit = static_cast<UniChar>(va_arg(args, int));
            appendText(out, c, &unit, 1);
            return true;
        }
        case 's': {
            // 8-bit text in the system encoding (UTF-8 here), MacRoman when it
            // is not valid UTF-8.
            const char* text = va_arg(args, const char*);
            if (!text)
                text = "(null)";
            CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
            if (!string)
                string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman);
            if (!string)
                return false;
            // Width and precision count UTF-16 units after decoding, not bytes: a two-byte UTF-8
            // "é" fills one column.
            appendText(out, c, string->data(), string->size());
            // The string was created here with retain count 1, and appendText has copied its units
            // by now.
            CFRelease(string);
            return true;
        }
        case 'S': {
            const UniChar* text = va_arg(args, const UniChar*);
            if (!text)
                text = u"(null)";
            CFIndex units = 0;
            // With a precision, never read past it.
            while ((c.precision < 0 || units < c.precision) && text[units]) units++;
            appendText(out, c, text, units);
            return true;
        }
        case '@': {
            // The argument must be null or point to a CFTypeObject, as the dynamic_cast inspects
            // it. It is only borrowed: no reference is taken or dropped.
            CFTypeRef object = va_arg(args, CFTypeRef);
            auto string =
                dynamic_cast<const CFStringObject*>(static_cast<const CFTypeObject*>(object));
            // Only strings describe themselves here; other objects print nothing.
            if (string)
                appendText(out, c, string->data(), string->size());
            else if (!object)
                appendText(out, c, u"(null)", 6);
            return true;
        }
        case 'n':
            // Writing the count through a pointer is not supported.
        default:
            return false;
    }
}

}  // namespace

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef,
                                                 CFStringRef format, va_list arguments) {
    if (!format)
        return nullptr;
    // The helpers take va_list by reference, which a va_list parameter cannot bind to where the
    // type is an array. Working on a copy also leaves the caller's list for the caller to end.
    va_list args;
    va_copy(args, arguments);
    const UniChar* units = format->data();
    CFIndex size = format->size();
    std::u16string out;
    bool ok = true;
    // No step in the loop header: each branch moves at forward itself.
    for (CFIndex at = 0; ok && at < size;) {
        if (units[at] != '%') {
            out += units[at++];
            continue;
        }
        at++;
        // Only an adjacent "%%" is a literal percent sign; "%5%" is parsed as a conversion of kind
        // '%' and refused.
        if (at < size && units[at] == '%') {
            out += u'%';
            at++;
            continue;
        }
        Conversion conversion;
        // Parsing must come first, as it takes any '*' counts that precede the value in args. One
        // failure ends the loop, and the text built so far is discarded.
        ok = parseConversion(units, size, at, args, conversion) &&
             appendConversion(out, conversion, args);
    }
    va_end(args);
    if (!ok)
        return nullptr;
    return CFStringCreateWithCharacters(nullptr, out.data(), static_cast<CFIndex>(out.size()));
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef allocator, CFDictionaryRef formatOptions,
                                     CFStringRef format, ...) {
    va_list args;
    va_start(args, format);
    CFStringRef result =
        CFStringCreateWithFormatAndArguments(allocator, formatOptions, format, args);
    va_end(args);
    return result;
}

// Searches a copy of the original text from left to right and builds the result beside it, so
// replacements are not searched again and matches do not overlap: "aa" is found once in "aaa".
CFIndex CFStringFindAndReplace(CFMutableStringRef string, CFStringRef stringToFind,
                               CFStringRef replacementString, CFRange rangeToSearch,
                               CFStringCompareFlags) {
    // An empty search text would match at every position without moving at forward, and the loop
    // would not end.
    if (!string || !string->isMutable || !stringToFind || stringToFind->size() == 0)
        return 0;
    CFIndex size = string->size();
    if (rangeToSearch.location < 0 || rangeToSearch.length < 0 ||
        rangeToSearch.location + rangeToSearch.length > size)
        return 0;
    std::u16string text(string->data(), string->data() + size);
    std::u16string find(stringToFind->data(), stringToFind->data() + stringToFind->size());
    std::u16string replacement;
    if (replacementString)
        replacement.assign(replacementString->data(),
                           replacementString->data() + replacementString->size());
    std::u16string result(text, 0, static_cast<size_t>(rangeToSearch.location));
    size_t at = static_cast<size_t>(rangeToSearch.location);
    size_t end = static_cast<size_t>(rangeToSearch.location + rangeToSearch.length);
    CFIndex count = 0;
    while (at < end) {
        // The search runs over the whole text, so a hit may cross the end of the range. With "bc"
        // in "abcabc" and range 0 to 5, the hit at 1 is replaced; the one at 4 would end at 6 and
        // stops the loop.
        size_t found = text.find(find, at);
        if (found == std::u16string::npos || found + find.size() > end)
            break;
        result.append(text, at, found - at);
        result += replacement;
        at = found + find.size();
        count++;
    }
    // Copies what follows the last match, both inside and after the range; at may equal the text's
    // size, which appends nothing.
    result.append(text, at, std::u16string::npos);
    // Without a match the string's storage is not touched.
    if (count > 0)
        string->setText(result.data(), static_cast<CFIndex>(result.size()));
    return count;
}
