// The UTF-8 of 16-bit text in the stored forms (the stream string form and
// the attribute files' XML). Valid UTF-16 is written as plain UTF-8. A
// surrogate that is not half of a pair (a file name's byte that is no part of
// UTF-8 is held as one, U+DC80 to U+DCFF) is written in the three-byte form
// that UTF-8 would give its code (ED A0..BF 80..BF), which valid UTF-8 never
// holds: such a text reads back unit for unit, and what was written before
// (valid UTF-8 only) reads as it did.
#pragma once

#include <string>

#include "base/ftypes.h"

namespace Kestrovan {

// Appends the UTF-8 bytes of one code point (up to U+10FFFF; a surrogate's
// code gives its three-byte form).
void appendUtf8Code(std::string& out, uint32 code);
// Whether the first length units (-1: up to the terminator) hold a
// surrogate that is not half of a pair.
bool holdsLoneSurrogate(const char16* text, int32 length = -1);
// The stored UTF-8 of the first length units (-1: up to the terminator).
std::string toStoredUtf8(const char16* text, int32 length = -1);
// Decodes length bytes of stored UTF-8 into out; false, with out empty, for
// bytes that are not UTF-8 apart from the surrogates' three-byte forms.
bool fromStoredUtf8(const char* bytes, int32 length, std::u16string& out);

}  // namespace Kestrovan
