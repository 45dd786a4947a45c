// CmRegularExpression: a wildcard pattern that 16-bit texts are tested
// against. The pattern language:
//
//   *      any run of characters, none included
//   ?      zero or one character
//   \c     the character c itself (also * ? and \)
//   **     two stars that do not follow a backslash anywhere in the pattern
//          make the whole pattern plain text: it matches only a text equal
//          to it, the stars included
//
// Every other character stands for itself, exactly or, without
// caseSensitive, after lower-casing both sides. A pattern that ends in a lone
// backslash matches there only the end of the text.
//
// Binary form (stream's byte order): the pattern as a stream string, then
// caseSensitive as a 16-bit 1 or 0.
#pragma once

#include "containers/cmstring.h"

namespace Kestrovan {

class CmRegularExpression : public CmObject {
    CMCLASS(CmRegularExpression, CmObject)

public:
    // A 16-bit copy of the zero-terminated pattern (null: the empty pattern).
    explicit CmRegularExpression(const char16* pattern = nullptr, bool caseSensitive = true);

    // Writes the pattern and the flag; true whatever the writes report.
    bool save(FArchive& archive) override;
    // Reads the pattern (false when that fails, the flag then unread), then
    // the flag (a failed read gives false); true.
    bool load(FArchive& archive) override;

    CmRegularExpression* clone() const override;
    static FObject* create();

    // Whether the whole zero-terminated text (null: the empty text) matches.
    bool match(const char16* text) const;
    // Whether the text from textPosition on matches the pattern from
    // patternPosition on (positions past the end count as the end).
    bool matchFrom(const char16* text, int32 textPosition, int32 patternPosition) const;

    FString pattern;
    int32 caseSensitive;

private:
    // The pattern's 16-bit characters.
    const char16* patternChars() const;
    // Two stars that do not follow a backslash.
    bool hasPlainTextMarker() const;
};

}  // namespace Kestrovan
