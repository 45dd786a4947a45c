// Base64 (RFC 4648, the standard alphabet with "=" padding) of 7-bit text,
// converted in place in a String. Both directions refuse characters of 128 or
// above; every refusal answers false and leaves the text as it was (a 16-bit
// string is read as its 8-bit text, to which it converts itself).
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

class String;

// Replaces the text by its Base64 form; false for an empty text or one with a
// character of 128 or above.
bool base64Encode(String& text);
// Replaces Base64 text by the text it encodes. False when the length is not a
// multiple of four, for the empty text, when padding is not one to three "="
// at the end, for a character outside the alphabet, and when a decoded byte is
// 128 or above. Bits left over where the padding begins are dropped.
bool base64Decode(String& text);
// Frees a block from malloc or calloc (null is nothing); the first argument
// is not used. Answers 0.
int32 base64FreeBlock(void* unused, void* block);

}  // namespace Kestrovan
