/*
 * Walks a private copy of a text, copying each stretch between delimiters into a token. The cursor
 * points into that copy while position holds the same place as an index, so the two must move
 * together, and whatever replaces the copy must set the cursor anew. Equality, order and hash
 * depend on the text alone, not on how far the walk has come.
 */
#include "containers/cmtokens.h"

namespace Kestrovan {

namespace {

const char16 kNoText[1] = {0};
const int16 kFirstStep = 10;

bool isDelimiter(char16 c, const char16* delimiters) {
    if (!delimiters)
        return false;
    for (const char16* d = delimiters; *d != 0; d++) {
        if (*d == c)
            return true;
    }
    return false;
}

}  // namespace

MetaClass CmTokens::metaClass("CmTokens", &CmTokens::create, nullptr, &CmObject::metaClass);

FObject* CmTokens::create() {
    return new CmTokens;
}

CmTokens::CmTokens() : CmTokens(nullptr) {}

CmTokens::CmTokens(const char16* text)
    : lastDelimiter(kFirstStep), source(text ? text : kNoText), cursor(nullptr), position(0) {
    cursor = this->text();
}

CmTokens::CmTokens(const CmTokens& other)
    : CmObject(),
      lastDelimiter(other.lastDelimiter),
      source(static_cast<const ConstString&>(other.source)),
      cursor(nullptr),
      position(0),
      token(static_cast<const ConstString&>(other.token)) {
    // The other object's cursor points into its own buffer, so the copy starts on its own text.
    cursor = text();
}

CmTokens& CmTokens::operator=(const CmTokens& other) {
    if (&other == this)
        return *this;
    source.assignString(other.source);
    // The assignment may replace the buffer the cursor pointed into, so the cursor is set again at
    // once.
    rewind();
    token.assignString(other.token);
    lastDelimiter = other.lastDelimiter;
    return *this;
}

CmTokens* CmTokens::clone() const {
    return new CmTokens(*this);
}

const char16* CmTokens::text() const {
    // The text is held wide; an 8-bit text (assigned from a narrow source)
    // converts itself once here, before any cursor points into it.
    const char16* chars = source.chars16();
    return chars ? chars : kNoText;
}

bool CmTokens::isEqual(const CmObject* other) const {
    if (other && other->isOfClass(kClassName, true))
        return source.isEqual(&static_cast<const CmTokens*>(other)->source);
    return CmObject::isEqual(other);
}

int32 CmTokens::compare(const CmObject* other) const {
    if (other && other->isOfClass(kClassName, true))
        return source.compare(&static_cast<const CmTokens*>(other)->source);
    return CmObject::compare(other);
}

uint32 CmTokens::hash(uint32 size) const {
    return source.hash(size);
}

void CmTokens::rewind() {
    cursor = text();
    position = 0;
}

const char16* CmTokens::finish() {
    token.assignText16(kNoText);
    lastDelimiter = 0;
    return token.chars16();
}

const char16* CmTokens::nextToken(const char16* delimiters) {
    // At the end the cursor stays on the terminator, so repeated calls keep ending here.
    if (*cursor == 0)
        return finish();
    while (*cursor != 0 && isDelimiter(*cursor, delimiters)) {
        cursor++;
        position++;
    }
    if (*cursor == 0)
        return finish();
    int32 n = 0;
    while (cursor[n] != 0 && !isDelimiter(cursor[n], delimiters)) n++;
    // The cursor stops on the delimiter, which the next call skips. Cutting "a,;b" at ",;" gives
    // "a" with ',' at position 1, then "b" with 0 at position 4.
    lastDelimiter = static_cast<int16>(cursor[n]);
    source.copySubstring(token, position, n);
    position += n;
    cursor += n;
    return token.chars16();
}

}  // namespace Kestrovan
