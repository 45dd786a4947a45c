// The named character references of the framework's XML: one table that the
// tokenizer decodes attribute values and folded text with and the writer
// escapes 8-bit text with. Each row names a character and gives its code in
// ISO 8859-1 and on the platform (Mac OS Roman, 0xFF where that lacks the
// character); the rows marked escaped are the ones the writer writes by name.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

struct FXmlEntity {
    const char* name;
    uint8 isoCode;
    uint8 platformCode;
    bool escaped;
};

// The 130 rows, searched in order: the first match wins.
constexpr int32 kXmlEntityCount = 130;
extern const FXmlEntity kXmlEntities[kXmlEntityCount];

// The code of the first row named exactly name[0..length), in the ISO 8859-1
// column when iso is set, else the platform column; -1 when no row has the
// name.
int32 findXmlEntityCode(const char* name, int32 length, bool iso);

// The first escaped row whose platform code is byte, or null.
const FXmlEntity* findEscapedXmlEntity(uint8 byte);

}  // namespace Kestrovan
