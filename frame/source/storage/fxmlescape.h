// The escaping of text for XML output, used by every XML writer of the
// framework.
#pragma once

#include <cstddef>

#include "base/ftypes.h"

namespace Kestrovan {

class Buffer;

// Appends the 8-bit text at the buffer's fill position with the characters
// that the entity table marks escaped written by name ("&lt;", "&dollar;",
// "&nl;", ...) and every other byte of 0x80 or above as "&#x..;". False for
// a null text or when the buffer cannot grow.
bool appendEscapedText8(Buffer& out, const char* text);
// The length of the text's leading run that appendEscapedText8 copies as it
// is (the whole length when no byte of it is escaped); 0 for a null text.
size_t plainRunLength8(const char* text);
// Appends the 16-bit text as UTF-8 with "&", "<", ">" and the double quote
// written as "&amp;", "&lt;", "&gt;" and "&quot;"; a lone surrogate in the
// three bytes of its code (base/fstoredutf8.h). False for a null text or
// when the text does not convert.
bool appendEscapedText16(Buffer& out, const char16* text);

}  // namespace Kestrovan
