/*
 * Converts 16-bit text to UTF-8 and back, keeping surrogates that have no partner. Encoding joins
 * a high surrogate and the low one right after it into one code, and passes that code or the
 * single unit to appendUtf8Code. Decoding checks each sequence's lead byte, length, continuation
 * bytes and range before storing its units, and stops with out emptied at the first bad sequence.
 * The functions share no state.
 */
#include "base/fstoredutf8.h"

namespace Kestrovan {

namespace {

bool isHighSurrogate(uint32 unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(uint32 unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

int32 unitCount(const char16* text, int32 length) {
    if (!text)
        return 0;
    // Any negative length means terminated text; a given length is taken as it is, so zeros inside
    // the text count as units.
    if (length >= 0)
        return length;
    int32 count = 0;
    while (text[count]) count++;
    return count;
}

}  // namespace

bool holdsLoneSurrogate(const char16* text, int32 length) {
    int32 count = unitCount(text, length);
    for (int32 i = 0; i < count; i++) {
        uint32 unit = text[i];
        // A high surrogate in the last counted unit is lone, even if its partner lies just past
        // length.
        if (isHighSurrogate(unit) && i + 1 < count && isLowSurrogate(text[i + 1]))
            i++;
        else if (isHighSurrogate(unit) || isLowSurrogate(unit))
            return true;
    }
    return false;
}

std::string toStoredUtf8(const char16* text, int32 length) {
    int32 count = unitCount(text, length);
    std::string out;
    // Three bytes per unit is the upper bound: a single unit takes at most three, a pair four for
    // its two units.
    out.reserve(static_cast<size_t>(count) * 3);
    for (int32 i = 0; i < count; i++) {
        uint32 unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < count && isLowSurrogate(text[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            appendUtf8Code(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            i++;
        } else {
            // A lone surrogate takes the three bytes of its code.
            appendUtf8Code(out, unit);
        }
    }
    return out;
}

bool fromStoredUtf8(const char* bytes, int32 length, std::u16string& out) {
    out.clear();
    const auto* at = reinterpret_cast<const uint8*>(bytes);
    int32 i = 0;
    // A length of 0 or less skips the loop: true, with out empty.
    while (i < length) {
        uint32 lead = at[i];
        int32 extra;
        uint32 code;
        // The smallest code that needs this many bytes: C0 80 decodes to 0, below 0x80, and is
        // refused.
        uint32 least;
        if (lead < 0x80) {
            extra = 0, code = lead, least = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, least = 0x10000;
        } else {
            out.clear();
            return false;
        }
        // The lead byte counts too: E2 needs three bytes, so with two left 2 <= 2 fails before any
        // read past the end.
        if (length - i <= extra) {
            out.clear();
            return false;
        }
        for (int32 k = 1; k <= extra; k++) {
            uint32 next = at[i + k];
            if ((next & 0xC0) != 0x80) {
                out.clear();
                return false;
            }
            // E2 82 AC builds 0x2, 0x82, then 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms and codes beyond U+10FFFF are no UTF-8; surrogate
        // codes stand for themselves.
        if (code < least || code > 0x10FFFF) {
            out.clear();
            return false;
        }
        if (code >= 0x10000) {
            // 0x1F600 leaves 0xF600: the upper ten bits 0x3D give D83D, the lower ten 0x200 give
            // DE00.
            code -= 0x10000;
            out += static_cast<char16>(0xD800 + (code >> 10));
            out += static_cast<char16>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16>(code);
        }
        i += extra + 1;
    }
    return true;
}

void appendUtf8Code(std::string& out, uint32 code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace Kestrovan
