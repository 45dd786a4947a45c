// Strings as objects of the window-system stand-in (the window system's
// NSString objects; the plain NSString type of this stand-in names run-loop
// modes and colour spaces): UTF-16 text, made empty or from a Core
// Foundation string.
#pragma once

#include <string>
#include <string_view>

#include "appkit/nsobject.h"
#include "corefoundation/cfstring.h"

// UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
std::string NSUTF8FromUTF16(std::u16string_view text);
// UTF-8 bytes as UTF-16, for showing: a byte that is no part of valid UTF-8
// becomes U+FFFD.
std::u16string NSUTF16FromUTF8(std::string_view bytes);

class NSStringObject : public NSObject {
public:
    explicit NSStringObject(std::u16string text) : text(std::move(text)) {}
    const char* className() const override { return "NSString"; }
    // Autoreleased.
    static NSStringObject* stringWithString(const std::u16string& text);
    // The string's text (the string is not kept); null for null.
    static NSStringObject* stringWithCFString(CFStringRef string);

    NSUInteger length() const { return text.size(); }
    char16_t characterAtIndex(NSUInteger index) const {
        return index < text.size() ? text[index] : 0;
    }
    const std::u16string& characters() const { return text; }
    std::string UTF8String() const;

private:
    std::u16string text;
};
