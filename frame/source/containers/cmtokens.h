// CmTokens: cuts a 16-bit text into tokens separated by runs of delimiter
// characters. The caller names the delimiters at every step, so one text can
// be cut at different characters in turn; after each step lastDelimiter tells
// which delimiter ended the token, or is 0 once the text is exhausted:
//
//     CmTokens tokens(text);
//     while (tokens.lastDelimiter != 0) {
//         const char16* token = tokens.nextToken(u",;");
//         ...
//     }
//
// Runs of delimiters count as one separator and leading ones are skipped, so
// no empty token comes before the end; a token that reaches the end of the
// text comes with lastDelimiter 0, and every step after the end gives the
// empty token with 0.
#pragma once

#include "containers/cmstring.h"

namespace Kestrovan {

class CmTokens : public CmObject {
    CMCLASS(CmTokens, CmObject)

public:
    // The empty text.
    CmTokens();
    // A copy of the zero-terminated text (null is the empty text); the
    // cursor at its start and lastDelimiter 10, so that a loop running while
    // lastDelimiter is not 0 takes at least one step.
    explicit CmTokens(const char16* text);
    // Copies the text, the last token and lastDelimiter; the cursor at the
    // start of the copied text.
    CmTokens(const CmTokens& other);
    CmTokens& operator=(const CmTokens& other);

    // Against another tokenizer: the texts (not the positions) compared as
    // CmStrings. Against anything else: CmObject's identity and address order.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    // The CmString hash of the text.
    uint32 hash(uint32 size) const override;

    CmTokens* clone() const override;
    static FObject* create();

    // Back to the start of the text; the last token and lastDelimiter stay.
    void rewind();
    // The next token up to the first character of delimiters (a
    // zero-terminated set; null or empty: none) or the end of the text. The
    // answer points to the token's characters and stays valid until the next
    // call that changes the token.
    const char16* nextToken(const char16* delimiters);

    const CmString& getSource() const { return source; }
    const CmString& getToken() const { return token; }
    // The index of the character under the cursor.
    int32 getPosition() const { return position; }

    // The delimiter that ended the last token; 0 once the text is exhausted.
    int16 lastDelimiter;

private:
    // The text's characters (its terminator when it is empty).
    const char16* text() const;
    // Ends the walk: the empty token and lastDelimiter 0.
    const char16* finish();

    CmString source;
    const char16* cursor;
    int32 position;
    CmString token;
};

}  // namespace Kestrovan
