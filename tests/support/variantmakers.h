// Variants of each kind for the tests, and a string's text as the tests
// compare it.
#pragma once

#include <string>

#include "containers/cmstring.h"
#include "containers/cmvariant.h"

namespace KestrovanTest {

inline Kestrovan::CmVariant integer(int64 number) {
    Kestrovan::CmVariant v;
    v.setInt(number);
    return v;
}

inline Kestrovan::CmVariant real(double number) {
    Kestrovan::CmVariant v;
    v.setFloat(number);
    return v;
}

inline Kestrovan::CmVariant text8(const char* text) {
    Kestrovan::CmVariant v;
    v.setString(text, false);
    return v;
}

inline Kestrovan::CmVariant text16(const char16* text) {
    Kestrovan::CmVariant v;
    v.setWideString(text, false);
    return v;
}

inline Kestrovan::CmVariant object(Kestrovan::CmObject* o) {
    Kestrovan::CmVariant v;
    v.setObject(o);
    return v;
}

// The text of a string as UTF-8-free ASCII, with its width.
inline std::string described(const Kestrovan::ConstString& text) {
    std::string result = text.isWideText() ? "w:" : "n:";
    if (text.isWideText()) {
        for (const char16* c = text.chars16(); *c; c++) result += static_cast<char>(*c);
    } else {
        result += text.chars8();
    }
    return result;
}

}  // namespace KestrovanTest
