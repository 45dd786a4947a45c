/*
 * Makes string objects from UTF-16 or Core Foundation text and converts between UTF-16 and UTF-8.
 * Neither conversion fails: what cannot be decoded becomes U+FFFD and the work goes on after it.
 */
#include "appkit/nsstringobject.h"

#include <vector>

NSStringObject* NSStringObject::stringWithString(const std::u16string& text) {
    return static_cast<NSStringObject*>((new NSStringObject(text))->autorelease());
}

NSStringObject* NSStringObject::stringWithCFString(CFStringRef string) {
    if (!string)
        return nullptr;
    CFIndex length = CFStringGetLength(string);
    // The characters are copied into this buffer, so the result does not depend on the CFString
    // living on.
    std::vector<UniChar> units(size_t(length > 0 ? length : 0));
    if (length > 0)
        CFStringGetCharacters(string, CFRangeMake(0, length), units.data());
    return stringWithString(std::u16string(units.begin(), units.end()));
}

std::string NSUTF8FromUTF16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        uint32_t c = text[i];
        // A high surrogate followed by a low one is joined, and ++i consumes the second unit: D83D
        // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;  // a lone surrogate
        // The lead byte carries the length and the top bits, each further byte six bits: U+20AC
        // becomes E2 82 AC.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string NSUTF16FromUTF8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        auto byte = [&](size_t at) { return uint32_t(uint8_t(bytes[at])); };
        uint32_t c = byte(i);
        // The lead byte's high bits give the length; 0 marks a continuation byte or another byte
        // that cannot start a sequence.
        size_t length = c < 0x80           ? 1
                        : (c >> 5) == 0x6  ? 2
                        : (c >> 4) == 0xE  ? 3
                        : (c >> 3) == 0x1E ? 4
                                           : 0;
        bool valid = length > 0 && i + length <= bytes.size();
        for (size_t k = 1; valid && k < length; k++) valid = (byte(i + k) & 0xC0) == 0x80;
        if (valid && length > 1) {
            // Strips the length marker, leaving 5, 4 or 3 payload bits for lengths 2, 3 and 4.
            c &= 0x7F >> length;
            for (size_t k = 1; k < length; k++) c = (c << 6) | (byte(i + k) & 0x3F);
            static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            // Refuses overlong forms, surrogates and values past U+10FFFF. C0 80 decodes to 0,
            // below the least value of 0x80 for two bytes.
            valid = c >= least[length] && c <= 0x10FFFF && (c < 0xD800 || c >= 0xE000);
        }
        if (!valid) {
            out += char16_t(0xFFFD);
            // Only one byte is skipped, so valid text right after a broken sequence survives; a
            // cut-off E2 82 gives two U+FFFD.
            i++;
            continue;
        }
        // Splits back into a pair: 0x1F600 gives D83D DE00.
        if (c >= 0x10000) {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
        i += length;
    }
    return out;
}

std::string NSStringObject::UTF8String() const {
    return NSUTF8FromUTF16(text);
}
