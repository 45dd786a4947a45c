// XML names: the characters an element or attribute name may hold, and the
// form in which any text stands as such a name.
//
// The characters are those of XML 1.0 in its fourth edition (the name
// characters of its Appendix B). Later editions allow more; the older set
// is what every conforming parser accepts, so a name made of it is read
// everywhere.
#pragma once

#include <string>

#include "base/ftypes.h"

namespace Kestrovan {

class ConstString;

// Whether the character may begin a name.
bool isXmlNameStartChar(uint32 c);
// Whether the character may stand in a name after its first character.
bool isXmlNameChar(uint32 c);

// The text in UTF-8 as an XML name. A text that is a name (not empty, of
// name characters only, its first one a start character) is given back as it
// is. In any other text, each character that may not stand where it is and
// each '_' that is followed by 'x' become "_x", the character's code in four
// (six above U+FFFF) upper-case hexadecimal digits, and '_'. 8-bit text is
// read as UTF-8 in the way of path names (FNPath::decodeNativeText): a byte
// that starts no character counts as the lone surrogate U+DC00 + byte, and a
// lone surrogate of 16-bit text as itself. So no two texts that are not
// names give the same name. An empty text gives an empty result, which is no
// name.
std::string xmlNameOf(const ConstString& text);

}  // namespace Kestrovan
